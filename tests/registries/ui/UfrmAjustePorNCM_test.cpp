// The adjustment of product taxes by NCM position against the real products table: the
// position as text reaching chapters 01 to 09, one committed update per "Aplicar" that changes
// only the matching products and their update date, the ICMS code built on each product's own
// origin under CRT 2 and 3 (the CSOSN alone under CRT 1 and 4), an empty code written as empty,
// the Simples Nacional rate by regime, and the searches that fill the CFOP and the revenue nature.
#include "ImpostosTeste.h"
#include "core/ui/UlstAuxiliar.h"
#include "registries/ui/UfrmAjustePorNCM.h"

#include <QDate>
#include <QLineEdit>
#include <QTabWidget>
#include <string>

namespace Teste_UfrmAjustePorNCM {

namespace {

class AjustePorNCMTest : public ImpostosTeste
{
protected:
    void prepare() override
    {
        ImpostosTeste::prepare();
        // Products 1 to 5 with their NCM, origins and an old update date.
        const char *const linhas[] = {"1, '19050000', '2', '1'", "2, '19059090', '0', '0'", "3, '04021000', '0', '0'",
                                      "4, '12345678', '0', '0'", "5, '19060000', '0', '0'"};
        for (const char *l : linhas) {
            TestDb::Exec(QStringLiteral("INSERT INTO %1 (idProduto, ncm, origem, origemEnt, idgrupoProduto, nome, un,"
                                        " cstICMS, cstICMSEnt, cstPIS, pICMS, dtAtualizacao, status, tpManufatura)"
                                        " VALUES (%2, 1, 'P', 'UN', '000', '000', '01', 7, '2020-01-01', 'A', 'T')")
                             .arg(T("produtos"), QLatin1String(l)));
        }
    }
    void TearDown() override
    {
        TfrmAjustePorNCM::ExecutarBusca = nullptr;
        ImpostosTeste::TearDown();
    }

    // The products whose column holds the value, by key, as another workstation sees them.
    static QString Com(const char *coluna, const QString &valor)
    {
        QSqlQuery q(TestDb::Database());
        q.prepare(QStringLiteral("SELECT GROUP_CONCAT(idProduto ORDER BY idProduto) FROM %1 WHERE %2 = ?")
                      .arg(T("produtos"), QLatin1String(coluna)));
        q.addBindValue(valor);
        EXPECT_TRUE(q.exec());
        return q.next() ? q.value(0).toString() : QString();
    }
    // One product's column as another workstation sees it.
    static QString De(const char *coluna, int id)
    {
        QSqlQuery q(TestDb::Database());
        q.prepare(QStringLiteral("SELECT %2 FROM %1 WHERE idProduto = ?").arg(T("produtos"), QLatin1String(coluna)));
        q.addBindValue(id);
        EXPECT_TRUE(q.exec());
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    static QString Hoje() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
};

TEST_F(AjustePorNCMTest, EachAplicarChangesOnlyTheProductsUnderThePositionAndCommits)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *posicao;
        int resposta; // to the confirmation
        const char *alterados; // products with pICMS 18 afterwards
        const char *mensagem;  // the first message shown
    };
    const Case cases[] = {
        {"402", MsgResult::Yes, "", "Informe a posição do NCM com 4 casas decimais ou mais"},
        {"1905", MsgResult::No, "", "Esta opção irá alterar PERMANENTEMENTE o % do ICMS de saída.\n\nDeseja continuar?"},
        {"1905", MsgResult::Yes, "1,2", "Esta opção irá alterar PERMANENTEMENTE o % do ICMS de saída.\n\nDeseja continuar?"},
        {"0402", MsgResult::Yes, "1,2,3", nullptr},
        {"12345678", MsgResult::Yes, "1,2,3,4", nullptr},
        {"9999", MsgResult::Yes, "1,2,3,4", nullptr},
    };
    TfrmAjustePorNCM d(nullptr, *dm->ZConnection);
    d.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.posicao);
        Digita(&d, "edtPosicao", QString::fromLatin1(c.posicao));
        Valor(&d, QStringLiteral("edtPICMS"), 18);
        presenter->shown.clear();
        presenter->answers = {c.resposta};
        Clica(&d, "btnAplicar_pICMS");
        if (c.mensagem) {
            ASSERT_FALSE(presenter->shown.isEmpty());
            EXPECT_EQ(QString::fromUtf8(c.mensagem), presenter->shown.first().text);
        }
        EXPECT_EQ(QString::fromLatin1(c.alterados), Com("pICMS", QStringLiteral("18")));
        EXPECT_EQ(QString::fromLatin1(c.alterados), Com("dtAtualizacao", Hoje()));
    }
    EXPECT_EQ(QStringLiteral("5"), Com("pICMS", QStringLiteral("7")));
}

TEST_F(AjustePorNCMTest, TheIcmsCodeKeepsEachProductsOwnOriginUnderTheNormalRegime)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        int crt;
        const char *combo, *botao, *codigo, *coluna;
        const char *produto1, *produto2; // the stored codes of products 1 (origins 2 and 1) and 2 (origins 0)
    };
    const Case cases[] = {
        {3, "cbCstICMS", "btnAplicar_cstICMS", "60", "cstICMS", "260", "060"},
        {3, "cbCstICMSEnt", "btnAplicar_cstICMSEnt", "50", "cstICMSEnt", "150", "050"},
        {1, "cbCstICMS", "btnAplicar_cstICMS", "102", "cstICMS", "102", "102"},
        // CRT 2 pays ICMS by the normal regime: origin and CST; CRT 4 (the MEI) the CSOSN.
        {2, "cbCstICMS", "btnAplicar_cstICMS", "20", "cstICMS", "220", "020"},
        {2, "cbCstICMSEnt", "btnAplicar_cstICMSEnt", "60", "cstICMSEnt", "160", "060"},
        {4, "cbCstICMS", "btnAplicar_cstICMS", "102", "cstICMS", "102", "102"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.crt) + " " + c.botao);
        Empresa.CRT = c.crt;
        TfrmAjustePorNCM d(nullptr, *dm->ZConnection);
        d.show();
        Digita(&d, "edtPosicao", QStringLiteral("1905"));
        Escolhe(&d, QString::fromLatin1(c.combo), QString::fromLatin1(c.codigo));
        presenter->answers = {MsgResult::Yes};
        Clica(&d, c.botao);
        EXPECT_EQ(QString::fromLatin1(c.produto1), De(c.coluna, 1));
        EXPECT_EQ(QString::fromLatin1(c.produto2), De(c.coluna, 2));
        EXPECT_EQ(QStringLiteral("3,4,5"), Com(c.coluna, QStringLiteral("000")));
    }
}

TEST_F(AjustePorNCMTest, AComboShowingNothingWritesAnEmptyCode)
{
    REQUIRE_TEST_DB();
    TfrmAjustePorNCM d(nullptr, *dm->ZConnection);
    d.show();
    Digita(&d, "edtPosicao", QStringLiteral("1905"));
    presenter->answers = {MsgResult::Yes};
    Clica(&d, "btnAplicar_cstPIS");
    // Bound as an empty text: a null QString would be bound as NULL and match nothing.
    EXPECT_EQ(QStringLiteral("1,2"), Com("cstPIS", QStringLiteral("")));
    EXPECT_EQ(QStringLiteral("3,4,5"), Com("cstPIS", QStringLiteral("01")));
}

TEST_F(AjustePorNCMTest, TheSimplesNacionalRateIsOnlyForTheSimplesRegimes)
{
    REQUIRE_TEST_DB();
    for (int crt : {1, 3}) {
        SCOPED_TRACE(crt);
        Empresa.CRT = crt;
        TfrmAjustePorNCM d(nullptr, *dm->ZConnection);
        d.show();
        EXPECT_EQ(crt != 3, Botao(&d, "btnAplicar_pSN")->isEnabled());
        EXPECT_EQ(crt != 3, Ctl<TEditNumericEx>(&d, QStringLiteral("edtPSN"))->isEnabled());
    }
    Empresa.CRT = 1;
    TfrmAjustePorNCM d(nullptr, *dm->ZConnection);
    d.show();
    Digita(&d, "edtPosicao", QStringLiteral("19059090"));
    Valor(&d, QStringLiteral("edtPSN"), 4.5);
    Digita(&d, "edtExIPI", QStringLiteral("0123"));
    presenter->answers = {MsgResult::Yes, MsgResult::Yes};
    Clica(&d, "btnAplicar_pSN");
    Clica(&d, "btnAplicar_exIPI");
    EXPECT_EQ(QStringLiteral("2"), Com("pSN", QStringLiteral("4.5")));
    EXPECT_EQ(QStringLiteral("2"), Com("exIPI", QStringLiteral("01"))); // at most the column's two digits
}

TEST_F(AjustePorNCMTest, TheSearchesFillTheCfopAndTheRevenueNatureThatAplicarWrites)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO %1 (idNatReceita, cst, natReceita, descricao) VALUES"
                                " (901, '04', '101', 'PRODUTOS FARMACEUTICOS'), (902, '06', '201', 'ALIQUOTA ZERO')")
                     .arg(T("nat_receita")));
    TfrmAjustePorNCM d(nullptr, *dm->ZConnection);
    d.show();
    QStringList titulos;
    // The first row of the search as it opens (the CFOP list holds 5102 only; the natures of CST 04).
    TfrmAjustePorNCM::ExecutarBusca = [&titulos](TlstAuxiliar &b) {
        titulos << b.windowTitle();
        b.zrqAuxiliar->Open();
        return int(QDialog::Accepted);
    };
    Digita(&d, "edtPosicao", QStringLiteral("1905"));
    Clica(&d, "btnBuscaedtCfop");
    EXPECT_EQ(QStringLiteral("5102"), d.findChild<QLineEdit *>(QStringLiteral("edtCfop"))->text());
    Escolhe(&d, QStringLiteral("cbCstPIS"), QStringLiteral("04"));
    Clica(&d, "btnBuscaNatReceitaPIS");
    presenter->answers = {MsgResult::Yes, MsgResult::Yes};
    Clica(&d, "btnAplicar_codCfop");
    Clica(&d, "btnAplicar_idNatReceitaPIS");
    EXPECT_EQ((QStringList{QStringLiteral("Lista auxiliar de CFOPs"), QStringLiteral("Lista auxiliar de Natureza de Receita")}),
              titulos);
    EXPECT_EQ(QStringLiteral("1,2"), Com("codCfop", QStringLiteral("5102")));
    EXPECT_EQ(QStringLiteral("1,2"), Com("idNatReceitaPIS", QStringLiteral("901")));
    EXPECT_EQ(QStringLiteral("1,2"), Com("natReceitaPIS", QStringLiteral("101")));
}

} // namespace

} // namespace Teste_UfrmAjustePorNCM
