// Money and tax arithmetic: rounding by the ABNT NBR 5891 rule, truncation, a percentage
// and its amount, surcharge or discount, and apportioning an amount over several values.
#pragma once

#include "core/Currency.h"

#include <QList>

// Signed digit count (-37..37); its absolute value is the number of decimals.
using TRoundToRange = int;

class TCalculo
{
public:
    // On doubles, a dropped part within 0.00001 of one half counting as one half (for rates and
    // quantities that are not money).
    static double Arredondamento(double Value, TRoundToRange Digit);
    static double Truncamento(double Value, TRoundToRange Digit);
    // Exact forms on currency amounts (|Digit| above 4 leaves the amount unchanged).
    static Currency Arredondamento(Currency Value, TRoundToRange Digit);
    static Currency Truncamento(Currency Value, TRoundToRange Digit);
    // a x b taken exactly (eight decimals) and brought once to |Digit| decimals, rounded by the
    // ABNT rule or truncated: nothing is rounded to four decimals on the way (1.001 x 0.999 is
    // 0.999999, which truncates to 0.99, not 1.00).
    static Currency ArredondamentoProduto(Currency a, Currency b, TRoundToRange Digit);
    static Currency TruncamentoProduto(Currency a, Currency b, TRoundToRange Digit);
    // parte as a percentage of todo (parte / todo x 100), taken exactly and rounded once by the
    // ABNT rule to |Digit| decimals: 5 of 30 is 16.667 with three. Raises for todo 0.
    static Currency ArredondamentoPercentual(Currency parte, Currency todo, TRoundToRange Digit);
};

// A percentage of a principal and its amount, each derived from the other (four decimals).
class TPercentualValor
{
public:
    Currency Principal() const { return fPrincipal; }
    Currency Percentual() const { return fPercentual; }
    Currency Valor() const { return fValor; }
    Currency Montante() const { return fPrincipal + fValor; }

    // Each setter raises core's Exception and keeps the old values when it refuses.
    void SetPrincipal(Currency value);
    void SetPercentual(Currency value);
    void SetValor(Currency value);

private:
    Currency fPercentual;
    Currency fValor;
    Currency fPrincipal;
};

// A surcharge or a discount on a principal, never both: setting one clears the other.
class TCalcAcrescimoDesconto
{
public:
    Currency Principal() const { return fPrincipal; }
    Currency PercentualAcrescimo() const { return fAcrescimo.Percentual(); }
    Currency PercentualDesconto() const { return fDesconto.Percentual(); }
    Currency ValorAcrescimo() const { return fAcrescimo.Valor(); }
    Currency ValorDesconto() const { return fDesconto.Valor(); }
    Currency Montante() const { return fPrincipal + fAcrescimo.Valor() - fDesconto.Valor(); }

    void SetPrincipal(Currency value);
    void SetPercentualAcrescimo(Currency value);
    // A discount larger than the principal is refused.
    void SetPercentualDesconto(Currency value);
    void SetValorAcrescimo(Currency value);
    void SetValorDesconto(Currency value);

private:
    void setDesconto(const TPercentualValor &desconto);

    TPercentualValor fAcrescimo;
    TPercentualValor fDesconto;
    Currency fPrincipal;
};

// Apportions an amount over currency values owned by the caller, in proportion to them, with
// the rounding remainder on the largest value. Afterwards the values sum to their old total
// plus the rounded amount, and none of them is below zero.
class TRateamento
{
public:
    // The value must outlive every Ratear call.
    void AddValor(Currency *value) { fConjunto.append(value); }
    void Clear() { fConjunto.clear(); }
    void SetQtdeDecimais(TRoundToRange value) { qtdeDec = value; }
    // Raises core's Exception (values unchanged) for an empty set, a negative value, a zero
    // total or a discount larger than the total.
    void Ratear(Currency value);

private:
    QList<Currency *> fConjunto;
    TRoundToRange qtdeDec = -2;
};
