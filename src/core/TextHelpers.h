// Free helpers on texts, numbers, dates and coded list items ("[code] text") that every
// subsystem calls. No state; number and date texts follow the Brazilian forms whatever the
// machine's locale (decimal comma, dates "dd/MM/yyyy"). The control helpers live in TextHelpersWidgets.h.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

class QSqlDatabase;

// Cutting, filling and joining.
QString LeftText(const QString &text, int count);
QString RightText(const QString &text, int count);
// The filler is repeated (length - text length) times; the text is never cut.
QString PadLeft(const QString &text, const QString &filler, int length);
QString PadRight(const QString &text, const QString &filler, int length);
QString PadCenter(const QString &text, const QString &filler, int width, bool padRight);
QString IfThenText(bool flag, const QString &whenTrue, const QString &whenFalse);
int TextLength(const QString &text);
int CountChar(const QString &text, const QString &character);
// Appends the pieces to `list` (not cleared) and returns the list's count.
int SplitText(QChar separator, const QString &text, QStringList &list);
QString JoinText(QChar separator, const QStringList &list);
QStringList StringListToArray(const QStringList &list);
// The last n folder names of a path ("\" or "/" separated) joined with "\"; all of them for n 0.
QString LastPathParts(const QString &path, int n);
// `name` as a MySQL identifier, backquotes inside doubled.
QString QuoteIdentifier(const QString &name);
QString URLEncodeText(const QString &text);
// The LIKE pattern of a typed search: "%", "_" and "\" kept literal, blanks as "%", "%" around
// (an empty text matches every row). Always bound as a parameter.
QString LikeSearchPattern(const QString &text);
// kind 0 digits and letters, 1 letters, 2 digits.
QString RandomText(int length, int kind);

// Cleaning.
QString OnlyDigits(const QString &text, const QStringList &extras = {});
QString RemoveSpecialChars(const QString &text, bool removeSpaces);
QString RemoveAccents(const QString &text);
QString CurrencyToDigits(int decimals, Currency amount);

// Coded items.
QString BracketCode(const QString &item);
// The code as a text variant; the integer -1 when the item has no "]".
QVariant CodeFromBracketText(const QString &item);
// Part 0: the text after the code; part 1: the text before it (text-first entries).
QString BracketTextPart(const QString &item, int part);
QString TextWithoutBracketCode(const QString &item);
int IndexOfBracketCode(const QStringList &list, const QString &code, int defaultIndex, bool textFirst);
// Coded entries from a query; raises core's Exception with the database's message on failure.
QStringList ListFromQuery(const QSqlDatabase &connection, const QString &sql, const QString &codeField,
                          bool textFirst = false, const QString &headText = QString(),
                          const QString &textField = QString());

// Numbers, amounts and dates.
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

// Check digits and codes.
QString EAN13CheckDigit(const QString &digits); // raises EConvertError on a non-digit
QString Modulo11Digit(const QString &digits, int highestWeight, const QString &fallback);
bool IsEven(qint64 value);

enum TTipoCobranca {
    cobNenhum,
    cobBancoDoBrasil,
    cobBancoDoNordeste,
    cobSantander,
    cobCaixaSicob,
    cobCaixaEconomica,
    cobBradesco,
    cobItau,
    cobHSBC,
    cobSicred,
};

// `savingsKind` 0 or 1 tells the two forms of the savings bank (104) apart.
TTipoCobranca BankCodeToBoletoBank(const QString &bankNumber, int savingsKind);
// Whether a tax field (0-8 ICMS and ICMS-ST, 18-20 IPI, 21-28 PIS and COFINS) applies to a
// tax status code; `direction` "E" for entries, `ownDocument` when the company issues the entry note.
bool CSTUsesField(int cst, int fieldIndex, const QString &direction, bool ownDocument);
