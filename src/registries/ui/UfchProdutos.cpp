#include "registries/ui/UfchProdutos.h"

#include "core/Base64Pictures.h"
#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/uCustomField.h"
#include "core/uReturnCustom.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DBRadioGroupEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "devices/Blo.ConfigSAT.h"
#include "registries/Blo.Impostos.h"
#include "registries/Cst.h"
#include "registries/URegrasProdutos.h"
#include "registries/ui/UfchCodigoBarras.h"
#include "registries/ui/UfchComposicao.h"
#include "registries/ui/UfchControles.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"

#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// A data-aware edit that runs a handler once leaving it has written the field.
class UfchProdutos_Editor : public TDBEditEx
{
public:
    using TDBEditEx::TDBEditEx;
    std::function<void()> AoSair;

protected:
    void LeavingControl() override
    {
        TDBEditEx::LeavingControl();
        if (AoSair) {
            AoSair();
        }
    }
};

namespace {

TDataSet *UfchProdutos_Query()
{
    return DM1 ? DM1->zqProdutos : nullptr;
}

// Selects the entry of the code, else the entry of the default code (none for an empty one).
void UfchProdutos_Selecionar(TComboBoxEx2 *cb, const QString &codigo, const QString &padrao)
{
    const QStringList itens = cb->Items();
    const auto indice = [&itens](const QString &c) {
        for (int i = 0; i < itens.size(); ++i) {
            if (!c.isEmpty() && BracketCode(itens.at(i)).trimmed() == c) {
                return i;
            }
        }
        return -1;
    };
    int i = indice(codigo.trimmed());
    if (i < 0) {
        i = indice(padrao);
    }
    cb->SetItemIndex(i);
}

// The grid's chosen row becomes the list's current one.
void UfchProdutos_LinhaDaGrade(TDataSet *lista, const QTableView *grade)
{
    const QModelIndex atual = grade->currentIndex();
    if (lista->Active() && atual.isValid() && atual.row() + 1 != lista->RecNo()) {
        lista->SetRecNo(atual.row() + 1);
    }
}

QString UfchProdutos_Literal(qint64 id)
{
    return FieldValues::SqlLiteral(id);
}

} // namespace

void RegistrarDireitosProdutos()
{
    struct Direito
    {
        const char *tela;
        const char *controle;
        const char *caption;
    };
    const Direito direitos[] = {
        {"fchProdutos", "BtnOk", "Salvar"},
        {"fchProdutos", "btnDuplicar", "Duplicar Produto"},
        {"fchProdutos", "btnGerarTabelas", "Gerar Tabelas de Preços"},
        {"fchProdutos", "btnAdicionarFoto", "Adicionar Foto 3 x 4"},
        {"fchProdutos", "btnRemoverFoto", "Remover Foto 3 x 4"},
        {"fchComposicao", "BtnOk", "Salvar"},
        {"fchCodigoBarras", "BtnOk", "Salvar"},
        {"lstFornecedorProduto", "BtnAdd", "Adicionar"},
        {"lstFornecedorProduto", "BtnEdit", "Editar"},
        {"lstFornecedorProduto", "BtnDelete", "Apagar"},
        {"lstFornecedorProduto", "BtnLocalizar", "Buscar"},
        {"fchFornecedorProduto", "BtnOk", "Salvar"},
    };
    for (const Direito &d : direitos) {
        TUserControl::RegistrarDireitoExtra({QString::fromLatin1(d.tela), QString::fromLatin1(d.controle),
                                             QString::fromUtf8(d.caption), QStringLiteral("Produtos")});
    }
}

TfchProdutos::TfchProdutos()
    : TfchCatalogo(QStringLiteral("Ficha de Produtos"), UfchProdutos_Query(), QStringLiteral("idProduto"))
{
    // The record number may be typed; left empty the key generator fills it.
    DBENumReg->SetReadOnlyEx(false);
    DBENumReg->SetDecimais(0);
    DBENumReg->setMaxLength(17);
    Montar();
}

TfchProdutos::~TfchProdutos() = default;

// --- Building ----------------------------------------------------------------------------------

void TfchProdutos::Montar()
{
    auto *conteudo = new QWidget;
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);

    pcProdutos = new QTabWidget(conteudo);
    pcProdutos->setObjectName(QStringLiteral("pcProdutos"));
    tsGeral = MontarGeral();
    tsImpEntrada = MontarImpostos(true);
    tsImpSaida = MontarImpostos(false);
    tsComposicao = MontarGradeDetalhe(false);
    tsKit = MontarGradeDetalhe(true);
    tsTabelaPrecos = MontarPrecos();
    tsCodigoBarras = MontarBarras();
    pcProdutos->addTab(tsGeral, QStringLiteral("Geral"));
    pcProdutos->addTab(tsImpEntrada, QStringLiteral("Imp. Entrada"));
    pcProdutos->addTab(tsImpSaida, QStringLiteral("Imp. Saída"));
    pcProdutos->addTab(tsComposicao, QStringLiteral("Composição"));
    pcProdutos->addTab(tsKit, QStringLiteral("Kit"));
    pcProdutos->addTab(tsTabelaPrecos, QStringLiteral("Tabela de Preços"));
    pcProdutos->addTab(tsCodigoBarras, QStringLiteral("Código de Barras"));
    v->addWidget(pcProdutos, 1);

    btnDuplicar = new QPushButton(QStringLiteral("Duplicar Produto"), conteudo);
    btnDuplicar->setObjectName(QStringLiteral("btnDuplicar"));
    auto *h = new QHBoxLayout;
    h->addWidget(btnDuplicar);
    h->addStretch(1);
    v->addLayout(h);

    auto *rolagem = new QScrollArea(Campos);
    rolagem->setObjectName(QStringLiteral("sbFicha"));
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    rolagem->setWidget(conteudo);
    AddCampo(QString(), rolagem, 4);
    if (auto *grade = qobject_cast<QGridLayout *>(Campos->layout())) {
        grade->setRowStretch(1, 1);
    }
    if (auto *caixa = qobject_cast<QBoxLayout *>(Campos->parentWidget()->layout())) {
        for (int i = 0; i < caixa->count(); ++i) {
            caixa->setStretch(i, caixa->itemAt(i)->widget() == Campos ? 1 : 0);
        }
    }

    const auto ligar = [this](QPushButton *b, const char *nome, std::function<void()> f) {
        connect(b, &QPushButton::clicked, this, [this, nome, f] { Guard(nome, f); });
    };
    ligar(btnGrupo, "btnGrupoClick", [this] { btnGrupoClick(); });
    ligar(btnMarca, "btnMarcaClick", [this] { btnMarcaClick(); });
    ligar(btnNcm, "btnNcmClick", [this] { btnNcmClick(); });
    ligar(btnCest, "btnCestClick", [this] { btnCestClick(); });
    ligar(btnANP, "btnANPClick", [this] { btnANPClick(); });
    ligar(btnCfop, "btnCfopClick", [this] { btnCfopClick(); });
    ligar(btnNatReceitaPIS, "btnNatReceitaPISClick", [this] { btnNatReceitaClick(true); });
    ligar(btnNatReceitaCOFINS, "btnNatReceitaCOFINSClick", [this] { btnNatReceitaClick(false); });
    ligar(btnGerar, "btnGerarClick", [this] { btnGerarClick(); });
    ligar(btnAdicionarFoto, "btnAdicionarFotoClick", [this] { btnAdicionarFotoClick(); });
    ligar(btnRemoverFoto, "btnRemoverFotoClick", [this] { btnRemoverFotoClick(); });
    ligar(btnDuplicar, "btnDuplicarClick", [this] { btnDuplicarClick(); });
    ligar(btnCalcular, "btnCalcularClick", [this] { btnCalcularClick(); });
    ligar(btnAddComposicao, "btnAddComposicaoClick", [this] { btnAddComposicaoClick(false); });
    ligar(btnEditComposicao, "btnEditComposicaoClick", [this] { btnEditComposicaoClick(false); });
    ligar(btnDelComposicao, "btnDelComposicaoClick", [this] { btnDelComposicaoClick(false); });
    ligar(btnAddKit, "btnAddKitClick", [this] { btnAddComposicaoClick(true); });
    ligar(btnEditKit, "btnEditKitClick", [this] { btnEditComposicaoClick(true); });
    ligar(btnDelKit, "btnDelKitClick", [this] { btnDelComposicaoClick(true); });
    ligar(btnAddBarras, "btnAddBarrasClick", [this] { btnAddBarrasClick(); });
    ligar(btnEditBarras, "btnEditBarrasClick", [this] { btnEditBarrasClick(); });
    ligar(btnDelBarras, "btnDelBarrasClick", [this] { btnDelBarrasClick(); });
    ligar(btnGerarTabelas, "btnGerarTabelasClick", [this] { btnGerarTabelasClick(); });
    connect(dbgComposicao, &QAbstractItemView::doubleClicked, this,
            [this] { Guard("dbgComposicaoDblClick", [this] { btnEditComposicaoClick(false); }); });
    connect(dbgKit, &QAbstractItemView::doubleClicked, this,
            [this] { Guard("dbgKitDblClick", [this] { btnEditComposicaoClick(true); }); });
    connect(dbgBarras, &QAbstractItemView::doubleClicked, this,
            [this] { Guard("dbgBarrasDblClick", [this] { btnEditBarrasClick(); }); });

    const auto mudou = [this](TComboBoxEx2 *cb, const char *nome, std::function<void()> f) {
        connect(cb, &QComboBox::currentIndexChanged, this, [this, nome, f] {
            if (!m_carregando) {
                Guard(nome, f);
            }
        });
    };
    mudou(cbUnidade, "cbUnidadeChange", [this] { RegraUnidade(); });
    mudou(cbProducao, "cbProducaoChange", [this] { RegraProducao(); });
    mudou(cbCstICMSEnt, "cbCstICMSEntChange", [this] { RegraIcms(true); });
    mudou(cbCstICMS, "cbCstICMSChange", [this] { RegraIcms(false); });
    mudou(cbCstIPIEnt, "cbCstIPIEntChange", [this] { RegraIpi(true); });
    mudou(cbCstIPI, "cbCstIPIChange", [this] { RegraIpi(false); });
    mudou(cbCstPISEnt, "cbCstPISEntChange", [this] { RegraPisCofins(true, true); });
    mudou(cbCstCOFINSEnt, "cbCstCOFINSEntChange", [this] { RegraPisCofins(true, false); });
    mudou(cbCstPIS, "cbCstPISChange", [this] { RegraPisCofins(false, true); });
    mudou(cbCstCOFINS, "cbCstCOFINSChange", [this] { RegraPisCofins(false, false); });
    connect(cbObterImpCompra, &QCheckBox::toggled, this, [this](bool c) { dbePImpCompra->setEnabled(!c); });
    connect(cbObterImpVenda, &QCheckBox::toggled, this, [this](bool c) { dbePImpVenda->setEnabled(!c); });
    dbeValVenda->AoSair = [this] { ValVendaExit(); };
    dbeValVendaPreco->AoSair = [this] { ValVendaExit(); };
    dbeCodBarras->AoSair = [this] { CodBarrasExit(); };

    if (TDataSet *q = ZQMestre()) {
        // "Deseja inserir outro registro?" answered Yes appends a fresh row under the open screen.
        connect(q, &TDataSet::StateChanged, this, [this, q] {
            const TDataSetState anterior = m_estado;
            m_estado = q->State();
            if (m_mostrado && m_estado == TDataSetState::dsInsert && anterior == TDataSetState::dsBrowse) {
                Guard("NovoRegistro", [this] {
                    EsvaziarListas();
                    CarregarProduto();
                });
            }
        });
        m_estado = q->State();
    }
    if (DM1 && DM1->zqComposicao) {
        connect(DM1->zqComposicao, &TDataSet::DataReset, this, [this] {
            if (m_mostrado) {
                Guard("CalcularCustoComposicao", [this] { CalcularCustoComposicao(); });
            }
        });
    }
}

QWidget *TfchProdutos::MontarGeral()
{
    TDataSet *q = ZQMestre();
    auto *aba = new QWidget;
    aba->setObjectName(QStringLiteral("tsGeral"));
    auto *hv = new QHBoxLayout(aba);
    auto *campos = new QWidget(aba);
    hv->addWidget(campos, 3);
    TGradeFicha g(campos);

    const auto edit = [&](const char *nome, const char *campo, int decimais = -1, double maximo = 0) {
        auto *e = new TDBEditEx(campos);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetField(DataSetFieldBinding(q, QString::fromLatin1(campo)));
        if (decimais >= 0) {
            e->SetDecimais(decimais);
            e->SetMaxValue(maximo);
        }
        return e;
    };
    const auto editor = [&](const char *nome, const char *campo, int decimais = -1, double maximo = 0) {
        auto *e = new UfchProdutos_Editor(campos);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetField(DataSetFieldBinding(q, QString::fromLatin1(campo)));
        if (decimais >= 0) {
            e->SetDecimais(decimais);
            e->SetMaxValue(maximo);
        }
        return e;
    };
    const auto somenteLeitura = [](TDBEditEx *e) {
        e->SetReadOnlyEx(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    const auto botao = [&](const char *nome, const QString &caption) {
        auto *b = new QPushButton(caption, campos);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };
    const auto combo = [&](const char *nome) {
        auto *c = new TComboBoxEx2(campos);
        c->setObjectName(QString::fromLatin1(nome));
        c->SetAutoDrop(false);
        return c;
    };

    dbrgStatus = new TDBRadioGroupEx(campos);
    dbrgStatus->setObjectName(QStringLiteral("dbrgStatus"));
    dbrgStatus->AddItem(QStringLiteral("Ativo"), QStringLiteral("A"));
    dbrgStatus->AddItem(QStringLiteral("Inativo"), QStringLiteral("I"));
    dbrgStatus->SetField(DataSetFieldBinding(q, QStringLiteral("status")));
    g.Add(QStringLiteral("Status"), dbrgStatus);
    dbeNome = edit("dbeNome", "nome");
    g.Add(QStringLiteral("Nome"), dbeNome, 3);
    dbeGrupo = somenteLeitura(edit("dbeGrupo", "grupo"));
    btnGrupo = botao("btnGrupo", QStringLiteral("..."));
    g.Add(QStringLiteral("Grupo"), g.ComBotao(dbeGrupo, btnGrupo), 2);
    dbeMarca = somenteLeitura(edit("dbeMarca", "marca"));
    btnMarca = botao("btnMarca", QStringLiteral("..."));
    g.Add(QStringLiteral("Marca"), g.ComBotao(dbeMarca, btnMarca), 2);
    cbUnidade = combo("cbUnidade");
    g.Add(QStringLiteral("Unidade"), cbUnidade);
    dbeValCompra = editor("dbeValCompra", "valCompra", 3, 999999.999);
    g.Add(QStringLiteral("Val. Compra"), dbeValCompra);
    dbeValVenda = editor("dbeValVenda", "valVenda", 3, 999999.999);
    g.Add(QStringLiteral("Val. Venda"), dbeValVenda);
    dbeCodBarras = editor("dbeCodBarras", "codBarras");
    btnGerar = botao("btnGerar", QStringLiteral("Gerar"));
    g.Add(QStringLiteral("Codigo de Barras"), g.ComBotao(dbeCodBarras, btnGerar));
    cbIAT = combo("cbIAT");
    g.Add(QStringLiteral("I.A.T."), cbIAT);
    cbProducao = combo("cbProducao");
    g.Add(QStringLiteral("Produção"), cbProducao);
    dbeNcm = somenteLeitura(edit("dbeNcm", "ncm"));
    btnNcm = botao("btnNcm", QStringLiteral("..."));
    lblNcm = g.Add(QStringLiteral("NCM"), g.ComBotao(dbeNcm, btnNcm));
    dbeCest = somenteLeitura(edit("dbeCest", "cest"));
    btnCest = botao("btnCest", QStringLiteral("..."));
    lblCest = g.Add(QStringLiteral("CEST"), g.ComBotao(dbeCest, btnCest));
    dbeReferencia = edit("dbeReferencia", "referencia");
    g.Add(QStringLiteral("Referência"), dbeReferencia);
    dbeLocalizacao = edit("dbeLocalizacao", "localizacao");
    g.Add(QStringLiteral("Localização"), dbeLocalizacao);
    dbeEstoqueMin = edit("dbeEstoqueMin", "EstoqueMin", 4, 99999.9999);
    g.Add(QStringLiteral("Estoq. Min"), dbeEstoqueMin);
    dbeQtdeDiasVenc = edit("dbeQtdeDiasVenc", "qtdeDiasVenc", 0, 999999999);
    g.Add(QStringLiteral("Prazo de Vali. (Dias)"), dbeQtdeDiasVenc);
    dbePesoLiquido = edit("dbePesoLiquido", "pesoLiquido", 4, 99999.9999);
    g.Add(QStringLiteral("Peso Líquido (KG)"), dbePesoLiquido);
    dbePesoBruto = edit("dbePesoBruto", "pesoBruto", 4, 99999.9999);
    g.Add(QStringLiteral("Peso Bruto (KG)"), dbePesoBruto);
    dbeANP = somenteLeitura(edit("dbeANP", "comb_cProdANP"));
    btnANP = botao("btnANP", QStringLiteral("..."));
    auto *anp = g.ComBotao(dbeANP, btnANP);
    anp->setObjectName(QStringLiteral("lcANP"));
    lblANP = g.Add(QStringLiteral("Código ANP"), anp);
    dbeCODIF = edit("dbeCODIF", "comb_CODIF");
    lblCODIF = g.Add(QStringLiteral("Código CODIF"), dbeCODIF);
    dbeDtCadastro = somenteLeitura(edit("dbeDtCadastro", "dtCadastro"));
    g.Add(QStringLiteral("Dt. Cadastro"), dbeDtCadastro);
    dbeDtAtualizacao = somenteLeitura(edit("dbeDtAtualizacao", "dtAtualizacao"));
    g.Add(QStringLiteral("Dt. Atualização"), dbeDtAtualizacao);
    cbTipoProduto = combo("cbTipoProduto");
    g.Add(QStringLiteral("Tipo do Produto"), cbTipoProduto);
    dbcbControleNumSerie = new TDBCheckBoxEx(QStringLiteral("Controle por numéro de série"), QStringLiteral("S"),
                                             QStringLiteral("N"), campos);
    dbcbControleNumSerie->setObjectName(QStringLiteral("dbcbControleNumSerie"));
    dbcbControleNumSerie->SetField(DataSetFieldBinding(q, QStringLiteral("controleNumSerie")));
    g.Add(QString(), dbcbControleNumSerie);
    dbcbCargaBalanca =
        new TDBCheckBoxEx(QStringLiteral("Carga Balança"), QStringLiteral("S"), QStringLiteral("N"), campos);
    dbcbCargaBalanca->setObjectName(QStringLiteral("dbcbCargaBalanca"));
    dbcbCargaBalanca->SetField(DataSetFieldBinding(q, QStringLiteral("cargaBalanca")));
    g.Add(QString(), dbcbCargaBalanca);
    dbmDescricao = new TDBMemoEx(campos);
    dbmDescricao->setObjectName(QStringLiteral("dbmDescricao"));
    dbmDescricao->SetField(DataSetFieldBinding(q, QStringLiteral("descricao")));
    dbmDescricao->setMaximumHeight(70);
    g.Add(QStringLiteral("Descrição"), dbmDescricao, 4);

    auto *imagem = new QGroupBox(QStringLiteral("Imagem"), campos);
    auto *vi = new QVBoxLayout(imagem);
    imgProduto = new QLabel(imagem);
    imgProduto->setObjectName(QStringLiteral("imgProduto"));
    imgProduto->setFixedSize(120, 160);
    imgProduto->setFrameShape(QFrame::Box);
    imgProduto->setScaledContents(true);
    vi->addWidget(imgProduto);
    btnAdicionarFoto = botao("btnAdicionarFoto", QStringLiteral("Adicionar Foto 3 x 4"));
    btnRemoverFoto = botao("btnRemoverFoto", QStringLiteral("Remover Foto 3 x 4"));
    vi->addWidget(btnAdicionarFoto);
    vi->addWidget(btnRemoverFoto);
    g.Add(QString(), imagem);
    g.Esticar();

    hv->addWidget(MontarPreco(aba), 2);
    return aba;
}

QWidget *TfchProdutos::MontarPreco(QWidget *pai)
{
    TDataSet *q = ZQMestre();
    gbPreco = new QGroupBox(QStringLiteral("Cálculo do Preço de Venda"), pai);
    gbPreco->setObjectName(QStringLiteral("gbPreco"));
    auto *g = new QGridLayout(gbPreco);
    g->addWidget(new QLabel(QStringLiteral("Percent. %"), gbPreco), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Valor $"), gbPreco), 0, 2);
    int linha = 1;
    const auto percentual = [&](const char *nome, const char *campo, int decimais, double maximo) {
        auto *e = new TDBEditEx(gbPreco);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetField(DataSetFieldBinding(q, QString::fromLatin1(campo)));
        e->SetDecimais(decimais);
        e->SetMaxValue(maximo);
        return e;
    };
    const auto valor = [&](const char *nome) {
        auto *e = new QLineEdit(gbPreco);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    const auto linhaPreco = [&](const QString &caption, QWidget *perc, QWidget *val) {
        g->addWidget(new QLabel(caption, gbPreco), linha, 0);
        if (perc) {
            g->addWidget(perc, linha, 1);
        }
        if (val) {
            g->addWidget(val, linha, 2);
        }
        ++linha;
    };
    dbeValCompraPreco = new UfchProdutos_Editor(gbPreco);
    dbeValCompraPreco->setObjectName(QStringLiteral("dbeValCompraPreco"));
    dbeValCompraPreco->SetField(DataSetFieldBinding(q, QStringLiteral("valCompra")));
    dbeValCompraPreco->SetDecimais(3);
    dbeValCompraPreco->SetMaxValue(999999.999);
    linhaPreco(QStringLiteral("Val. Compra"), nullptr, dbeValCompraPreco);
    dbePDescontoComp = percentual("dbePDescontoComp", "pDescontoComp", 2, 999.99);
    edtDescontoVal = valor("edtDescontoVal");
    linhaPreco(QStringLiteral("- Desc. Compra"), dbePDescontoComp, edtDescontoVal);
    dbePImpCompra = percentual("dbePImpCompra", "pImpCompra", 2, 999.99);
    edtImpCompraVal = valor("edtImpCompraVal");
    linhaPreco(QStringLiteral("+ Imposto Compra"), dbePImpCompra, edtImpCompraVal);
    dbePFrete = percentual("dbePFrete", "pFrete", 2, 999.99);
    edtFreteVal = valor("edtFreteVal");
    linhaPreco(QStringLiteral("+ Frete"), dbePFrete, edtFreteVal);
    dbePSeguro = percentual("dbePSeguro", "pSeguro", 2, 999.99);
    edtSeguroVal = valor("edtSeguroVal");
    linhaPreco(QStringLiteral("+ Seguro"), dbePSeguro, edtSeguroVal);
    dbePOutrDesp = percentual("dbePOutrDesp", "pOutrDesp", 2, 999.99);
    edtOutrasDespVal = valor("edtOutrasDespVal");
    linhaPreco(QStringLiteral("+ Outras Despesas"), dbePOutrDesp, edtOutrasDespVal);
    dbePIPIEntPreco = percentual("dbePIPIEntPreco", "pIPIEnt", 2, 999.99);
    edtIPIVal = valor("edtIPIVal");
    linhaPreco(QStringLiteral("+ IPI"), dbePIPIEntPreco, edtIPIVal);
    dbeValAquisicao = percentual("dbeValAquisicao", "valAquisicao", 3, 999999.999);
    dbeValAquisicao->SetReadOnlyEx(true);
    dbeValAquisicao->setFocusPolicy(Qt::NoFocus);
    linhaPreco(QStringLiteral("= Valor Aquisição"), nullptr, dbeValAquisicao);
    dbePCusto = percentual("dbePCusto", "pCusto", 2, 999.99);
    edtCustoVal = valor("edtCustoVal");
    linhaPreco(QStringLiteral("+ Custo Empresa"), dbePCusto, edtCustoVal);
    dbePLucro = percentual("dbePLucro", "pLucro", 3, 999999.999);
    edtLucroVal = valor("edtLucroVal");
    linhaPreco(QStringLiteral("+ Margem de Lucro"), dbePLucro, edtLucroVal);
    dbePComissao = percentual("dbePComissao", "pComissao", 2, 999.99);
    edtComissaoVal = valor("edtComissaoVal");
    linhaPreco(QStringLiteral("+ Comissão"), dbePComissao, edtComissaoVal);
    dbePImpVenda = percentual("dbePImpVenda", "pImpVenda", 2, 999.99);
    edtImpVendaVal = valor("edtImpVendaVal");
    linhaPreco(QStringLiteral("+ Impostos Venda*"), dbePImpVenda, edtImpVendaVal);
    dbeValVendaPreco = new UfchProdutos_Editor(gbPreco);
    dbeValVendaPreco->setObjectName(QStringLiteral("dbeValVendaPreco"));
    dbeValVendaPreco->SetField(DataSetFieldBinding(q, QStringLiteral("valVenda")));
    dbeValVendaPreco->SetDecimais(3);
    dbeValVendaPreco->SetMaxValue(999999.999);
    linhaPreco(QStringLiteral("= Valor de Venda"), nullptr, dbeValVendaPreco);
    edtLucroReal = valor("edtLucroReal");
    linhaPreco(QStringLiteral("Lucro Real**"), nullptr, edtLucroReal);

    auto *nota = new QPlainTextEdit(gbPreco);
    nota->setObjectName(QStringLiteral("mmNota"));
    nota->setReadOnly(true);
    nota->setPlainText(QStringLiteral("* O imposto de venda é calculado sobre o valor de \nvenda \nde forma inversa\n"
                                      "** O lucro real é igual ao valor de venda menos os \nimpostos de venda"));
    nota->setMaximumHeight(90);
    g->addWidget(nota, linha++, 0, 1, 3);
    btnCalcular = new QPushButton(QStringLiteral("Calcular"), gbPreco);
    btnCalcular->setObjectName(QStringLiteral("btnCalcular"));
    g->addWidget(btnCalcular, linha++, 0, 1, 3);
    cbObterImpCompra = new QCheckBox(QStringLiteral("Obter impostos de compra apartir do cadastro"), gbPreco);
    cbObterImpCompra->setObjectName(QStringLiteral("cbObterImpCompra"));
    g->addWidget(cbObterImpCompra, linha++, 0, 1, 3);
    cbObterImpVenda = new QCheckBox(QStringLiteral("Obter impostos de venda apartir do cadastro"), gbPreco);
    cbObterImpVenda->setObjectName(QStringLiteral("cbObterImpVenda"));
    g->addWidget(cbObterImpVenda, linha++, 0, 1, 3);
    g->setRowStretch(linha, 1);
    return gbPreco;
}

QWidget *TfchProdutos::MontarImpostos(bool entrada)
{
    TDataSet *q = ZQMestre();
    auto *aba = new QWidget;
    aba->setObjectName(entrada ? QStringLiteral("tsImpEntrada") : QStringLiteral("tsImpSaida"));
    TGradeFicha g(aba);
    const QString sufixo = entrada ? QStringLiteral("Ent") : QString();
    const auto combo = [&](const QString &nome) {
        auto *c = new TComboBoxEx2(aba);
        c->setObjectName(nome);
        c->SetAutoDrop(false);
        return c;
    };
    const auto taxa = [&](const QString &nome, const QString &campo) {
        auto *e = new TDBEditEx(aba);
        e->setObjectName(nome);
        e->SetField(DataSetFieldBinding(q, campo));
        e->SetDecimais(2);
        e->SetMaxValue(999.99);
        return e;
    };
    const auto texto = [&](const QString &nome, const QString &campo, bool leitura) {
        auto *e = new TDBEditEx(aba);
        e->setObjectName(nome);
        e->SetField(DataSetFieldBinding(q, campo));
        if (leitura) {
            e->SetReadOnlyEx(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        return e;
    };
    const auto botao = [&](const QString &nome) {
        auto *b = new QPushButton(QStringLiteral("..."), aba);
        b->setObjectName(nome);
        return b;
    };
    TComboBoxEx2 *origem = combo(QStringLiteral("cbOrigem") + sufixo);
    g.Add(entrada ? QStringLiteral("Origem da Entrada") : QStringLiteral("Origem da Saída"), origem, 2);
    TComboBoxEx2 *icms = combo(QStringLiteral("cbCstICMS") + sufixo);
    g.Add(QStringLiteral("CST ICMS"), icms, 2);
    TDBEditEx *red = taxa(QStringLiteral("dbePRedICMS") + sufixo, QStringLiteral("pRedICMS") + sufixo);
    g.Add(QStringLiteral("% Redução"), red);
    TDBEditEx *picms = taxa(QStringLiteral("dbePICMS") + sufixo, QStringLiteral("pICMS") + sufixo);
    QLabel *lblIcms = g.Add(QStringLiteral("% ICMS"), picms);
    lblIcms->setObjectName(QStringLiteral("lblPICMS") + sufixo);
    TDBEditEx *redST = taxa(QStringLiteral("dbePRedICMSST") + sufixo, QStringLiteral("pRedICMSST") + sufixo);
    g.Add(QStringLiteral("% Redução ST"), redST);
    TDBEditEx *agrST = taxa(QStringLiteral("dbePAgrICMSST") + sufixo, QStringLiteral("pAgrICMSST") + sufixo);
    g.Add(QStringLiteral("% Agreg. ST"), agrST);
    TDBEditEx *icmsST = taxa(QStringLiteral("dbePICMSST") + sufixo, QStringLiteral("pICMSST") + sufixo);
    g.Add(QStringLiteral("% ICMS ST"), icmsST);
    if (!entrada) {
        dbePSN = taxa(QStringLiteral("dbePSN"), QStringLiteral("pSN"));
        lblPSN = g.Add(QStringLiteral("S. Nacional"), dbePSN);
        lblPSN->setObjectName(QStringLiteral("lblPSN"));
        dbeExIPI = texto(QStringLiteral("dbeExIPI"), QStringLiteral("exIPI"), false);
        dbeExIPI->setToolTip(QStringLiteral("Código de exceção confome tabela do IPI"));
        g.Add(QStringLiteral("Ex. IPI"), dbeExIPI);
    }
    TComboBoxEx2 *ipi = combo(QStringLiteral("cbCstIPI") + sufixo);
    g.Add(QStringLiteral("CST IPI"), ipi, 2);
    TDBEditEx *pipi = taxa(QStringLiteral("dbePIPI") + sufixo, QStringLiteral("pIPI") + sufixo);
    g.Add(QStringLiteral("% IPI"), pipi);
    TComboBoxEx2 *pis = combo(QStringLiteral("cbCstPIS") + sufixo);
    g.Add(QStringLiteral("CST PIS"), pis, 2);
    TDBEditEx *ppis = taxa(QStringLiteral("dbePPIS") + sufixo, QStringLiteral("pPIS") + sufixo);
    g.Add(QStringLiteral("% PIS"), ppis);
    if (!entrada) {
        dbeIdNatReceitaPIS = texto(QStringLiteral("dbeIdNatReceitaPIS"), QStringLiteral("idNatReceitaPIS"), true);
        dbeNatReceitaPIS = texto(QStringLiteral("dbeNatReceitaPIS"), QStringLiteral("natReceitaPIS"), true);
        btnNatReceitaPIS = botao(QStringLiteral("btnNatReceitaPIS"));
        auto *w = g.ComBotao(dbeIdNatReceitaPIS, btnNatReceitaPIS);
        w->layout()->addWidget(dbeNatReceitaPIS);
        g.Add(QStringLiteral("Cód. Fiscal/Nat Receita PIS"), w);
    }
    TComboBoxEx2 *cofins = combo(QStringLiteral("cbCstCOFINS") + sufixo);
    g.Add(QStringLiteral("CST COFINS"), cofins, 2);
    TDBEditEx *pcofins = taxa(QStringLiteral("dbePCOFINS") + sufixo, QStringLiteral("pCOFINS") + sufixo);
    g.Add(QStringLiteral("% COFINS"), pcofins);
    if (!entrada) {
        dbeIdNatReceitaCOFINS =
            texto(QStringLiteral("dbeIdNatReceitaCOFINS"), QStringLiteral("idNatReceitaCOFINS"), true);
        dbeNatReceitaCOFINS = texto(QStringLiteral("dbeNatReceitaCOFINS"), QStringLiteral("natReceitaCOFINS"), true);
        btnNatReceitaCOFINS = botao(QStringLiteral("btnNatReceitaCOFINS"));
        auto *w = g.ComBotao(dbeIdNatReceitaCOFINS, btnNatReceitaCOFINS);
        w->layout()->addWidget(dbeNatReceitaCOFINS);
        g.Add(QStringLiteral("Cód. Fiscal/Nat Receita COFINS"), w);
    }
    TComboBoxEx2 *nat1 =
        combo(entrada ? QStringLiteral("cbNatContribuicaoEstPIS") : QStringLiteral("cbNatCreditoEstPIS"));
    g.Add(entrada ? QStringLiteral("Nat. Contribuição Est. PIS") : QStringLiteral("Nat. Crédito Estorno PIS"), nat1, 2);
    TComboBoxEx2 *nat2 =
        combo(entrada ? QStringLiteral("cbNatContribuicaoEstCOFINS") : QStringLiteral("cbNatCreditoEstCOFINS"));
    g.Add(entrada ? QStringLiteral("Nat. Contribuição Est. COFINS") : QStringLiteral("Nat. Crédito Estorno COFINS"),
          nat2, 2);
    if (entrada) {
        cbOrigemEnt = origem;
        cbCstICMSEnt = icms;
        dbePRedICMSEnt = red;
        dbePICMSEnt = picms;
        lblPICMSEnt = lblIcms;
        dbePRedICMSSTEnt = redST;
        dbePAgrICMSSTEnt = agrST;
        dbePICMSSTEnt = icmsST;
        cbCstIPIEnt = ipi;
        dbePIPIEnt = pipi;
        cbCstPISEnt = pis;
        dbePPISEnt = ppis;
        cbCstCOFINSEnt = cofins;
        dbePCOFINSEnt = pcofins;
        cbNatContribuicaoEstPIS = nat1;
        cbNatContribuicaoEstCOFINS = nat2;
    } else {
        cbOrigem = origem;
        cbCstICMS = icms;
        dbePRedICMS = red;
        dbePICMS = picms;
        lblPICMS = lblIcms;
        dbePRedICMSST = redST;
        dbePAgrICMSST = agrST;
        dbePICMSST = icmsST;
        cbCstIPI = ipi;
        dbePIPI = pipi;
        cbCstPIS = pis;
        dbePPIS = ppis;
        cbCstCOFINS = cofins;
        dbePCOFINS = pcofins;
        cbNatCreditoEstPIS = nat1;
        cbNatCreditoEstCOFINS = nat2;
        gbNFCe = new QGroupBox(QStringLiteral("Uso exclusivo para NFC-e/CF-e"), aba);
        gbNFCe->setObjectName(QStringLiteral("gbNFCe"));
        auto *h = new QHBoxLayout(gbNFCe);
        h->addWidget(new QLabel(QStringLiteral("CFOP"), gbNFCe));
        dbeCfop = new TDBEditEx(gbNFCe);
        dbeCfop->setObjectName(QStringLiteral("dbeCfop"));
        dbeCfop->SetField(DataSetFieldBinding(q, QStringLiteral("codCfop")));
        dbeCfop->SetReadOnlyEx(true);
        dbeCfop->setFocusPolicy(Qt::NoFocus);
        h->addWidget(dbeCfop);
        btnCfop = new QPushButton(QStringLiteral("..."), gbNFCe);
        btnCfop->setObjectName(QStringLiteral("btnCfop"));
        h->addWidget(btnCfop);
        g.Add(QString(), gbNFCe, 2);
    }
    g.Esticar();
    return aba;
}

QWidget *TfchProdutos::MontarGradeDetalhe(bool kit)
{
    auto *aba = new QWidget;
    aba->setObjectName(kit ? QStringLiteral("tsKit") : QStringLiteral("tsComposicao"));
    auto *v = new QVBoxLayout(aba);
    auto *grade = new TDBGridEx(aba);
    grade->setObjectName(kit ? QStringLiteral("dbgKit") : QStringLiteral("dbgComposicao"));
    auto *modelo = new TDataSetModel(nullptr, grade);
    grade->setModel(modelo);
    PrepararGrade(grade);
    v->addWidget(grade, 1);
    auto *h = new QHBoxLayout;
    const auto botao = [&](const QString &nome, const QString &caption) {
        auto *b = new QPushButton(caption, aba);
        b->setObjectName(nome);
        h->addWidget(b);
        return b;
    };
    const QString s = kit ? QStringLiteral("Kit") : QStringLiteral("Composicao");
    QPushButton *add = botao(QStringLiteral("btnAdd") + s, QStringLiteral("Adicionar"));
    QPushButton *edit = botao(QStringLiteral("btnEdit") + s, QStringLiteral("Editar"));
    QPushButton *del = botao(QStringLiteral("btnDel") + s, QStringLiteral("Apagar"));
    h->addStretch(1);
    h->addWidget(new QLabel(QStringLiteral("Custo total:"), aba));
    auto *custo = new QLabel(QStringLiteral("0,00"), aba);
    custo->setObjectName(QStringLiteral("lblCusto") + s);
    h->addWidget(custo);
    v->addLayout(h);
    if (kit) {
        dbgKit = grade;
        m_kit = modelo;
        btnAddKit = add;
        btnEditKit = edit;
        btnDelKit = del;
        lblCustoKit = custo;
    } else {
        dbgComposicao = grade;
        m_composicao = modelo;
        btnAddComposicao = add;
        btnEditComposicao = edit;
        btnDelComposicao = del;
        lblCustoComposicao = custo;
    }
    return aba;
}

QWidget *TfchProdutos::MontarPrecos()
{
    auto *aba = new QWidget;
    aba->setObjectName(QStringLiteral("tsTabelaPrecos"));
    auto *v = new QVBoxLayout(aba);
    dbgPrecos = new TDBGridEx(aba);
    dbgPrecos->setObjectName(QStringLiteral("dbgPrecos"));
    m_precos = new TDataSetModel(nullptr, dbgPrecos);
    m_precos->Editable = true;
    dbgPrecos->setModel(m_precos);
    v->addWidget(dbgPrecos, 1);
    btnGerarTabelas = new QPushButton(QStringLiteral("Gerar Tabelas de Preços"), aba);
    btnGerarTabelas->setObjectName(QStringLiteral("btnGerarTabelas"));
    auto *h = new QHBoxLayout;
    h->addWidget(btnGerarTabelas);
    h->addStretch(1);
    v->addLayout(h);
    return aba;
}

QWidget *TfchProdutos::MontarBarras()
{
    auto *aba = new QWidget;
    aba->setObjectName(QStringLiteral("tsCodigoBarras"));
    auto *v = new QVBoxLayout(aba);
    dbgBarras = new TDBGridEx(aba);
    dbgBarras->setObjectName(QStringLiteral("dbgBarras"));
    m_barras = new TDataSetModel(nullptr, dbgBarras);
    dbgBarras->setModel(m_barras);
    PrepararGrade(dbgBarras);
    v->addWidget(dbgBarras, 1);
    auto *h = new QHBoxLayout;
    const auto botao = [&](const char *nome, const QString &caption) {
        auto *b = new QPushButton(caption, aba);
        b->setObjectName(QString::fromLatin1(nome));
        h->addWidget(b);
        return b;
    };
    btnAddBarras = botao("btnAddBarras", QStringLiteral("Adicionar"));
    btnEditBarras = botao("btnEditBarras", QStringLiteral("Editar"));
    btnDelBarras = botao("btnDelBarras", QStringLiteral("Apagar"));
    h->addStretch(1);
    v->addLayout(h);
    return aba;
}

// --- Opening and closing -----------------------------------------------------------------------

void TfchProdutos::FormCreate()
{
    TfchCatalogo::FormCreate();
    m_carregando = true;
    cbUnidade->SetItems(UnidadesMedidaItens());
    cbIAT->SetItems({QStringLiteral("[A] Arredondamento"), QStringLiteral("[T] Truncamento")});
    cbProducao->SetItems({QStringLiteral("[P] Própria"), QStringLiteral("[T] Terceiros"), QStringLiteral("[K] Kit")});
    for (TComboBoxEx2 *cb : {cbOrigemEnt, cbOrigem}) {
        cb->SetItems(TCst::Origem());
    }
    for (TComboBoxEx2 *cb : {cbCstICMSEnt, cbCstICMS}) {
        cb->SetItems(TCst::Icms());
    }
    cbCstPIS->SetItems(ListarCstPisCofinsSaida());
    cbCstCOFINS->SetItems(ListarCstPisCofinsSaida());
    cbCstPISEnt->SetItems(ListarCstPisCofinsEntrada());
    cbCstCOFINSEnt->SetItems(ListarCstPisCofinsEntrada());
    cbNatContribuicaoEstPIS->SetItems(ListarCodigosContribuicao());
    cbNatContribuicaoEstCOFINS->SetItems(ListarCodigosContribuicao());
    cbNatCreditoEstPIS->SetItems(ListarTiposCredito());
    cbNatCreditoEstCOFINS->SetItems(ListarTiposCredito());
    cbCstIPIEnt->SetItems(ListarCstIpiEntrada());
    cbCstIPI->SetItems(ListarCstIpiSaida());
    m_carregando = false;

    const bool normal = Empresa.CRT == 3;
    dbePSN->setEnabled(!normal);
    lblPSN->setEnabled(!normal);
    TDataSet *q = ZQMestre();
    if (q && q->Connection()) {
        TConexao &c = *q->Connection();
        cbObterImpCompra->setChecked(CfgBool(c, Cfg::InfoGeral_ObterImpCompra));
        cbObterImpVenda->setChecked(CfgBool(c, Cfg::InfoGeral_ObterImpVenda));
        dbePImpCompra->setEnabled(!cbObterImpCompra->isChecked());
        dbePImpVenda->setEnabled(!cbObterImpVenda->isChecked());
        bool sat = false;
        try {
            sat = TConfigSATBlo::GetInstance(&c)->Sat()->EquipamentoSAT() != 0;
        } catch (...) {
            // Settings that cannot be read set up no device.
        }
        gbNFCe->setVisible(CfgBool(c, Cfg::NFCe_ativado) || sat);
        setProperty("satConfigurado", sat);
    }
}

void TfchProdutos::FormShow()
{
    TfchCatalogo::FormShow();
    CarregarProduto();
    m_mostrado = true;
    CalcularCustoComposicao();
}

void TfchProdutos::FormClose()
{
    m_mostrado = false;
    if (DM1) {
        m_composicao->SetDataSet(nullptr);
        m_kit->SetDataSet(nullptr);
        m_precos->SetDataSet(nullptr);
        m_barras->SetDataSet(nullptr);
        for (TDataSet *d : {DM1->zqPrecos, DM1->zqComposicao}) {
            if (d) {
                try {
                    d->Close();
                    SQLReset(*d);
                } catch (...) {
                }
            }
        }
        if (DM1->zqProdutosBarras) {
            DM1->zqProdutosBarras->Close();
        }
    }
    TfchCatalogo::FormClose();
}

void TfchProdutos::FormActivate()
{
    if (m_mostrado) {
        CalcularCustoComposicao();
    }
}

// --- Loading -----------------------------------------------------------------------------------

bool TfchProdutos::Editando() const
{
    const TDataSet *q = ZQMestre();
    return q && q->Active() && (q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert);
}

void TfchProdutos::Gravar(const QString &campo, const QVariant &valor)
{
    TDataSet *q = ZQMestre();
    if (TField *f = q && Editando() ? q->FindField(campo) : nullptr) {
        f->SetValue(valor);
    }
}

void TfchProdutos::GravarMoeda(const QString &campo, const Currency &valor)
{
    TDataSet *q = ZQMestre();
    if (TField *f = q && Editando() ? q->FindField(campo) : nullptr) {
        f->SetAsCurrency(valor);
    }
}

QString TfchProdutos::Codigo(const TComboBoxEx2 *cb) const
{
    return cb->currentIndex() < 0 ? QString() : BracketCode(cb->currentText()).trimmed();
}

Currency TfchProdutos::Moeda(const char *campo) const
{
    const TField *f = ZQMestre() ? ZQMestre()->FindField(QString::fromLatin1(campo)) : nullptr;
    return f && !f->IsNull() ? f->AsCurrency() : Currency();
}

void TfchProdutos::CarregarProduto()
{
    m_carregando = true;
    UfchProdutos_Selecionar(cbUnidade, Valor(QStringLiteral("un")), QStringLiteral("UN"));
    UfchProdutos_Selecionar(cbIAT, Valor(QStringLiteral("IAT")), QStringLiteral("A"));
    UfchProdutos_Selecionar(cbProducao, Valor(QStringLiteral("tpManufatura")), QStringLiteral("T"));
    m_carregando = false;
    RegraUnidade();
    RegraProducao();
    CarregarImpostos();
    AjustarPorTipoGrupo();
    m_carregando = true;
    UfchProdutos_Selecionar(cbTipoProduto, Valor(QStringLiteral("tipoProd")), QStringLiteral("0"));
    m_carregando = false;
    FiltrarListas();
    imgProduto->clear();
    TDataSet *q = ZQMestre();
    if (q && q->State() == TDataSetState::dsEdit && !Valor(QStringLiteral("idProduto")).isEmpty()) {
        MostrarImagem();
    }
    if (DM1 && DM1->zqProdutosBarras) {
        TDataSet *b = DM1->zqProdutosBarras;
        if (!b->Active()) {
            b->Open();
        }
        RotularCampos(b, {{QStringLiteral("idProdutoBarra"), QStringLiteral("Registro Nº")},
                          {QStringLiteral("codBarras"), QStringLiteral("Codigo de Barras")}});
        m_barras->SetDataSet(b);
    }
}

void TfchProdutos::FiltrarListas()
{
    if (!DM1) {
        return;
    }
    const QString id = Valor(QStringLiteral("idProduto"));
    const qint64 chave = id.toLongLong();
    if (TDataSet *p = DM1->zqPrecos) {
        if (!AddSQLCondition(*p, chave > 0 ? QStringLiteral("pr.idProduto = ") + UfchProdutos_Literal(chave)
                                           : QStringLiteral("(1=2)"))) {
            return;
        }
        RotularCampos(p, {{QStringLiteral("nomeTabelaPreco"), QStringLiteral("Tabela")},
                          {QStringLiteral("valVenda"), QStringLiteral("Val. Venda")},
                          {QStringLiteral("qtde"), QStringLiteral("Qtde")}});
        if (TField *f = p->FindField(QStringLiteral("nomeTabelaPreco"))) {
            f->ReadOnly = true;
            f->DisplayWidth = 40;
        }
        m_precos->SetDataSet(p);
        dbgPrecos->setColumnWidth(0, 250);
        dbgPrecos->setColumnWidth(1, 100);
        dbgPrecos->setColumnWidth(2, 100);
    }
    if (TDataSet *c = DM1->zqComposicao) {
        if (!AddSQLCondition(*c, chave > 0 ? QStringLiteral("idComposto= ") + UfchProdutos_Literal(chave)
                                           : QStringLiteral("(1=2)"))) {
            return;
        }
        RotularCampos(c, {{QStringLiteral("idComponente"), QStringLiteral("ID")},
                          {QStringLiteral("nome"), QStringLiteral("Nome")},
                          {QStringLiteral("un"), QStringLiteral("UN")},
                          {QStringLiteral("qtdeCalc"), QStringLiteral("Qtde.")},
                          {QStringLiteral("perda"), QStringLiteral("Perda")},
                          {QStringLiteral("valCompra"), QStringLiteral("Val. Comp.")},
                          {QStringLiteral("subtotal"), QStringLiteral("SubTotal")}});
        m_composicao->SetDataSet(c);
        m_kit->SetDataSet(c);
    }
}

void TfchProdutos::EsvaziarListas()
{
    if (!DM1) {
        return;
    }
    for (TDataSet *d : {DM1->zqPrecos, DM1->zqComposicao}) {
        if (d) {
            (void)AddSQLCondition(*d, QStringLiteral("(1=2)"));
        }
    }
}

void TfchProdutos::MostrarImagem()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection()) {
        return;
    }
    const QImage img = LoadImageBase64(Valor(QStringLiteral("idProduto")), false, q->Connection()->Db());
    if (img.isNull()) {
        imgProduto->clear();
    } else {
        imgProduto->setPixmap(QPixmap::fromImage(img));
    }
}

// --- Rules -------------------------------------------------------------------------------------

void TfchProdutos::RegraUnidade()
{
    const bool kg = Codigo(cbUnidade) == QLatin1String("KG");
    dbcbCargaBalanca->SetBloqueado(kg);
    if (kg && Editando()) {
        Gravar(QStringLiteral("cargaBalanca"), QStringLiteral("S"));
        if (Moeda("pesoLiquido") <= Currency()) {
            Gravar(QStringLiteral("pesoLiquido"), 1);
        }
    }
    if (kg) {
        dbcbCargaBalanca->setChecked(true);
    }
}

void TfchProdutos::RegraProducao()
{
    const QString p = Codigo(cbProducao);
    pcProdutos->setTabVisible(pcProdutos->indexOf(tsKit), p == QLatin1String("K"));
    pcProdutos->setTabVisible(pcProdutos->indexOf(tsComposicao), p == QLatin1String("P"));
}

void TfchProdutos::RegraIcms(bool entrada)
{
    const QString codigo = Codigo(entrada ? cbCstICMSEnt : cbCstICMS);
    if (codigo.isEmpty()) {
        return;
    }
    const TCamposIcms c = CamposIcms(codigo, entrada ? QStringLiteral("E") : QStringLiteral("S"));
    (entrada ? lblPICMSEnt : lblPICMS)->setText(c.IcmsSN ? QStringLiteral("% ICMS SN") : QStringLiteral("% ICMS"));
    (entrada ? dbePRedICMSEnt : dbePRedICMS)->setEnabled(c.Reducao);
    (entrada ? dbePICMSEnt : dbePICMS)->setEnabled(c.Icms);
    (entrada ? dbePRedICMSSTEnt : dbePRedICMSST)->setEnabled(c.ReducaoST);
    (entrada ? dbePAgrICMSSTEnt : dbePAgrICMSST)->setEnabled(c.AgregadoST);
    (entrada ? dbePICMSSTEnt : dbePICMSST)->setEnabled(c.IcmsST);
}

void TfchProdutos::RegraIpi(bool entrada)
{
    const QString codigo = Codigo(entrada ? cbCstIPIEnt : cbCstIPI);
    if (codigo.isEmpty()) {
        return;
    }
    const bool usa = IpiUsaAliquota(codigo, entrada ? QStringLiteral("E") : QStringLiteral("S"));
    if (entrada) {
        dbePIPIEnt->setEnabled(usa);
        dbePIPIEntPreco->setEnabled(usa);
    } else {
        dbePIPI->setEnabled(usa);
    }
}

void TfchProdutos::RegraPisCofins(bool entrada, bool pis)
{
    const QString codigo = Codigo(entrada ? (pis ? cbCstPISEnt : cbCstCOFINSEnt) : (pis ? cbCstPIS : cbCstCOFINS));
    TDBEditEx *taxa = entrada ? (pis ? dbePPISEnt : dbePCOFINSEnt) : (pis ? dbePPIS : dbePCOFINS);
    if (entrada) {
        if (!codigo.isEmpty()) {
            taxa->setEnabled(PisCofinsUsaAliquota(codigo));
        }
        return;
    }
    QPushButton *natureza = pis ? btnNatReceitaPIS : btnNatReceitaCOFINS;
    taxa->setEnabled(!codigo.isEmpty() && PisCofinsUsaAliquota(codigo));
    natureza->setEnabled(!codigo.isEmpty() && PisCofinsUsaNatureza(codigo));
}

void TfchProdutos::AjustarPorTipoGrupo()
{
    TDataSet *q = ZQMestre();
    const QString tipo = Valor(QStringLiteral("tipo"));
    const bool servico = tipo == QLatin1String("S");
    if (servico) {
        lblNcm->setText(QStringLiteral("CNAE"));
        lblCest->setText(QStringLiteral("CPS"));
        dbeNcm->SetField(DataSetFieldBinding(q, QStringLiteral("idCnae")));
        dbeCest->SetField(DataSetFieldBinding(q, QStringLiteral("codServico")));
        Gravar(QStringLiteral("ncm"), QVariant());
        Gravar(QStringLiteral("cest"), QVariant());
        lblPSN->setText(QStringLiteral("Aliq. ISS"));
    } else {
        lblNcm->setText(QStringLiteral("NCM"));
        lblCest->setText(QStringLiteral("CEST"));
        dbeNcm->SetField(DataSetFieldBinding(q, QStringLiteral("ncm")));
        dbeCest->SetField(DataSetFieldBinding(q, QStringLiteral("cest")));
        Gravar(QStringLiteral("idCnae"), QVariant());
        Gravar(QStringLiteral("codServico"), QVariant());
        lblPSN->setText(QStringLiteral("S. Nacional"));
    }
    dbeNcm->SetReadOnlyEx(true);
    dbeCest->SetReadOnlyEx(true);
    const bool combustivel = tipo == QLatin1String("C") || tipo == QLatin1String("G");
    for (QWidget *w : std::initializer_list<QWidget *>{lblANP, dbeANP, btnANP, lblCODIF, dbeCODIF}) {
        w->setVisible(combustivel);
    }
    if (!combustivel) {
        Gravar(QStringLiteral("comb_cProdANP"), QString());
        Gravar(QStringLiteral("comb_CODIF"), QString());
    }
    QStringList tipos{QStringLiteral("[0] Sem")};
    if (servico) {
        tipos << QStringLiteral("[1] Transporte") << QStringLiteral("[2] Higiene") << QStringLiteral("[3] Consulta")
              << QStringLiteral("[4] Internação") << QStringLiteral("[6] Aplicação");
    }
    const QString atual = Codigo(cbTipoProduto);
    m_carregando = true;
    cbTipoProduto->SetItems(tipos);
    UfchProdutos_Selecionar(cbTipoProduto, atual, QStringLiteral("0"));
    m_carregando = false;
}

void TfchProdutos::CarregarImpostos()
{
    const int crt = Empresa.CRT;
    // A product without its ICMS code (a new one, or a CSOSN kept from before CRT 2 wrote CSTs)
    // selects nothing and the save asks for it: a preset "Imune" or "Não tributa" sold taxed pet
    // food untaxed in every shop that never opened the tax tabs.
    const auto icms = [this, crt](TComboBoxEx2 *cb, const QString &coluna, const QString &origem) {
        UfchProdutos_Selecionar(cb, CstIcmsExibido(crt, Valor(coluna), Valor(origem)), QString());
    };
    m_carregando = true;
    UfchProdutos_Selecionar(cbOrigemEnt, Valor(QStringLiteral("origemEnt")), QStringLiteral("0"));
    UfchProdutos_Selecionar(cbOrigem, Valor(QStringLiteral("origem")), QStringLiteral("0"));
    icms(cbCstICMSEnt, QStringLiteral("cstICMSEnt"), QStringLiteral("origemEnt"));
    icms(cbCstICMS, QStringLiteral("cstICMS"), QStringLiteral("origem"));
    UfchProdutos_Selecionar(cbCstPISEnt, Valor(QStringLiteral("cstPISEnt")), QString());
    UfchProdutos_Selecionar(cbCstCOFINSEnt, Valor(QStringLiteral("cstCOFINSEnt")), QString());
    UfchProdutos_Selecionar(cbCstPIS, Valor(QStringLiteral("cstPIS")), QString());
    UfchProdutos_Selecionar(cbCstCOFINS, Valor(QStringLiteral("cstCOFINS")), QString());
    UfchProdutos_Selecionar(cbNatContribuicaoEstPIS, Valor(QStringLiteral("natComtribuicaoEstPIS")), QString());
    UfchProdutos_Selecionar(cbNatContribuicaoEstCOFINS, Valor(QStringLiteral("natComtribuicaoEstCOFINS")), QString());
    UfchProdutos_Selecionar(cbNatCreditoEstPIS, Valor(QStringLiteral("natCreditoEstPIS")), QString());
    UfchProdutos_Selecionar(cbNatCreditoEstCOFINS, Valor(QStringLiteral("natCreditoEstCOFINS")), QString());
    UfchProdutos_Selecionar(cbCstIPIEnt, Valor(QStringLiteral("cstIPIEnt")), QStringLiteral("49"));
    UfchProdutos_Selecionar(cbCstIPI, Valor(QStringLiteral("cstIPI")), QStringLiteral("99"));
    m_carregando = false;
    RegraIcms(true);
    RegraIcms(false);
    RegraIpi(true);
    RegraIpi(false);
    RegraPisCofins(true, true);
    RegraPisCofins(true, false);
    RegraPisCofins(false, true);
    RegraPisCofins(false, false);
}

void TfchProdutos::CopiarImpostos()
{
    const int crt = Empresa.CRT;
    const auto gravar = [this](const char *campo, const QString &codigo) {
        Gravar(QString::fromLatin1(campo), codigo.isEmpty() ? QVariant() : QVariant(codigo));
    };
    gravar("origemEnt", Codigo(cbOrigemEnt));
    gravar("cstIPIEnt", Codigo(cbCstIPIEnt));
    gravar("cstPISEnt", Codigo(cbCstPISEnt));
    gravar("cstCOFINSEnt", Codigo(cbCstCOFINSEnt));
    gravar("origem", Codigo(cbOrigem));
    gravar("cstIPI", Codigo(cbCstIPI));
    gravar("cstPIS", Codigo(cbCstPIS));
    gravar("cstCOFINS", Codigo(cbCstCOFINS));
    gravar("natComtribuicaoEstPIS", Codigo(cbNatContribuicaoEstPIS));
    gravar("natComtribuicaoEstCOFINS", Codigo(cbNatContribuicaoEstCOFINS));
    gravar("natCreditoEstPIS", Codigo(cbNatCreditoEstPIS));
    gravar("natCreditoEstCOFINS", Codigo(cbNatCreditoEstCOFINS));
    gravar("cstICMSEnt", CstIcmsArmazenado(crt, Codigo(cbOrigemEnt), Codigo(cbCstICMSEnt)));
    gravar("cstICMS", CstIcmsArmazenado(crt, Codigo(cbOrigem), Codigo(cbCstICMS)));
}

void TfchProdutos::ZerarAliquotasBloqueadas()
{
    const std::pair<TDBEditEx *, const char *> taxas[] = {
        {dbePRedICMS, "pRedICMS"},     {dbePICMS, "pICMS"},     {dbePRedICMSST, "pRedICMSST"},
        {dbePAgrICMSST, "pAgrICMSST"}, {dbePICMSST, "pICMSST"}, {dbePPIS, "pPIS"},
        {dbePCOFINS, "pCOFINS"},       {dbePIPI, "pIPI"},       {dbePIPIEnt, "pIPIEnt"}};
    for (const auto &t : taxas) {
        if (!t.first->isEnabled()) {
            Gravar(QString::fromLatin1(t.second), 0);
        }
    }
}

bool TfchProdutos::CodigoBarrasDuplicado()
{
    TDataSet *q = ZQMestre();
    return q && q->Connection() &&
           ::CodigoBarrasDuplicado(*q->Connection(), Valor(QStringLiteral("codBarras")),
                                   Valor(QStringLiteral("idProduto")).toLongLong());
}

void TfchProdutos::CalcularCustoComposicao()
{
    TDataSet *q = ZQMestre();
    Currency total;
    const qint64 id = Valor(QStringLiteral("idProduto")).toLongLong();
    if (q && q->Connection() && id > 0) {
        total = CustoComposicao(*q->Connection(), id);
    }
    const QString texto = total.toBrazilian(2, false);
    lblCustoComposicao->setText(texto);
    lblCustoKit->setText(texto);
}

// --- Validation and saving ---------------------------------------------------------------------

void TfchProdutos::Focar(QWidget *controle)
{
    if (controle) {
        controle->setFocus(Qt::OtherFocusReason);
    }
}

bool TfchProdutos::ValidarProduto()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || !q->Active()) {
        return false;
    }
    // 1 to 4 take effect whatever the checks find.
    if (!Editando()) {
        q->Edit();
    }
    Gravar(QStringLiteral("un"), Codigo(cbUnidade).isEmpty() ? QVariant() : QVariant(Codigo(cbUnidade)));
    Gravar(QStringLiteral("IAT"), Codigo(cbIAT));
    Gravar(QStringLiteral("tpManufatura"), Codigo(cbProducao));
    CopiarImpostos();
    Gravar(QStringLiteral("tipoProd"),
           cbTipoProduto->currentIndex() <= 0 ? QVariant() : QVariant(Codigo(cbTipoProduto).toInt()));
    const QDate hoje = QDate::currentDate();
    if (q->State() == TDataSetState::dsInsert || Valor(QStringLiteral("dtCadastro")).isEmpty()) {
        Gravar(QStringLiteral("dtCadastro"), hoje);
    }
    // The insert writes every column, NULL over the column's default too: a product nobody marked
    // is active, or the searches of active products would never find it.
    if (Valor(QStringLiteral("status")).isEmpty()) {
        Gravar(QStringLiteral("status"), QStringLiteral("A"));
    }
    Gravar(QStringLiteral("dtAtualizacao"), hoje);
    TConexao &c = *q->Connection();
    SetCfgBool(c, Cfg::InfoGeral_ObterImpCompra, cbObterImpCompra->isChecked());
    SetCfgBool(c, Cfg::InfoGeral_ObterImpVenda, cbObterImpVenda->isChecked());

    TProdutoValidacao p;
    p.IdProduto = Valor(QStringLiteral("idProduto")).toLongLong();
    p.TpManufatura = Codigo(cbProducao);
    p.QtdeComposicao = DM1 && DM1->zqComposicao && DM1->zqComposicao->Active() ? DM1->zqComposicao->RecordCount() : 0;
    p.Nome = Valor(QStringLiteral("nome"));
    p.CodBarras = Valor(QStringLiteral("codBarras"));
    p.Grupo = Valor(QStringLiteral("grupo"));
    p.Tipo = Valor(QStringLiteral("tipo"));
    p.Ncm = Valor(QStringLiteral("ncm"));
    p.Cest = Valor(QStringLiteral("cest"));
    p.CodigoIcmsSaida = Codigo(cbCstICMS);
    p.ValCompra = Moeda("valCompra");
    p.ValVenda = Moeda("valVenda");
    p.ValAquisicao = Moeda("valAquisicao");
    p.Un = Valor(QStringLiteral("un"));
    p.SatConfigurado = property("satConfigurado").toBool();
    p.CodCfop = Valor(QStringLiteral("codCfop"));
    p.CstICMSEnt = Valor(QStringLiteral("cstICMSEnt"));
    p.CstPISEnt = Valor(QStringLiteral("cstPISEnt"));
    p.CstCOFINSEnt = Valor(QStringLiteral("cstCOFINSEnt"));
    p.CstICMS = Valor(QStringLiteral("cstICMS"));
    p.CstPIS = Valor(QStringLiteral("cstPIS"));
    p.CstCOFINS = Valor(QStringLiteral("cstCOFINS"));
    const std::optional<TFalhaProduto> falha = ValidarRegrasProduto(p, c);
    if (!falha) {
        return true;
    }
    ShowMessageBox(falha->Mensagem, windowTitle(), MsgFlags::Error);
    QWidget *aba = tsGeral;
    switch (falha->Aba) {
    case TAbaProduto::Geral:
        break;
    case TAbaProduto::Composicao:
        aba = tsComposicao;
        break;
    case TAbaProduto::Kit:
        aba = tsKit;
        break;
    case TAbaProduto::ImpEntrada:
        aba = tsImpEntrada;
        break;
    case TAbaProduto::ImpSaida:
        aba = tsImpSaida;
        break;
    }
    pcProdutos->setTabVisible(pcProdutos->indexOf(aba), true);
    pcProdutos->setCurrentWidget(aba);
    QWidget *controle = nullptr;
    switch (falha->Campo) {
    case TCampoProduto::AdicionarComposicao:
        controle = btnAddComposicao;
        break;
    case TCampoProduto::AdicionarKit:
        controle = btnAddKit;
        break;
    case TCampoProduto::Nome:
        controle = dbeNome;
        break;
    case TCampoProduto::CodBarras:
        controle = dbeCodBarras;
        break;
    case TCampoProduto::Grupo:
        controle = btnGrupo;
        break;
    case TCampoProduto::Ncm:
        controle = btnNcm;
        break;
    case TCampoProduto::Cest:
        controle = btnCest;
        break;
    case TCampoProduto::ValCompra:
        controle = dbeValCompra;
        break;
    case TCampoProduto::ValVenda:
        controle = dbeValVenda;
        break;
    case TCampoProduto::Un:
        controle = cbUnidade;
        break;
    case TCampoProduto::Cfop:
        controle = btnCfop;
        break;
    case TCampoProduto::CstICMSEnt:
        controle = cbCstICMSEnt;
        break;
    case TCampoProduto::CstPISEnt:
        controle = cbCstPISEnt;
        break;
    case TCampoProduto::CstCOFINSEnt:
        controle = cbCstCOFINSEnt;
        break;
    case TCampoProduto::CstICMS:
        controle = cbCstICMS;
        break;
    case TCampoProduto::CstPIS:
        controle = cbCstPIS;
        break;
    case TCampoProduto::CstCOFINS:
        controle = cbCstCOFINS;
        break;
    }
    Focar(controle);
    return false;
}

bool TfchProdutos::Validar()
{
    if (!ValidarProduto()) {
        return false;
    }
    if (TDataSet *p = DM1 ? DM1->zqPrecos : nullptr;
        p && p->Active() && (p->State() == TDataSetState::dsEdit || p->State() == TDataSetState::dsInsert)) {
        p->Post();
    }
    ZerarAliquotasBloqueadas();
    return true;
}

// --- Price -------------------------------------------------------------------------------------

void TfchProdutos::btnCalcularClick()
{
    Calcular(false);
}

void TfchProdutos::ValVendaExit()
{
    if (m_carregando || !Editando()) {
        return;
    }
    Guard("dbeValVendaExit", [this] { Calcular(true); });
}

void TfchProdutos::Calcular(bool inverso)
{
    if (!Editando()) {
        return;
    }
    ZerarAliquotasBloqueadas();
    TPrecoProduto p;
    p.ValCompra = Moeda("valCompra");
    p.PDescontoComp = Moeda("pDescontoComp");
    p.PImpCompra = Moeda("pImpCompra");
    p.PFrete = Moeda("pFrete");
    p.PSeguro = Moeda("pSeguro");
    p.POutrDesp = Moeda("pOutrDesp");
    p.PIPIEnt = Moeda("pIPIEnt");
    p.PCusto = Moeda("pCusto");
    p.PLucro = Moeda("pLucro");
    p.PComissao = Moeda("pComissao");
    p.PImpVenda = Moeda("pImpVenda");
    p.ValVenda = Moeda("valVenda");
    p.ObterImpCompra = cbObterImpCompra->isChecked();
    p.ObterImpVenda = cbObterImpVenda->isChecked();
    p.PICMSEnt = Moeda("pICMSEnt");
    p.PCOFINSEnt = Moeda("pCOFINSEnt");
    p.PPISEnt = Moeda("pPISEnt");
    p.PSN = Moeda("pSN");
    p.PICMS = Moeda("pICMS");
    p.PIPI = Moeda("pIPI");
    p.PCOFINS = Moeda("pCOFINS");
    p.PPIS = Moeda("pPIS");
    // The percentages follow the tax tabs even when the calculation is refused.
    const TResultadoPreco r = inverso ? CalcularLucroPeloPreco(p) : CalcularPrecoVenda(p);
    if (p.ObterImpVenda) {
        GravarMoeda(QStringLiteral("pImpVenda"), r.PImpVenda);
    }
    if (p.ObterImpCompra) {
        GravarMoeda(QStringLiteral("pImpCompra"), r.PImpCompra);
    }
    if (r.LucroNegativo) {
        ShowMessageBox(MsgLucroNegativo, windowTitle(), MsgFlags::Error);
    }
    if (!r.Calculado) {
        // Prices stay as they were.
        ShowMessageBox(r.Mensagem, windowTitle(), MsgFlags::Error);
        return;
    }
    const int d = r.Decimais;
    const auto mostrar = [d](QLineEdit *e, const Currency &v) { e->setText(v.toFixed(d, QLatin1Char(','))); };
    mostrar(edtDescontoVal, r.DescontoVal);
    mostrar(edtImpCompraVal, r.ImpCompraVal);
    mostrar(edtFreteVal, r.FreteVal);
    mostrar(edtSeguroVal, r.SeguroVal);
    mostrar(edtOutrasDespVal, r.OutrasDespVal);
    mostrar(edtIPIVal, r.IPIVal);
    mostrar(edtCustoVal, r.CustoVal);
    mostrar(edtComissaoVal, r.ComissaoVal);
    mostrar(edtLucroVal, r.LucroVal);
    mostrar(edtImpVendaVal, r.ImpVendaVal);
    mostrar(edtLucroReal, r.LucroReal);
    GravarMoeda(QStringLiteral("valCompra"), r.ValCompra);
    GravarMoeda(QStringLiteral("valAquisicao"), r.ValAquisicao.rounded(d));
    GravarMoeda(QStringLiteral("custo"), r.CustoVal);
    GravarMoeda(QStringLiteral("valVenda"), r.ValVenda);
    if (inverso) {
        GravarMoeda(QStringLiteral("pLucro"), r.PLucro);
    }
}

// --- Barcode -----------------------------------------------------------------------------------

void TfchProdutos::CodBarrasExit()
{
    if (m_carregando || !Editando()) {
        return;
    }
    Guard("dbeCodBarrasExit", [this] {
        if (CodigoBarrasDuplicado()) {
            ShowMessageBox(QStringLiteral("Código de barras já cadastrado."), windowTitle(), MsgFlags::Error);
        }
    });
}

void TfchProdutos::btnGerarClick()
{
    if (!Editando()) {
        return;
    }
    if (ShowMessageBox(QStringLiteral("Deseja gerar o código de barras apartir do produto?"), windowTitle(),
                       MsgFlags::Question) != MsgResult::Yes) {
        return;
    }
    const std::optional<QString> codigo = CodigoBarrasInterno(Valor(QStringLiteral("idProduto")).toLongLong());
    if (!codigo) {
        ShowMessageBox(QStringLiteral("O código do produto tem mais de 11 dígitos: não é possível gerar um código de "
                                      "barras EAN-13."),
                       windowTitle(), MsgFlags::Error);
        return;
    }
    Gravar(QStringLiteral("codBarras"), *codigo);
}

// --- Picture -----------------------------------------------------------------------------------

bool AdicionarFotoCadastro(QWidget *tela, TDataSet &q, const QString &id, bool grupo, const QString &avisoNovo,
                           const std::function<QString(QWidget *)> &escolher)
{
    if (q.State() == TDataSetState::dsInsert) {
        ShowMessageBox(avisoNovo, tela->windowTitle(), MsgFlags::Information);
        return false;
    }
    const QString arquivo =
        escolher ? escolher(tela)
                 : QFileDialog::getOpenFileName(tela, QStringLiteral("Carregar Imagem"), QString(),
                                                QStringLiteral("All (*.jpg *.jpeg);;JPEG Image File (*.jpg);;"
                                                               "JPEG Image File (*.jpeg)"));
    if (arquivo.isEmpty()) {
        return false;
    }
    // The size is checked before the file is read, and a file that is no JPEG is refused.
    SaveImageBase64(id, arquivo, grupo, q.Connection()->Db());
    return true;
}

void TfchProdutos::btnAdicionarFotoClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || !PodeAgir(btnAdicionarFoto)) {
        return;
    }
    if (AdicionarFotoCadastro(this, *q, Valor(QStringLiteral("idProduto")), false,
                              QStringLiteral("Salve o produto antes de inserir uma imagem."), EscolherImagem)) {
        MostrarImagem();
    }
}

void TfchProdutos::btnRemoverFotoClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || !PodeAgir(btnRemoverFoto) || Valor(QStringLiteral("idProduto")).isEmpty()) {
        return;
    }
    DeleteImage(Valor(QStringLiteral("idProduto")), false, q->Connection()->Db());
    imgProduto->clear();
}

// --- Copy --------------------------------------------------------------------------------------

void TfchProdutos::btnDuplicarClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || !PodeAgir(btnDuplicar)) {
        return;
    }
    if (!ValidarProduto()) {
        return;
    }
    if (ShowMessageBox(QStringLiteral("Deseja duplicar esse cadastro?"), windowTitle(), MsgFlags::Question) !=
        MsgResult::Yes) {
        return;
    }
    TConexao &c = *q->Connection();
    InicioGravacao(&c);
    const TProdutoDuplicado d =
        DuplicarProduto(c, Valor(QStringLiteral("idProduto")).toLongLong(), QDate::currentDate());
    if (d.HasError) {
        DesfazGravacao(&c);
        ShowMessageBox(d.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    if (!Confirmar(&c)) {
        return;
    }
    // Reading the list again posts what the shown product has pending first.
    if (!ValidateAndPost(*q)) {
        return;
    }
    q->Refresh();
    q->Last();
    q->Edit();
    State = TDataSetState::dsEdit;
    CarregarProduto();
    CalcularCustoComposicao();
    ShowMessageBox(QStringLiteral("Produto duplicado com sucesso."), windowTitle(), MsgFlags::Information);
    pcProdutos->setCurrentWidget(tsGeral);
    Focar(dbeNome);
}

// --- Lookups -----------------------------------------------------------------------------------

bool TfchProdutos::Buscar(TlstAuxiliar &busca)
{
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    return r == QDialog::Accepted && d->Active() && !d->IsEmpty();
}

void TfchProdutos::btnGrupoClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || !Editando()) {
        return;
    }
    TlstAuxiliar busca(this, *q->Connection());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Grupos de Produtos"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT idgrupoProduto AS `Id. Grupo Prod.`, tipo AS `Tipo`, descricao AS `Descrição`"),
        QStringLiteral("FROM grupo_produtos"),
        QStringLiteral("WHERE (idgrupoProduto LIKE '%%' OR tipo LIKE '%%' OR descricao LIKE '%%')"),
        QStringLiteral("ORDER BY tipo, descricao")});
    if (!Buscar(busca)) {
        return;
    }
    TDataSet *d = busca.zrqAuxiliar;
    Gravar(QStringLiteral("idgrupoProduto"), d->FieldByName(QStringLiteral("Id. Grupo Prod."))->AsInteger());
    Gravar(QStringLiteral("grupo"), d->FieldByName(QStringLiteral("Descrição"))->AsString());
    Gravar(QStringLiteral("tipo"), d->FieldByName(QStringLiteral("Tipo"))->AsString());
    AjustarPorTipoGrupo();
}

void TfchProdutos::btnMarcaClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || !Editando()) {
        return;
    }
    TlstAuxiliar busca(this, *q->Connection());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Marcas"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT idMarca AS `Id. Marca`, descricao AS `Descrição`"), QStringLiteral("FROM marcas"),
        QStringLiteral("WHERE (idMarca LIKE '%%' OR descricao LIKE '%%')"), QStringLiteral("ORDER BY descricao")});
    if (!Buscar(busca)) {
        return;
    }
    TDataSet *d = busca.zrqAuxiliar;
    Gravar(QStringLiteral("idMarca"), d->FieldByName(QStringLiteral("Id. Marca"))->AsInteger());
    Gravar(QStringLiteral("marca"), d->FieldByName(QStringLiteral("Descrição"))->AsString());
}

void TfchProdutos::btnNcmClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || !Editando()) {
        return;
    }
    TConexao &c = *q->Connection();
    TlstAuxiliar busca(this, c);
    if (Valor(QStringLiteral("tipo")) == QLatin1String("S")) {
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de CNAEs"));
        busca.zrqAuxiliar->SetSQL(QStringList{
            QStringLiteral("SELECT idCnae AS `ID`, descricao AS `Descrição`"), QStringLiteral("FROM cnaes"),
            QStringLiteral("WHERE (idCnae LIKE '%%' OR descricao LIKE '%%')"), QStringLiteral("ORDER BY idCnae")});
        if (Buscar(busca)) {
            Gravar(QStringLiteral("idCnae"), busca.zrqAuxiliar->FieldByName(QStringLiteral("ID"))->AsInteger());
        }
        return;
    }
    // ConsultarNcm: the classification and the tax rules of its entries and exits.
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de NCM"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT codNcm AS `NCM`, descricao AS `Descrição`, pInternacional AS `% Imp. Internacional`,"
                       " pNacional AS `% Imp. Nacional`, pEstadual AS `% Imp. Estadual`,"
                       " pMunicipal AS `% Imp. Municipal`"),
        QStringLiteral("FROM ncm"), QStringLiteral("WHERE (codNcm LIKE '%%' OR descricao LIKE '%%')"),
        QStringLiteral("ORDER BY codNcm")});
    if (!Buscar(busca)) {
        return;
    }
    const QString ncm = busca.zrqAuxiliar->FieldByName(QStringLiteral("NCM"))->AsString();
    Gravar(QStringLiteral("ncm"), ncm);
    TImpostosBlo blo(&c);
    const TReturnObjLst<TImpostosDto> regras = blo.SelectByNcm(ncm);
    if (regras.HasError) {
        ShowMessageBox(regras.Mensage, QStringLiteral("Lista auxiliar de NCM"), MsgFlags::Error);
        return;
    }
    const int crt = Empresa.CRT;
    const auto taxa = [this](const char *campo, const Currency &v) { GravarMoeda(QString::fromLatin1(campo), v); };
    const auto texto = [this](const char *campo, const QString &v) {
        Gravar(QString::fromLatin1(campo), v.isEmpty() ? QVariant() : QVariant(v));
    };
    m_carregando = true;
    for (int i = 0; regras.Value && i < regras.Value->Count(); ++i) {
        const TImpostosDto *r = regras.Value->Items(i);
        const QString icms = CstIcmsDaRegra(crt, r->CstICMS.Value());
        if (r->Operacao.Value() == QLatin1String("E")) {
            UfchProdutos_Selecionar(cbOrigemEnt, QStringLiteral("0"), QString());
            UfchProdutos_Selecionar(cbCstICMSEnt, icms, QString());
            taxa("pRedICMSEnt", r->PRedICMS.Value());
            taxa("pICMSEnt", r->PICMS.Value());
            taxa("pAgrICMSSTEnt", r->PAgrICMSST.Value());
            taxa("pRedICMSSTEnt", r->PRedICMSST.Value());
            taxa("pICMSSTEnt", r->PICMSST.Value());
            UfchProdutos_Selecionar(cbCstPISEnt, r->CstPIS.Value(), QString());
            taxa("pPISEnt", r->PPIS.Value());
            UfchProdutos_Selecionar(cbCstCOFINSEnt, r->CstCOFINS.Value(), QString());
            taxa("pCOFINSEnt", r->PCOFINS.Value());
            UfchProdutos_Selecionar(cbCstIPIEnt, r->CstIPI.Value(), QString());
            taxa("pIPIEnt", r->PIPI.Value());
        } else {
            UfchProdutos_Selecionar(cbOrigem, QStringLiteral("0"), QString());
            UfchProdutos_Selecionar(cbCstICMS, icms, QString());
            taxa("pRedICMS", r->PRedICMS.Value());
            taxa("pICMS", r->PICMS.Value());
            taxa("pAgrICMSST", r->PAgrICMSST.Value());
            taxa("pRedICMSST", r->PRedICMSST.Value());
            taxa("pICMSST", r->PICMSST.Value());
            UfchProdutos_Selecionar(cbCstPIS, r->CstPIS.Value(), QString());
            taxa("pPIS", r->PPIS.Value());
            Gravar(QStringLiteral("idNatReceitaPIS"),
                   r->IdNatReceitaPIS.IsNull() ? QVariant() : QVariant(r->IdNatReceitaPIS.Value()));
            texto("natReceitaPIS", r->NatReceitaPIS.Value());
            UfchProdutos_Selecionar(cbCstCOFINS, r->CstCOFINS.Value(), QString());
            taxa("pCOFINS", r->PCOFINS.Value());
            Gravar(QStringLiteral("idNatReceitaCOFINS"),
                   r->IdNatReceitaCOFINS.IsNull() ? QVariant() : QVariant(r->IdNatReceitaCOFINS.Value()));
            texto("natReceitaCOFINS", r->NatReceitaCOFINS.Value());
            UfchProdutos_Selecionar(cbCstIPI, r->CstIPI.Value(), QString());
            taxa("pIPI", r->PIPI.Value());
        }
        // The nature lists end with the exit rule's values when both rules exist.
        UfchProdutos_Selecionar(cbNatContribuicaoEstPIS, r->NatComtribuicaoEstPIS.Value(), QString());
        UfchProdutos_Selecionar(cbNatContribuicaoEstCOFINS, r->NatComtribuicaoEstCOFINS.Value(), QString());
        UfchProdutos_Selecionar(cbNatCreditoEstPIS, r->NatCreditoEstPIS.Value(), QString());
        UfchProdutos_Selecionar(cbNatCreditoEstCOFINS, r->NatCreditoEstCOFINS.Value(), QString());
    }
    m_carregando = false;
    RegraIcms(true);
    RegraIcms(false);
    RegraIpi(true);
    RegraIpi(false);
    RegraPisCofins(true, true);
    RegraPisCofins(true, false);
    RegraPisCofins(false, true);
    RegraPisCofins(false, false);
}

void TfchProdutos::btnCestClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || !Editando()) {
        return;
    }
    TlstAuxiliar busca(this, *q->Connection());
    if (Valor(QStringLiteral("tipo")) == QLatin1String("S")) {
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de CPSs"));
        busca.zrqAuxiliar->SetSQL(QStringList{
            QStringLiteral("SELECT codServico AS `Cód. Serviço`, descricao AS `Descrição`"), QStringLiteral("FROM cps"),
            QStringLiteral("WHERE (codServico LIKE '%%' OR descricao LIKE '%%')"),
            QStringLiteral("ORDER BY codServico")});
        if (Buscar(busca)) {
            Gravar(QStringLiteral("codServico"),
                   busca.zrqAuxiliar->FieldByName(QStringLiteral("Cód. Serviço"))->AsString());
        }
        return;
    }
    const QString ncm = Valor(QStringLiteral("ncm"));
    if (ncm.isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione o NCM antes de selecionar o CEST."), windowTitle(),
                       MsgFlags::Information);
        Focar(btnNcm);
        return;
    }
    const QStringList prefixos = PrefixosNcm(ncm);
    QStringList marcas;
    for (int i = 0; i < prefixos.size(); ++i) {
        marcas << QStringLiteral(":ncm%1").arg(i);
    }
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de CEST"));
    busca.zrqAuxiliar->SetSQL(
        QStringList{QStringLiteral("SELECT codCest AS `CEST`, descricao AS `Descrição`"), QStringLiteral("FROM cest"),
                    QStringLiteral("WHERE codNcm IN (%1) AND (codCest LIKE '%%' OR descricao LIKE '%%')")
                        .arg(marcas.join(QStringLiteral(", "))),
                    QStringLiteral("ORDER BY codCest")});
    for (int i = 0; i < prefixos.size(); ++i) {
        busca.zrqAuxiliar->SetParam(QStringLiteral("ncm%1").arg(i), prefixos.at(i));
    }
    if (Buscar(busca)) {
        Gravar(QStringLiteral("cest"), busca.zrqAuxiliar->FieldByName(QStringLiteral("CEST"))->AsString());
    }
}

void TfchProdutos::btnANPClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || !Editando()) {
        return;
    }
    TlstAuxiliar busca(this, *q->Connection());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Produtos ANP"));
    busca.zrqAuxiliar->SetSQL(QStringList{QStringLiteral("SELECT comb_cProdANP AS `Cód. ANP`, produto AS `Produto`"),
                                          QStringLiteral("FROM simp"),
                                          QStringLiteral("WHERE (comb_cProdANP LIKE '%%' OR produto LIKE '%%')"),
                                          QStringLiteral("ORDER BY comb_cProdANP")});
    if (Buscar(busca)) {
        Gravar(QStringLiteral("comb_cProdANP"), busca.zrqAuxiliar->FieldByName(QStringLiteral("Cód. ANP"))->AsString());
    }
}

void TfchProdutos::btnNatReceitaClick(bool pis)
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || !Editando()) {
        return;
    }
    TlstAuxiliar busca(this, *q->Connection());
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Natureza de Receita"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT idNatReceita AS `Cód. Fiscal`, natReceita AS `Cód. Natureza da Receita`,"
                       " descricao AS `Descrição`"),
        QStringLiteral("FROM nat_receita"),
        QStringLiteral("WHERE cst = :cst AND (idNatReceita LIKE '%%' OR natReceita LIKE '%%' OR descricao LIKE '%%')"),
        QStringLiteral("ORDER BY idNatReceita")});
    busca.zrqAuxiliar->SetParam(QStringLiteral("cst"), Codigo(pis ? cbCstPIS : cbCstCOFINS));
    if (!Buscar(busca)) {
        return;
    }
    TDataSet *d = busca.zrqAuxiliar;
    Gravar(pis ? QStringLiteral("idNatReceitaPIS") : QStringLiteral("idNatReceitaCOFINS"),
           d->FieldByName(QStringLiteral("Cód. Fiscal"))->AsInteger());
    Gravar(pis ? QStringLiteral("natReceitaPIS") : QStringLiteral("natReceitaCOFINS"),
           d->FieldByName(QStringLiteral("Cód. Natureza da Receita"))->AsString());
}

void TfchProdutos::btnCfopClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection() || !Editando()) {
        return;
    }
    TConexao &c = *q->Connection();
    TlstAuxiliar busca(this, c);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de CFOPs"));
    const bool nfce = CfgBool(c, Cfg::NFCe_ativado);
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT codCfop AS `CFOP`, descricao AS `Descrição`"), QStringLiteral("FROM cfops"),
        QStringLiteral("WHERE codCfop LIKE '5%'") + (nfce ? QStringLiteral(" AND idNatOp = :natOp") : QString()) +
            QStringLiteral(" AND (codCfop LIKE '%%' OR descricao LIKE '%%')"),
        QStringLiteral("ORDER BY codCfop")});
    if (nfce) {
        busca.zrqAuxiliar->SetParam(QStringLiteral("natOp"), CfgInt(c, Cfg::NFCe_natOp));
    }
    if (Buscar(busca)) {
        Gravar(QStringLiteral("codCfop"), busca.zrqAuxiliar->FieldByName(QStringLiteral("CFOP"))->AsString());
    }
}

// --- Sub-lists ---------------------------------------------------------------------------------

bool TfchProdutos::PostarProduto()
{
    TDataSet *q = ZQMestre();
    if (!q || !ValidateAndPost(*q)) {
        ShowMessageBox(QStringLiteral("Não é possivel inserir registros"), QStringLiteral("Erro"), MsgFlags::Error);
        return false;
    }
    return true;
}

void TfchProdutos::AbrirComposicao(bool kit, bool novo)
{
    TDataSet *c = DM1->zqComposicao;
    if (novo) {
        c->Append();
    } else {
        UfchProdutos_LinhaDaGrade(c, kit ? dbgKit : dbgComposicao);
        c->Edit();
    }
    MDI.CriaForm<TfchComposicao>();
}

bool TfchProdutos::PodeAlterar(const QPushButton *botao, TDataSet *lista, bool exigeLinha, const QString &mensagem)
{
    if (!Atualizavel(ZQMestre()) || !botao->isEnabled() || !botao->isVisible()) {
        ShowMessageBox(mensagem, QStringLiteral("Erro"), MsgFlags::Error);
        return false;
    }
    if (exigeLinha && (!lista || !lista->Active() || lista->IsEmpty())) {
        ShowMessageBox(QStringLiteral("Não existe registro para exibir."), QStringLiteral("Erro"), MsgFlags::Error);
        return false;
    }
    return lista != nullptr;
}

void TfchProdutos::btnAddComposicaoClick(bool kit)
{
    TDataSet *q = ZQMestre();
    if (!q || !DM1 || !DM1->zqComposicao) {
        return;
    }
    try {
        if (!PostarProduto()) {
            return;
        }
        q->Edit();
        FiltrarListas();
        AbrirComposicao(kit, true);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("TfchProdutos.btnAddComposicaoClick\n") + e.message());
    }
}

void TfchProdutos::btnEditComposicaoClick(bool kit)
{
    if (!PodeAlterar(kit ? btnEditKit : btnEditComposicao, DM1 ? DM1->zqComposicao : nullptr, true,
                     QStringLiteral("Não é possivel editar registros"))) {
        return;
    }
    try {
        AbrirComposicao(kit, false);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("TfchProdutos.btnEditComposicaoClick\n") + e.message());
    }
}

void TfchProdutos::btnDelComposicaoClick(bool kit)
{
    TDataSet *c = DM1 ? DM1->zqComposicao : nullptr;
    if (!PodeAlterar(kit ? btnDelKit : btnDelComposicao, c, false, QStringLiteral("Não é possivel Apagar registros"))) {
        return;
    }
    UfchProdutos_LinhaDaGrade(c, kit ? dbgKit : dbgComposicao);
    ConfirmDelete(*c);
    CalcularCustoComposicao();
}

void TfchProdutos::btnAddBarrasClick()
{
    TDataSet *b = DM1 ? DM1->zqProdutosBarras : nullptr;
    if (!b || !ValidarProduto()) {
        return;
    }
    try {
        if (!PostarProduto()) {
            return;
        }
        if (!b->Active()) {
            b->Open();
        }
        b->Append();
        MDI.CriaForm<TfchCodigoBarras>();
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("TfchProdutos.btnAddBarrasClick\n") + e.message());
    }
}

void TfchProdutos::btnEditBarrasClick()
{
    TDataSet *b = DM1 ? DM1->zqProdutosBarras : nullptr;
    if (!PodeAlterar(btnEditBarras, b, true, QStringLiteral("Não é possivel editar registros"))) {
        return;
    }
    try {
        UfchProdutos_LinhaDaGrade(b, dbgBarras);
        b->Edit();
        MDI.CriaForm<TfchCodigoBarras>();
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("TfchProdutos.btnEditBarrasClick\n") + e.message());
    }
}

void TfchProdutos::btnDelBarrasClick()
{
    TDataSet *b = DM1 ? DM1->zqProdutosBarras : nullptr;
    if (!PodeAlterar(btnDelBarras, b, false, QStringLiteral("Não é possivel Apagar registros"))) {
        return;
    }
    UfchProdutos_LinhaDaGrade(b, dbgBarras);
    ConfirmDelete(*b);
}

void TfchProdutos::btnGerarTabelasClick()
{
    TDataSet *q = ZQMestre();
    TDataSet *precos = DM1 ? DM1->zqPrecos : nullptr;
    TDataSet *tabelas = DM1 ? DM1->zqTabelaPrecos : nullptr;
    if (!q || !precos || !tabelas || !PodeAgir(btnGerarTabelas) || !ValidarProduto()) {
        return;
    }
    ZerarAliquotasBloqueadas();
    if (!PostarProduto()) {
        return;
    }
    FiltrarListas();
    const QVariant idProduto = q->FieldByName(QStringLiteral("idProduto"))->Value();
    QSet<QString> existentes;
    const TField *idTabela = precos->FieldByName(QStringLiteral("idTabelaPreco"));
    for (int i = 0; i < precos->RecordCount(); ++i) {
        existentes.insert(precos->RowValue(i, idTabela).toString());
    }
    if (!tabelas->Active()) {
        tabelas->Open();
    }
    struct Tabela
    {
        QVariant id;
    };
    QList<Tabela> novas;
    for (tabelas->First(); !tabelas->Eof(); tabelas->Next()) {
        const QVariant id = tabelas->FieldByName(QStringLiteral("idTabelaPreco"))->Value();
        if (!existentes.contains(id.toString())) {
            novas << Tabela{id};
        }
    }
    for (const Tabela &t : novas) {
        precos->Append();
        precos->FieldByName(QStringLiteral("idTabelaPreco"))->SetValue(t.id);
        precos->FieldByName(QStringLiteral("idProduto"))->SetValue(idProduto);
        precos->Post();
    }
    if (!novas.isEmpty()) {
        precos->Refresh(); // the tables' names of the new rows
    }
    tabelas->Close();
    q->Edit();
}
