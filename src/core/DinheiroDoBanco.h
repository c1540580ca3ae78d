// Money read from the database, by the reports and the report layer's own fields and sums alike.
#pragma once

#include "core/Currency.h"

#include <QString>
#include <QVariant>

// Money read from the database (a DECIMAL column, or a product of columns with more places than
// four): the exact decimal value brought once to four decimals by the ABNT NBR 5891 rule, as the
// money type's own products do: above one half up, below down, an exact half to the even last
// decimal. A NULL or an empty text is zero. Every report reads its amounts through here, so that no amount is
// rounded twice or half away from zero on the way. Raises EConvertError for a text that is no
// number.
Currency DinheiroDoBanco(const QVariant &valor);
Currency DinheiroDoTexto(const QString &texto);
