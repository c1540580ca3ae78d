// The transfer's pure rules: the typed amount of four decimals rounded once to the cash book's
// two by the ABNT rule, the histories cut to their column, the register name of a list item.
#include "core/Currency.h"
#include "finance/UTransferencia.h"

#include <gtest/gtest.h>

namespace Teste_UTransferencia {

namespace {

TEST(UTransferencia, TheAmountIsRoundedOnceByTheAbntRule)
{
    struct Caso
    {
        const char *digitado;
        const char *lancado;
    };
    const Caso casos[] = {
        {"50", "50"},          {"12.345", "12.34"}, {"12.355", "12.36"}, {"12.3451", "12.35"},
        {"0.005", "0"},        {"0.0051", "0.01"},  {"7.999", "8"},      {"1234.5678", "1234.57"},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(TTransferencia::ValorLancado(Currency::fromSql(QString::fromLatin1(c.digitado))).toSql(),
                  QString::fromLatin1(c.lancado))
            << c.digitado;
    }
}

TEST(UTransferencia, HistoriesNameTheOtherRegisterAndFitTheirColumn)
{
    EXPECT_EQ(TTransferencia::HistoricoOrigem(QStringLiteral("BANCO")), QStringLiteral("Sangria para BANCO"));
    EXPECT_EQ(TTransferencia::HistoricoDestino(QStringLiteral("CAIXA 1")), QStringLiteral("Suprimento vindo de CAIXA 1"));
    const QString longo(150, QLatin1Char('X'));
    EXPECT_EQ(TTransferencia::HistoricoOrigem(longo).size(), 100);
    EXPECT_EQ(TTransferencia::HistoricoDestino(longo).size(), 100);
    EXPECT_EQ(TTransferencia::NomeCaixa(QStringLiteral("[3]  BANCO DO POVO ")), QStringLiteral("BANCO DO POVO"));
}

} // namespace

} // namespace Teste_UTransferencia
