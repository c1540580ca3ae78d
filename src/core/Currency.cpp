#include "core/Currency.h"

#include "core/Exception.h"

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

// Divides rounding half to even, as the original's currency arithmetic did.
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
    return qint64(q);
}

// Reads digits with at most one decimal separator `dec`; `group` characters are skipped.
Currency parseAmount(QString text, QChar dec, QChar group, bool *ok)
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
    const double scaled = value * Scale;
    return fromRaw(qint64(scaled < 0 ? scaled - 0.5 : scaled + 0.5));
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
    const qint64 unit = pow10(4 - decimals);
    qint64 a = m_raw < 0 ? -m_raw : m_raw;
    const qint64 rest = a % unit;
    a -= rest;
    if (rest * 2 >= unit) {
        a += unit;
    }
    return fromRaw(m_raw < 0 ? -a : a);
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
    const qint64 r = rounded(decimals).m_raw;
    const quint64 a = r < 0 ? quint64(-r) : quint64(r);
    QString s = QString::number(a / Scale);
    if (decimals > 0) {
        const quint64 frac = (a % Scale) / pow10(4 - decimals);
        s += decimalSeparator;
        s += QString::number(frac).rightJustified(decimals, QLatin1Char('0'));
    }
    if (r < 0) {
        s.prepend(QLatin1Char('-'));
    }
    return s;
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
