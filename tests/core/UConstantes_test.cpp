// The code sets of the accounts: the stored text of every value by ordinal, and the readers.
#include "core/UConstantes.h"

#include <gtest/gtest.h>

namespace {

TEST(UConstantes, StoredTextsByOrdinal)
{
    struct Case
    {
        QString stored;
        QString expected;
    };
    const Case cases[] = {
        {StatusContaToStr(scAberto), "A"},        {StatusContaToStr(scPago), "P"},
        {StatusContaToStr(scCancelado), "C"},     {TipoContaToStr(tcCredito), "C"},
        {TipoContaToStr(tcDebito), "D"},          {TipoOrigemToStr(toSem), "-"},
        {TipoOrigemToStr(toDocNaoFiscal), "DNF"}, {TipoOrigemToStr(toMovimentacao), "MOV"},
        {TipoOrigemToStr(toVenda), "VEN"},        {TipoOrigemToStr(toServico), "SER"},
        {TipoOrigemToStr(toConta), "CON"},        {TipoOrigemToStr(toOrdemServico), "OS"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.stored, c.expected);
    }
    EXPECT_EQ(int(scCancelado), 2);
    EXPECT_EQ(int(toOrdemServico), 6);
}

TEST(UConstantes, TextToCode)
{
    struct Case
    {
        const char *text;
        TTipoConta tipo;
        TTipoOrigem origem;
        bool origemValida;
    };
    const Case cases[] = {
        {"C", tcCredito, toSem, false},  {"c", tcDebito, toSem, false},          {"D", tcDebito, toSem, false},
        {"", tcDebito, toSem, false},    {"VEN", tcDebito, toVenda, true},       {"ven", tcDebito, toVenda, true},
        {"-", tcDebito, toSem, true},    {"os", tcDebito, toOrdemServico, true}, {"CON", tcDebito, toConta, true},
        {"XYZ", tcDebito, toSem, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToTipoConta(QString::fromLatin1(c.text)), c.tipo);
        bool ok = !c.origemValida;
        EXPECT_EQ(StrToTipoOrigem(QString::fromLatin1(c.text), &ok), c.origem);
        EXPECT_EQ(ok, c.origemValida);
    }
}

TEST(UConstantes, UnidadesMedida)
{
    ASSERT_EQ(UnidadesMedida.size(), 50u);
    const QStringList itens = UnidadesMedidaItens();
    ASSERT_EQ(itens.size(), 50);
    EXPECT_EQ(itens.first(), QStringLiteral("[AM] AMPOLA"));
    EXPECT_EQ(itens.at(23), QStringLiteral("[KG] QUILOGRAMA"));
    EXPECT_EQ(itens.at(29), QStringLiteral("[M3] METRO CÚBICO"));
    // UN is the 48th entry: the record screen's choice for an unknown unit.
    EXPECT_EQ(itens.at(47), QStringLiteral("[UN] UNIDADE"));
    EXPECT_EQ(itens.last(), QStringLiteral("[VD] VIDRO"));
}

} // namespace
