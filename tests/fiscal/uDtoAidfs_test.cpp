// The check of a note number and date against an authorisation: the bounds of the range and
// of the validity inclusive, the number tests before the date tests, and empty dates.
#include "core/DateHelpers.h"
#include "fiscal/uDtoAidfs.h"

#include <QDate>
#include <gtest/gtest.h>

namespace Teste_uDtoAidfs {

namespace {

TEST(AidfDtoTest, CanInsertInvoiceBoundsAndOrder)
{
    TAidfDto a;
    a.NumInicial = 10;
    a.NumFinal = 20;
    a.DtInicio = QDate(2026, 3, 1);
    a.DtFim = QDate(2026, 3, 31);
    const char *menor = "Número menor que o número inicial da AIDF";
    const char *maior = "Número maior que o número Final da AIDF";
    const char *antes = "Data menor que a data inicial da validade do AIDF";
    const char *depois = "Data maior que a data final da validade do AIDF";
    struct Case
    {
        int numero;
        QDate data;
        const char *mensagem; // empty: accepted
    };
    const Case cases[] = {
        {10, QDate(2026, 3, 1), ""},     {20, QDate(2026, 3, 31), ""},
        {15, QDate(2026, 3, 15), ""},    {9, QDate(2026, 3, 15), menor},
        {21, QDate(2026, 3, 15), maior}, {9, QDate(2026, 4, 1), menor}, // the number is tested first
        {21, QDate(2026, 2, 1), maior},  {15, QDate(2026, 2, 28), antes},
        {15, QDate(2026, 4, 1), depois}, {15, QDate(), antes}, // no date counts as the zero date
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.numero) + " " + c.data.toString().toStdString());
        const TReturnBoolean r = a.CanInsertInvoice(c.numero, c.data);
        EXPECT_EQ(*c.mensagem != 0, r.HasError);
        EXPECT_EQ(*c.mensagem == 0, r.Value);
        EXPECT_EQ(QString::fromUtf8(c.mensagem), r.Mensage);
    }
}

TEST(AidfDtoTest, EmptyValidityRefusesEveryRealDate)
{
    TAidfDto a;
    a.NumInicial = 1;
    a.NumFinal = 99;
    EXPECT_TRUE(Datas::IsZeroDate(a.DtInicio));
    const TReturnBoolean r = a.CanInsertInvoice(5, QDate(2026, 3, 10));
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("Data maior que a data final da validade do AIDF"), r.Mensage);
    a.DtFim = QDate(2026, 3, 10);
    a.NumFinal = 0;
    a.Clear();
    EXPECT_EQ(0, a.NumFinal);
    EXPECT_TRUE(Datas::IsZeroDate(a.DtFim));
    EXPECT_TRUE(a.Aidf.isEmpty());
}

} // namespace

} // namespace Teste_uDtoAidfs
