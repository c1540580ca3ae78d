#include "core/CodedItems.h"

#include "core/Exception.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

QString BracketCode(const QString &item)
{
    const qsizetype close = item.indexOf(QLatin1Char(']'));
    if (close < 0) {
        return QString();
    }
    const qsizetype open = item.indexOf(QLatin1Char('['));
    if (open < 0) {
        return item.left(close);
    }
    return open < close ? item.mid(open + 1, close - open - 1) : QString();
}

QVariant CodeFromBracketText(const QString &item)
{
    if (!item.contains(QLatin1Char(']'))) {
        return QVariant(-1);
    }
    return QVariant(BracketCode(item));
}

QString BracketTextPart(const QString &item, int part)
{
    const qsizetype close = item.indexOf(QLatin1Char(']'));
    if (close < 0) {
        return QString();
    }
    if (part == 0) {
        return item.mid(close + 1).trimmed();
    }
    if (part == 1) {
        const qsizetype open = item.indexOf(QLatin1Char('['));
        return open < 0 ? QString() : item.left(open).trimmed();
    }
    return QString();
}

QString TextWithoutBracketCode(const QString &item)
{
    QString s = item.trimmed();
    const qsizetype open = s.indexOf(QLatin1Char('['));
    const qsizetype close = s.indexOf(QLatin1Char(']'));
    if (open >= 0) {
        // From the "[" through the first "]"; nothing when that is missing or comes first.
        if (close > open) {
            s.remove(open, close - open + 1);
        }
    } else if (s.contains(QLatin1Char('-'))) {
        s.remove(0, 1);
    }
    return s.trimmed();
}

int IndexOfBracketCode(const QStringList &list, const QString &code, int defaultIndex, bool textFirst)
{
    if (list.isEmpty()) {
        return -1;
    }
    const QString target = QLatin1Char('[') + code + QLatin1Char(']');
    for (int i = 0; i < list.size(); ++i) {
        const QString &entry = list[i];
        QString part;
        if (textFirst) {
            const qsizetype open = entry.indexOf(QLatin1Char('['));
            part = open < 0 ? entry : entry.mid(open);
        } else {
            part = entry.left(entry.indexOf(QLatin1Char(']')) + 1);
        }
        if (part.trimmed() == target) {
            return i;
        }
    }
    return defaultIndex;
}

QStringList ListFromQuery(const QSqlDatabase &connection, const QString &sql, const QString &codeField, bool textFirst,
                          const QString &headText, const QString &textField)
{
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    if (!query.exec(sql)) {
        throw Exception(query.lastError().text());
    }
    QStringList list;
    if (!headText.isEmpty()) {
        list << QStringLiteral("- ") + headText;
    }
    while (query.next()) {
        const QString code = QLatin1Char('[') + query.value(codeField).toString() + QStringLiteral("] ");
        if (textField.isEmpty()) {
            list << code;
        } else if (textFirst) {
            list << query.value(textField).toString() + QLatin1Char(' ') + code;
        } else {
            list << code + QLatin1Char(' ') + query.value(textField).toString();
        }
    }
    return list;
}
