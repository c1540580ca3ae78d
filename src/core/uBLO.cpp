#include "core/uBLO.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/UDataSet.h"

#include <QLocale>
#include <QMetaType>
#include <QSqlError>
#include <cmath>

namespace BLO {

bool InColumnList(const TBaseField &aField)
{
    if (aField.FieldName().isEmpty()) {
        return false;
    }
    switch (aField.KeyField()) {
    case TKeyField::AutoInc:
    case TKeyField::PrimaryKey:
    case TKeyField::Normal:
        return true;
    default:
        return false;
    }
}

bool IsKey(const TBaseField &aField)
{
    return aField.KeyField() == TKeyField::AutoInc || aField.KeyField() == TKeyField::PrimaryKey;
}

QString ErrorText(const QSqlQuery &aQuery)
{
    const QSqlError e = aQuery.lastError();
    NotarConflitoDeBloqueio(e);
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.text().trimmed() : db;
}

QString ExceptionText(const std::exception_ptr &aError)
{
    try {
        std::rethrow_exception(aError);
    } catch (const Exception &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

std::optional<QString> FilterLiteral(const QVariant &aValue)
{
    switch (aValue.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        return QString::number(aValue.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return QString::number(aValue.toULongLong());
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::Char:
    case QMetaType::QByteArray:
        return FieldValues::SqlLiteral(aValue.toString());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = aValue.toDouble();
        if (!std::isfinite(d)) {
            return std::nullopt;
        }
        // The C locale's point, whatever the workstation's decimal separator.
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default:
        if (aValue.metaType() == QMetaType::fromType<Currency>()) {
            return aValue.value<Currency>().toSql();
        }
        return std::nullopt;
    }
}

QVariant FilterValueOf(const TBaseField &aField)
{
    const QVariant v = aField.GetValue();
    switch (aField.FieldType()) {
    case TFieldType::Enum:
    case TFieldType::Integer:
        return QVariant(v.toInt());
    case TFieldType::Int64:
        return QVariant(qlonglong(v.toLongLong()));
    case TFieldType::Boolean:
        return QVariant(v.toBool() ? QStringLiteral("S") : QStringLiteral("N"));
    case TFieldType::Date:
        return QVariant(Datas::IsZeroDate(v.toDate()) ? QString() : Datas::ToYMD(v.toDate()));
    case TFieldType::Time:
        return QVariant(!v.toTime().isValid() || v.toTime() == QTime(0, 0) ? QString() : Datas::ToHMS(v.toTime()));
    case TFieldType::DateTime:
        return QVariant(Datas::IsZeroDateTime(v.toDateTime()) ? QString() : Datas::ToYMDHMS(v.toDateTime()));
    default:
        // Texts, amounts.
        return v;
    }
}

std::optional<QString> Condition(const QString &aFieldName, const QVariant &aValue, QString &aMensage)
{
    const std::optional<QString> literal = FilterLiteral(aValue);
    if (!literal) {
        // A comparison without a value would select by the column's truth, not by the value.
        aMensage = QStringLiteral("O filtro de %1 aceita apenas número ou texto.").arg(aFieldName.trimmed());
        return std::nullopt;
    }
    return aFieldName + QStringLiteral(" = ") + *literal;
}

bool Exec(TConector *aConector, const QString &aSql, QString &aError, int *aRowsAffected)
{
    QSqlQuery q(aConector->Db());
    if (!q.exec(aSql)) {
        aError = ErrorText(q);
        return false;
    }
    if (aRowsAffected != nullptr) {
        *aRowsAffected = q.numRowsAffected();
    }
    return true;
}

bool ExecWhere(TConector *aConector, QStringList aLines, const QStringList &aKeys, const QString &aTable,
               const QString &aNotFound, QString &aMensage)
{
    aLines << QStringLiteral("WHERE") << aKeys.first();
    for (qsizetype i = 1; i < aKeys.size(); ++i) {
        aLines << QStringLiteral("AND ") + aKeys.at(i);
    }
    QString error;
    int affected = 0;
    if (!Exec(aConector, aLines.join(QLatin1Char('\n')), error, &affected)) {
        aMensage = aTable + QStringLiteral(": ") + error;
        return false;
    }
    if (affected < 1) {
        aMensage = aTable + QStringLiteral(": ") + aNotFound;
        return false;
    }
    return true;
}

} // namespace BLO
