// Numbers, amounts and dates as text and back, whatever the machine's locale.
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/NumberText.h"

#include <gtest/gtest.h>

namespace Teste_NumberText {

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

} // namespace Teste_NumberText
