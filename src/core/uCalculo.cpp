#include "core/uCalculo.h"

#include <cstdlib>

namespace {

qint64 uCalculoPow10(int n)
{
    qint64 p = 1;
    while (n-- > 0) {
        p *= 10;
    }
    return p;
}

} // namespace

Currency TCalculo::Arredondamento(Currency Value, TRoundToRange Digit)
{
    const int n = std::abs(Digit);
    if (n >= 4) {
        return Value;
    }
    const qint64 unit = uCalculoPow10(4 - n);
    const qint64 raw = Value.raw();
    const qint64 a = raw < 0 ? -raw : raw;
    qint64 k = a / unit;
    const qint64 rest = a % unit;
    // The two digits after the kept ones, and whatever follows them.
    qint64 d;
    qint64 follow;
    if (4 - n >= 2) {
        const qint64 tail = uCalculoPow10(4 - n - 2);
        d = rest / tail;
        follow = rest % tail;
    } else {
        d = rest * 10;
        follow = 0;
    }
    if (d > 50 || (d == 50 && ((k % 2) != 0 || follow != 0))) {
        ++k;
    }
    const qint64 result = k * unit;
    return Currency::fromRaw(raw < 0 ? -result : result);
}

Currency TCalculo::Truncamento(Currency Value, TRoundToRange Digit)
{
    const int n = std::abs(Digit);
    return n >= 4 ? Value : Value.truncated(n);
}
