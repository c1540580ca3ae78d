// Text helpers: cutting, filling, splitting, URL encoding, random texts and cleaning.
#include "core/TextHelpers.h"

#include <QSet>
#include <gtest/gtest.h>

namespace Teste_TextHelpers {

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(TextHelpers, CutsAndFills)
{
    struct Case
    {
        QString got;
        const char *expected;
    };
    const Case cases[] = {
        {PadLeft(u("123"), u("0"), 6), "000123"},
        {PadLeft(u("1234567"), u("0"), 6), "1234567"},
        {PadLeft(u("1"), u("ab"), 3), "abab1"}, // a long filler is still repeated length - text length times
        {PadRight(u("12"), u(" "), 4), "12  "},
        {PadRight(u("12345"), u(" "), 4), "12345"},
        {PadCenter(u("ab"), u("*"), 7, true), "**ab**"},
        {PadCenter(u("ab"), u("*"), 7, false), "**ab"},
        {PadCenter(u("abc"), u("*"), 4, true), "abc"},
        {RightText(u("abc"), 5), "abc"},
        {RightText(u("abcdef"), 2), "ef"},
        {RightText(u("abc"), -1), ""},
        {LeftText(u("abc"), 0), ""},
        {LeftText(u("abc"), 2), "ab"},
        {LeftText(u("abc"), 9), "abc"},
        {IfThenText(true, u("S"), u("N")), "S"},
        {IfThenText(false, u("S"), u("N")), "N"},
        {JoinText(QLatin1Char(';'), {u("a"), u("b"), u("")}), "a;b;"},
        {JoinText(QLatin1Char(';'), {}), ""},
        {LastPathParts(u("C:\\Kelmora\\\\Dados\\Empresa\\"), 2), "Dados\\Empresa"},
        {LastPathParts(u("C:\\Kelmora\\Dados"), 0), "Kelmora\\Dados"},
        {LastPathParts(u("C:\\Kelmora\\Dados"), 5), "Kelmora\\Dados"},
        {LastPathParts(u("Kelmora\\Dados\\x"), 1), "x"},
        {LastPathParts(u("/opt/kelmora/Backup/"), 2), "kelmora\\Backup"},
        {QuoteIdentifier(u("itens")), "`itens`"},
        {QuoteIdentifier(u("a`b")), "`a``b`"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.got, u(c.expected));
    }
    EXPECT_EQ(TextLength(u("Ração")), 5);
    EXPECT_EQ(CountChar(u("a;b;;c"), u(";")), 3);
}

TEST(TextHelpers, SplitsIntoTheGivenList)
{
    struct Case
    {
        const char *text;
        QStringList expected;
    };
    const Case cases[] = {
        {"a;b;", {u("x"), u("a"), u("b"), u("")}},
        {"a;;b", {u("x"), u("a"), u(""), u("b")}},
        {"", {u("x")}},
    };
    for (const Case &c : cases) {
        QStringList list{u("x")}; // not cleared
        EXPECT_EQ(SplitText(QLatin1Char(';'), u(c.text), list), c.expected.size()) << c.text;
        EXPECT_EQ(list, c.expected) << c.text;
    }
    EXPECT_EQ(StringListToArray({u("a"), u("b")}), QStringList({u("a"), u("b")}));
}

TEST(TextHelpers, EncodesUrlsSafely)
{
    EXPECT_EQ(URLEncodeText(u("a b%20!*'();:@&=+$,/?#[].")),
              u("a%20b%2520%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%23%5B%5D%2E"));
    EXPECT_EQ(URLEncodeText(u("Ração çá-_~")), u("Ração%20çá-_~"));
    EXPECT_EQ(URLEncodeText(u("a\r\nb\tc\x7F")), u("a%0D%0Ab%09c%7F"));
}

TEST(TextHelpers, RandomTextDrawsFromItsKind)
{
    struct Case
    {
        int kind;
        const char *pool;
    };
    const Case cases[] = {
        {0, "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {1, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {2, "1234567890"},
    };
    for (const Case &c : cases) {
        const QString pool = u(c.pool);
        QSet<QString> seen;
        for (int i = 0; i < 20; ++i) {
            const QString text = RandomText(12, c.kind);
            ASSERT_EQ(text.size(), 12);
            for (QChar ch : text) {
                EXPECT_TRUE(pool.contains(ch)) << c.kind;
            }
            seen.insert(text);
        }
        // Calls in the same clock tick still give different texts.
        EXPECT_GT(seen.size(), 15) << c.kind;
    }
}

TEST(TextHelpers, Cleans)
{
    struct Case
    {
        QString got;
        const char *expected;
    };
    const Case cases[] = {
        {RemoveSpecialChars(u("  12.345.678/0001-90 "), false), "12345678000190"},
        {RemoveSpecialChars(u(" Rua (A), nº 5 "), false), "Rua A n 5"},
        {RemoveSpecialChars(u(" Rua (A), nº 5 "), true), "RuaAn5"},
        {RemoveSpecialChars(u("¹²³£¢¬§ªº{}[]\\"), false), ""},
        {RemoveAccents(u("Ação")), "Acao"},
        {RemoveAccents(u("PET & CIA <Nº 1ª> § ¹²³ £¢¬")), "PET & CIA <Nº 1ª> § ¹²³ £¢¬"},
        {RemoveAccents(u("RAÇÃO CÃES & GATOS Nº 1 <PREMIUM>")), "RACAO CAES & GATOS Nº 1 <PREMIUM>"},
        {RemoveAccents(u("Ñandú Ýäëïöÿ ÅåÈ ß Æ ǖ")), "Nandu Yaeioy AaE ß Æ u"},
        // Typed decomposed: a combining cedilla and a combining tilde.
        {RemoveAccents(u("RAC\u0327A\u0303O")), "RACAO"},
        {RemoveAccents(u(" ÁÉÍÓÚáéíóúÀÈÌÒÙàèìòùÂÊÎÔÛâêîôûÃÕãõÜüÇç ")), " AEIOUaeiouAEIOUaeiouAEIOUaeiouAOaoUuCc "},
        {RemoveAccents(u("ºª§¹²³£¢¬")), "ºª§¹²³£¢¬"},
        {OnlyDigits(u("5.7.33-log"), {u(".")}), "5.7.33"},
        {OnlyDigits(u("(11) 4002-8922"), {}), "1140028922"},
        {OnlyDigits(u(" 12 ab 3 "), {u(" ")}), "12  3"},
        {CurrencyToDigits(2, Currency::fromSql(u("1234.5"))), "123450"},
        {CurrencyToDigits(2, Currency::fromSql(u("-0.5"))), "050"},
        {CurrencyToDigits(0, Currency::fromSql(u("1234.5"))), "1235"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.got, u(c.expected));
    }
}

} // namespace Teste_TextHelpers
