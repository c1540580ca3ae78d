// The product management by group against the real products table: every "Aplicar" kind as one
// statement over the group (or the supplier's products of it), the group averages, and
// "Calcular" walking the shared product query with the sale-price calculator, committed whole
// or rolled back whole, with the settings it keeps.
#include "ImpostosTeste.h"
#include "core/UCatalogoConfig.h"
#include "registries/ui/UfrmGerencialProdutos.h"
#include "registries/ui/UlstProtudos.h"

#include <QCheckBox>
#include <QLineEdit>

namespace Teste_UfrmGerencialProdutos {

namespace {

class GerencialProdutosTest : public ImpostosTeste
{
protected:
    void prepare() override
    {
        ImpostosTeste::prepare();
        TestDb::Exec(QStringLiteral("INSERT INTO %1 (idPessoa, tipo, razaoSocial, tpFornecedor) VALUES"
                                    " (50, 'J', 'DISTRIBUIDORA', 'S')")
                         .arg(T("pessoas")));
        // Products 1 to 3 of group 1, product 4 of group 2; the supplier 50 supplies product 2.
        const char *const linhas[] = {"1, 1, 20, 3, 12, 1.65, 7.6", "2, 1, 0, 6, 0, 0, 0", "3, 1, 20, 9, 0, 0, 0",
                                      "4, 2, 20, 30, 0, 0, 0"};
        for (const char *l : linhas) {
            TestDb::Exec(
                QStringLiteral("INSERT INTO %1 (idProduto, idgrupoProduto, valVenda, pFrete, pICMSEnt, pPISEnt,"
                               " pCOFINSEnt, nome, un, ncm, origem, origemEnt, cstICMS, cstICMSEnt, valCompra,"
                               " dtAtualizacao, status, tpManufatura) VALUES (%2, 'P', 'UN', '12345678', '0',"
                               " '0', '040', '040', 10, '2020-01-01', 'A', 'T')")
                    .arg(T("produtos"), QLatin1String(l)));
        }
        TestDb::Exec(
            QStringLiteral(
                "INSERT INTO %1 (idFornecedorProduto, idPessoa, idProduto, codFornecedor) VALUES (1, 50, 2, 'F-2')")
                .arg(T("fornecedor_produtos")));
        TestDb::Exec(QStringLiteral("DELETE FROM %1 WHERE grupo = 'GerencialProdutos'").arg(T("configuracoes")));
    }
    void TearDown() override
    {
        TfrmGerencialProdutos::ExecutarBusca = nullptr;
        ImpostosTeste::TearDown();
    }

    std::unique_ptr<TfrmGerencialProdutos> Dialogo(const QString &grupo)
    {
        auto d = std::make_unique<TfrmGerencialProdutos>(nullptr, *dm->ZConnection, dm->zqProdutos);
        d->FID = grupo;
        d->show();
        return d;
    }
    // The column of products 1 to 4, as another workstation reads it.
    static QString Coluna(const char *coluna)
    {
        return Lido(QStringLiteral("SELECT GROUP_CONCAT(COALESCE(%1, '<null>') ORDER BY idProduto SEPARATOR '|')"
                                   " FROM %2")
                        .arg(QLatin1String(coluna), T("produtos")));
    }
    static void Marca(QWidget *d, const char *nome, double valor)
    {
        auto *c = d->findChild<QCheckBox *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, c) << nome;
        c->setChecked(true);
        Valor(d, QStringLiteral("edt") + QString::fromLatin1(nome).mid(3), valor);
    }
};

TEST_F(GerencialProdutosTest, EachAplicarIsOneUpdateOfTheGroupOrOfItsSuppliersProducts)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        int crt;
        bool fornecedor; // only the supplier 50's products
        std::function<void(QWidget *)> preparar;
        const char *coluna;
        const char *esperado; // products 1 to 4
    };
    const Case cases[] = {
        {"% Valor Venda 10", 3, false, [](QWidget *d) { Valor(d, QStringLiteral("edtPValVenda"), 10); }, "valVenda",
         "22.000|0.000|22.000|20.000"},
        {"CST ICMS 00 under CRT 3", 3, false,
         [](QWidget *d) {
             Escolhe(d, QStringLiteral("cbOrigem"), QStringLiteral("0"));
             Escolhe(d, QStringLiteral("cbCstICMS"), QStringLiteral("00"));
         },
         "cstICMS", "000|000|000|040"},
        {"entry CST ICMS 50 of origin 1 under CRT 3", 3, false,
         [](QWidget *d) {
             Escolhe(d, QStringLiteral("cbOrigemEnt"), QStringLiteral("1"));
             Escolhe(d, QStringLiteral("cbCstICMSEnt"), QStringLiteral("50"));
         },
         "cstICMSEnt", "150|150|150|040"},
        {"CSOSN 102 under CRT 1", 1, false,
         [](QWidget *d) { Escolhe(d, QStringLiteral("cbCstICMS"), QStringLiteral("102")); }, "cstICMS",
         "102|102|102|040"},
        {"CST ICMS 00 of origin 2 under CRT 2", 2, false,
         [](QWidget *d) {
             Escolhe(d, QStringLiteral("cbOrigem"), QStringLiteral("2"));
             Escolhe(d, QStringLiteral("cbCstICMS"), QStringLiteral("00"));
         },
         "cstICMS", "200|200|200|040"},
        {"CSOSN 500 under CRT 4", 4, false,
         [](QWidget *d) { Escolhe(d, QStringLiteral("cbCstICMS"), QStringLiteral("500")); }, "cstICMS",
         "500|500|500|040"},
        {"% ICMS 18 of the supplier's products", 3, true, [](QWidget *d) { Valor(d, QStringLiteral("edtPICMS"), 18); },
         "pICMS", "0.00|18.00|0.00|0.00"},
        {"Unidade KG", 3, false, [](QWidget *d) { Escolhe(d, QStringLiteral("cbUnidade"), QStringLiteral("KG")); },
         "un", "KG|KG|KG|UN"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TestDb::Exec(QStringLiteral("UPDATE %1 SET valVenda = IF(idProduto = 2, 0, 20), cstICMS = '040',"
                                    " cstICMSEnt = '040', pICMS = 0, un = 'UN', dtAtualizacao = '2020-01-01'")
                         .arg(T("produtos")));
        Empresa.CRT = c.crt;
        auto d = Dialogo(QStringLiteral("1"));
        if (c.fornecedor) {
            d->findChild<QLineEdit *>(QStringLiteral("edtNome"))->setText(QStringLiteral("[50] DISTRIBUIDORA"));
        }
        c.preparar(d.get());
        presenter->answers = {MsgResult::Yes};
        Clica(d.get(), (QByteArray("btnAplicar_") + c.coluna).constData());
        EXPECT_EQ(QString::fromLatin1(c.esperado), Coluna(c.coluna));
        const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        EXPECT_EQ(c.fornecedor ? QStringLiteral("2020-01-01|%1|2020-01-01|2020-01-01").arg(hoje)
                               : QStringLiteral("%1|%1|%1|2020-01-01").arg(hoje),
                  Coluna("dtAtualizacao"));
    }
}

TEST_F(GerencialProdutosTest, NoGroupOrANoChangesNothing)
{
    REQUIRE_TEST_DB();
    {
        auto d = Dialogo(QString());
        Valor(d.get(), QStringLiteral("edtPValVenda"), 10);
        presenter->shown.clear();
        Clica(d.get(), "btnAplicar_valVenda");
        EXPECT_EQ(QStringLiteral("Selecione o grupo de produtos."), presenter->lastText());
        Clica(d.get(), "btnCalcular");
        EXPECT_EQ(QStringLiteral("Selecione o grupo de produtos."), presenter->lastText());
    }
    auto d = Dialogo(QStringLiteral("1"));
    EXPECT_FALSE(d->findChild<TComboBoxEx2 *>(QStringLiteral("cbGrupo"))->isEnabled());
    Valor(d.get(), QStringLiteral("edtPValVenda"), 10);
    presenter->answers = {MsgResult::No};
    Clica(d.get(), "btnAplicar_valVenda");
    EXPECT_EQ(QStringLiteral("20.000|0.000|20.000|20.000"), Coluna("valVenda"));
}

TEST_F(GerencialProdutosTest, TheAveragesAreTheWholeGroupsWhateverTheSupplier)
{
    REQUIRE_TEST_DB();
    auto d = Dialogo(QStringLiteral("1"));
    EXPECT_EQ(6.0, Ctl<TEditNumericEx>(d.get(), QStringLiteral("edtFrete"))->Value());
    d->findChild<QLineEdit *>(QStringLiteral("edtNome"))->setText(QStringLiteral("[50] DISTRIBUIDORA"));
    d->CarregarMedias();
    EXPECT_EQ(6.0, Ctl<TEditNumericEx>(d.get(), QStringLiteral("edtFrete"))->Value());
    d->FID = QStringLiteral("2");
    d->CarregarMedias();
    EXPECT_EQ(30.0, Ctl<TEditNumericEx>(d.get(), QStringLiteral("edtFrete"))->Value());
}

TEST_F(GerencialProdutosTest, CalcularWalksTheGroupAndCommitsItWhole)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *acao;
        double frete;
        const char *fretes; // products 1 to 4 afterwards (3, 6, 9, 30 before)
    };
    const Case cases[] = {{"0", -5, "0.00|1.00|4.00|30.00"}, {"1", 7, "7.00|7.00|7.00|30.00"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.acao);
        TestDb::Exec(QStringLiteral("UPDATE %1 SET pFrete = ELT(idProduto, 3, 6, 9, 30), pImpCompra = 0, valVenda = 0")
                         .arg(T("produtos")));
        auto d = Dialogo(QStringLiteral("1"));
        Escolhe(d.get(), QStringLiteral("cbAcao"), QString::fromLatin1(c.acao));
        Marca(d.get(), "chkFrete", c.frete);
        d->findChild<QCheckBox *>(QStringLiteral("cbObterImpCompra"))->setChecked(true);
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        Clica(d.get(), "btnCalcular");
        EXPECT_EQ(QStringLiteral("Concluido!"), presenter->lastText());
        EXPECT_EQ(QString::fromLatin1(c.fretes), Coluna("pFrete"));
        EXPECT_EQ(QStringLiteral("21.25|0.00|0.00|0.00"), Coluna("pImpCompra"));
        EXPECT_EQ(QString::fromLatin1(c.acao),
                  Lido(QStringLiteral("SELECT valor FROM %1 WHERE grupo = 'GerencialProdutos' AND chave = 'Acao'")
                           .arg(T("configuracoes"))));
    }
    // Product 1 after "Substituir" 7: 10 + 0.70 freight, then 21.25 % of 10.70 (2.27) on top.
    EXPECT_EQ(QStringLiteral("12.970|10.700|10.700"), Coluna("valAquisicao").section(QLatin1Char('|'), 0, 2));
    EXPECT_EQ(Coluna("valAquisicao").section(QLatin1Char('|'), 0, 2),
              Coluna("valVenda").section(QLatin1Char('|'), 0, 2));
    EXPECT_EQ(QStringLiteral("True"),
              Lido(QStringLiteral("SELECT valor FROM %1 WHERE grupo = 'InfoGeral' AND chave = 'ObterImpCompra'")
                       .arg(T("configuracoes"))));
}

TEST_F(GerencialProdutosTest, CalcularFromAGrownProductListWalksEveryProductOfTheGroupNotTheListsPage)
{
    REQUIRE_TEST_DB();
    // 450 more products of group 1, more than the list's first page.
    TestDb::Exec(QStringLiteral("INSERT INTO %1 (idProduto, idgrupoProduto, valVenda, pFrete, nome, un, ncm, origem,"
                                " origemEnt, cstICMS, cstICMSEnt, valCompra, status, tpManufatura, automatico)"
                                " SELECT seq, 1, 0, 3, 'P', 'UN', '12345678', '0', '0', '040', '040', 10, 'A', 'T', 'N'"
                                " FROM seq_1001_to_1450")
                     .arg(T("produtos")));
    TlstProtudos *l = Abrir<TlstProtudos>();
    ASSERT_NE(nullptr, l);
    ASSERT_EQ(TlstCatalogo::LinhasPorPagina, l->ZQMestre()->RecordCount());
    TlstProtudos::ExecutarModal = [&](QDialog &dialogo) {
        auto &d = static_cast<TfrmGerencialProdutos &>(dialogo);
        d.FID = QStringLiteral("1");
        d.show();
        Escolhe(&d, QStringLiteral("cbAcao"), QStringLiteral("1"));
        Marca(&d, "chkFrete", 7);
        presenter->answers = {MsgResult::Yes};
        Clica(&d, "btnCalcular");
        return int(QDialog::Accepted);
    };
    Clica(l, "btnAjuste");
    TlstProtudos::ExecutarModal = nullptr;
    EXPECT_EQ(QStringLiteral("Concluido!"), presenter->lastText());
    EXPECT_EQ(
        QStringLiteral("453"),
        Lido(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE idgrupoProduto = 1 AND pFrete = 7").arg(T("produtos"))));
    // The list keeps its page.
    EXPECT_TRUE(l->ZQMestre()->SQLText().contains(QLatin1String("LIMIT")));
}

TEST_F(GerencialProdutosTest, AFailedWalkIsUndoneWholeAndSaysSo)
{
    REQUIRE_TEST_DB();
    auto d = Dialogo(QStringLiteral("1"));
    Escolhe(d.get(), QStringLiteral("cbAcao"), QStringLiteral("1"));
    Marca(d.get(), "chkFrete", 7);
    Marca(d.get(), "chkComissao", 100); // no price can hold a commission of 100 %
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    Clica(d.get(), "btnCalcular");
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("O recálculo foi desfeito")))
        << presenter->lastText().toStdString();
    dm->ZConnection->Commit(); // nothing of the walk is left for a later commit
    EXPECT_EQ(QStringLiteral("3.00|6.00|9.00|30.00"), Coluna("pFrete"));
    EXPECT_EQ(QStringLiteral("0.00|0.00|0.00|0.00"), Coluna("pComissao"));
}

} // namespace

} // namespace Teste_UfrmGerencialProdutos
