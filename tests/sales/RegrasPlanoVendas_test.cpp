// The sale-plan rules: instalments counted from the interval text (tidied), the interval text of
// a count, the characters of the interval field, and the three checks with exact percentages.
#include "sales/RegrasPlanoVendas.h"

#include <gtest/gtest.h>

namespace Teste_RegrasPlanoVendas {

using namespace RegrasPlanoVendas;

TEST(RegrasPlanoVendasTest, CountsAndTidiesTheIntervalText)
{
    struct Case
    {
        const char *texto, *arrumado;
        int parcelas;
    };
    const Case cases[] = {
        {"", "", 0},
        {"30\\60", "30\\60", 2},
        {"\\30\\", "30", 1},
        {"30\\30\\30\\30", "30\\30\\30\\30", 4},
        {"30", "30", 1},
        {"0", "0", 0},
        {"30.5", "30.5", 0},
        {"\\", "", 0},
        {"30\\", "30", 1},
        {"\\\\", "", 0},
        {"30\\\\60", "30\\\\60", 3},
    };
    for (const Case &c : cases) {
        QString t = QString::fromLatin1(c.texto);
        EXPECT_EQ(ContarParcelas(t), c.parcelas) << c.texto;
        EXPECT_EQ(t, QString::fromLatin1(c.arrumado)) << c.texto;
    }
    EXPECT_EQ(IntervaloDeParcelas(4), QStringLiteral("30\\30\\30\\30"));
    EXPECT_EQ(IntervaloDeParcelas(1), QStringLiteral("30"));
    EXPECT_EQ(IntervaloDeParcelas(0), QString());
}

TEST(RegrasPlanoVendasTest, TheIntervalFieldTakesDigitsPointsAndSingleSeparators)
{
    struct Case
    {
        const char *texto;
        char c;
        bool aceito;
    };
    const Case cases[] = {
        {"", '3', true},       {"", '.', true},    {"", '\\', false},  {"30", '\\', true},
        {"30\\", '\\', false}, {"30", 'a', false}, {"30", ',', false}, {"30\\", '6', true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AceitaNoIntervalo(QString::fromLatin1(c.texto), QLatin1Char(c.c)), c.aceito)
            << c.texto << " + " << c.c;
    }
}

TEST(RegrasPlanoVendasTest, TheThreeChecksOnExactPercentages)
{
    const QString semNome = QStringLiteral("Informe o nome do plano de vendas.");
    const QString obrigatoria =
        QStringLiteral("A quantidade de parcelas é obrigatória para planos com entrada INFERIOR a 100%");
    const QString zero = QStringLiteral("A quantidade de parcelas deve ser igual a ZERO se a entrada for IGUAL a 100%");
    struct Case
    {
        const char *nome, *entradaMin, *intervalo;
        QString erro;
    };
    const Case cases[] = {
        {"", "0", "30", semNome},
        {"   ", "100", "", semNome},
        {"A PRAZO", "50", "", obrigatoria},
        {"A PRAZO", "99.99", "", obrigatoria},
        {"A PRAZO", "50", "30\\60", QString()},
        {"A VISTA", "100", "", QString()},
        {"A VISTA", "100.00", "30", zero},
        {"A VISTA", "100", "30\\30", zero},
        {"ACIMA", "100.01", "", QString()}, // above 100 passes both instalment checks
        {"ACIMA", "150", "30", QString()},
        {"SEM ENTRADA", "0", "30\\30\\30\\30", QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Validar(QString::fromLatin1(c.nome), Currency::fromSql(QLatin1String(c.entradaMin)),
                          QString::fromLatin1(c.intervalo)),
                  c.erro)
            << c.nome << " " << c.entradaMin << " " << c.intervalo;
    }
}

} // namespace Teste_RegrasPlanoVendas
