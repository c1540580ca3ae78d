// Money as a fixed-point amount of four decimals over a 64-bit integer.
// Arithmetic is exact; nothing passes through a double unless a caller asks for one.
// Limits: an operation that makes a new amount (fromDouble, rounded, sums, differences, negation,
// products and quotients, roundedQuotient) refuses a result outside the 64-bit range with core's
// Exception ("O valor excede o limite do tipo monetário."), so nothing next to the limit ever
// wraps to the other sign. The text forms (toFixed, toPlain, toBrazilian) build no new amount and are
// exact for every value: fromRaw(INT64_MAX).toFixed(0) is "922337203685478".
#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>
#include <compare>

class Currency
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;
    // Whole units: Currency(12) is 12,0000.
    constexpr Currency(int units) : m_raw(qint64(units) * Scale) {}
    constexpr Currency(qint64 units) : m_raw(units * Scale) {}

    static constexpr Currency fromRaw(qint64 raw)
    {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    // For values that come from outside as doubles: the decimal digits of the shortest text that
    // reads back as `value`, rounded once, half away from zero, to four decimals (7638226288.6418495
    // gives 7638226288.6418). Raises on NaN, infinities and values beyond the limit.
    static Currency fromDouble(double value);
    // Fixed text forms, independent of the machine's locale:
    // "1234.5", "-0.0001", "12" (point decimal, no thousands separator), as SQL and files use.
    static Currency fromSql(const QString &text, bool *ok = nullptr);
    // The Brazilian form "1.234,56" (points as thousands separators, comma as decimal).
    static Currency fromBrazilian(const QString &text, bool *ok = nullptr);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    constexpr bool isZero() const { return m_raw == 0; }

    // Fixed notation with exactly `decimals` decimals (0..4), rounded half away from zero,
    // with the given decimal separator and no thousands separator.
    QString toFixed(int decimals, QChar decimalSeparator = QLatin1Char('.')) const;
    // Shortest form: no trailing zeros, no decimal separator for whole amounts.
    QString toPlain(QChar decimalSeparator = QLatin1Char('.')) const;
    // SQL literal form: toPlain with a point.
    QString toSql() const { return toPlain(QLatin1Char('.')); }
    // Brazilian display "1.234,56" with `decimals` decimals.
    QString toBrazilian(int decimals = 2, bool thousands = true) const;

    // Rounded to `decimals` (0..4) decimals, half away from zero.
    Currency rounded(int decimals) const;
    // Truncated toward zero to `decimals` decimals.
    Currency truncated(int decimals) const;

    constexpr Currency operator-() const { return Currency() - *this; }
    constexpr Currency operator+(Currency o) const
    {
        qint64 r = 0;
        if (__builtin_add_overflow(m_raw, o.m_raw, &r)) {
            excedeLimite();
        }
        return fromRaw(r);
    }
    constexpr Currency operator-(Currency o) const
    {
        qint64 r = 0;
        if (__builtin_sub_overflow(m_raw, o.m_raw, &r)) {
            excedeLimite();
        }
        return fromRaw(r);
    }
    // Products and quotients keep four decimals, rounding an exact half to the even last decimal
    // (0.0003 * 0.5 gives 0.0002, 0.0001 * 0.5 gives 0).
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const;
    Currency operator*(int factor) const
    {
        qint64 r = 0;
        if (__builtin_mul_overflow(m_raw, qint64(factor), &r)) {
            excedeLimite();
        }
        return fromRaw(r);
    }
    Currency &operator+=(Currency o) { return *this = *this + o; }
    Currency &operator-=(Currency o) { return *this = *this - o; }
    Currency &operator*=(Currency o) { return *this = *this * o; }
    Currency &operator/=(Currency o) { return *this = *this / o; }

    constexpr bool operator==(const Currency &o) const = default;
    constexpr auto operator<=>(const Currency &o) const = default;

    Currency abs() const { return m_raw < 0 ? -*this : *this; }

    // num / den to the nearest integer, halves to even as the products above; for a ratio of
    // several amounts taken in one exact step.
    static qint64 roundedQuotient(__int128 num, __int128 den);

private:
    // Raises "Currency: O valor excede o limite do tipo monetário.", the error of the checked
    // operations.
    [[noreturn]] static void excedeLimite();

    qint64 m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)

// For test output and debugging.
QString toString(const Currency &value);
