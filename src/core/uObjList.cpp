#include "core/uObjList.h"

#include <QMetaType>

namespace ObjLst {

void RaiseIndexError(qsizetype aIndex)
{
    throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(aIndex));
}

void RaiseUnavailable()
{
    throw Exception(QStringLiteral("Função indisponível"));
}

void RaiseInaccessible()
{
    throw Exception(QStringLiteral("Função inacessível"));
}

QString ValueText(const QVariant &aValue)
{
    switch (aValue.metaType().id()) {
    case QMetaType::Bool:
        return FieldValues::DisplayText(aValue.toBool());
    case QMetaType::QDate:
        return FieldValues::DisplayText(aValue.toDate());
    case QMetaType::QTime:
        return FieldValues::DisplayText(aValue.toTime());
    case QMetaType::QDateTime:
        return FieldValues::DisplayText(aValue.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldValues::DisplayText(Currency::fromDouble(aValue.toDouble()));
    default:
        if (aValue.metaType() == QMetaType::fromType<Currency>()) {
            return FieldValues::DisplayText(aValue.value<Currency>());
        }
        return aValue.toString();
    }
}

namespace {

template <class V> int uObjListCompare(const V &a, const V &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int CompareFields(const TBaseField &aLeft, const TBaseField &aRight)
{
    const QVariant a = aLeft.GetValue();
    const QVariant b = aRight.GetValue();
    switch (aLeft.FieldType()) {
    case TFieldType::Enum:
    case TFieldType::Integer:
    case TFieldType::Int64:
        return uObjListCompare(a.toLongLong(), b.toLongLong());
    case TFieldType::Currency:
        return uObjListCompare(a.value<Currency>(), b.value<Currency>());
    case TFieldType::Boolean:
        return uObjListCompare(a.toBool(), b.toBool());
    case TFieldType::Date:
        return uObjListCompare(a.toDate(), b.toDate());
    case TFieldType::Time:
        return uObjListCompare(a.toTime(), b.toTime());
    case TFieldType::DateTime:
        return uObjListCompare(a.toDateTime(), b.toDateTime());
    default:
        // Texts by character code, letter case significant.
        return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
    }
}

QString PropertyNameOf(const TDto &aDto, const TBaseField &aField)
{
    for (const TDtoProperty &p : aDto.Properties()) {
        if (p.Field->FieldName().compare(aField.FieldName(), Qt::CaseInsensitive) == 0) {
            return p.Name;
        }
    }
    return QString();
}

} // namespace ObjLst
