#include "core/uCalculo.h"

#include "core/Exception.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Past 18 decimals a double holds nothing more to round or cut.
constexpr int uCalculoMaxDoubleDecimals = 18;
// What follows an exact half, in billionths of the last kept digit's hundredth: 0.00001.
constexpr qint64 uCalculoDeltaBillionths = 100;
constexpr qint64 uCalculoBillion = 1000000000;

// s rounded to 9 decimals, as a count of billionths: removes the noise of binary fractions
// (2.345 x 100 is 234.49999999999997 in a double).
__int128 uCalculoBillionths(long double s)
{
    return static_cast<__int128>(std::roundl(s * 1e9L));
}

void uCalculoCheckFinite(double value)
{
    if (!std::isfinite(value)) {
        throw Exception(QStringLiteral("Valor inválido para o cálculo."));
    }
}

const QString &uCalculoPrincipalMessage()
{
    static const QString message = QStringLiteral("O valor principal deve ser maior que ZERO.");
    return message;
}

const QString &uCalculoDiscountMessage()
{
    static const QString message = QStringLiteral("O desconto não pode ser maior que o valor principal.");
    return message;
}

[[noreturn]] void uCalculoRatearError(const QString &message)
{
    Exception::raiseWithPrefix(QStringLiteral("TRateamento.Ratear: "), message);
}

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
    const quint64 unit = quint64(uCalculoPow10(4 - n));
    const qint64 raw = Value.raw();
    const quint64 a = raw < 0 ? 0 - quint64(raw) : quint64(raw); // also for the negative limit
    quint64 k = a / unit;
    const quint64 rest = a % unit;
    // The two digits after the kept ones, and whatever follows them.
    quint64 d;
    quint64 follow;
    if (4 - n >= 2) {
        const quint64 tail = quint64(uCalculoPow10(4 - n - 2));
        d = rest / tail;
        follow = rest % tail;
    } else {
        d = rest * 10;
        follow = 0;
    }
    if (d > 50 || (d == 50 && ((k % 2) != 0 || follow != 0))) {
        ++k;
    }
    // Rounding up next to the limit must not wrap to the other sign.
    const quint64 result = k * unit;
    const quint64 limit =
        raw < 0 ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    if (result > limit) {
        Exception::raiseWithPrefix(QStringLiteral("TCalculo.Arredondamento: "),
                                   QStringLiteral("O valor excede o limite do tipo monetário."));
    }
    return Currency::fromRaw(raw < 0 ? qint64(0 - result) : qint64(result));
}

Currency TCalculo::Truncamento(Currency Value, TRoundToRange Digit)
{
    const int n = std::abs(Digit);
    return n >= 4 ? Value : Value.truncated(n);
}

namespace {

// num / den in ten-thousandths, brought once to n decimals (n below 4): cut toward zero, then
// truncated or rounded by the exact form above. What the division drops still counts: an
// apparent half with a remainder (0.125 and a bit) lies above the half and rounds up.
Currency uCalculoRazao(__int128 num, __int128 den, int n, bool arredondar, const QString &prefix)
{
    if (den == 0) {
        Exception::raiseWithPrefix(prefix, QStringLiteral("Divisão por zero."));
    }
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    const __int128 r = num % den;
    const __int128 sign = num < 0 ? -1 : 1;
    if (arredondar && r != 0) {
        const __int128 a = q < 0 ? -q : q;
        if (n >= 4) {
            // Nothing further to round: the nearest ten-thousandth, a half to the even one.
            const __int128 twice = 2 * (r < 0 ? -r : r);
            if (twice > den || (twice == den && (a % 2) != 0)) {
                q += sign;
            }
        } else {
            const __int128 unit = uCalculoPow10(4 - n);
            if (a % unit == unit / 2) {
                q += sign;
            }
        }
    }
    if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min()) {
        Exception::raiseWithPrefix(prefix, QStringLiteral("O valor excede o limite do tipo monetário."));
    }
    const Currency value = Currency::fromRaw(qint64(q));
    return arredondar ? TCalculo::Arredondamento(value, n) : TCalculo::Truncamento(value, n);
}

} // namespace

Currency TCalculo::ArredondamentoProduto(Currency a, Currency b, TRoundToRange Digit)
{
    return uCalculoRazao(__int128(a.raw()) * b.raw(), Currency::Scale, std::abs(Digit), true,
                         QStringLiteral("TCalculo.Arredondamento: "));
}

Currency TCalculo::TruncamentoProduto(Currency a, Currency b, TRoundToRange Digit)
{
    return uCalculoRazao(__int128(a.raw()) * b.raw(), Currency::Scale, std::abs(Digit), false,
                         QStringLiteral("TCalculo.Truncamento: "));
}

Currency TCalculo::ArredondamentoPercentual(Currency parte, Currency todo, TRoundToRange Digit)
{
    return uCalculoRazao(__int128(parte.raw()) * 100 * Currency::Scale, todo.raw(), std::abs(Digit), true,
                         QStringLiteral("TCalculo.Arredondamento: "));
}

double TCalculo::Arredondamento(double Value, TRoundToRange Digit)
{
    try {
        uCalculoCheckFinite(Value);
        const int n = std::abs(Digit);
        if (n > uCalculoMaxDoubleDecimals) {
            return Value;
        }
        const double a = std::fabs(Value);
        double tens = std::trunc(a / 10);
        double r = a - tens * 10;
        if (r < 0) {
            tens -= 1;
            r += 10;
        }
        const long double pow = std::pow(10.0L, n);
        const __int128 s = uCalculoBillionths(static_cast<long double>(r) * pow);
        __int128 k = s / uCalculoBillion;
        const __int128 rest = s % uCalculoBillion;
        // The two digits after the kept ones, and what follows them (in billionths).
        const __int128 d = rest / (uCalculoBillion / 100);
        const __int128 follow = rest % (uCalculoBillion / 100);
        if (d > 50 || (d == 50 && ((k % 2) != 0 || follow > uCalculoDeltaBillionths))) {
            ++k;
        }
        const double result = tens * 10 + double(k) / std::pow(10.0, n);
        return Value < 0 ? -result : result;
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TCalculo.Arredondamento: "), e.message());
    }
}

double TCalculo::Truncamento(double Value, TRoundToRange Digit)
{
    try {
        uCalculoCheckFinite(Value);
        const int n = std::abs(Digit);
        double whole = 0;
        const double fraction = std::modf(Value, &whole);
        if (fraction == 0 || n > uCalculoMaxDoubleDecimals) {
            return Value;
        }
        const __int128 s = uCalculoBillionths(static_cast<long double>(fraction) * std::pow(10.0L, n));
        const __int128 kept = s / uCalculoBillion; // toward zero
        return whole + double(kept) / std::pow(10.0, n);
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TCalculo.Truncamento: "), e.message());
    }
}

void TPercentualValor::SetPrincipal(Currency value)
{
    if (value <= Currency()) {
        throw Exception(uCalculoPrincipalMessage());
    }
    fPrincipal = value;
}

void TPercentualValor::SetPercentual(Currency value)
{
    if (fPrincipal <= Currency()) {
        throw Exception(uCalculoPrincipalMessage());
    }
    // One exact step, so that the percentage is not rounded before it is applied.
    fValor =
        Currency::fromRaw(Currency::roundedQuotient(__int128(value.raw()) * fPrincipal.raw(), 100 * Currency::Scale));
    fPercentual = value;
}

void TPercentualValor::SetValor(Currency value)
{
    if (fPrincipal <= Currency()) {
        throw Exception(uCalculoPrincipalMessage());
    }
    if (value < Currency()) {
        throw Exception(QStringLiteral("O valor deve ser maior ou igual a que ZERO."));
    }
    fPercentual =
        Currency::fromRaw(Currency::roundedQuotient(__int128(value.raw()) * 100 * Currency::Scale, fPrincipal.raw()));
    fValor = value;
}

void TCalcAcrescimoDesconto::SetPrincipal(Currency value)
{
    if (value <= Currency()) {
        throw Exception(uCalculoPrincipalMessage());
    }
    if (fDesconto.Valor() > value) {
        throw Exception(uCalculoDiscountMessage());
    }
    fPrincipal = value;
    fAcrescimo.SetPrincipal(value);
    fDesconto.SetPrincipal(value);
}

void TCalcAcrescimoDesconto::SetPercentualAcrescimo(Currency value)
{
    if (fPrincipal <= Currency()) {
        throw Exception(uCalculoPrincipalMessage());
    }
    TPercentualValor acrescimo = fAcrescimo;
    acrescimo.SetPercentual(value);
    fDesconto.SetPercentual(Currency());
    fAcrescimo = acrescimo;
}

void TCalcAcrescimoDesconto::SetValorAcrescimo(Currency value)
{
    if (fPrincipal <= Currency()) {
        throw Exception(uCalculoPrincipalMessage());
    }
    TPercentualValor acrescimo = fAcrescimo;
    acrescimo.SetValor(value);
    fDesconto.SetValor(Currency());
    fAcrescimo = acrescimo;
}

void TCalcAcrescimoDesconto::SetPercentualDesconto(Currency value)
{
    if (fPrincipal <= Currency()) {
        throw Exception(uCalculoPrincipalMessage());
    }
    TPercentualValor desconto = fDesconto;
    desconto.SetPercentual(value);
    setDesconto(desconto);
}

void TCalcAcrescimoDesconto::SetValorDesconto(Currency value)
{
    if (fPrincipal <= Currency()) {
        throw Exception(uCalculoPrincipalMessage());
    }
    TPercentualValor desconto = fDesconto;
    desconto.SetValor(value);
    setDesconto(desconto);
}

void TCalcAcrescimoDesconto::setDesconto(const TPercentualValor &desconto)
{
    // A discount above the principal would make the amount negative.
    if (desconto.Valor() > fPrincipal) {
        throw Exception(uCalculoDiscountMessage());
    }
    fAcrescimo.SetValor(Currency());
    fDesconto = desconto;
}

void TRateamento::Ratear(Currency value)
{
    if (fConjunto.isEmpty()) {
        uCalculoRatearError(QStringLiteral("Não há valores para ratear."));
    }
    Currency total;
    for (const Currency *v : std::as_const(fConjunto)) {
        if (*v < Currency()) {
            uCalculoRatearError(QStringLiteral("Os valores a ratear não podem ser negativos."));
        }
        total += *v;
    }
    if (total.isZero()) {
        uCalculoRatearError(QStringLiteral("A soma dos valores a ratear é ZERO."));
    }
    const Currency amount = TCalculo::Arredondamento(value, qtdeDec);
    if (amount < Currency() && -amount > total) {
        uCalculoRatearError(QStringLiteral("O desconto não pode ser maior que o total dos valores."));
    }

    const qint64 unit = uCalculoPow10(4 - std::min(std::abs(qtdeDec), 4));
    Currency running;
    Currency largest;
    int largestIndex = 0;
    for (int i = 0; i < fConjunto.size(); ++i) {
        if (amount.abs() < running.abs()) {
            break;
        }
        Currency *v = fConjunto[i];
        const Currency before = *v;
        // Each share from the exact proportion amount x value / total, rounded once; a ratio
        // rounded first would give whole shares to nobody when the amount is small.
        Currency share = Currency::fromRaw(
            Currency::roundedQuotient(__int128(amount.raw()) * before.raw(), __int128(total.raw()) * unit) * unit);
        if (before + share < Currency()) {
            share = -before;
        }
        *v += share;
        running += share;
        if (before > largest) {
            largest = before;
            largestIndex = i;
        }
    }

    Currency *target = fConjunto[largestIndex];
    *target += amount - running;
    // A remainder that takes the largest value below zero is taken from the others in order;
    // a discount never above the total always fits.
    if (*target < Currency()) {
        Currency deficit = -*target;
        *target = Currency();
        for (int i = 0; i < fConjunto.size() && deficit > Currency(); ++i) {
            Currency *v = fConjunto[i];
            const Currency take = std::min(*v, deficit);
            *v -= take;
            deficit -= take;
        }
    }
}
