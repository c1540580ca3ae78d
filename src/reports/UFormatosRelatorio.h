// The texts the management reports print: masks of decimals with a minimum and a maximum of
// places, dates of the filter lines with the time left out at midnight, padded columns.
#pragma once

#include "core/Currency.h"
#include "core/DinheiroDoBanco.h" // every report reads its money through it

#include <QDateTime>
#include <QString>
#include <QVariant>

// At least `minimo` and at most `maximo` decimals (trailing zeros beyond the minimum dropped),
// decimal comma, with or without thousands separators ("0.00#,##" is 2, 4, with).
QString TextoMascara(Currency valor, int minimo, int maximo, bool milhares = true);
// "dd/MM/yyyy hh:mm:ss", the time left out when it is midnight.
QString TextoDataHora(const QDateTime &momento);
// The first day of the month at 00:00:00 and its last day at 23:59:59.999.
QDateTime InicioDoMes(const QDate &dia);
QDateTime FimDoMes(const QDate &dia);
// A number left-padded with zeros to `digitos`.
QString Zeros(qint64 numero, int digitos);
// "R$" and the amount with thousands separators and `decimais` places ("R$#,##0.00").
QString TextoReais(Currency valor, int decimais = 2);
