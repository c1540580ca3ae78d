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
    // On doubles, as the original routine (for rates and quantities that are not money).
    static double Arredondamento(double Value, TRoundToRange Digit);
    static double Truncamento(double Value, TRoundToRange Digit);
    // Exact forms on currency amounts (|Digit| above 4 leaves the amount unchanged).
    static Currency Arredondamento(Currency Value, TRoundToRange Digit);
    static Currency Truncamento(Currency Value, TRoundToRange Digit);
};
