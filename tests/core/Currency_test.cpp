#include "core/Currency.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace Teste_Currency {

TEST(Currency, ParsesFixedAndBrazilianTexts)
{
    struct Case
    {
        const char *text;
        bool brazilian;
        bool ok;
        qint64 raw;
    };
    const Case cases[] = {
        {"1234.5", false, true, 12345000},
        {"-0.0001", false, true, -1},
        {"12", false, true, 120000},
        {"0.00005", false, true, 1},   // past the fourth decimal: half away from zero
        {"-0.00005", false, true, -1},
        {"0.00004", false, true, 0},
        {"1,5", false, false, 0},
        {"", false, false, 0},
        {"abc", false, false, 0},
        {"1.2.3", false, false, 0},
        {"1.234,56", true, true, 12345600},
        {"-1.234,5678", true, true, -12345678},
        {"  7,1 ", true, true, 71000},
        {"9223372036854775807", false, false, 0},
    };
    for (const Case &c : cases) {
        bool ok = false;
        const Currency v = c.brazilian ? Currency::fromBrazilian(QString::fromUtf8(c.text), &ok)
                                       : Currency::fromSql(QString::fromUtf8(c.text), &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(v.raw(), c.raw) << c.text;
    }
}

TEST(Currency, FormatsWithoutLocale)
{
    const Currency v = Currency::fromRaw(12345678); // 1234,5678
    EXPECT_EQ(v.toSql(), QStringLiteral("1234.5678"));
    EXPECT_EQ(v.toFixed(2), QStringLiteral("1234.57"));
    EXPECT_EQ(v.toBrazilian(2), QStringLiteral("1.234,57"));
    EXPECT_EQ((-v).toBrazilian(2), QStringLiteral("-1.234,57"));
    EXPECT_EQ(Currency(1000000).toBrazilian(0), QStringLiteral("1.000.000"));
    EXPECT_EQ(Currency::fromRaw(12345000).toSql(), QStringLiteral("1234.5"));
    EXPECT_EQ(Currency(5).toSql(), QStringLiteral("5"));
    EXPECT_EQ(Currency::fromRaw(-50).toFixed(2), QStringLiteral("-0.01"));
    EXPECT_EQ(Currency().toFixed(2, QLatin1Char(',')), QStringLiteral("0,00"));
}

TEST(Currency, ArithmeticIsExact)
{
    // 0.1 + 0.2 is exactly 0.3, unlike doubles.
    EXPECT_EQ(Currency::fromSql(QStringLiteral("0.1")) + Currency::fromSql(QStringLiteral("0.2")),
              Currency::fromSql(QStringLiteral("0.3")));
    // Products keep four decimals, halves to even: 0.0001 * 0.5 = 0.00005 -> 0.0000; 0.0003 * 0.5 -> 0.0002.
    EXPECT_EQ((Currency::fromRaw(1) * Currency::fromRaw(5000)).raw(), 0);
    EXPECT_EQ((Currency::fromRaw(3) * Currency::fromRaw(5000)).raw(), 2);
    EXPECT_EQ((Currency(10) / Currency(3)).raw(), 33333);
    EXPECT_EQ((Currency(-10) / Currency(3)).raw(), -33333);
    // Large amounts do not overflow in the product.
    EXPECT_EQ((Currency(900000000) * Currency(100)).raw(), qint64(90000000000) * Currency::Scale);
    EXPECT_THROW(Currency(1) / Currency(), Exception);
    EXPECT_EQ(Currency::fromRaw(-12355).rounded(2).raw(), -12400);
    EXPECT_EQ(Currency::fromRaw(-12359).truncated(2).raw(), -12300);
}

TEST(Currency, FromDoubleRoundsTheDecimalDigitsOnce)
{
    struct Case
    {
        double value;
        bool ok; // false: refused with an Exception
        qint64 raw;
    };
    const Case cases[] = {
        {7638226288.6418495, true, 76382262886418}, // in binary, value * 10000 + 0.5 gives ...6419
        {1.00005, true, 10001},                     // the double lies just below the half: its text does not
        {-1.00005, true, -10001},
        {0.00005, true, 1},
        {-0.00005, true, -1},
        {0.000049999, true, 0},
        {2.345, true, 23450},
        {0.1 + 0.2, true, 3000}, // 0.30000000000000004
        {0.0, true, 0},
        {-0.0, true, 0},
        {1e-300, true, 0},
        {922337203685477.5, true, 9223372036854775000}, // the last half unit below the limit
        {-922337203685477.5, true, -9223372036854775000},
        {922337203685477.625, false, 0}, // above the limit: refused, never wrapped
        {-922337203685477.625, false, 0},
        {1e300, false, 0},
        {std::numeric_limits<double>::infinity(), false, 0},
        {std::nan(""), false, 0},
    };
    for (const Case &c : cases) {
        if (c.ok) {
            EXPECT_EQ(Currency::fromDouble(c.value).raw(), c.raw) << c.value;
        } else {
            EXPECT_THROW(Currency::fromDouble(c.value), Exception) << c.value;
        }
    }
}

TEST(Currency, RoundingNextToTheLimitsNeverFlipsTheSign)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max(); // 922337203685477.5807
    constexpr qint64 min = std::numeric_limits<qint64>::min(); // -922337203685477.5808
    struct Case
    {
        qint64 raw;
        int decimals;
        const char *fixed; // toFixed: the exact text, for every value
        bool roundedOk;    // rounded: refused with an Exception when the result does not fit
        qint64 roundedRaw;
    };
    const Case cases[] = {
        {max, 0, "922337203685478", false, 0},
        {max, 1, "922337203685477.6", false, 0},
        {max, 2, "922337203685477.58", true, max - 7},
        {max, 3, "922337203685477.581", false, 0},
        {max, 4, "922337203685477.5807", true, max},
        {max - 5807, 0, "922337203685477", true, max - 5807},
        {min, 0, "-922337203685478", false, 0},
        {min, 2, "-922337203685477.58", true, min + 8},
        {min, 4, "-922337203685477.5808", true, min},
        {min + 1, 3, "-922337203685477.581", false, 0},
        {-5000, 0, "-1", true, -10000},
        {-4999, 0, "0", true, 0}, // rounds to zero: no minus sign
        {5000, 0, "1", true, 10000},
        {-50, 2, "-0.01", true, -100},
    };
    for (const Case &c : cases) {
        const Currency v = Currency::fromRaw(c.raw);
        EXPECT_EQ(v.toFixed(c.decimals), QString::fromLatin1(c.fixed)) << c.raw << " " << c.decimals;
        if (c.roundedOk) {
            EXPECT_EQ(v.rounded(c.decimals).raw(), c.roundedRaw) << c.raw << " " << c.decimals;
        } else {
            EXPECT_THROW(v.rounded(c.decimals), Exception) << c.raw << " " << c.decimals;
        }
    }
    EXPECT_EQ(Currency::fromRaw(max).toPlain(), QStringLiteral("922337203685477.5807"));
    EXPECT_EQ(Currency::fromRaw(min).toBrazilian(2), QStringLiteral("-922.337.203.685.477,58"));
    // Products and quotients that do not fit are refused too.
    EXPECT_THROW(Currency::fromRaw(max) * Currency(2), Exception);
    EXPECT_THROW(Currency(922337203685477LL) / Currency::fromRaw(5000), Exception);
    EXPECT_EQ((Currency::fromRaw(max) * Currency(1)).raw(), max);
    try {
        Currency::fromRaw(max).rounded(0);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Currency.rounded: \rO valor excede o limite do tipo monetário."));
    }
}

// The plain sum, difference, negation and whole-number product refuse what leaves the range with
// the checked operations' error, never wrapping to the other sign; what fits is exact.
TEST(Currency, PlainArithmeticRefusesOverflow)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    const Currency M = Currency::fromRaw(max);
    const Currency m = Currency::fromRaw(min);
    const Currency um = Currency::fromRaw(1);
    struct Case
    {
        const char *nome;
        std::function<Currency()> op;
        bool cabe;
        qint64 raw;
    };
    const Case cases[] = {
        {"max + 0.0001", [&] { return M + um; }, false, 0},
        {"max + 0", [&] { return M + Currency(); }, true, max},
        {"min - 0.0001", [&] { return m - um; }, false, 0},
        {"min + 0.0001", [&] { return m + um; }, true, min + 1},
        {"0 - min", [&] { return Currency() - m; }, false, 0},
        {"-min", [&] { return -m; }, false, 0},
        {"-max", [&] { return -M; }, true, -max},
        {"abs(min)", [&] { return m.abs(); }, false, 0},
        {"max - min", [&] { return M - m; }, false, 0},
        {"max - max", [&] { return M - M; }, true, 0},
        {"max * 2 (int)", [&] { return M * 2; }, false, 0},
        {"min * -1 (int)", [&] { return m * -1; }, false, 0},
        {"(max / 3) * 3 (int)", [&] { return Currency::fromRaw(max / 3) * 3; }, true, max / 3 * 3},
        {"max += 0.0001", [&] { Currency c = M; c += um; return c; }, false, 0},
        {"min -= 0.0001", [&] { Currency c = m; c -= um; return c; }, false, 0},
        {"1.5 + 2.25", [] { return Currency::fromSql(QStringLiteral("1.5")) + Currency::fromSql(QStringLiteral("2.25")); },
         true, 37500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        if (c.cabe) {
            EXPECT_EQ(c.op().raw(), c.raw);
            continue;
        }
        try {
            c.op();
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Currency: \rO valor excede o limite do tipo monetário."));
        }
    }
    // The same error as a checked product's.
    try {
        (void)(M * Currency(2));
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Currency: \rO valor excede o limite do tipo monetário."));
    }
}

TEST(Datas, ZeroDateAndFixedForms)
{
    using namespace Datas;
    EXPECT_EQ(ZeroDate(), QDate(1899, 12, 30));
    EXPECT_TRUE(IsZeroDate(QDate()));
    EXPECT_TRUE(IsZeroDate(ZeroDate()));
    EXPECT_FALSE(IsZeroDate(QDate(2024, 1, 1)));
    EXPECT_EQ(DateToDays(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(DaysToDate(45292), QDate(2024, 1, 1));
    EXPECT_EQ(ToYMD(QDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
    EXPECT_EQ(ToBR(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
    EXPECT_EQ(ToYMDHMS(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), QStringLiteral("2024-03-05 14:07:09"));
    EXPECT_EQ(FromBR(QStringLiteral("31/12/2023")), QDate(2023, 12, 31));
    EXPECT_FALSE(FromBR(QStringLiteral("31/02/2023")).isValid());
    EXPECT_EQ(FromYMD(QStringLiteral("2023-12-31")), QDate(2023, 12, 31));
    EXPECT_EQ(FromHMS(QStringLiteral("23:59:58")), QTime(23, 59, 58));
}

} // namespace Teste_Currency
