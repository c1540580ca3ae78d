// The cash book's rules without a screen: the register key read as numbers, the period's end
// running to the last second of its day, and against the real schema on the private server the
// four balances as a case table, the list's condition on the shared query, the print query with
// its credit and debit columns, and the account's last meter reading.
#include "BaseCompletaTeste.h"
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"
#include "finance/RegrasLivroCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_RegrasLivroCaixa {

using namespace RegrasLivroCaixa;

namespace {

// Picks the format by length: a ten-character text such as "2024-03-31" becomes midnight of that
// day, and anything longer must match the full pattern with seconds. Text in another shape gives
// an invalid QDateTime rather than an error, so a typo in a case shows up only through its
// comparison.
QDateTime Dt(const char *texto)
{
    const QString t = QString::fromLatin1(texto);
    return t.size() == 10 ? QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0))
                          : QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

TEST(RegrasLivroCaixa, TheRegisterKeyIsReadAsWholeNumbersOrRefused)
{
    // Empty and blank keys give an empty list instead of an exception.
    EXPECT_TRUE(Caixas(QString()).isEmpty());
    EXPECT_TRUE(Caixas(QStringLiteral("  ")).isEmpty());
    EXPECT_EQ(Caixas(QStringLiteral("1, 3")), (QList<qint64>{1, 3}));
    EXPECT_EQ(Caixas(QStringLiteral(" 7 ")), (QList<qint64>{7}));
    // Blanks around a number are tolerated, but a blank between two digits is not a separator, so
    // "1 3" is refused while "1, 3" is read. Signs, decimals and empty items are refused as well.
    for (const char *ruim : {"1) OR (1=1", "1,,3", "-1", "1; DROP TABLE caixas", "a", "1.5", "1 3"}) {
        EXPECT_THROW(Caixas(QString::fromLatin1(ruim)), Exception) << ruim;
    }
}

TEST(RegrasLivroCaixa, ABareEndDateRunsToTheLastSecondOfItsDay)
{
    struct Caso
    {
        const char *fim;
        const char *usado;
    };
    // A midnight time is what marks an end as a bare date: the first row reaches FimDoPeriodo as
    // 00:00:00 and is moved to 23:59:59. An end with any other time, such as 12:30:00, is kept as
    // given.
    const Caso casos[] = {
        {"2024-03-31", "2024-03-31 23:59:59"},
        {"2024-03-31 23:59:59", "2024-03-31 23:59:59"},
        {"2024-03-31 12:30:00", "2024-03-31 12:30:00"},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(FimDoPeriodo(Dt(c.fim)), Dt(c.usado)) << c.fim;
    }
    // A null date falls back to today, from its first second for the start to its last for the
    // end.
    EXPECT_EQ(FimDoPeriodo(QDateTime()), QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    EXPECT_EQ(InicioDoPeriodo(QDateTime()), QDateTime(QDate::currentDate(), QTime(0, 0)));
    TFiltro f;
    f.Inicio = Dt("2024-03-01");
    f.Fim = Dt("2024-03-31");
    // The label must show the extended end, not the midnight stored in f.Fim, so that it names the
    // same period the filter uses.
    EXPECT_EQ(RotuloFiltro(f),
              QStringLiteral("Movimento do Caixa no Dia: '2024-03-01 00:00:00' AND '2024-03-31 23:59:59'"));
}

TEST(RegrasLivroCaixa, AmountsAndTheDateQuestion)
{
    // Both inputs are exact ties at the third decimal and go to the even cent: 12.345 falls to
    // 12.34 because 4 is even, while 12.355 rises to 12.36 because 5 is odd. Rounding half up
    // would give 12.35 for the first.
    EXPECT_EQ(ValorLancado(Currency::fromSql(QStringLiteral("12.345"))).toSql(), QStringLiteral("12.34"));
    EXPECT_EQ(ValorLancado(Currency::fromSql(QStringLiteral("12.355"))).toSql(), QStringLiteral("12.36"));
    // An empty text means there is nothing to ask. The entry's date is the first argument and the
    // current date the second; swapping them would reverse the two dates in the message.
    EXPECT_TRUE(PerguntaData(QDate(2024, 3, 5), QDate(2024, 3, 5)).isEmpty());
    EXPECT_EQ(PerguntaData(QDate(2024, 3, 4), QDate(2024, 3, 5)),
              QStringLiteral("A data de lançamento da conta (04/03/2024) é diferente da data atual (05/03/2024)\r\n"
                             "Deseja continuar?"));
}

// The whole schema, migrated once, with registers 1, 3 and 5 and a month of entries.
class LivroCaixaTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The expected figures of the tests below are sums over these rows, so changing one means
        // recalculating them. In livro_caixa the column caixa holds the operator (9) and idCaixa
        // the register. The April entry of 999 would show at once in the totals if the period's
        // end were ignored.
        CriarBaseDaSuite(
            home, schema, QStringLiteral("_lcx"),
            {
                "INSERT INTO tipo_pg (codTipoPg, descricao) VALUES ('DI', 'DINHEIRO'), ('CC', 'CARTAO')",
                "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, tpTransferencia) VALUES "
                "('1.01', 'VENDAS', 'L', 'C', 0), ('2.01', 'DESPESAS', 'L', 'D', 0), "
                "('1.09', 'TRANSF ENTRADA', 'L', 'C', 1), ('2.09', 'TRANSF SAIDA', 'L', 'D', 1), "
                "('3.01', 'ENERGIA', 'L', 'D', 0)",
                "INSERT INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'CAIXA 1'), (3, 'C', 'CAIXA 3'), "
                "(5, 'C', 'CAIXA 5')",
                "INSERT INTO acesso_operadores (idOperador, nomeExibicao, login) VALUES (9, 'NOVE', 'nove')",
                // Before the period, in it (a transfer from 1 to 3 among them, and an entry of the
                // last afternoon), and after it; one entry of a register that no longer exists.
                "INSERT INTO livro_caixa (dtLancamento, tipo, valor, historico, codContasCaixa, caixa, idCaixa, "
                "codTipoPg, leitura) VALUES "
                "('2024-02-20 10:00:00', 'C', 1000, 'ABERTURA', '1.01', 9, 1, 'DI', 0), "
                "('2024-02-25 10:00:00', 'D', 200, 'ALUGUEL', '2.01', 9, 3, 'DI', 0), "
                "('2024-03-05 09:00:00', 'C', 300, 'VENDA', '1.01', 9, 1, 'DI', 0), "
                "('2024-03-10 11:00:00', 'D', 50, 'TAXA', '2.01', 9, 3, 'CC', 0), "
                "('2024-03-15 12:00:00', 'D', 100, 'Sangria para CAIXA 3', '2.09', 9, 1, 'DI', 0), "
                "('2024-03-15 12:00:00', 'C', 100, 'Suprimento vindo de CAIXA 1', '1.09', 9, 3, 'DI', 0), "
                "('2024-03-31 15:00:00', 'C', 70, 'VENDA TARDE', '1.01', 9, 5, 'DI', 0), "
                "('2024-04-02 08:00:00', 'C', 999, 'DEPOIS', '1.01', 9, 1, 'DI', 0), "
                "('2024-05-10 08:00:00', 'D', 10, 'LUZ', '3.01', 9, 1, 'DI', 120.5), "
                "('2024-05-20 08:00:00', 'D', 10, 'LUZ', '3.01', 9, 1, 'DI', 130.25)",
            });
    }

    static void TearDownTestSuite() { RemoverBaseDaSuite(schema); }

    // Runs for each test. The schema has to be configured before Connect, and the operator id set
    // at the end matches the operator seeded for the suite.
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        presenter = &ScriptedPresenter::Install();
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, schema);
        dm->ZConnection->Connect();
        dm->CriaUpdateSQL();
        IdOperadorLogado = QStringLiteral("9");
    }

    void TearDown() override
    {
        // Undoes what a test left uncommitted on this connection, such as the extra entry of the
        // print test, which could otherwise reach tests that count rows. It has to come before the
        // reset, since the connection is reached through dm. The null check matters because
        // GoogleTest calls TearDown even when SetUp stopped early.
        if (dm && dm->ZConnection->Connected()) {
            dm->ZConnection->Rollback();
        }
        dm.reset();
        // The operator id is a global that outlives the fixture, so it is cleared here.
        IdOperadorLogado.clear();
    }

    // Builds a filter that starts on 1 March 2024. An empty key or payment type means no
    // restriction on that field. Passing a ten-character end leaves Fim at midnight, which
    // exercises the extension to the end of the day.
    static TFiltro Marco(const char *chave, const char *tipoPg, const char *fim = "2024-03-31 23:59:59")
    {
        TFiltro f;
        f.Chave = QString::fromLatin1(chave);
        f.CodTipoPg = QString::fromLatin1(tipoPg);
        f.Inicio = Dt("2024-03-01");
        f.Fim = Dt(fim);
        return f;
    }

    // Static because the schema is created once and shared by the tests of the suite, while dm is
    // rebuilt for each test.
    static inline std::unique_ptr<QTemporaryDir> home;
    static inline QString schema;
    std::unique_ptr<TDM1> dm;
    ScriptedPresenter *presenter = nullptr;
};

TEST_F(LivroCaixaTest, TheFourBalancesOfEachChoice)
{
    // Amounts are kept as Brazilian text, so the comparison covers sign, thousands separator and
    // two decimals; nome only labels a failure.
    struct Caso
    {
        const char *nome;
        TFiltro filtro;
        const char *anterior, *creditos, *debitos, *geral;
        int linhas; // rows of the list's condition
    };
    TFiltro vazio = Marco("", "");
    // An empty key alone means every register, so a choice of no register needs this separate
    // flag. Without it the case would return the 800,00 and 470,00 of the first row instead of
    // zeros.
    vazio.SemCaixas = true;
    // Traced for the first row: before March 1000 - 200 = 800; credits 300 + 100 + 70 = 470;
    // debits 50 + 100 = 150; so 800 + 470 - 150 = 1120. The payment type also restricts the
    // previous balance: both February entries are DI, so CC starts from zero and ends at -50. The
    // quoted type is compared as a plain value and matches nothing.
    const Caso casos[] = {
        // The transfer adds 100 to both sides and leaves the balance as it was.
        {"keyless Geral", Marco("", ""), "800,00", "470,00", "150,00", "1.120,00", 5},
        {"[1, 3] Geral", Marco("1, 3", ""), "800,00", "400,00", "150,00", "1.050,00", 4},
        {"register 1", Marco("1", ""), "1.000,00", "300,00", "100,00", "1.200,00", 2},
        {"payment type CC", Marco("", "CC"), "0,00", "0,00", "50,00", "-50,00", 1},
        // The last afternoon's 70,00 stays in.
        {"end typed as a bare date", Marco("", "", "2024-03-31"), "800,00", "470,00", "150,00", "1.120,00", 5},
        {"empty register list", vazio, "0,00", "0,00", "0,00", "0,00", 0},
        {"a quote in the payment type", Marco("", "D'I"), "0,00", "0,00", "0,00", "0,00", 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const TSaldos s = Saldos(c.filtro);
        EXPECT_EQ(s.Anterior.toBrazilian(2), QString::fromUtf8(c.anterior));
        EXPECT_EQ(s.Creditos.toBrazilian(2), QString::fromUtf8(c.creditos));
        EXPECT_EQ(s.Debitos.toBrazilian(2), QString::fromUtf8(c.debitos));
        EXPECT_EQ(s.Geral.toBrazilian(2), QString::fromUtf8(c.geral));
        // The same dataset is filtered again for each case, so a new condition must replace the
        // previous one. The bare-date case shows it by returning to 5 rows after the single row of
        // CC.
        ASSERT_TRUE(AplicarFiltro(*dm->zqLivroCaixa, c.filtro));
        EXPECT_EQ(dm->zqLivroCaixa->RecordCount(), c.linhas);
    }
    // The balances refuse a malformed key with an exception, instead of treating it as empty and
    // adding up every register.
    EXPECT_THROW(Saldos(Marco("1) OR (1=1", "")), Exception);
}

TEST_F(LivroCaixaTest, TheListShowsTheRegisterOperatorAndAccountOfEachEntryInOrder)
{
    ASSERT_TRUE(AplicarFiltro(*dm->zqLivroCaixa, Marco("1, 3", "")));
    TDataSet &q = *dm->zqLivroCaixa;
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        linhas << QStringList{q.FieldByName(QStringLiteral("historico"))->AsString(),
                              q.FieldByName(QStringLiteral("nomeCaixa"))->AsString(),
                              q.FieldByName(QStringLiteral("Operador"))->AsString(),
                              q.FieldByName(QStringLiteral("contaCaixa"))->AsString()}
                      .join(QLatin1Char('|'));
    }
    // Both halves of the transfer carry the same 12:00:00, so the date alone does not settle their
    // order; the outgoing half is expected first, as inserted. The operator column shows the login
    // "nove", not the display name "NOVE". VENDA TARDE is absent because it belongs to register 5.
    EXPECT_EQ(linhas,
              (QStringList{QStringLiteral("VENDA|CAIXA 1|nove|VENDAS"), QStringLiteral("TAXA|CAIXA 3|nove|DESPESAS"),
                           QStringLiteral("Sangria para CAIXA 3|CAIXA 1|nove|TRANSF SAIDA"),
                           QStringLiteral("Suprimento vindo de CAIXA 1|CAIXA 3|nove|TRANSF ENTRADA")}));
}

TEST_F(LivroCaixaTest, ThePrintQuerySplitsTheValueAndLeavesOutEntriesOfRegistersThatAreGone)
{
    // Register 42 has no row in caixas. The entry's date lies inside the period and the filter
    // names no register, so neither condition is what leaves it out. It is inserted through the
    // data module's own connection, the one the print query then reads.
    QSqlQuery ins(dm->ZConnection->Db());
    ASSERT_TRUE(ins.exec(QStringLiteral("INSERT INTO livro_caixa (dtLancamento, tipo, valor, historico, idCaixa) "
                                        "VALUES ('2024-03-20 10:00:00', 'C', 5, 'SEM CAIXA', 42)")));
    const TConsulta c = SQLImpressao(Marco("", "", "2024-03-31"));
    TDataSet q(dm->ZConnection);
    q.SetSQL(c.SQL);
    // The query's text and its values come apart, so each parameter has to be set before Open.
    for (auto it = c.Parametros.cbegin(); it != c.Parametros.cend(); ++it) {
        q.SetParam(it.key(), it.value());
    }
    q.Open();
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next()) {
        // The side that does not apply must be NULL, not zero: a credit reads "C|-" and a debit
        // "-|D". Only the presence of a value is checked here, not its amount.
        linhas << QStringList{q.FieldByName(QStringLiteral("historico"))->AsString(),
                              q.FieldByName(QStringLiteral("Caixa"))->AsString(),
                              q.FieldByName(QStringLiteral("login"))->AsString(),
                              q.FieldByName(QStringLiteral("valCredito"))->IsNull() ? QStringLiteral("-")
                                                                                    : QStringLiteral("C"),
                              q.FieldByName(QStringLiteral("valDebito"))->IsNull() ? QStringLiteral("-")
                                                                                   : QStringLiteral("D")}
                      .join(QLatin1Char('|'));
    }
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("VENDA|CAIXA 1|nove|C|-"), QStringLiteral("TAXA|CAIXA 3|nove|-|D"),
                                   QStringLiteral("Sangria para CAIXA 3|CAIXA 1|nove|-|D"),
                                   QStringLiteral("Suprimento vindo de CAIXA 1|CAIXA 3|nove|C|-"),
                                   QStringLiteral("VENDA TARDE|CAIXA 5|nove|C|-")}));
}

TEST_F(LivroCaixaTest, TheLastReadingOfAnAccount)
{
    // Account 3.01 has readings 120.5 on 10 May and 130.25 on 20 May, and the later one is
    // returned. An account whose entries all hold zero gives 0, and so does an unknown one, whose
    // quote must not break the query.
    EXPECT_EQ(UltimaLeitura(*dm->ZConnection, QStringLiteral("3.01")).toSql(), QStringLiteral("130.25"));
    EXPECT_EQ(UltimaLeitura(*dm->ZConnection, QStringLiteral("1.01")).toSql(), QStringLiteral("0"));
    EXPECT_EQ(UltimaLeitura(*dm->ZConnection, QStringLiteral("sem'conta")).toSql(), QStringLiteral("0"));
}

} // namespace

} // namespace Teste_RegrasLivroCaixa
