#include "purchasing/ui/UfrmImportarXML.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UMensagens.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "finance/UFinanceiro.h"
#include "fiscal/USchemasNFe.h"
#include "purchasing/ui/UfrmFornecedorProduto.h"
#include "shell/ListaContasCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QVariant>

namespace {

const QString UfrmImportarXML_Caption = QStringLiteral("Importar XML");

TConexao &UfrmImportarXML_Conexao()
{
    if (!DM1 || !DM1->ZConnection) {
        throw Exception(QStringLiteral("Conexão com o banco de dados não disponível."));
    }
    return *DM1->ZConnection;
}

QLabel *UfrmImportarXML_Rotulo(QGridLayout *g, QWidget *pai, int linha, const QString &caption, const char *nome)
{
    g->addWidget(new QLabel(caption, pai), linha, 0);
    auto *l = new QLabel(pai);
    l->setObjectName(QLatin1String(nome));
    g->addWidget(l, linha, 1);
    return l;
}

// Restores the cursor whatever happens.
struct UfrmImportarXML_Ampulheta
{
    UfrmImportarXML_Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~UfrmImportarXML_Ampulheta() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TfrmImportarXML::TfrmImportarXML(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(UfrmImportarXML_Caption);
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);

    auto *topo = new QWidget(conteudo);
    auto *gt = new QGridLayout(topo);
    labelMsg = new QLabel(topo);
    labelMsg->setObjectName(QStringLiteral("labelMsg"));
    labelMsg->setWordWrap(true);
    gt->addWidget(labelMsg, 0, 0, 1, 3);
    const auto combo = [&](const char *nome) {
        auto *c = new TComboBoxEx2(topo);
        c->setObjectName(QLatin1String(nome));
        c->SetAutoDrop(false);
        return c;
    };
    cbCaixa = combo("cbCaixa");
    cbFormaPgto = combo("cbFormaPgto");
    cbContasCaixa = combo("cbContasCaixa");
    cbImpCadastro = combo("cbImpCadastro");
    cbNatop = combo("cbNatop");
    cbCFOP = combo("cbCFOP");
    int coluna = 0;
    for (auto [caption, c] : {std::pair{QStringLiteral("Caixa"), cbCaixa},
                              std::pair{QStringLiteral("Forma de Pagamento"), cbFormaPgto},
                              std::pair{QStringLiteral("Conta Caixa"), cbContasCaixa}}) {
        gt->addWidget(new QLabel(caption, topo), 1, coluna);
        gt->addWidget(c, 2, coluna++);
    }
    coluna = 0;
    for (auto [caption, c] : {std::pair{QStringLiteral("Imp. do cadastro"), cbImpCadastro},
                              std::pair{QStringLiteral("Natureza de Operação"), cbNatop},
                              std::pair{QStringLiteral("CFOP"), cbCFOP}}) {
        gt->addWidget(new QLabel(caption, topo), 3, coluna);
        gt->addWidget(c, 4, coluna++);
    }
    v->addWidget(topo);

    auto *pastaLinha = new QHBoxLayout;
    edtPasta = new QLineEdit(conteudo);
    edtPasta->setObjectName(QStringLiteral("edtPasta"));
    edtPasta->setReadOnly(true);
    btnPasta = new QPushButton(QStringLiteral(". . ."), conteudo);
    btnPasta->setObjectName(QStringLiteral("btnPasta"));
    btnDownloadXML = new QPushButton(QStringLiteral("Download XML"), conteudo);
    btnDownloadXML->setObjectName(QStringLiteral("btnDownloadXML"));
    pastaLinha->addWidget(edtPasta, 1);
    pastaLinha->addWidget(btnPasta);
    pastaLinha->addWidget(btnDownloadXML);
    v->addLayout(pastaLinha);

    auto *meio = new QHBoxLayout;
    clbNotas = new TCheckListBoxEx(conteudo);
    clbNotas->setObjectName(QStringLiteral("clbNotas"));
    meio->addWidget(clbNotas, 1);
    auto *detalhes = new QWidget(conteudo);
    auto *gd = new QGridLayout(detalhes);
    lNatureza = UfrmImportarXML_Rotulo(gd, detalhes, 0, QStringLiteral("Natureza:"), "lNatureza");
    lSerie = UfrmImportarXML_Rotulo(gd, detalhes, 1, QStringLiteral("Série:"), "lSerie");
    lNumero = UfrmImportarXML_Rotulo(gd, detalhes, 2, QStringLiteral("Número:"), "lNumero");
    lEmitDest = UfrmImportarXML_Rotulo(gd, detalhes, 3, QStringLiteral("Emitente:"), "lEmitDest");
    lMovimentacao = UfrmImportarXML_Rotulo(gd, detalhes, 4, QStringLiteral("Movimentação:"), "lMovimentacao");
    gd->addWidget(new QLabel(QStringLiteral("PRODUTOS"), detalhes), 5, 0, 1, 2);
    MemoProdutos = new QPlainTextEdit(detalhes);
    MemoProdutos->setObjectName(QStringLiteral("MemoProdutos"));
    MemoProdutos->setReadOnly(true);
    gd->addWidget(MemoProdutos, 6, 0, 1, 2);
    meio->addWidget(detalhes, 1);
    v->addLayout(meio, 1);

    auto *barra = new QWidget(conteudo);
    barra->setToolTip(QStringLiteral(
        "Informe os dados do caixa, forma de pagamento e conta caixa para importar duplicatas das notas de entrada."));
    auto *hb = new QHBoxLayout(barra);
    BitBtn1 = new QPushButton(QStringLiteral("Incluir Todos"), barra);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn5 = new QPushButton(QStringLiteral("Remover Todos"), barra);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    BtnImportar = new QPushButton(QStringLiteral("Importar"), barra);
    BtnImportar->setObjectName(QStringLiteral("BtnOk"));
    BtnImportar->setToolTip(QStringLiteral("Ok e Sair"));
    BtnSair = new QPushButton(QStringLiteral("Sair"), barra);
    BtnSair->setObjectName(QStringLiteral("BtnCancel"));
    hb->addWidget(BitBtn1);
    hb->addWidget(BitBtn5);
    hb->addStretch(1);
    hb->addWidget(BtnImportar);
    hb->addWidget(BtnSair);
    v->addWidget(barra);
    m_layout->addWidget(conteudo, 1);

    connect(btnPasta, &QPushButton::clicked, this, &TfrmImportarXML::btnPastaClick);
    connect(btnDownloadXML, &QPushButton::clicked, this, &TfrmImportarXML::btnDownloadXMLClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmImportarXML::BitBtn1Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TfrmImportarXML::BitBtn5Click);
    connect(BtnImportar, &QPushButton::clicked, this, &TfrmImportarXML::BtnOkClick);
    connect(BtnSair, &QPushButton::clicked, this, &TfrmImportarXML::BtnCancelClick);
    connect(cbNatop, &QComboBox::currentIndexChanged, this, [this] { cbNatopChange(); });
    connect(cbImpCadastro, &QComboBox::currentIndexChanged, this, [this] { cbNatopChange(); });
    connect(clbNotas, &QListWidget::currentRowChanged, this, [this](int linha) {
        Guard("clbNotasClick", [this, linha] { ExibirNota(linha); });
    });
}

TfrmImportarXML::~TfrmImportarXML() = default;

void TfrmImportarXML::FormCreate()
{
    Guard("FormCreate", [this] {
        TConexao &c = UfrmImportarXML_Conexao();
        labelMsg->setText(QStringLiteral("Os dados a baixo serão usados apenas para NF-e de terceiros, ou seja, que o "
                                         "CNPJ do emitente difere do CNPJ ") +
                          Empresa.CNPJ);
        cbImpCadastro->SetItems({QStringLiteral("[S] Sim"), QStringLiteral("[N] Não")});
        cbImpCadastro->SetIndexByCode(
            GetConfig(QStringLiteral("importacaoNFe"), QStringLiteral("ImpostosDoCadastro"), QStringLiteral("S"), c)
                .toString(),
            0);
        cbNatop->SetItems(ListFromQuery(c.Db(), QStringLiteral("SELECT * FROM nat_op WHERE tipo = 'E'"),
                                        QStringLiteral("idNatOp"), false, QString(), QStringLiteral("descricao")));
        cbFormaPgto->SetItems(GetListaTipoPg());
        QStringList caixas = GetListaCaixas(IdOperadorLogado);
        if (caixas.size() > 1) {
            caixas.removeFirst();
        }
        cbCaixa->SetItems(caixas);
        cbCaixa->setCurrentIndex(-1);
        cbContasCaixa->SetItems(GetListaContasCaixa(QStringLiteral("D"), 2, c));
        cbContasCaixa->setCurrentIndex(-1);
        cbFormaPgto->setCurrentIndex(-1);
        Limpar(true);
    });
}

bool TfrmImportarXML::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (event->key() == Qt::Key_Escape) {
        Fechar();
        return true;
    }
    return TBaseForm::FormKeyDown(event, focused);
}

QString TfrmImportarXML::pastaSchemas() const
{
    return PastaSchemasNFe(UfrmImportarXML_Conexao());
}

void TfrmImportarXML::Limpar(bool limparPasta)
{
    if (limparPasta) {
        edtPasta->clear();
    }
    clbNotas->clear();
    m_notas.clear();
    cbNatop->setCurrentIndex(-1);
    cbCFOP->setCurrentIndex(-1);
    for (QLabel *l : {lNatureza, lSerie, lNumero, lEmitDest, lMovimentacao}) {
        l->clear();
    }
    MemoProdutos->clear();
}

void TfrmImportarXML::cbNatopChange()
{
    Guard("cbNatopChange", [this] {
        const QVariant cod = cbNatop->currentIndex() >= 0 ? cbNatop->GetCode() : QVariant(0);
        QSqlDatabase db = UfrmImportarXML_Conexao().Db();
        QStringList itens;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT codCfop, descricao FROM cfops WHERE idNatOp = ? ORDER BY codCfop"));
        q.addBindValue(cod.toInt());
        if (!q.exec()) {
            throw Exception(q.lastError().text());
        }
        while (q.next()) {
            itens << QLatin1Char('[') + q.value(0).toString() + QStringLiteral("]  ") + q.value(1).toString();
        }
        cbCFOP->SetItems(itens);
        cbCFOP->setCurrentIndex(-1);
    });
}

void TfrmImportarXML::btnPastaClick()
{
    Guard("btnPastaClick", [this] {
        const QString pasta = EscolherPasta ? EscolherPasta(this)
                                            : QFileDialog::getExistingDirectory(
                                                  this, QStringLiteral("Selecione a pasta de XMLs para importar."));
        if (pasta.isEmpty()) {
            return;
        }
        CarregarPasta(pasta);
    });
}

void TfrmImportarXML::CarregarPasta(const QString &pasta)
{
    // As given: case matters in this system's paths.
    edtPasta->setText(QDir::toNativeSeparators(pasta) + QDir::separator());
    if (!QDir(pasta).exists()) {
        ShowMessageBox(QStringLiteral("A pasta informada não foi encontrada."), UfrmImportarXML_Caption,
                       MsgFlags::Information);
        return;
    }
    Limpar(false);
    QList<TArquivoRecusado> recusados;
    m_notas = CarregarPastaXML(UfrmImportarXML_Conexao(), pasta, Empresa.CNPJ, pastaSchemas(), &recusados);
    for (const TNFeFornecedor &n : m_notas) {
        auto *item = new QListWidgetItem(n.Chave, clbNotas);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // A refused note (an unsigned one, say) would otherwise leave an empty list and no word why.
    if (!recusados.isEmpty()) {
        ShowMessageBox(MensagemArquivosRecusados(recusados), UfrmImportarXML_Caption, MsgFlags::Warning);
    }
}

TReturnBoolean TfrmImportarXML::CarregarXML(const QString &arquivo)
{
    TReturnBoolean r;
    r.Value = false;
    QString motivo;
    std::optional<TNFeFornecedor> nota =
        CarregarXMLFornecedor(UfrmImportarXML_Conexao(), arquivo, Empresa.CNPJ, pastaSchemas(), &motivo);
    if (!nota) {
        r.HasError = !motivo.isEmpty();
        r.Mensage = motivo;
        return r;
    }
    auto *item = new QListWidgetItem(nota->Chave, clbNotas);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    m_notas << std::move(*nota);
    r.HasError = false;
    r.Value = true;
    return r;
}

void TfrmImportarXML::ExibirNota(int posicao)
{
    if (posicao < 0 || posicao >= m_notas.size()) {
        return;
    }
    const TNFeFornecedor &n = m_notas[posicao];
    lNatureza->setText(n.natOp);
    lSerie->setText(QString::number(n.serie));
    lNumero->setText(QString::number(n.nNF));
    lEmitDest->setText(n.CnpjEmitente + QStringLiteral(" - ") + n.xNomeEmitente);
    lMovimentacao->setText(QLocale::system().toString(n.DataHoraMovimentacao(), QLocale::ShortFormat));
    QStringList produtos;
    for (const TNFeFornecedorItem &it : n.Itens) {
        produtos << it.xProd;
    }
    MemoProdutos->setPlainText(produtos.join(QLatin1Char('\n')));
}

void TfrmImportarXML::BitBtn1Click()
{
    for (int i = 0; i < clbNotas->count(); ++i) {
        clbNotas->SetChecked(i, true);
    }
}

void TfrmImportarXML::BitBtn5Click()
{
    for (int i = 0; i < clbNotas->count(); ++i) {
        clbNotas->SetChecked(i, false);
    }
}

TEscolhasImportacaoNFe TfrmImportarXML::escolhas() const
{
    const auto codigo = [](const TComboBoxEx2 *c) {
        return c->currentIndex() < 0 ? QString() : c->GetCode().toString().trimmed();
    };
    TEscolhasImportacaoNFe e;
    e.IdNatOp = codigo(cbNatop).toInt();
    e.CodCfop = codigo(cbCFOP);
    e.ImpostosDoCadastro = codigo(cbImpCadastro) != QLatin1String("N");
    e.IdCaixa = codigo(cbCaixa).toInt();
    e.CodTipoPg = codigo(cbFormaPgto);
    e.CodContasCaixa = codigo(cbContasCaixa);
    return e;
}

void TfrmImportarXML::btnDownloadXMLClick()
{
    Guard("btnDownloadXMLClick", [this] {
        Limpar(true);
        if (!BaixarXML) {
            return;
        }
        const QString arquivo = BaixarXML(this);
        if (arquivo.isEmpty()) {
            return;
        }
        edtPasta->setText(QFileInfo(arquivo).absolutePath() + QDir::separator());
        const TReturnBoolean r = CarregarXML(arquivo);
        if (r.HasError) {
            ShowMessageBox(r.Mensage, UfrmImportarXML_Caption, MsgFlags::Information);
        }
        if (clbNotas->count() > 0) {
            clbNotas->SetChecked(0, true);
        }
        btnPasta->setEnabled(false);
    });
}

void TfrmImportarXML::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        UfrmImportarXML_Ampulheta ampulheta;
        TConexao &c = UfrmImportarXML_Conexao();
        const TEscolhasImportacaoNFe e = escolhas();
        SetConfig(QStringLiteral("importacaoNFe"), QStringLiteral("ImpostosDoCadastro"),
                  e.ImpostosDoCadastro ? QStringLiteral("S") : QStringLiteral("N"), true, c);
        const TCampoImportacao falha = VerificarImportacao(e, UfrmImportarXML_Caption, [](int caixa) {
            return TControleCaixa::GetInstance(ConexaoCompartilhada())->VerificarCaixa(caixa, -1, true);
        });
        switch (falha) {
        case TCampoImportacao::Natureza:
            cbNatop->setFocus();
            return;
        case TCampoImportacao::Cfop:
            cbCFOP->setFocus();
            return;
        case TCampoImportacao::Caixa:
            cbCaixa->setFocus();
            return;
        case TCampoImportacao::FormaPgto:
            cbFormaPgto->setFocus();
            return;
        case TCampoImportacao::ContaCaixa:
            cbContasCaixa->setFocus();
            return;
        case TCampoImportacao::Nenhum:
            break;
        }
        QList<const TNFeFornecedor *> marcadas;
        for (int i = 0; i < clbNotas->count() && i < m_notas.size(); ++i) {
            if (clbNotas->Checked(i)) {
                marcadas << &m_notas[i];
            }
        }
        const TResultadoImportacao r = ImportarNotas(*DM1, marcadas, e, [this, &c](TListaFornecedorProduto &lista) {
            TfrmFornecedorProduto f(c, this);
            f.Execute(&lista);
            const int resultado = ExecutarVinculos ? ExecutarVinculos(f) : f.exec();
            return resultado == QDialog::Accepted;
        });
        if (r.Abandonada) {
            return;
        }
        if (!r.Mensagem.isEmpty()) {
            ShowMessageBox(r.Mensagem, UfrmImportarXML_Caption, MsgFlags::Information);
            return;
        }
        ShowMessageBox(MensagemImportacao(r.Gravadas), UfrmImportarXML_Caption, MsgFlags::Information);
        btnPasta->setEnabled(true);
    });
}

void TfrmImportarXML::BtnCancelClick()
{
    Fechar();
}
