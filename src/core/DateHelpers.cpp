#include "core/DateHelpers.h"

namespace Datas {

QDate ZeroDate()
{
    return QDate(1899, 12, 30);
}

QDateTime ZeroDateTime()
{
    // Built once: a local date-time looks up the time zone, and every data object with a
    // date-time field asks for this in its constructor.
    static const QDateTime zero(ZeroDate(), QTime(0, 0));
    return zero;
}

bool IsZeroDate(const QDate &date)
{
    return !date.isValid() || date == ZeroDate();
}

bool IsZeroDateTime(const QDateTime &value)
{
    return !value.isValid() || value == ZeroDateTime();
}

qint64 DateToDays(const QDate &date)
{
    return date.isValid() ? ZeroDate().daysTo(date) : 0;
}

QDate DaysToDate(qint64 days)
{
    return ZeroDate().addDays(days);
}

QString ToYMD(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString ToHMS(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QString ToYMDHMS(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDate FromYMD(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
}

QTime FromHMS(const QString &text)
{
    return QTime::fromString(text.trimmed(), QStringLiteral("HH:mm:ss"));
}

QDateTime FromYMDHMS(const QString &text)
{
    return QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString ToBR(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString ToBRDateTime(const QDateTime &value)
{
    return value.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QDate FromBR(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

QDateTime FromBRDateTime(const QString &text)
{
    return QDateTime::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace Datas
