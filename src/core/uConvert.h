// Converter between an enumeration and texts: the names of its values, in ordinal order, for the
// lists of the screens, so that an entry's index is the value's number. C++ keeps no names for
// enumerators, so an enumeration lends its name table through a function found beside it:
//   const QStringList &NomesEnum(TEnum);
#pragma once

#include "core/Exception.h"

#include <QString>
#include <QStringList>
#include <type_traits>

template <class T> class TConvert
{
public:
    // Appends the trimmed names of T's values to aLista, in ordinal order. Raises when T is not an
    // enumeration.
    static void PopulateListEnum(QStringList &aLista)
    {
        if constexpr (!std::is_enum_v<T>) {
            throw Exception(QStringLiteral("O Parâmetro passado não corresponde a um Tipo ENUM"));
        } else {
            for (const QString &nome : NomesEnum(T{})) {
                aLista << nome.trimmed();
            }
        }
    }
};
