// Check digits, the boleto bank of a bank number and the tax fields of a tax status code.
#include "core/CodeHelpers.h"
#include "core/Exception.h"

#include <gtest/gtest.h>

namespace Teste_CodeHelpers {

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(TextHelpers, CheckDigits)
{
    struct Case
    {
        QString got;
        const char *expected;
    };
    const Case cases[] = {
        {EAN13CheckDigit(u("789100031550")), "7"},  // 7891000315507
        {EAN13CheckDigit(u("4006381333931")), "1"}, // only the first 12 digits count
        {EAN13CheckDigit(u("000000000000")), "0"},       {Modulo11Digit(u("261533"), 9, u("0")), "9"},
        {Modulo11Digit(u("0"), 9, u("X")), "X"},         // remainder 0
        {Modulo11Digit(u("6"), 9, u("X")), "X"},         // remainder 1
        {Modulo11Digit(u("111111111"), 9, u("0")), "9"}, // the 9th digit has weight 2 again
        {Modulo11Digit(u("11111111"), 7, u("0")), "1"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.got, u(c.expected));
    }
    EXPECT_THROW(EAN13CheckDigit(u("78910003155a")), EConvertError);
    EXPECT_THROW(EAN13CheckDigit(u("123")), EConvertError);
    EXPECT_THROW(Modulo11Digit(u("12-3"), 9, u("0")), EConvertError);
    EXPECT_TRUE(IsEven(0));
    EXPECT_TRUE(IsEven(-4));
    EXPECT_FALSE(IsEven(-3));
    EXPECT_FALSE(IsEven(7));
}

TEST(TextHelpers, ChoosesTheBoletoBank)
{
    struct Case
    {
        const char *bank;
        int kind;
        TTipoCobranca expected;
    };
    const Case cases[] = {
        {"001", 0, cobBancoDoBrasil}, {"4", 0, cobBancoDoNordeste},  {"033", 0, cobSantander},
        {"104", 0, cobCaixaSicob},    {"104", 1, cobCaixaEconomica}, {"104", 2, cobNenhum},
        {"237", 0, cobBradesco},      {"341", 0, cobItau},           {"399", 0, cobHSBC},
        {"748", 0, cobSicred},        {"756", 0, cobNenhum},         {"abc", 0, cobNenhum},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BankCodeToBoletoBank(u(c.bank), c.kind), c.expected) << c.bank << " " << c.kind;
    }
}

TEST(TextHelpers, TellsWhichTaxFieldsACodeUses)
{
    struct Case
    {
        int cst;
        int field;
        const char *direction;
        bool own;
        bool expected;
    };
    const Case cases[] = {
        {60, 7, "S", false, false},  {500, 4, "E", false, true}, {500, 4, "E", true, false},
        {0, 0, "S", false, true},    {90, 1, "S", false, false}, {90, 1, "E", true, true},
        {101, 2, "E", true, true},   {101, 1, "E", true, false}, {101, 3, "S", false, false},
        {40, 3, "E", false, true},   {60, 8, "E", false, true},  {10, 9, "S", false, true},
        {5, 19, "S", false, true},   {5, 19, "E", true, false},  {50, 20, "E", true, true},
        {56, 18, "S", false, false}, {56, 22, "E", true, true},  {57, 26, "S", false, false},
        {75, 21, "S", false, true},  {98, 27, "S", false, true}, {3, 21, "S", false, false},
        {3, 24, "S", false, true},   {9, 28, "E", true, true},   {1, 28, "S", false, false},
        {1, 29, "S", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CSTUsesField(c.cst, c.field, u(c.direction), c.own), c.expected)
            << c.cst << " " << c.field << " " << c.direction << " " << c.own;
    }
}

// The poverty fund's fields (9 to 11 FCP, 12 to 14 FCP ST, 15 to 17 FCP ST retained) against the
// ICMS groups of NF-e layout 4.00 that carry vFCP, vFCPST and vFCPSTRet (leiauteNFe_v4.00,
// PL_010 v1.30), in either direction.
TEST(TextHelpers, ThePovertyFundFieldsFollowTheLayoutsIcmsGroups)
{
    struct Case
    {
        int cst;
        bool fcp, fcpSt, fcpStRet;
    };
    const Case cases[] = {
        {0, true, false, false},    {10, true, true, false},    {20, true, false, false},   {30, false, true, false},
        {40, false, false, false},  {41, false, false, false},  {50, false, false, false},  {51, true, false, false},
        {60, false, false, true},   {70, true, true, false},    {90, true, true, false},    {101, false, false, false},
        {102, false, false, false}, {103, false, false, false}, {201, false, true, false},  {202, false, true, false},
        {203, false, true, false},  {300, false, false, false}, {400, false, false, false}, {500, false, false, true},
        {900, false, true, false},
    };
    for (const Case &c : cases) {
        for (const char *direcao : {"S", "E"}) {
            for (const bool proprio : {false, true}) {
                for (int i = 0; i < 3; ++i) {
                    EXPECT_EQ(CSTUsesField(c.cst, 9 + i, u(direcao), proprio), c.fcp) << c.cst << " " << 9 + i;
                    EXPECT_EQ(CSTUsesField(c.cst, 12 + i, u(direcao), proprio), c.fcpSt) << c.cst << " " << 12 + i;
                    EXPECT_EQ(CSTUsesField(c.cst, 15 + i, u(direcao), proprio), c.fcpStRet) << c.cst << " " << 15 + i;
                }
            }
        }
    }
}

} // namespace Teste_CodeHelpers
