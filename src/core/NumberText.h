// Numbers, amounts and dates as text and back: SQL literals, the Brazilian forms whatever the
// machine's locale (decimal comma, thousands point, dates "dd/MM/yyyy"), amounts in words and
// dates read by a mask.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

QString DateToSQL(const QDate &date);          // 'yyyy-MM-dd'
QString DateTimeToSQL(const QDateTime &value); // 'yyyy-MM-dd hh:mm:ss'
// Empty for the zero date; otherwise formatted with a Qt date format ("dd/MM/yyyy").
QString FormatDateOrEmpty(const QDate &date, const QString &format);
QString FormatDateTimeOrEmpty(const QDateTime &value, const QString &format);
QDate DateOnly(const QDateTime &value);

enum TFloatFormat { ffGeneral, ffFixed, ffNumber, ffCurrency };

QString CurrencyToText(Currency amount); // "1234,5"
// ffGeneral as CurrencyToText; ffFixed "1234,50"; ffNumber "1.234,50"; ffCurrency "R$ 1.234,50".
QString CurrencyToTextF(Currency amount, TFloatFormat format, int digits);
QString CurrencyToSQL(Currency amount);       // "1234.5"
Currency TextToCurrency(const QString &text); // "1.234,5" -> 1234,5; 0 when not an amount
// The same reading, told apart from a text that is no amount (letters, an exponent, more digits
// than an amount holds, nothing at all): false then, and `value` is left alone.
bool TextToCurrencyOk(const QString &text, Currency *value);
int TextToInteger(const QString &text);       // raises EConvertError
int TextToIntegerDef(const QString &text);
qint64 TextToInt64(const QString &text);
// kind 1 upper case, 2 lower case, other kinds as written.
QString MonthName(int month, int kind = 0);
int MonthsBetween(const QDate &start, const QDate &end);
// 0 to 999.999.999,99; raises core's Exception outside that range.
QString ValueInWords(Currency amount, bool withCurrency);
// Masks of "d", "m", "y" (and "h", "n", "s" for times) with any separators; raise EConvertError.
QDate StrToDateByFormat(const QString &mask, const QString &text);
QTime StrToTimeByFormat(const QString &mask, const QString &text);
QDateTime StrToDateTimeByFormat(const QString &mask, const QString &text);
