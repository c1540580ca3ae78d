// Coded list items: a list or combo entry carries its key in front of its text as "[code] text",
// or behind it as "text [code] " where a list shows the text first; a head entry "- text" has
// no code. Every reader looks for the first "[" and the first "]".
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlDatabase;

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
