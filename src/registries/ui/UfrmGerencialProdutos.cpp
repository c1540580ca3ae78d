#include "registries/ui/UfrmGerencialProdutos.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "registries/URegrasProdutos.h"
#include "shell/UVariaveisGlobais.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QWidget *UfrmGerencialProdutos_Pagina(QTabWidget *pc, const char *nome, const QString &titulo)
{
    auto *rolagem = new QScrollArea(pc);
    rolagem->setObjectName(QString::fromLatin1(nome));
    rolagem->setWidgetResizable(true);
    auto *conteudo = new QWidget;
    rolagem->setWidget(conteudo);
    pc->addTab(rolagem, titulo);
    return conteudo;
}

QList<TLinhaAjuste> UfrmGerencialProdutos_Geral()
{
    using T = TTipoLinhaAjuste;
    const auto linha = [](const char *rotulo, const char *controle, const char *coluna, T tipo, const char *assunto,
                          const QStringList &itens = {}) {
        TLinhaAjuste l;
        l.Rotulo = QString::fromUtf8(rotulo);
        l.Controle = QString::fromLatin1(controle);
        l.Coluna = QString::fromLatin1(coluna);
        l.Tipo = tipo;
        l.Assunto = QString::fromUtf8(assunto);
        l.Itens = itens;
        return l;
    };
    return {linha("NCM", "edtNcm", "ncm", T::Busca, "o código do NCM."),
            linha("CEST", "edtCest", "cest", T::Busca, "o código do CEST."),
            linha("% Valor Compra", "edtPValCompra", "valCompra", T::Aumento, "o valor de compra."),
            linha("% Valor Venda", "edtPValVenda", "valVenda", T::Aumento, "o valor de venda."),
            linha("I.A.T.", "cbIAT", "IAT", T::Codigo, "o IAT.",
                  {QStringLiteral("[A] Arredondamento"), QStringLiteral("[T] Truncamento")}),
            linha("Produção", "cbProducao", "tpManufatura", T::Codigo, "o indicador de produção.",
                  {QStringLiteral("[P] Própria"), QStringLiteral("[T] Terceiros")}),
            linha("Estoq. Min", "edtEstoqueMin", "EstoqueMin", T::Numero, "o estoque mínimo."),
            linha("Unidade", "cbUnidade", "un", T::Codigo, "a unidade.", UnidadesMedidaItens())};
}

bool UfrmGerencialProdutos_Executar(TlstAuxiliar &busca, const TExecutarBusca &executar)
{
    const int r = executar ? executar(busca) : busca.exec();
    return r == QDialog::Accepted && busca.zrqAuxiliar->Active() && !busca.zrqAuxiliar->IsEmpty();
}

} // namespace

TfrmGerencialProdutos::TfrmGerencialProdutos(QWidget *owner, TConexao &conexao, TDataSet *produtos)
    : QDialog(owner), m_conexao(conexao), m_produtos(produtos)
{
    setObjectName(QStringLiteral("frmGerencialProdutos"));
    setWindowTitle(QStringLiteral("Ajuste por Grupo de Produtos"));
    resize(760, 600);
    auto *v = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Grupo:"), this));
    cbGrupo = new TComboBoxEx2(this);
    cbGrupo->setObjectName(QStringLiteral("cbGrupo"));
    cbGrupo->SetAutoDrop(false);
    cbGrupo->SetItems(ListFromQuery(conexao.Db(), QStringLiteral("SELECT * FROM grupo_produtos ORDER BY descricao"),
                                    QStringLiteral("idgrupoProduto"), false, QString(), QStringLiteral("descricao")));
    cbGrupo->SetItemIndex(-1);
    topo->addWidget(cbGrupo, 1);
    topo->addWidget(new QLabel(QStringLiteral("Fornecedor:"), this));
    edtNome = new TEditEx(this);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtNome->setReadOnly(true);
    edtNome->setText(QStringLiteral("[0] TODOS"));
    topo->addWidget(edtNome, 1);
    btnFornecedor = new QPushButton(QStringLiteral("..."), this);
    btnFornecedor->setObjectName(QStringLiteral("btnFornecedor"));
    topo->addWidget(btnFornecedor);
    v->addLayout(topo);

    pcPaginas = new QTabWidget(this);
    pcPaginas->setObjectName(QStringLiteral("pcPaginas"));
    QWidget *geral = UfrmGerencialProdutos_Pagina(pcPaginas, "tsGeral", QStringLiteral("Geral"));
    auto *preco = new QWidget;
    preco->setObjectName(QStringLiteral("tsPreco"));
    pcPaginas->addTab(preco, QStringLiteral("Cálculo do preço de venda"));
    QWidget *entrada = UfrmGerencialProdutos_Pagina(pcPaginas, "tsImpEntrada", QStringLiteral("Impostos de entrada"));
    QWidget *saida = UfrmGerencialProdutos_Pagina(pcPaginas, "tsImpSaida", QStringLiteral("Impostos de saída"));
    m_geral = std::make_unique<TPaginaAjuste>(geral);
    m_entrada = std::make_unique<TPaginaAjuste>(entrada);
    m_saida = std::make_unique<TPaginaAjuste>(saida);
    const std::pair<TPaginaAjuste *, QList<TLinhaAjuste>> paginas[] = {
        {m_geral.get(), UfrmGerencialProdutos_Geral()},
        {m_entrada.get(), LinhasImpostosAjuste(true, true)},
        {m_saida.get(), LinhasImpostosAjuste(false, true)}};
    for (const auto &p : paginas) {
        TPaginaAjuste *pagina = p.first;
        for (const TLinhaAjuste &l : p.second) {
            pagina->Adicionar(
                l, [this, pagina](const TLinhaAjuste &x) { AplicarCampo(*pagina, x); },
                [this, pagina](const TLinhaAjuste &x) { Buscar(*pagina, x); });
        }
    }
    for (const char *origem : {"cbOrigemEnt", "cbOrigem"}) {
        if (auto *cb = qobject_cast<TComboBoxEx2 *>(
                (QByteArray(origem) == "cbOrigem" ? m_saida : m_entrada)->Controle(QString::fromLatin1(origem)))) {
            cb->SetItemIndex(0);
        }
    }
    const bool sn = Empresa.CRT != 3;
    m_saida->Controle(QStringLiteral("edtPSN"))->setEnabled(sn);
    m_saida->Aplicar(QStringLiteral("pSN"))->setEnabled(sn);

    // The price page.
    auto *g = new QGridLayout(preco);
    g->addWidget(new QLabel(QStringLiteral("Ação"), preco), 0, 0);
    cbAcao = new TComboBoxEx2(preco);
    cbAcao->setObjectName(QStringLiteral("cbAcao"));
    cbAcao->SetAutoDrop(false);
    cbAcao->SetItems({QStringLiteral("[0] Somar"), QStringLiteral("[1] Substituir")});
    cbAcao->SetItemIndex(0);
    g->addWidget(cbAcao, 0, 1);
    const char *const marcas[][2] = {{"chkDescCompra", "- Desc. Compra"}, {"chkImpCompra", "+ Imposto Compra"},
                                     {"chkFrete", "+ Frete"},             {"chkSeguro", "+ Seguro"},
                                     {"chkOutrasDesp", "+ Outras Despesas"}, {"chkIPI", "+ IPI"},
                                     {"chkCusto", "+ Custo Empresa"},     {"chkLucro", "+ Margem de Lucro"},
                                     {"chkComissao", "+ Comissão"},       {"chkImpVenda", "+ Impostos Venda*"}};
    int linha = 1;
    for (const auto &m : marcas) {
        TPercentualTela p;
        p.marca = new QCheckBox(QString::fromUtf8(m[1]), preco);
        p.marca->setObjectName(QString::fromLatin1(m[0]));
        p.valor = new TEditNumericEx(preco);
        p.valor->setObjectName(QStringLiteral("edt") + QString::fromLatin1(m[0]).mid(3));
        p.valor->SetDecimais(3);
        p.valor->SetValue(0);
        p.valor->setEnabled(false);
        g->addWidget(p.marca, linha, 0);
        g->addWidget(p.valor, linha, 1);
        ++linha;
        m_percentuais << p;
        connect(p.marca, &QCheckBox::toggled, this, [this] { RegraObter(); });
    }
    cbObterImpCompra = new QCheckBox(QStringLiteral("Obter impostos de compra apartir do cadastro"), preco);
    cbObterImpCompra->setObjectName(QStringLiteral("cbObterImpCompra"));
    cbObterImpVenda = new QCheckBox(QStringLiteral("Obter impostos de venda apartir do cadastro"), preco);
    cbObterImpVenda->setObjectName(QStringLiteral("cbObterImpVenda"));
    g->addWidget(cbObterImpCompra, linha++, 0, 1, 2);
    g->addWidget(cbObterImpVenda, linha++, 0, 1, 2);
    connect(cbObterImpCompra, &QCheckBox::toggled, this, [this] { RegraObter(); });
    connect(cbObterImpVenda, &QCheckBox::toggled, this, [this] { RegraObter(); });
    auto *nota = new QLabel(QStringLiteral("* O imposto de venda é calculado sobre o valor de venda, de forma inversa. "
                                           "Os percentuais mostrados são as médias aritméticas dos produtos do grupo; "
                                           "os percentuais marcados substituem ou somam-se aos do cadastro do produto."),
                            preco);
    nota->setWordWrap(true);
    g->addWidget(nota, 1, 2, 10, 1);
    btnCalcular = new QPushButton(QStringLiteral("Calcular"), preco);
    btnCalcular->setObjectName(QStringLiteral("btnCalcular"));
    g->addWidget(btnCalcular, linha++, 0);
    pbProgresso = new QProgressBar(preco);
    pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    pbProgresso->setValue(0);
    g->addWidget(pbProgresso, linha++, 0, 1, 3);
    g->setRowStretch(linha, 1);
    v->addWidget(pcPaginas, 1);

    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    v->addWidget(btnSair, 0, Qt::AlignRight);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCalcular, &QPushButton::clicked, this, &TfrmGerencialProdutos::btnCalcularClick);
    connect(btnFornecedor, &QPushButton::clicked, this, &TfrmGerencialProdutos::btnFornecedorClick);
    connect(cbGrupo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!cbGrupo->isEnabled()) {
            return;
        }
        FID = TPainelImpostos::Codigo(cbGrupo);
        try {
            CarregarMedias();
        } catch (const std::exception &e) {
            ShowMessageBox(QString::fromUtf8(e.what()), windowTitle(), MsgFlags::Error);
        }
    });
}

TfrmGerencialProdutos::~TfrmGerencialProdutos() = default;

void TfrmGerencialProdutos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrado) {
        return;
    }
    m_mostrado = true;
    try {
        if (!FID.isEmpty()) {
            TPainelImpostos::Selecionar(cbGrupo, FID);
            cbGrupo->setEnabled(false);
        }
        TPainelImpostos::Selecionar(cbAcao, CfgText(m_conexao, Cfg::GerencialProdutos_Acao));
        if (cbAcao->currentIndex() < 0) {
            cbAcao->SetItemIndex(0);
        }
        CarregarMedias();
        cbObterImpCompra->setChecked(CfgBool(m_conexao, Cfg::InfoGeral_ObterImpCompra));
        cbObterImpVenda->setChecked(CfgBool(m_conexao, Cfg::InfoGeral_ObterImpVenda));
        RegraObter();
    } catch (const std::exception &e) {
        ShowMessageBox(QString::fromUtf8(e.what()), windowTitle(), MsgFlags::Error);
    }
}

void TfrmGerencialProdutos::RegraObter()
{
    for (int i = 0; i < m_percentuais.size(); ++i) {
        TPercentualTela &p = m_percentuais[i];
        const bool obter = (i == 1 && cbObterImpCompra->isChecked()) || (i == 9 && cbObterImpVenda->isChecked());
        p.marca->setEnabled(!obter);
        p.valor->setEnabled(p.marca->isChecked() && !obter);
    }
}

void TfrmGerencialProdutos::CarregarMedias()
{
    const TMediasGrupo m = MediasGrupo(m_conexao, FID.toInt());
    const Currency valores[] = {m.PDescontoComp, m.PImpCompra, m.PFrete,  m.PSeguro,   m.POutrDesp,
                                m.PIPIEnt,       m.PCusto,     m.PLucro,  m.PComissao, m.PImpVenda};
    for (int i = 0; i < m_percentuais.size(); ++i) {
        m_percentuais[i].valor->SetValue(valores[i].toDouble());
    }
}

int TfrmGerencialProdutos::IdFornecedor() const
{
    return BracketCode(edtNome->text()).trimmed().toInt();
}

bool TfrmGerencialProdutos::GrupoEscolhido()
{
    if (FID.trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("Selecione o grupo de produtos."), windowTitle(), MsgFlags::Error);
        return false;
    }
    return true;
}

void TfrmGerencialProdutos::AplicarCampo(const TPaginaAjuste &pagina, const TLinhaAjuste &linha)
{
    try {
        if (!GrupoEscolhido()) {
            return;
        }
        if (ShowMessageBox(QStringLiteral("Esta opção irá alterar PERMANENTEMENTE ") + linha.Assunto +
                               QStringLiteral("\n\nDeseja continuar?"),
                           windowTitle(), MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        const QList<TAjusteCampo> campos = pagina.Campos(linha, Empresa.CRT);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            AjustarPorGrupo(m_conexao, FID.toInt(), IdFornecedor(), campos, QDate::currentDate());
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        ShowMessageBox(QString::fromUtf8(e.what()), windowTitle(), MsgFlags::Error);
    }
}

TRecalculoPrecos TfrmGerencialProdutos::Opcoes() const
{
    TRecalculoPrecos o;
    o.Acao = TPainelImpostos::Codigo(cbAcao) == QLatin1String("1") ? TAcaoPercentual::Substituir
                                                                   : TAcaoPercentual::Somar;
    o.ObterImpCompra = cbObterImpCompra->isChecked();
    o.ObterImpVenda = cbObterImpVenda->isChecked();
    TPercentualMarcado *alvos[] = {&o.DescCompra, &o.ImpCompra, &o.Frete, &o.Seguro, &o.OutrasDesp,
                                   &o.IPI,        &o.Custo,     &o.Lucro, &o.Comissao, &o.ImpVenda};
    for (int i = 0; i < m_percentuais.size(); ++i) {
        alvos[i]->Marcado = m_percentuais[i].marca->isChecked() && m_percentuais[i].marca->isEnabled();
        alvos[i]->Valor = Currency::fromDouble(m_percentuais[i].valor->Value()).rounded(4);
    }
    return o;
}

void TfrmGerencialProdutos::btnCalcularClick()
{
    try {
        if (!GrupoEscolhido()) {
            return;
        }
        if (ShowMessageBox(QStringLiteral("Esta opção irá recalcular o valor de venda de TODOS os produtos do grupo com "
                                          "base nos percentuais habilitados .\nDeseja continuar?"),
                           windowTitle(), MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        if (!m_produtos) {
            throw Exception(QStringLiteral("A consulta de produtos não está disponível."));
        }
        // Read before the dialog is disabled: a disabled dialog reports every mark as disabled.
        const TRecalculoPrecos opcoes = Opcoes();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        setEnabled(false);
        QString erro;
        try {
            SetCfgText(m_conexao, Cfg::GerencialProdutos_Acao, TPainelImpostos::Codigo(cbAcao));
            SetCfgBool(m_conexao, Cfg::InfoGeral_ObterImpCompra, cbObterImpCompra->isChecked());
            SetCfgBool(m_conexao, Cfg::InfoGeral_ObterImpVenda, cbObterImpVenda->isChecked());
            pbProgresso->setValue(0);
            RecalcularPrecosGrupo(*m_produtos, FID.toInt(), IdFornecedor(), opcoes, QDate::currentDate(),
                                  [this](int feitos, int total) {
                                      pbProgresso->setMaximum(qMax(total, 1));
                                      pbProgresso->setValue(feitos);
                                      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                  });
        } catch (const std::exception &e) {
            erro = QString::fromUtf8(e.what());
        }
        setEnabled(true);
        QApplication::restoreOverrideCursor();
        if (!erro.isEmpty()) {
            ShowMessageBox(QStringLiteral("O recálculo foi desfeito; nenhum produto do grupo foi alterado.\n") + erro,
                           windowTitle(), MsgFlags::Error);
            return;
        }
        ShowMessageBox(QStringLiteral("Concluido!"), windowTitle(), MsgFlags::Information);
    } catch (const std::exception &e) {
        ShowMessageBox(QString::fromUtf8(e.what()), windowTitle(), MsgFlags::Error);
    }
}

void TfrmGerencialProdutos::Buscar(const TPaginaAjuste &pagina, const TLinhaAjuste &linha)
{
    try {
        TPaginaAjuste &p = const_cast<TPaginaAjuste &>(pagina);
        if (linha.Tipo == TTipoLinhaAjuste::NatReceita) {
            const bool pis = linha.Coluna == QLatin1String("idNatReceitaPIS");
            const QString cst = TPainelImpostos::Codigo(qobject_cast<TComboBoxEx2 *>(
                m_saida->Controle(pis ? QStringLiteral("cbCstPIS") : QStringLiteral("cbCstCOFINS"))));
            TNaturezaReceita n;
            if (BuscarNaturezaReceita(this, m_conexao, cst, ExecutarBusca, n)) {
                p.MostrarNatReceita(linha, n.IdNatReceita, n.NatReceita);
            }
            return;
        }
        if (linha.Coluna == QLatin1String("codCfop")) {
            QString cfop;
            if (BuscarCfopSaida(this, m_conexao, ExecutarBusca, cfop)) {
                p.MostrarBusca(linha, cfop);
            }
            return;
        }
        TlstAuxiliar busca(this, m_conexao);
        if (linha.Coluna == QLatin1String("ncm")) {
            busca.setWindowTitle(QStringLiteral("Lista auxiliar de NCM"));
            busca.zrqAuxiliar->SetSQL(QStringList{
                QStringLiteral("SELECT codNcm AS `NCM`, descricao AS `Descrição`, pInternacional AS `% Imp. Internacional`,"
                               " pNacional AS `% Imp. Nacional`, pEstadual AS `% Imp. Estadual`,"
                               " pMunicipal AS `% Imp. Municipal`"),
                QStringLiteral("FROM ncm"), QStringLiteral("WHERE (codNcm LIKE '%%' OR descricao LIKE '%%')"),
                QStringLiteral("ORDER BY codNcm")});
            if (UfrmGerencialProdutos_Executar(busca, ExecutarBusca)) {
                p.MostrarBusca(linha, busca.zrqAuxiliar->FieldByName(QStringLiteral("NCM"))->AsString());
            }
            return;
        }
        // CEST: the rows of the chosen NCM or of its leading parts.
        const auto *ncm = qobject_cast<QLineEdit *>(m_geral->Controle(QStringLiteral("edtNcm")));
        const QString codigo = ncm ? ncm->text().trimmed() : QString();
        if (codigo.isEmpty()) {
            ShowMessageBox(QStringLiteral("Selecione o NCM referência para o CEST."), windowTitle(),
                           MsgFlags::Information);
            if (QPushButton *b = m_geral->Aplicar(QStringLiteral("ncm"))) {
                b->setFocus();
            }
            return;
        }
        const QStringList prefixos = PrefixosNcm(codigo);
        QStringList marcas;
        for (int i = 0; i < prefixos.size(); ++i) {
            marcas << QStringLiteral(":ncm%1").arg(i);
        }
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de CEST"));
        busca.zrqAuxiliar->SetSQL(QStringList{
            QStringLiteral("SELECT codCest AS `CEST`, descricao AS `Descrição`"), QStringLiteral("FROM cest"),
            QStringLiteral("WHERE codNcm IN (%1) AND (codCest LIKE '%%' OR descricao LIKE '%%')")
                .arg(marcas.join(QStringLiteral(", "))),
            QStringLiteral("ORDER BY codCest")});
        for (int i = 0; i < prefixos.size(); ++i) {
            busca.zrqAuxiliar->SetParam(QStringLiteral("ncm%1").arg(i), prefixos.at(i));
        }
        if (UfrmGerencialProdutos_Executar(busca, ExecutarBusca)) {
            p.MostrarBusca(linha, busca.zrqAuxiliar->FieldByName(QStringLiteral("CEST"))->AsString());
        }
    } catch (const std::exception &e) {
        ShowMessageBox(QString::fromUtf8(e.what()), windowTitle(), MsgFlags::Error);
    }
}

void TfrmGerencialProdutos::btnFornecedorClick()
{
    try {
        TlstAuxiliar busca(this, m_conexao);
        busca.setWindowTitle(QStringLiteral("Lista Auxiliar"));
        busca.zrqAuxiliar->SetSQL(QStringList{
            QStringLiteral("SELECT * FROM (SELECT 0 AS `ID`, '' AS `Tipo`, 'Todos' AS `Razão Social`, '' AS `Nome Fantasia`,"
                           " '' AS `CPF / CNPJ`, '' AS `RG / IE`, '' AS `UF`, '' AS `Cidade`, '' AS `Cod. Cidade`,"
                           " '' AS `Bairro`, '' AS `Logradouro`, '' AS `Número`, '' AS `Complemento`, '' AS `cep`,"
                           " '' AS `Telefone`, '' AS `e-mail`, '' AS `codPais`"),
            QStringLiteral("UNION ALL SELECT p.idPessoa, p.tipo, p.razaoSocial, p.nomeFantasia, p.cpfCnpj, p.rgIe, c.uf,"
                           " c.cidade, p.codCidade, p.bairro, p.logradouro, p.numero, p.complemento, p.cep, p.tel,"
                           " p.email, p.codPais FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"
                           " WHERE p.tpFornecedor = 'S') f"),
            QStringLiteral("WHERE (`ID` LIKE '%%' OR `Tipo` LIKE '%%' OR `Razão Social` LIKE '%%' OR `Nome Fantasia` LIKE"
                           " '%%' OR `CPF / CNPJ` LIKE '%%' OR `RG / IE` LIKE '%%' OR `UF` LIKE '%%' OR `Cidade` LIKE '%%'"
                           " OR `Cod. Cidade` LIKE '%%' OR `Bairro` LIKE '%%' OR `Logradouro` LIKE '%%' OR `Número` LIKE"
                           " '%%' OR `Complemento` LIKE '%%' OR `cep` LIKE '%%' OR `Telefone` LIKE '%%' OR `e-mail` LIKE"
                           " '%%')"),
            QStringLiteral("ORDER BY `ID`")});
        busca.SetOcultarCampo(QStringLiteral("codPais"));
        if (!UfrmGerencialProdutos_Executar(busca, ExecutarBusca)) {
            return;
        }
        TDataSet *d = busca.zrqAuxiliar;
        edtNome->setText(QStringLiteral("[") + d->FieldByName(QStringLiteral("ID"))->AsString() + QStringLiteral("] ") +
                         d->FieldByName(QStringLiteral("Razão Social"))->AsString());
    } catch (const std::exception &e) {
        ShowMessageBox(QString::fromUtf8(e.what()), windowTitle(), MsgFlags::Error);
    }
}
