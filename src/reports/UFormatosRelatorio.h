// The texts the management reports print: masks of decimals with a minimum and a maximum of
// places, dates of the filter lines with the time left out at midnight, padded columns.
#pragma once

#include "core/Currency.h"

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

// Money read from the database (a DECIMAL column, or a product of columns with more places than
// four): the exact decimal value brought once to four decimals by the ABNT NBR 5891 rule, as the
// money type's own products do: above one half up, below down, an exact half to the even last
// decimal. A NULL or an empty text is zero. Every report reads its amounts through here, so that no amount is
// rounded twice or half away from zero on the way. Raises EConvertError for a text that is no
// number.
Currency DinheiroDoBanco(const QVariant &valor);
Currency DinheiroDoTexto(const QString &texto);
