// Dates as the system keeps them: the zero date (30/12/1899, day 0 of the day counts that the
// settings files store) for "no date", and the fixed text forms used by SQL, files and screens.
// Nothing here depends on the machine's locale.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace Datas {

QDate ZeroDate();                     // 30/12/1899
QDateTime ZeroDateTime();             // 30/12/1899 00:00:00
bool IsZeroDate(const QDate &date);   // the zero date, or no valid date at all
bool IsZeroDateTime(const QDateTime &value);

// Whole days since the zero date, as the settings file stores dates, and back.
qint64 DateToDays(const QDate &date);
QDate DaysToDate(qint64 days);

// "yyyy-MM-dd", "hh:mm:ss" and "yyyy-MM-dd hh:mm:ss" (SQL and ISO files).
QString ToYMD(const QDate &date);
QString ToHMS(const QTime &time);
QString ToYMDHMS(const QDateTime &value);
QDate FromYMD(const QString &text);          // invalid QDate when the text is not such a date
QTime FromHMS(const QString &text);
QDateTime FromYMDHMS(const QString &text);

// "dd/MM/yyyy" and "dd/MM/yyyy hh:mm:ss" (what screens and reports show).
QString ToBR(const QDate &date);
QString ToBRDateTime(const QDateTime &value);
QDate FromBR(const QString &text);
QDateTime FromBRDateTime(const QString &text);

} // namespace Datas
