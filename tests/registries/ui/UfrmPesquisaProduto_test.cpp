// The product search and price query on the private server: the search pattern as the typed
// words, "%" and "_" and quotes, the price of the chosen table, the open-empty mode, the
// remembered search, and the figures with the plan's limits released by the scripted password
// box.
#include "ModeloTeste.h"
#include "ReplicacaoTeste.h"
#include "TelaBaseTeste.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoSistema.h"
#include "database/UDefGrupoVendas.h"
#include "database/UDefZUVO.h"
#include "registries/ui/UfrmPesquisaProduto.h"
#include "registries/ui/UfrmVisualizarImagem.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <memory>

namespace Teste_UfrmPesquisaProduto {

namespace {

QString PesquisaSchema()
{
    return TestDb::Connection().database.toLower() + QStringLiteral("_pesq");
}

QString PT(const char *tabela)
{
    return QStringLiteral("`%1`.`%2`").arg(PesquisaSchema(), QLatin1String(tabela));
}

class PesquisaProdutoTest : public TelaBaseTeste
{
protected:
    void prepare() override
    {
        CriarModeloTeste(PesquisaSchema(), [](TDB &db) {
            DefConfiguracoes(db);
            DefTipoPg(db);
            DefPlanoVendas(db);
            DefCategorias(db);
            DefGrupoProduto(db);
            DefMarcas(db);
            DefProdutos(db);
            DefProdutosEstoque(db);
            DefProdutosImagem(db);
            DefTabelaPrecos(db);
            DefPrecos(db);
        });
        for (const char *t : {"precos", "tabela_precos", "produtos_imagem", "produtos_estoque", "produtos", "marcas",
                              "plano_vendas", "tipo_pg", "configuracoes"}) {
            TestDb::Exec(QStringLiteral("DELETE FROM ") + PT(t));
        }
        const auto inserir = [](const char *tabela, const char *resto) {
            TestDb::Exec(QStringLiteral("INSERT INTO ") + PT(tabela) + QLatin1Char(' ') + QString::fromUtf8(resto));
        };
        inserir("marcas", "(idMarca, descricao) VALUES (1, 'PURINA')");
        inserir("produtos", "(idProduto, idgrupoProduto, idMarca, nome, un, status, valVenda, valAquisicao) VALUES"
                            " (1, 1, 1, 'RAÇÃO PARA CÃO ADULTO', 'KG', 'A', 10, 6),"
                            " (2, 1, NULL, 'CÃO DE PELÚCIA COM RAÇÃO', 'UN', 'A', 20, 8),"
                            " (3, 1, NULL, 'COLEIRA A_B', 'UN', 'A', 30, 9),"
                            " (4, 1, NULL, 'COLEIRA AXB', 'UN', 'A', 40, 9),"
                            " (5, 1, NULL, 'TAPETE \"PREMIUM\" O''NEIL', 'UN', 'A', 50, 9),"
                            " (6, 1, NULL, 'RAÇÃO INATIVA PARA CÃO', 'KG', 'I', 60, 9)");
        inserir("tabela_precos", "(idTabelaPreco, nome, status) VALUES (1, 'ATACADO', 'A'), (2, 'ANTIGA', 'I')");
        inserir("precos", "(idPreco, idTabelaPreco, idProduto, valVenda, qtde) VALUES (1, 1, 1, 15, 1)");
        inserir("tipo_pg", "(idTipoPg, codTipoPg, descricao, tPag) VALUES (1, '01', 'DINHEIRO', 1)");
        inserir("plano_vendas", "(idPlanoVenda, nome, entradaMin, descontoMax, acrescimoMax, intervalo, codTipoPgEnt,"
                                " codTipoPgPar) VALUES (1, 'PRAZO', 20, 15, 5, '30\\\\60\\\\90', '01', '01'),"
                                " (2, 'A VISTA', 0, 5, 0, '', '01', '01')");
    }

    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        pesq = std::make_unique<TConexao>();
        ConfigureTestConexao(*pesq, PesquisaSchema());
        pesq->Connect();
        dono = std::make_unique<QObject>();
        dono->setObjectName(QStringLiteral("frmPrincipal"));
        TfrmPesquisaProduto::DonoConsultas = [this] { return dono.get(); };
        TfrmPesquisaProduto::IdOperador = [] { return QStringLiteral("7"); };
    }
    void TearDown() override
    {
        TfrmPesquisaProduto::DonoConsultas = nullptr;
        TfrmPesquisaProduto::IdOperador = nullptr;
        TfrmPesquisaProduto::ExecutarVisualizador = nullptr;
        TelaBaseTeste::TearDown();
        if (pesq) {
            pesq->Rollback();
            pesq.reset();
        }
    }

    TfrmPesquisaProduto *Janela()
    {
        auto *t = Abrir<TfrmPesquisaProduto>();
        if (t) {
            t->fConector = pesq.get();
            t->Execute();
        }
        return t;
    }
    // Types the text into the grid key by key (accented letters too) and presses Enter.
    static void Buscar(TfrmPesquisaProduto *t, const QString &texto)
    {
        t->edtConsulta->clear();
        for (const QChar ch : texto) {
            QKeyEvent tecla(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(t->cxGrid1, &tecla);
        }
        QTest::keyClick(t->cxGrid1, Qt::Key_Return);
    }
    static QStringList Coluna(TfrmPesquisaProduto *t, const char *campo)
    {
        QStringList l;
        const TField *f = t->zqPesquisa->FieldByName(QString::fromUtf8(campo));
        for (int i = 0; i < t->zqPesquisa->RecordCount(); ++i) {
            l << t->zqPesquisa->RowValue(i, f).toString();
        }
        return l;
    }
    // The keys of the listed products, in key order.
    static QString Ids(TfrmPesquisaProduto *t)
    {
        QStringList l = Coluna(t, "idProduto");
        std::sort(l.begin(), l.end());
        return l.join(QLatin1Char('|'));
    }
    static QStringList Precos(TfrmPesquisaProduto *t)
    {
        QStringList l;
        for (const QString &v : Coluna(t, "Preço")) {
            l << Currency::fromSql(v).toPlain();
        }
        return l;
    }
    static void Sai(TfrmPesquisaProduto *t, QLineEdit *campo, const QString &texto)
    {
        campo->setText(texto);
        t->Saida(campo);
    }
    void Fechar(TfrmPesquisaProduto *t)
    {
        t->BtnSair->click();
        Processar();
    }
    int Senhas() const
    {
        int n = 0;
        for (const ShownMessage &m : presenter->shown) {
            n += m.kind == QLatin1String("password");
        }
        return n;
    }

    std::unique_ptr<TConexao> pesq;
    std::unique_ptr<QObject> dono;
};

TEST_F(PesquisaProdutoTest, TheTypedWordsReachTheServerOnlyAsTheBoundPattern)
{
    REQUIRE_TEST_DB();
    TfrmPesquisaProduto *t = Janela();
    ASSERT_NE(nullptr, t);
    // An empty text lists every active product.
    EXPECT_EQ(QStringLiteral("1|2|3|4|5"), Ids(t));
    struct Case
    {
        const char *texto;
        const char *ids;
    };
    const Case cases[] = {
        {"ração  cão", "1"},    // %ração%%cão%: both words, in that order, in one column
        {"cão ração", "2"},     // the other order
        {"coleira a_b", "3|4"}, // "_" any one character
        {"coleira a%b", "3|4"}, // "%" any run of characters
        {"o'neil", "5"},        // a quote is literal
        {"\"premium\"", "5"},   // so is a double quote
        {"purina", "1"},        // the brand
        {"kg", "1"},            // the unit; the inactive product never
        {"eira", "3|4"},        // inside a word
        {"elucia", "2"},        // inside a word, without its accent
        {"ção para", "1"},      // the end of one word, then the next
        {"') OR 1=1 -- ", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.texto);
        Buscar(t, QString::fromUtf8(c.texto));
        EXPECT_EQ(QString::fromUtf8(c.texto), t->sFiltro);
        EXPECT_EQ(QString::fromUtf8(c.ids), Ids(t));
    }
}

TEST_F(PesquisaProdutoTest, ThePriceIsTheTablesRowOrTheProductsOwn)
{
    REQUIRE_TEST_DB();
    SetConfig(QStringLiteral("InfoGeral"), QStringLiteral("idPrecoPadraoVenda"), QStringLiteral("1"), true, *pesq);
    TfrmPesquisaProduto *t = Janela();
    ASSERT_NE(nullptr, t);
    // The inactive table is not offered.
    ASSERT_EQ(2, t->cbTabelaPreco->count());
    EXPECT_EQ(QStringLiteral("- Padrão"), t->cbTabelaPreco->itemText(0));
    EXPECT_EQ(QStringLiteral("1"), TComboBoxEx2::CodeOf(t->cbTabelaPreco->itemText(1)).toString());
    EXPECT_EQ(1, t->cbTabelaPreco->currentIndex());
    EXPECT_EQ(1, t->idTabela);
    Buscar(t, QStringLiteral("raç"));
    EXPECT_EQ((QStringList{QStringLiteral("2"), QStringLiteral("1")}), Coluna(t, "idProduto"));
    EXPECT_EQ((QStringList{QStringLiteral("20"), QStringLiteral("15")}), Precos(t));
    t->cbTabelaPreco->setCurrentIndex(0);
    EXPECT_EQ(0, t->idTabela);
    EXPECT_EQ((QStringList{QStringLiteral("20"), QStringLiteral("10")}), Precos(t));
}

TEST_F(PesquisaProdutoTest, OpenEmptyModeSearchesFromTwoCharacters)
{
    REQUIRE_TEST_DB();
    SetCfgBool(*pesq, Cfg::InfoGeral_OtimizarListaProdutos, true, true);
    TfrmPesquisaProduto *t = Janela();
    ASSERT_NE(nullptr, t);
    EXPECT_TRUE(t->bEmBranco);
    EXPECT_EQ(0, t->zqPesquisa->RecordCount());
    Buscar(t, QStringLiteral("c"));
    EXPECT_EQ(0, t->zqPesquisa->RecordCount());
    Buscar(t, QStringLiteral("ol"));
    EXPECT_EQ(QStringLiteral("3|4"), Ids(t));
}

TEST_F(PesquisaProdutoTest, ARememberedSearchComesBackWithItsRowOnlyWhenTicked)
{
    REQUIRE_TEST_DB();
    TfrmPesquisaProduto *t = Janela();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(QStringLiteral("frmPrincipal_7_Pesquisa_de_Produtos"), t->NomeConsulta());
    Buscar(t, QStringLiteral("coleira"));
    ASSERT_EQ(2, t->zqPesquisa->RecordCount());
    t->cxGrid1->setCurrentIndex(t->cxGrid1->model()->index(1, 0));
    const QString escolhido = Coluna(t, "idProduto").at(1);
    QTest::mouseClick(t->cbConsulta, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("True"),
              GetConfig(QStringLiteral("Concultas"), t->NomeConsulta(), false, *pesq).toString());
    Fechar(t);
    ASSERT_FALSE(Aberto<TfrmPesquisaProduto>());

    t = Janela();
    ASSERT_NE(nullptr, t);
    EXPECT_TRUE(t->cbConsulta->isChecked());
    EXPECT_EQ(QStringLiteral("coleira"), t->edtConsulta->text());
    EXPECT_EQ(QStringLiteral("3|4"), Ids(t));
    EXPECT_EQ(escolhido, t->zqPesquisa->FieldByName(QStringLiteral("idProduto"))->AsString());
    EXPECT_TRUE(t->lblProduto->text().startsWith(escolhido + QStringLiteral(" - COLEIRA ")));

    // Unticked, the next opening starts afresh.
    QTest::mouseClick(t->cbConsulta, Qt::LeftButton);
    Fechar(t);
    t = Janela();
    ASSERT_NE(nullptr, t);
    EXPECT_FALSE(t->cbConsulta->isChecked());
    EXPECT_EQ(QString(), t->edtConsulta->text());
    EXPECT_EQ(5, t->zqPesquisa->RecordCount());
}

TEST_F(PesquisaProdutoTest, ASearchReadsAPageByNameThenMoreAsTheGridScrollsAndARememberedRowFurtherDownComesBack)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO ") + PT("produtos") +
                 QStringLiteral(" (idProduto, idgrupoProduto, nome, un, status, valVenda) SELECT seq, 1,"
                                " CONCAT('PETISCO ', seq), 'UN', 'A', 5 FROM seq_1001_to_1250"));
    TfrmPesquisaProduto *t = Janela();
    ASSERT_NE(nullptr, t);
    const auto esperados = [](int linhas) {
        QStringList ids;
        for (int id = 1001; id < 1001 + linhas; ++id) {
            ids << QString::number(id);
        }
        return ids;
    };
    Buscar(t, QStringLiteral("petisco"));
    ASSERT_EQ(TfrmPesquisaProduto::LinhasPorPagina, t->zqPesquisa->RecordCount());
    EXPECT_TRUE(t->MaisLinhas());
    EXPECT_EQ(esperados(TfrmPesquisaProduto::LinhasPorPagina), Coluna(t, "idProduto"));

    // Scrolled to the last row: the next page, the current row kept.
    t->cxGrid1->setCurrentIndex(t->cxGrid1->model()->index(4, 0));
    t->cxGrid1->verticalScrollBar()->setValue(t->cxGrid1->verticalScrollBar()->maximum());
    QTRY_COMPARE(t->zqPesquisa->RecordCount(), 2 * TfrmPesquisaProduto::LinhasPorPagina);
    EXPECT_EQ(esperados(2 * TfrmPesquisaProduto::LinhasPorPagina), Coluna(t, "idProduto"));
    EXPECT_EQ(5, t->zqPesquisa->RecNo());

    // A remembered row past the first page comes back with the next opening.
    t->cxGrid1->setCurrentIndex(t->cxGrid1->model()->index(180, 0));
    ASSERT_EQ(QStringLiteral("1181"), t->zqPesquisa->FieldByName(QStringLiteral("idProduto"))->AsString());
    QTest::mouseClick(t->cbConsulta, Qt::LeftButton);
    Fechar(t);
    t = Janela();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(QStringLiteral("1181"), t->zqPesquisa->FieldByName(QStringLiteral("idProduto"))->AsString());
    EXPECT_EQ(esperados(t->zqPesquisa->RecordCount()), Coluna(t, "idProduto"));

    while (t->CarregarMais()) {
    }
    EXPECT_EQ(250, t->zqPesquisa->RecordCount());
    EXPECT_FALSE(t->MaisLinhas());
    QTest::mouseClick(t->cbConsulta, Qt::LeftButton);
}

TEST_F(PesquisaProdutoTest, FiguresOfThePlanAndItsInstalments)
{
    REQUIRE_TEST_DB();
    TfrmPesquisaProduto *t = Janela();
    ASSERT_NE(nullptr, t);
    Buscar(t, QStringLiteral("adulto")); // price 10,00
    ASSERT_EQ(1, t->zqPesquisa->RecordCount());
    Sai(t, t->edtQtde, QStringLiteral("2"));
    Sai(t, t->edtpDesc, QStringLiteral("10"));
    struct Campo
    {
        QLineEdit *campo;
        const char *esperado;
    };
    const Campo exemplo[] = {
        {t->edtDesc, "2,00"},       {t->edtTotalGeral, "R$ 18,00"}, {t->edtEnt, "3,60"},   {t->edtpEnt, "20"},
        {t->edtValParcela, "4,80"}, {t->editqtdeParcelas, "3"},     {t->edtEntrMin, "20"}, {t->edtDescMax, "15"},
        {t->edtAcresMax, "5"},      {t->edtCustoTotal, "R$ 6,00"},
    };
    for (const Campo &c : exemplo) {
        EXPECT_EQ(QString::fromUtf8(c.esperado), c.campo->text()) << c.campo->objectName().toStdString();
    }
    // A larger typed down payment is replaced by the plan's minimum at the next calculation.
    Sai(t, t->edtpEnt, QStringLiteral("50"));
    EXPECT_EQ(QStringLiteral("3,60"), t->edtEnt->text());
    EXPECT_EQ(0, Senhas());
    // A bad number changes nothing and asks nothing.
    Sai(t, t->edtDesc, QStringLiteral("x"));
    EXPECT_EQ(QStringLiteral("10"), t->edtpDesc->text());
    EXPECT_EQ(QStringLiteral("R$ 18,00"), t->edtTotalGeral->text());

    // The plan without intervals: no instalments.
    t->cbPlanoVendas->setCurrentIndex(1);
    EXPECT_EQ(QStringLiteral("1"), t->edtQtde->text());
    EXPECT_EQ(QStringLiteral("0"), t->editqtdeParcelas->text());
    EXPECT_EQ(QStringLiteral("0"), t->edtValParcela->text());
    EXPECT_EQ(QStringLiteral("R$ 10,00"), t->edtTotalGeral->text());
}

TEST_F(PesquisaProdutoTest, LimitsNeedTheSupervisorUntilThePlanChanges)
{
    REQUIRE_TEST_DB();
    SetCfgText(*pesq, Cfg::InfoGeral_SenhaDesconto, QStringLiteral("loja-token"));
    pesq->Commit();
    TfrmPesquisaProduto *t = Janela();
    ASSERT_NE(nullptr, t);
    Buscar(t, QStringLiteral("adulto"));
    Sai(t, t->edtQtde, QStringLiteral("2"));

    // Refused (the box cancelled): the message once and the maximum back.
    Sai(t, t->edtpDesc, QStringLiteral("30"));
    EXPECT_EQ(1, Senhas());
    EXPECT_EQ(QStringLiteral("O desconto máximo é de 15%. Desbloquear Desconto?"),
              presenter->shown[presenter->shown.size() - 2].text);
    EXPECT_EQ(QStringLiteral("Senha errada."), presenter->lastText());
    EXPECT_EQ(QStringLiteral("15"), t->edtpDesc->text());
    EXPECT_EQ(QStringLiteral("3,00"), t->edtDesc->text());
    EXPECT_FALSE(t->DescontoMenor);

    // Authorised: further discounts above the maximum pass without a prompt.
    presenter->passwords = {QStringLiteral("loja-token")};
    Sai(t, t->edtpDesc, QStringLiteral("30"));
    EXPECT_EQ(2, Senhas());
    EXPECT_TRUE(t->DescontoMenor);
    EXPECT_EQ(QStringLiteral("6,00"), t->edtDesc->text());
    Sai(t, t->edtpDesc, QStringLiteral("40"));
    EXPECT_EQ(2, Senhas());
    EXPECT_EQ(QStringLiteral("8,00"), t->edtDesc->text());

    // A surcharge above its maximum, refused.
    Sai(t, t->edtpAcresc, QStringLiteral("10"));
    EXPECT_EQ(3, Senhas());
    EXPECT_EQ(QStringLiteral("5"), t->edtpAcresc->text());

    // A down payment below the minimum asks; once authorised it stays until the plan changes.
    presenter->passwords.clear();
    Sai(t, t->edtEnt, QStringLiteral("1"));
    EXPECT_EQ(4, Senhas());
    EXPECT_FALSE(t->EntradaMenor);
    EXPECT_EQ(t->edtEnt->text(), QStringLiteral("2,60")); // 20 % of 13,00
    t->cbPlanoVendas->setCurrentIndex(1);
    t->cbPlanoVendas->setCurrentIndex(0);
    EXPECT_FALSE(t->DescontoMenor);
    Sai(t, t->edtQtde, QStringLiteral("2"));
    // The shop-wide password changed after its use: read it again.
    presenter->passwords = {CfgText(*pesq, Cfg::InfoGeral_SenhaDesconto)};
    Sai(t, t->edtEnt, QStringLiteral("2"));
    EXPECT_TRUE(t->EntradaMenor);
    EXPECT_EQ(QStringLiteral("2,00"), t->edtEnt->text());
    EXPECT_EQ(QStringLiteral("10"), t->edtpEnt->text());
}

TEST_F(PesquisaProdutoTest, WithoutAPlanNoFigureIsWorkedOut)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("DELETE FROM ") + PT("plano_vendas"));
    TfrmPesquisaProduto *t = Janela();
    ASSERT_NE(nullptr, t);
    Buscar(t, QStringLiteral("adulto"));
    Sai(t, t->edtQtde, QStringLiteral("2"));
    EXPECT_EQ(QString(), t->edtTotalGeral->text());
    EXPECT_EQ(QStringLiteral("0"), t->edtEnt->text());
}

TEST_F(PesquisaProdutoTest, OneWindowAtATimeAndThePictureViewer)
{
    REQUIRE_TEST_DB();
    TfrmPesquisaProduto *t = Janela();
    ASSERT_NE(nullptr, t);
    MDI.CriaForm<TfrmPesquisaProduto>();
    EXPECT_EQ(t, MDI.FormCriado<TfrmPesquisaProduto>());
    EXPECT_EQ(1, area->subWindowList().size());

    QImage imagem;
    TfrmPesquisaProduto::ExecutarVisualizador = [&imagem](TfrmVisualizarImagem &v) {
        imagem = v.Imagem();
        EXPECT_EQ(QStringLiteral("Visualizar imagem"), v.windowTitle());
        return int(QDialog::Rejected);
    };
    t->Image1Click(); // not ticked: nothing opens
    EXPECT_TRUE(imagem.isNull());
    t->cbImagem->setChecked(true);
    bool aberto = false;
    TfrmPesquisaProduto::ExecutarVisualizador = [&aberto](TfrmVisualizarImagem &) {
        aberto = true;
        return int(QDialog::Rejected);
    };
    t->Image1Click();
    EXPECT_TRUE(aberto);
}

// Two servers of one company in synchronised mode, migrated and the secondary's database replayed
// from the main server's journal as tests/support/ReplicacaoTeste.h does it.
class PesquisaDoisServidoresTest : public PesquisaProdutoTest
{
protected:
    void SetUp() override
    {
        PesquisaProdutoTest::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        const QString base = TestDb::Connection().database.toLower();
        principal = base + QStringLiteral("_suf1");
        secundario = base + QStringLiteral("_suf2");
        Apagar();
    }
    void TearDown() override
    {
        PesquisaProdutoTest::TearDown();
        if (TestDb::Available()) {
            Apagar();
        }
    }
    void Apagar() { ReplicacaoTeste::ApagarBancos({principal, secundario}); }
    static QString Texto(const QString &sql) { return ReplicacaoTeste::Texto(sql); }
    // The counter's search on a server's database: the keys it lists for the word.
    QString Busca(const QString &banco, const QString &palavra)
    {
        if (pesq) {
            pesq->Rollback();
        }
        pesq = std::make_unique<TConexao>();
        ConfigureTestConexao(*pesq, banco);
        pesq->Connect();
        TfrmPesquisaProduto *t = Janela();
        if (!t) {
            return QStringLiteral("<no window>");
        }
        Buscar(t, palavra);
        const QString ids = Ids(t);
        Fechar(t);
        return ids;
    }

    QString principal;
    QString secundario;
};

// The upgrade that brings the counter search's rows (`produtos_sufixos`) on a main server with
// stored products, replayed on the secondary server: the secondary's search finds the products
// stored there before the upgrade, the one it made itself that the main server has not seen too.
TEST_F(PesquisaDoisServidoresTest, AfterTheUpgradeTheSecondarysSearchFindsTheProductsStoredBefore)
{
    REQUIRE_TEST_DB();
    ReplicacaoTeste::Migrar(principal);
    ReplicacaoTeste::Migrar(secundario);
    int versaoProdutos = 0;
    int versaoBD = 0;
    {
        auto c = MakeTestConexao();
        c->Database = principal;
        TDefZUVO def(*c, true);
        versaoBD = def.VersaoBDPrograma();
        versaoProdutos = def.DadosTabela()->Tabela(QStringLiteral("produtos"))->Versao;
    }
    const QString produtos =
        QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, status, automatico, valVenda) "
                       "VALUES (11, 1, 'FOCINHEIRA NYLON P', 'UN', 'A', 'N', 30), "
                       "(12, 1, 'FOCINHEIRA COURO G', 'UN', 'A', 'N', 45), (13, 1, 'COLEIRA SIMPLES', 'UN', 'A', "
                       "'N', 20)");
    // Both servers as the program before the search rows left them: no `produtos_sufixos`, the
    // products' triggers of then (gone here) and its versions, and the products stored then.
    for (const QString &nome : {principal, secundario}) {
        QStringList sqls{
            QStringLiteral("REPLACE INTO configuracoes VALUES ('MYSQL', 'IDSERV', '%1'), ('MYSQL', 'QTDESERV', '2')")
                .arg(nome == principal ? 1 : 2),
            QStringLiteral("DROP TABLE produtos_sufixos"),
            QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'MYSQL' AND chave = 'VERSAO_BD_PRODUTOS_SUFIXOS'"),
            QStringLiteral("UPDATE configuracoes SET valor = '%1' WHERE grupo = 'MYSQL' AND chave = "
                           "'VERSAO_BD_PRODUTOS'")
                .arg(versaoProdutos - 1),
            QStringLiteral("UPDATE configuracoes SET valor = '%1' WHERE grupo = 'MYSQL' AND chave = 'VERSAO_BD'")
                .arg(versaoBD - 1),
            QStringLiteral("INSERT IGNORE INTO grupo_produtos (idgrupoProduto, descricao, tipo) VALUES (1, "
                           "'DIVERSOS', 'P')"),
        };
        QSqlQuery gatilhos(TestDb::Database());
        ASSERT_TRUE(gatilhos.exec(QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE "
                                                 "TRIGGER_SCHEMA = '%1' AND EVENT_OBJECT_TABLE = 'produtos'")
                                      .arg(nome)));
        while (gatilhos.next()) {
            sqls << QStringLiteral("DROP TRIGGER `%1`").arg(gatilhos.value(0).toString());
        }
        sqls << produtos;
        ReplicacaoTeste::NoServidor(nome, sqls);
    }
    // A product the secondary server made before the upgrade reached it, not carried yet.
    ReplicacaoTeste::NoServidor(secundario,
                                {QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, status, "
                                                "automatico, valVenda) VALUES (14, 1, 'FOCINHEIRA CESTO M', 'UN', 'A', "
                                                "'N', 38)")});
    const qint64 desde = ReplicacaoTeste::UltimaLinha(principal);

    ReplicacaoTeste::Migrar(principal);
    const ReplicacaoTeste::Replay r = ReplicacaoTeste::Aplicar(TestDb::Database(), principal,
                                                               TestDb::SchemaConnection(secundario, secundario), desde);
    EXPECT_EQ(r.falhas, QStringList());

    EXPECT_EQ(QStringLiteral("11|12"), Busca(principal, QStringLiteral("focinheira")));
    EXPECT_EQ(QStringLiteral("11|12|14"), Busca(secundario, QStringLiteral("focinheira")));
    // Each server's products have their search rows, made on that server.
    EXPECT_EQ(QStringLiteral("11,12,13"),
              Texto(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT idProduto ORDER BY idProduto) FROM "
                                   "`%1`.produtos_sufixos WHERE idProduto BETWEEN 11 AND 14")
                        .arg(principal)));
    EXPECT_EQ(QStringLiteral("11,12,13,14"),
              Texto(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT idProduto ORDER BY idProduto) FROM "
                                   "`%1`.produtos_sufixos WHERE idProduto BETWEEN 11 AND 14")
                        .arg(secundario)));
}

} // namespace

} // namespace Teste_UfrmPesquisaProduto
