#include "BancoHorasTeste.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "relations/UBancoHoras.h"

#include <QDate>
#include <gtest/gtest.h>

namespace Teste_UBancoHoras {

TEST(UBancoHorasTest, HoursAsTyped)
{
    struct Case
    {
        const char *texto;
        bool ok;
        qint64 decimos;
    };
    const Case cases[] = {
        {"0", true, 0},         {"0,5", true, 5},         {"2.5", true, 25},
        {"12,50", true, 125},   {"3", true, 30},          {"9999999,9", true, BancoHoras_MaxDecimos},
        {"10000000", false, 0}, {"99999999,9", false, 0}, {"-0,5", false, 0},
        {"-3", false, 0},       {"1,25", false, 0},       {"", false, 0},
        {"abc", false, 0},      {"1,2,3", false, 0},      {",5", true, 5},
    };
    for (const Case &c : cases) {
        qint64 d = -1;
        QString erro;
        EXPECT_EQ(c.ok, LerHorasBancoHoras(QString::fromUtf8(c.texto), d, &erro)) << c.texto;
        if (c.ok) {
            EXPECT_EQ(c.decimos, d) << c.texto;
        } else {
            EXPECT_FALSE(erro.isEmpty()) << c.texto;
        }
    }
    EXPECT_EQ(QStringLiteral("12,5"), TextoHorasBancoHoras(125));
    EXPECT_EQ(QStringLiteral("0,0"), TextoHorasBancoHoras(0));
    EXPECT_EQ(QStringLiteral("-2,5"), TextoHorasBancoHoras(-25));
    EXPECT_EQ(QStringLiteral("9999999.9"), SqlHorasBancoHoras(BancoHoras_MaxDecimos));
}

using UBancoHorasBancoTest = BancoHorasTeste::Fixture;

TEST_F(UBancoHorasBancoTest, BalancesOfAPeriod)
{
    // Ana: before the period C 10 and D 2,5; inside C 4,5, D 1, C 0,5 on the last day; after it C 7.
    // Bruno: before C 1; inside D 3 on the first day and an entry of another type (a debit).
    Exec(QStringLiteral(
        "INSERT INTO banco_horas (idFuncionario, dtLancamento, tipo, horas, historico, idOperador) VALUES "
        "(30, '2024-01-20', 'C', 10, 'A', 1), (30, '2024-01-31', 'D', 2.5, 'B', 1), "
        "(30, '2024-02-01', 'C', 4.5, 'C', 1), (30, '2024-02-10', 'D', 1, 'D', 1), "
        "(30, '2024-02-29', 'C', 0.5, 'E', 1), (30, '2024-03-01', 'C', 7, 'F', 1), "
        "(31, '2023-12-01', 'C', 1, 'G', 1), (31, '2024-02-01', 'D', 3, 'H', 1), "
        "(31, '2024-02-15', 'X', 0.5, 'I', 1)"));
    struct Case
    {
        qint64 funcionario;
        qint64 credito, debito, anterior, geral;
    };
    const Case cases[] = {
        {30, 50, 10, 75, 115},
        {31, 0, 35, 10, -25},
        {0, 50, 45, 85, 90},
        {32, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const TSaldosBancoHoras s =
            CalcularSaldosBancoHoras(*conexao, QDate(2024, 2, 1), QDate(2024, 2, 29), c.funcionario);
        EXPECT_EQ(c.credito, s.Credito) << c.funcionario;
        EXPECT_EQ(c.debito, s.Debito) << c.funcionario;
        EXPECT_EQ(c.anterior, s.Anterior) << c.funcionario;
        EXPECT_EQ(c.geral, s.Geral) << c.funcionario;
        EXPECT_EQ(s.Anterior + s.Credito - s.Debito, s.Geral) << c.funcionario;
    }
    // A period with nothing in it.
    const TSaldosBancoHoras vazio = CalcularSaldosBancoHoras(*conexao, QDate(2020, 1, 1), QDate(2020, 1, 31), 0);
    EXPECT_EQ(0, vazio.Credito + vazio.Debito + vazio.Anterior + vazio.Geral);
}

} // namespace Teste_UBancoHoras
