#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"

#include "TestDatabase.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Runs `parse` and checks the value it gives, or the conversion error it must raise.
template <typename T, typename F> void expectParsed(F parse, const char *error, const T &expected, const char *text)
{
    try {
        const T got = parse();
        EXPECT_EQ(error, nullptr) << text << ": no error raised";
        if (!error) {
            EXPECT_EQ(got, expected) << text;
        }
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), u(error ? error : "(no error expected)")) << text;
    }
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
        {RemoveAccents(u("A & B")), "A   B"},
        {RemoveAccents(u(" ÁÉÍÓÚáéíóúÀÈÌÒÙàèìòùÂÊÎÔÛâêîôûÃÕãõÜüÇç ")), " AEIOUaeiouAEIOUaeiouAEIOUaeiouAOaoUuCc "},
        {RemoveAccents(u("ºª§¹²³£¢¬")), "         "},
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

TEST(TextHelpers, ReadsCodedItems)
{
    struct Case
    {
        const char *item;
        const char *code;
        QVariant codeVariant;
        const char *after;  // BracketTextPart 0
        const char *before; // BracketTextPart 1
        const char *withoutCode;
    };
    const Case cases[] = {
        {"[12]  Cachorro", "12", QVariant(u("12")), "Cachorro", "", "Cachorro"},
        {"Cachorro [12] ", "12", QVariant(u("12")), "", "Cachorro", "Cachorro"},
        {"Gato", "", QVariant(-1), "", "", "Gato"},
        {"12] Gato", "12", QVariant(u("12")), "Gato", "", "12] Gato"},
        {"- Todos", "", QVariant(-1), "", "", "Todos"},
        {"Pet-shop", "", QVariant(-1), "", "", "et-shop"},
        {"a]b[c", "", QVariant(u("")), "b[c", "a]b", "a]b[c"},
    };
    for (const Case &c : cases) {
        const QString item = u(c.item);
        EXPECT_EQ(BracketCode(item), u(c.code)) << c.item;
        EXPECT_EQ(CodeFromBracketText(item), c.codeVariant) << c.item;
        EXPECT_EQ(BracketTextPart(item, 0), u(c.after)) << c.item;
        EXPECT_EQ(BracketTextPart(item, 1), u(c.before)) << c.item;
        EXPECT_EQ(BracketTextPart(item, 2), QString()) << c.item;
        EXPECT_EQ(TextWithoutBracketCode(item), u(c.withoutCode)) << c.item;
    }
    EXPECT_EQ(CodeFromBracketText(u("Gato")).typeId(), QMetaType::Int);
    EXPECT_EQ(CodeFromBracketText(u("[7] Gato")).typeId(), QMetaType::QString);
}

TEST(TextHelpers, FindsCodedEntries)
{
    const QStringList codeFirst{u("- Todos"), u("[3]  Gato"), u("[12]  Cachorro")};
    const QStringList textFirst{u("- Todos"), u("Gato [3] "), u("Cachorro [12] ")};
    struct Case
    {
        const QStringList *list;
        bool textFirst;
        const char *code;
        int defaultIndex;
        int expected;
    };
    const QStringList empty;
    const Case cases[] = {
        {&codeFirst, false, "12", 0, 2},  {&textFirst, true, "12", 0, 2},
        {&codeFirst, false, "1", 0, 0}, // no match: the default, even with a head entry
        {&textFirst, true, "99", -1, -1}, {&codeFirst, true, "12", 5, 5}, // read the wrong way round: no entry matches
        {&empty, false, "12", 3, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IndexOfBracketCode(*c.list, u(c.code), c.defaultIndex, c.textFirst), c.expected) << c.code;
    }
}

TEST(TextHelpers, ListFromQueryBuildsCodedEntries)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(u("CREATE TABLE especies (id INT PRIMARY KEY, nome VARCHAR(40))"));
    TestDb::Exec(u("INSERT INTO especies VALUES (3, 'Gato'), (12, 'Cão')"));
    const QString sql = u("SELECT id, nome FROM especies ORDER BY id");
    struct Case
    {
        bool textFirst;
        const char *head;
        const char *textField;
        QStringList expected;
    };
    const Case cases[] = {
        {false, "", "", {u("[3] "), u("[12] ")}},
        {false, "Todas", "nome", {u("- Todas"), u("[3]  Gato"), u("[12]  Cão")}},
        {true, "", "nome", {u("Gato [3] "), u("Cão [12] ")}},
    };
    for (const Case &c : cases) {
        const QStringList list =
            ListFromQuery(TestDb::Database(), sql, u("id"), c.textFirst, u(c.head), u(c.textField));
        EXPECT_EQ(list, c.expected);
        EXPECT_EQ(IndexOfBracketCode(list, u("12"), -1, c.textFirst), list.size() - 1);
    }
    try {
        ListFromQuery(TestDb::Database(), u("SELECT id FROM nao_existe"), u("id"));
        FAIL() << "no error raised";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(u("nao_existe"))) << e.message().toStdString();
    }
}

TEST(TextHelpers, AmountsIndependentOfLocale)
{
    struct Case
    {
        const char *sql; // the amount
        const char *text;
        const char *sqlText;
    };
    const Case cases[] = {
        {"1234.5", "1234,5", "1234.5"},
        {"-0.0001", "-0,0001", "-0.0001"},
        {"12", "12", "12"},
        {"0", "0", "0"},
    };
    for (const Case &c : cases) {
        const Currency v = Currency::fromSql(u(c.sql));
        EXPECT_EQ(CurrencyToText(v), u(c.text));
        EXPECT_EQ(CurrencyToSQL(v), u(c.sqlText));
        EXPECT_EQ(TextToCurrency(u(c.text)), v);
    }
    struct Parse
    {
        const char *text;
        const char *sql;
    };
    const Parse parses[] = {
        {"1.234,56", "1234.56"}, {" 7,5 ", "7.5"}, {"1.234.567", "1234567"},
        {"-3,25", "-3.25"},      {"abc", "0"},     {"", "0"},
        {"1,2,3", "0"},
    };
    for (const Parse &p : parses) {
        EXPECT_EQ(TextToCurrency(u(p.text)), Currency::fromSql(u(p.sql))) << p.text;
    }
    const Currency v = Currency::fromSql(u("1234.5"));
    EXPECT_EQ(CurrencyToTextF(v, ffFixed, 2), u("1234,50"));
    EXPECT_EQ(CurrencyToTextF(v, ffNumber, 2), u("1.234,50"));
    EXPECT_EQ(CurrencyToTextF(v, ffCurrency, 2), u("R$ 1.234,50"));
    EXPECT_EQ(CurrencyToTextF(v, ffGeneral, 2), u("1234,5"));
}

TEST(TextHelpers, ReadsIntegers)
{
    struct Case
    {
        const char *text;
        bool raises;
        int value;  // TextToInteger
        int def;    // TextToIntegerDef
        qint64 big; // TextToInt64
    };
    const Case cases[] = {
        {" 42 ", false, 42, 42, 42},
        {"-7", false, -7, -7, -7},
        {"12a", true, 0, 0, 0},
        {"", true, 0, 0, 0},
        {"9876543210", true, 0, 0, 9876543210LL},
    };
    for (const Case &c : cases) {
        if (c.raises) {
            EXPECT_THROW(TextToInteger(u(c.text)), EConvertError) << c.text;
        } else {
            EXPECT_EQ(TextToInteger(u(c.text)), c.value) << c.text;
        }
        EXPECT_EQ(TextToIntegerDef(u(c.text)), c.def) << c.text;
        EXPECT_EQ(TextToInt64(u(c.text)), c.big) << c.text;
    }
}

TEST(TextHelpers, DatesAsLiteralsAndTexts)
{
    const QDateTime dt(QDate(2024, 3, 5), QTime(7, 8, 9));
    EXPECT_EQ(DateToSQL(dt.date()), u("'2024-03-05'"));
    EXPECT_EQ(DateTimeToSQL(dt), u("'2024-03-05 07:08:09'"));
    EXPECT_EQ(DateToSQL(QDate()), u("'1899-12-30'"));
    EXPECT_EQ(FormatDateOrEmpty(dt.date(), u("dd/MM/yyyy")), u("05/03/2024"));
    EXPECT_EQ(FormatDateOrEmpty(Datas::ZeroDate(), u("dd/MM/yyyy")), QString());
    EXPECT_EQ(FormatDateOrEmpty(QDate(), u("dd/MM/yyyy")), QString());
    EXPECT_EQ(FormatDateTimeOrEmpty(dt, u("dd/MM/yyyy hh:mm:ss")), u("05/03/2024 07:08:09"));
    EXPECT_EQ(FormatDateTimeOrEmpty(Datas::ZeroDateTime(), u("dd/MM/yyyy")), QString());
    EXPECT_EQ(DateOnly(dt), QDate(2024, 3, 5));

    struct Case
    {
        QDate start;
        QDate end;
        int months;
    };
    const Case cases[] = {
        {QDate(2024, 1, 1), QDate(2024, 3, 31), 2}, {QDate(2024, 1, 15), QDate(2024, 2, 15), 0},
        {QDate(2024, 1, 1), QDate(2024, 1, 31), 0}, {QDate(2024, 5, 5), QDate(2024, 5, 5), -1},
        {QDate(2024, 5, 5), QDate(2024, 4, 5), 0},  {QDate(2023, 11, 1), QDate(2024, 2, 29), 3},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MonthsBetween(c.start, c.end), c.months) << c.start.toString().toStdString();
    }
    EXPECT_EQ(MonthName(3, 0), u("Março"));
    EXPECT_EQ(MonthName(3, 1), u("MARÇO"));
    EXPECT_EQ(MonthName(12, 2), u("dezembro"));
    EXPECT_EQ(MonthName(13, 0), QString());
    EXPECT_EQ(MonthName(0, 1), QString());
}

TEST(TextHelpers, ParsesDatesAndTimesByMask)
{
    const int century = QDate::currentDate().year() / 100 * 100;
    const int year = QDate::currentDate().year();
    struct Case
    {
        const char *mask;
        const char *text;
        QDate expected;
        const char *error;
    };
    const Case cases[] = {
        {"dd/mm/yy", "05/03/24", QDate(century + 24, 3, 5), nullptr},
        {"dd/mm/yyyy", "05/03/2024", QDate(2024, 3, 5), nullptr},
        {"yyyymmdd", "20240229", QDate(2024, 2, 29), nullptr},
        {"dd/mm/yy", "  /  /  ", Datas::ZeroDate(), nullptr},
        {"dd/mm/yy", "", Datas::ZeroDate(), nullptr},
        {"dd/mm/yyyy", "  /03/    ", QDate(year, 3, 1), nullptr},
        {"dd/mm/yyyy", "31/02/2024", QDate(), "Não é uma data válida."},
        {"dd/mm/yyyy", "5/3/2024", QDate(), "O formato não confere com a string."},
        {"ddd/mm/yy", "005/03/24", QDate(), "O dia deve conter ate 2 dígitos."},
        {"dd/mmm/yy", "05/003/24", QDate(), "O mês deve conter ate 2 dígitos."},
        {"dd/mm/yyy", "05/03/024", QDate(), "O ano deve conter 2 ou 4 dígitos."},
    };
    for (const Case &c : cases) {
        expectParsed([&] { return StrToDateByFormat(u(c.mask), u(c.text)); }, c.error, c.expected, c.text);
    }

    struct TimeCase
    {
        const char *mask;
        const char *text;
        QTime expected;
        const char *error;
    };
    const TimeCase times[] = {
        {"hh:nn:ss", "07:08:09", QTime(7, 8, 9), nullptr},
        {"hh:nn", "23:59", QTime(23, 59), nullptr},
        {"hh:nn:ss", "", QTime(0, 0), nullptr},
        {"hh:nn:ss", "  :  :  ", QTime(0, 0), nullptr},
        {"hh:nn:ss", "25:00:00", QTime(), "Não é uma hora válida."},
        {"hh:nn", "7:08", QTime(), "O formato não confere com a string."},
        {"hhh:nn", "007:08", QTime(), "A hora deve conter ate 2 dígitos."},
        {"hh:nnn", "07:008", QTime(), "Os minutos devem conter ate 2 dígitos."},
        {"hh:nn:sss", "07:08:009", QTime(), "Os segundos devem conter ate 2 dígitos."},
    };
    for (const TimeCase &c : times) {
        expectParsed([&] { return StrToTimeByFormat(u(c.mask), u(c.text)); }, c.error, c.expected, c.text);
    }
    EXPECT_EQ(StrToDateTimeByFormat(u("dd/mm/yyyy hh:nn:ss"), u("05/03/2024 07:08:09")),
              QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
}

TEST(TextHelpers, SpellsAmountsInWords)
{
    struct Case
    {
        const char *amount;
        bool withCurrency;
        const char *words;
    };
    const Case cases[] = {
        {"1234.56", true, "Um Mil e Duzentos e Trinta e Quatro Reais e Cinquenta e Seis Centavos"},
        {"100", true, "Cem Reais e Zero Centavos"},
        {"0.5", true, "Cinquenta Centavos"},
        {"0.01", true, "Um Centavo"},
        {"1", true, "Um Reais e Zero Centavos"},
        {"2000000", false, "Dois Milhões"},
        {"1000000", false, "Um Milhão"},
        {"0", true, "Zero Centavos"},
        {"0", false, ""},
        {"115.13", true, "Cento e Quinze Reais e Treze Centavos"},
        {"110", false, "Cento e Dez"},
        {"999999999.99", true,
         "Novecentos e Noventa e Nove Milhões e Novecentos e Noventa e Nove Mil e Novecentos e Noventa e Nove Reais e "
         "Noventa e Nove Centavos"},
        {"21.1", true, "Vinte e Um Reais e Dez Centavos"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ValueInWords(Currency::fromSql(u(c.amount)), c.withCurrency), u(c.words)) << c.amount;
    }
    EXPECT_THROW(ValueInWords(Currency::fromSql(u("1000000000")), true), Exception);
    EXPECT_THROW(ValueInWords(Currency::fromSql(u("999999999.995")), true), Exception);
    EXPECT_THROW(ValueInWords(Currency::fromSql(u("-1")), true), Exception);
}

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
        {40, 3, "E", false, true},   {60, 8, "E", false, true},  {10, 9, "S", false, false}, // 9 to 17 name no field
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
