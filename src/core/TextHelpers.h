// Free helpers on texts that every subsystem calls: cutting, filling, joining and cleaning. No
// state. The other helpers of the family, one header per concern, come with this one:
//   core/CodedItems.h   coded list items ("[code] text") and the lists of a query
//   core/NumberText.h   numbers, amounts and dates as text, in the Brazilian forms whatever the
//                       machine's locale (decimal comma, dates "dd/MM/yyyy"), and back
//   core/CodeHelpers.h  check digits, the boleto bank and the tax fields of a tax status code
// The helpers that look at controls and menus: core/ui/TextHelpersWidgets.h.
#pragma once

#include "core/CodeHelpers.h"
#include "core/CodedItems.h"
#include "core/Currency.h"
#include "core/NumberText.h"

#include <QString>
#include <QStringList>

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
// Accented letters as their base letters ("Ç" "C", "ã" "a"); nothing else changes: symbols
// such as "&", "º" or "ª" are kept for the document's writer to escape. The one rule every
// document (NF-e, NFC-e, MDF-e, CF-e of the MF-e, NFS-e batch) applies when it sends texts
// without accents.
QString RemoveAccents(const QString &text);
QString CurrencyToDigits(int decimals, Currency amount);
