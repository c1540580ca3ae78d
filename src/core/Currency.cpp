#include "core/Currency.h"

#include "core/Exception.h"

#include <QStringView>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0) {
        p *= 10;
    }
    return p;
}

// The largest magnitude of either sign: 2^63 is reached only by the negative limit.
constexpr quint64 currencyMaxMagnitude(bool negative)
{
    return negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
}

constexpr quint64 currencyMagnitude(qint64 raw)
{
    return raw < 0 ? 0 - quint64(raw) : quint64(raw);
}

// A signed amount from its sign and magnitude; refuses what does not fit instead of wrapping.
qint64 currencyFromMagnitude(bool negative, unsigned __int128 magnitude, const char *who)
{
    if (magnitude > currencyMaxMagnitude(negative)) {
        Exception::raiseWithPrefix(QLatin1String(who) + QStringLiteral(": "),
                                   QStringLiteral("O valor excede o limite do tipo monetário."));
    }
    return negative ? qint64(0 - quint64(magnitude)) : qint64(quint64(magnitude));
}

// The magnitude of `raw` rounded half away from zero to `decimals` (0..4); at most 2^63 + 9999,
// so it never wraps in an unsigned 64-bit number.
quint64 currencyRoundedMagnitude(qint64 raw, int decimals)
{
    const quint64 unit = quint64(pow10(4 - decimals));
    quint64 a = currencyMagnitude(raw);
    const quint64 rest = a % unit;
    a -= rest;
    if (rest * 2 >= unit) {
        a += unit;
    }
    return a;
}

// Divides rounding half to even (the rule of products and quotients of amounts).
qint64 divHalfEven(__int128 num, __int128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) {
        r = -r;
    }
    const __int128 twice = r * 2;
    if (twice > den || (twice == den && (q % 2) != 0)) {
        q += (num < 0) ? -1 : 1;
    }
    if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min()) {
        Exception::raiseWithPrefix(QStringLiteral("Currency: "),
                                   QStringLiteral("O valor excede o limite do tipo monetário."));
    }
    return qint64(q);
}

// Reads digits with at most one decimal separator `dec`; `group` characters are skipped. A view:
// reading makes no copy of the text.
Currency parseAmount(QStringView text, QChar dec, QChar group, bool *ok)
{
    text = text.trimmed();
    bool good = false;
    qint64 raw = 0;
    do {
        if (text.isEmpty()) {
            break;
        }
        bool negative = false;
        int i = 0;
        if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
            negative = text[0] == QLatin1Char('-');
            ++i;
        }
        qint64 whole = 0;
        qint64 frac = 0;
        int fracDigits = 0;
        bool seenDec = false;
        int digits = 0;
        bool bad = false;
        bool roundUp = false;
        for (; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isDigit() && c.unicode() < 128) {
                const int d = c.unicode() - '0';
                ++digits;
                if (!seenDec) {
                    if (whole > (std::numeric_limits<qint64>::max() / Currency::Scale - 9) / 10) {
                        bad = true;
                        break;
                    }
                    whole = whole * 10 + d;
                } else if (fracDigits < 4) {
                    frac = frac * 10 + d;
                    ++fracDigits;
                } else if (fracDigits == 4) {
                    // Digits past the fourth round the amount half away from zero.
                    roundUp = d >= 5;
                    ++fracDigits;
                }
            } else if (c == dec && !seenDec) {
                seenDec = true;
            } else if (!group.isNull() && c == group && !seenDec) {
                continue;
            } else {
                bad = true;
                break;
            }
        }
        if (bad || digits == 0) {
            break;
        }
        while (fracDigits < 4) {
            frac *= 10;
            ++fracDigits;
        }
        raw = whole * Currency::Scale + frac + (roundUp ? 1 : 0);
        if (negative) {
            raw = -raw;
        }
        good = true;
    } while (false);
    if (ok) {
        *ok = good;
    }
    return good ? Currency::fromRaw(raw) : Currency();
}

} // namespace

Currency Currency::fromDouble(double value)
{
    if (!std::isfinite(value)) {
        Exception::raiseWithPrefix(QStringLiteral("Currency.fromDouble: "), QStringLiteral("Valor inválido."));
    }
    // 1e15 is past the limit (922337203685477.5807); closer values are checked after rounding.
    if (std::fabs(value) >= 1e15) {
        Exception::raiseWithPrefix(QStringLiteral("Currency.fromDouble: "),
                                   QStringLiteral("O valor excede o limite do tipo monetário."));
    }
    // The shortest decimal text that reads back as the same double holds the digits the value was
    // written with. Rounding those once avoids scaling in binary, where 7638226288.6418495 times
    // 10000 is not exact and adding 0.5 to it rounds a second time.
    char text[400]; // the fixed text of the smallest subnormal has about 345 characters
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (r.ec != std::errc()) {
        Exception::raiseWithPrefix(QStringLiteral("Currency.fromDouble: "), QStringLiteral("Valor inválido."));
    }
    const char *p = text;
    const bool negative = *p == '-';
    if (negative) {
        ++p;
    }
    unsigned __int128 magnitude = 0;
    for (; p < r.ptr && *p != '.'; ++p) {
        magnitude = magnitude * 10 + unsigned(*p - '0');
    }
    int decimals = 0;
    if (p < r.ptr) {
        ++p; // the point
    }
    for (; p < r.ptr && decimals < 4; ++p, ++decimals) {
        magnitude = magnitude * 10 + unsigned(*p - '0');
    }
    for (; decimals < 4; ++decimals) {
        magnitude *= 10;
    }
    // Half away from zero: only the first dropped digit decides, the text being exact.
    if (p < r.ptr && *p >= '5') {
        ++magnitude;
    }
    return fromRaw(currencyFromMagnitude(negative, magnitude, "Currency.fromDouble"));
}

Currency Currency::fromSql(const QString &text, bool *ok)
{
    return parseAmount(text, QLatin1Char('.'), QChar(), ok);
}

Currency Currency::fromBrazilian(const QString &text, bool *ok)
{
    return parseAmount(text, QLatin1Char(','), QLatin1Char('.'), ok);
}

Currency Currency::rounded(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    return fromRaw(currencyFromMagnitude(m_raw < 0, currencyRoundedMagnitude(m_raw, decimals), "Currency.rounded"));
}

Currency Currency::truncated(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    const qint64 unit = pow10(4 - decimals);
    return fromRaw(m_raw - m_raw % unit);
}

QString Currency::toFixed(int decimals, QChar decimalSeparator) const
{
    decimals = qBound(0, decimals, 4);
    // The text needs no Currency of the rounded value, so it is exact even next to the limits.
    const quint64 a = currencyRoundedMagnitude(m_raw, decimals);
    // Written from the end of a buffer and copied once: sign, at most 15 whole digits, the
    // separator and the decimals.
    char16_t buffer[24];
    char16_t *const end = buffer + 24;
    char16_t *p = end;
    if (decimals > 0) {
        quint64 frac = (a % quint64(Scale)) / quint64(pow10(4 - decimals));
        for (int i = 0; i < decimals; ++i) {
            *--p = char16_t(u'0' + frac % 10);
            frac /= 10;
        }
        *--p = decimalSeparator.unicode();
    }
    quint64 whole = a / quint64(Scale);
    do {
        *--p = char16_t(u'0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (m_raw < 0 && a != 0) {
        *--p = u'-';
    }
    return QString(reinterpret_cast<const QChar *>(p), qsizetype(end - p));
}

QString Currency::toPlain(QChar decimalSeparator) const
{
    QString s = toFixed(4, decimalSeparator);
    while (s.endsWith(QLatin1Char('0')) && s.contains(decimalSeparator)) {
        s.chop(1);
    }
    if (s.endsWith(decimalSeparator)) {
        s.chop(1);
    }
    return s;
}

QString Currency::toBrazilian(int decimals, bool thousands) const
{
    QString s = toFixed(decimals, QLatin1Char(','));
    if (!thousands) {
        return s;
    }
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative) {
        s.remove(0, 1);
    }
    int comma = s.indexOf(QLatin1Char(','));
    if (comma < 0) {
        comma = s.size();
    }
    for (int i = comma - 3; i > 0; i -= 3) {
        s.insert(i, QLatin1Char('.'));
    }
    return negative ? QLatin1Char('-') + s : s;
}

void Currency::excedeLimite()
{
    Exception::raiseWithPrefix(QStringLiteral("Currency: "), QStringLiteral("O valor excede o limite do tipo monetário."));
}

Currency Currency::operator*(Currency o) const
{
    return fromRaw(divHalfEven(__int128(m_raw) * o.m_raw, Scale));
}

Currency Currency::operator/(Currency o) const
{
    if (o.m_raw == 0) {
        throw Exception(QStringLiteral("Divisão por zero."));
    }
    return fromRaw(divHalfEven(__int128(m_raw) * Scale, o.m_raw));
}

qint64 Currency::roundedQuotient(__int128 num, __int128 den)
{
    return divHalfEven(num, den);
}

QString toString(const Currency &value)
{
    return value.toPlain();
}
