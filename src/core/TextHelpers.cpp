#include "core/TextHelpers.h"

#include <QRandomGenerator>

namespace {

QString textHelpersRepeat(const QString &filler, int times)
{
    return times > 0 ? filler.repeated(times) : QString();
}

bool textHelpersIsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString LeftText(const QString &text, int count)
{
    return count < 1 ? QString() : text.left(count);
}

QString RightText(const QString &text, int count)
{
    return count < 1 ? QString() : text.right(count);
}

QString PadLeft(const QString &text, const QString &filler, int length)
{
    return textHelpersRepeat(filler, length - text.size()) + text;
}

QString PadRight(const QString &text, const QString &filler, int length)
{
    return text + textHelpersRepeat(filler, length - text.size());
}

QString PadCenter(const QString &text, const QString &filler, int width, bool padRight)
{
    const int d = (width - int(text.size())) / 2;
    if (d <= 0) {
        return text;
    }
    const QString side = textHelpersRepeat(filler, d);
    return side + text + (padRight ? side : QString());
}

QString IfThenText(bool flag, const QString &whenTrue, const QString &whenFalse)
{
    return flag ? whenTrue : whenFalse;
}

int TextLength(const QString &text)
{
    return int(text.size());
}

int CountChar(const QString &text, const QString &character)
{
    return character.isEmpty() ? 0 : int(text.count(character[0]));
}

int SplitText(QChar separator, const QString &text, QStringList &list)
{
    if (!text.isEmpty()) {
        list += text.split(separator);
    }
    return int(list.size());
}

QString JoinText(QChar separator, const QStringList &list)
{
    return list.join(separator);
}

QStringList StringListToArray(const QStringList &list)
{
    return list;
}

QString LastPathParts(const QString &path, int n)
{
    const QChar bs = QLatin1Char('\\');
    QString p = path;
    p.replace(QLatin1Char('/'), bs);
    while (p.contains(QStringLiteral("\\\\"))) {
        p.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    }
    if (p.endsWith(bs)) {
        p.chop(1);
    }
    const QString drive = p.size() >= 2 && p[1] == QLatin1Char(':') ? p.left(2) : QString();
    QStringList pieces = p.split(bs);
    if (!pieces.isEmpty() && pieces.first() == drive) {
        pieces.removeFirst();
    }
    if (n > 0 && n < pieces.size()) {
        pieces = pieces.mid(pieces.size() - n);
    }
    return pieces.join(bs);
}

QString QuoteIdentifier(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + inner + QLatin1Char('`');
}

QString LikeSearchPattern(const QString &text)
{
    QString p = text;
    p.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    p.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    p.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    p.replace(QLatin1Char(' '), QLatin1Char('%'));
    return QLatin1Char('%') + p + QLatin1Char('%');
}

QString URLEncodeText(const QString &text)
{
    // One pass gives the same result as replacing "%" first and the others after it.
    static const QString reserved = QStringLiteral("% !*'();:@&=+$,/?#[].");
    QString out;
    out.reserve(text.size() * 3);
    for (QChar c : text) {
        const ushort u = c.unicode();
        // Control characters are encoded too, so that no line break or tab reaches a URL as it is.
        if (reserved.contains(c) || u < 0x20 || u == 0x7F) {
            out += QLatin1Char('%') + QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

QString RandomText(int length, int kind)
{
    static const QString digitsAndLetters =
        QStringLiteral("1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    static const QString digits = QStringLiteral("1234567890");
    const QString &pool = kind == 1 ? letters : kind == 2 ? digits : digitsAndLetters;
    QString out;
    // The global generator is seeded once by the system: two calls within one clock tick still differ.
    QRandomGenerator *gen = QRandomGenerator::global();
    for (int i = 0; i < length; ++i) {
        out += pool[int(gen->bounded(quint32(pool.size())))];
    }
    return out;
}

QString OnlyDigits(const QString &text, const QStringList &extras)
{
    QString out;
    for (QChar c : text) {
        bool keep = textHelpersIsDigit(c);
        for (int i = 0; !keep && i < extras.size(); ++i) {
            keep = extras[i].contains(c);
        }
        if (keep) {
            out += c;
        }
    }
    return out.trimmed();
}

QString RemoveSpecialChars(const QString &text, bool removeSpaces)
{
    static const QString special = QStringLiteral("¹²³£¢¬§ªº.,-/\\(){}[]");
    QString out;
    for (QChar c : text.trimmed()) {
        if (!special.contains(c) && !(removeSpaces && c == QLatin1Char(' '))) {
            out += c;
        }
    }
    return out;
}

QString RemoveAccents(const QString &text)
{
    // Letters only: an accented letter becomes its base letter (its canonical decomposition
    // without the marks); every other character stays, "&", "<", "º", "ª" and "§" included,
    // since they are part of a name or a reason ("PET & CIA", "nº 1") and each document's
    // writer escapes what its format needs.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // A letter typed decomposed ("C" and a combining cedilla) loses its mark the same way.
        if (c.category() == QChar::Mark_NonSpacing) {
            continue;
        }
        if (c.unicode() < 0x80 || !c.isLetter() || c.decompositionTag() != QChar::Canonical) {
            out += c;
            continue;
        }
        const QString parts = c.decomposition();
        QChar base = c;
        for (const QChar d : parts) {
            if (d.isLetter()) {
                base = d;
                break;
            }
        }
        // Letters decomposed twice (a letter with two marks) end at their first letter too.
        out += base.decompositionTag() == QChar::Canonical ? RemoveAccents(QString(base)) : QString(base);
    }
    return out;
}

QString CurrencyToDigits(int decimals, Currency amount)
{
    return RemoveSpecialChars(amount.toFixed(decimals), false);
}
