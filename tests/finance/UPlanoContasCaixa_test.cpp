// The chart's code rules: the characters a code is typed with, its level, and the hierarchy by
// whole segments, both in the helper and in its SQL condition on the real server, over a chart
// where a plain character prefix would put 1.10 under 1.1 and 10 under 1.
#include "TestDatabase.h"
#include "finance/UPlanoContasCaixa.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

namespace Teste_UPlanoContasCaixa {

namespace {

const QStringList UPlanoContasCaixaTeste_Plano = {QStringLiteral("1"),       QStringLiteral("1.1"),
                                                  QStringLiteral("1.1.001"), QStringLiteral("1.10"),
                                                  QStringLiteral("1.10.001"), QStringLiteral("10"),
                                                  QStringLiteral("10.1"),    QStringLiteral("2")};

struct GrupoCaso
{
    const char *grupo;
    QStringList contas; // of the chart above, in code order
};

const GrupoCaso UPlanoContasCaixaTeste_Grupos[] = {
    {"1", {QStringLiteral("1"), QStringLiteral("1.1"), QStringLiteral("1.1.001"), QStringLiteral("1.10"),
           QStringLiteral("1.10.001")}},
    {"1.1", {QStringLiteral("1.1"), QStringLiteral("1.1.001")}},
    {"1.10", {QStringLiteral("1.10"), QStringLiteral("1.10.001")}},
    {"10", {QStringLiteral("10"), QStringLiteral("10.1")}},
    {"1.10.001", {QStringLiteral("1.10.001")}},
    {"3", {}},
    {"", {}},
};

TEST(UPlanoContasCaixa, AnAccountIsUnderAGroupByWholeSegments)
{
    for (const GrupoCaso &c : UPlanoContasCaixaTeste_Grupos) {
        SCOPED_TRACE(c.grupo);
        QStringList abaixo;
        for (const QString &conta : UPlanoContasCaixaTeste_Plano) {
            if (ContaPertence(conta, QString::fromLatin1(c.grupo))) {
                abaixo << conta;
            }
        }
        EXPECT_EQ(abaixo, c.contas);
    }
    EXPECT_TRUE(ContaPertence(QStringLiteral(" 1.10 "), QStringLiteral("1.10")));
    EXPECT_FALSE(ContaPertence(QString(), QStringLiteral("1")));
}

TEST(UPlanoContasCaixa, CodesAreTypedWithDigitsAndPointsAndLevelIsThePointCount)
{
    struct Caso
    {
        const char *digitado;
        const char *fica;
    };
    const Caso casos[] = {{"1a.0-1", "1.01"}, {"2.02.003", "2.02.003"}, {"A,b/ ", ""}, {"1.1e", "1.1"}};
    for (const Caso &c : casos) {
        EXPECT_EQ(FiltrarCodigoConta(QString::fromLatin1(c.digitado)), QString::fromLatin1(c.fica)) << c.digitado;
    }
    EXPECT_EQ(NivelConta(QStringLiteral("1")), 0);
    EXPECT_EQ(NivelConta(QStringLiteral("1.10.001")), 2);
}

TEST(UPlanoContasCaixa, TheSqlConditionSelectsTheSameAccountsOnTheServer)
{
    REQUIRE_TEST_DB();
    QSqlDatabase db = TestDb::Database();
    TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS plano_teste"));
    TestDb::Exec(QStringLiteral("CREATE TABLE plano_teste (codContasCaixa VARCHAR(12) NOT NULL PRIMARY KEY)"));
    for (const QString &c : UPlanoContasCaixaTeste_Plano) {
        TestDb::Exec(QStringLiteral("INSERT INTO plano_teste VALUES ('%1')").arg(c));
    }
    for (const GrupoCaso &c : UPlanoContasCaixaTeste_Grupos) {
        SCOPED_TRACE(c.grupo);
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(QStringLiteral("SELECT codContasCaixa FROM plano_teste WHERE ") +
                              SQLContaPertence2(QStringLiteral("codContasCaixa"), QStringLiteral(":g1"),
                                                QStringLiteral(":g2")) +
                              QStringLiteral(" ORDER BY codContasCaixa")));
        q.bindValue(QStringLiteral(":g1"), QString::fromLatin1(c.grupo));
        q.bindValue(QStringLiteral(":g2"), QString::fromLatin1(c.grupo));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QStringList achadas;
        while (q.next()) {
            achadas << q.value(0).toString();
        }
        EXPECT_EQ(achadas, c.contas);
    }
    TestDb::Exec(QStringLiteral("DROP TABLE plano_teste"));
}

} // namespace

} // namespace Teste_UPlanoContasCaixa
