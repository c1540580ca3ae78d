// The rules of the sale-plan record that need no screen: the number of instalments counted
// from the interval text (which it tidies), the interval text written for a count, the
// characters the interval field takes, and the checks a plan passes before it is saved. The
// percentages are exact decimals, so that a minimum down payment of exactly 100 is a cash plan.
#pragma once

#include "core/Currency.h"

#include <QChar>
#include <QString>

namespace RegrasPlanoVendas {

// The instalments of the interval text: 0 for an empty text; a trailing "\" and then a leading
// one are taken off the text; n separators left count n + 1; without a separator, 1 for a whole
// number above zero, else 0.
int ContarParcelas(QString &intervalo);
// n parts of 30 days joined by "\" (empty for 0 or less).
QString IntervaloDeParcelas(int n);
// Whether the interval field takes the character after `texto`: digits and the point always,
// the separator "\" only after a text that is not empty and does not end with one.
bool AceitaNoIntervalo(const QString &texto, QChar c);
// The first check a plan fails, as the message the record screen shows; empty when it passes.
QString Validar(const QString &nome, Currency entradaMin, const QString &intervalo);

} // namespace RegrasPlanoVendas
