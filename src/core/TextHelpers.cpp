#include "core/TextHelpers.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <initializer_list>

namespace {

QString textHelpersRepeat(const QString &filler, int times)
{
    return times > 0 ? filler.repeated(times) : QString();
}

[[noreturn]] void textHelpersNotInteger(const QString &text)
{
    throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(text));
}

bool textHelpersIsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool textHelpersIn(int value, std::initializer_list<int> values)
{
    for (int v : values) {
        if (v == value) {
            return true;
        }
    }
    return false;
}

bool textHelpersBetween(int value, int low, int high)
{
    return value >= low && value <= high;
}

// The characters of `text` where the lower-case mask holds `letter`.
QString textHelpersMaskPart(const QString &mask, const QString &text, QChar letter)
{
    QString part;
    const QString lower = mask.toLower();
    for (int i = 0; i < lower.size(); ++i) {
        if (lower[i] == letter) {
            part += text[i];
        }
    }
    return part.trimmed();
}

// A part's number; 0 when empty or not a number. `ok` tells a real number apart.
int textHelpersPartNumber(const QString &part, bool *ok)
{
    bool good = false;
    int value = part.toInt(&good);
    *ok = good;
    return good ? value : 0;
}

int textHelpersTimePart(const QString &mask, const QString &text, QChar letter, const QString &tooLong)
{
    const QString part = textHelpersMaskPart(mask, text, letter);
    bool ok = false;
    const int value = textHelpersPartNumber(part, &ok);
    if (value == 0) {
        return 0;
    }
    if (part.size() > 2) {
        throw EConvertError(tooLong);
    }
    return value;
}

const QString &textHelpersFormatMismatch()
{
    static const QString message = QStringLiteral("O formato não confere com a string.");
    return message;
}

// Hundreds, tens and units of a three-digit group in words.
QString textHelpersHundredsInWords(const QString &group)
{
    static const char *const units[] = {"", "Um", "Dois", "Tres", "Quatro", "Cinco", "Seis", "Sete", "Oito", "Nove"};
    static const char *const teens[] = {"",       "Onze",      "Doze",      "Treze",   "Quatorze",
                                        "Quinze", "Dezesseis", "Dezessete", "Dezoito", "Dezenove"};
    static const char *const tens[] = {"",          "Dez",      "Vinte",   "Trinta",  "Quarenta",
                                       "Cinquenta", "Sessenta", "Setenta", "Oitenta", "Noventa"};
    static const char *const hundreds[] = {"",           "Cento",      "Duzentos",   "Trezentos",  "Quatrocentos",
                                           "Quinhentos", "Seiscentos", "Setecentos", "Oitocentos", "Novecentos"};
    const int h = group[0].unicode() - '0';
    const int t = group[1].unicode() - '0';
    const int u = group[2].unicode() - '0';
    QString tensWord;
    QString unitsWord;
    if (t == 1 && u != 0) {
        tensWord = QString::fromLatin1(teens[u]);
    } else {
        tensWord = QString::fromLatin1(tens[t]);
        unitsWord = QString::fromLatin1(units[u]);
    }
    QString hundredsWord;
    if (h == 1 && tensWord.isEmpty() && unitsWord.isEmpty()) {
        hundredsWord = QStringLiteral("Cem");
    } else {
        hundredsWord = QString::fromLatin1(hundreds[h]);
    }
    QString result = hundredsWord;
    if (!hundredsWord.isEmpty() && (!tensWord.isEmpty() || !unitsWord.isEmpty())) {
        result += QStringLiteral(" e ");
    }
    result += tensWord;
    if (!tensWord.isEmpty() && !unitsWord.isEmpty()) {
        result += QStringLiteral(" e ");
    }
    return result + unitsWord;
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
    static const QString from = QStringLiteral("ÁÉÍÓÚáéíóúÀÈÌÒÙàèìòùÂÊÎÔÛâêîôûÃÕãõÜüÇç&ºª§¹²³£¢¬");
    static const QString to = QStringLiteral("AEIOUaeiouAEIOUaeiouAEIOUaeiouAOaoUuCc          ");
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const qsizetype at = from.indexOf(out[i]);
        if (at >= 0) {
            out[i] = to[at];
        }
    }
    return out;
}

QString CurrencyToDigits(int decimals, Currency amount)
{
    return RemoveSpecialChars(amount.toFixed(decimals), false);
}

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

QString DateToSQL(const QDate &date)
{
    return QLatin1Char('\'') + Datas::ToYMD(date.isValid() ? date : Datas::ZeroDate()) + QLatin1Char('\'');
}

QString DateTimeToSQL(const QDateTime &value)
{
    return QLatin1Char('\'') + Datas::ToYMDHMS(value.isValid() ? value : Datas::ZeroDateTime()) + QLatin1Char('\'');
}

QString FormatDateOrEmpty(const QDate &date, const QString &format)
{
    return Datas::IsZeroDate(date) ? QString() : date.toString(format);
}

QString FormatDateTimeOrEmpty(const QDateTime &value, const QString &format)
{
    return Datas::IsZeroDateTime(value) ? QString() : value.toString(format);
}

QDate DateOnly(const QDateTime &value)
{
    return value.date();
}

QString CurrencyToText(Currency amount)
{
    return amount.toPlain(QLatin1Char(','));
}

QString CurrencyToTextF(Currency amount, TFloatFormat format, int digits)
{
    switch (format) {
    case ffFixed:
        return amount.toFixed(digits, QLatin1Char(','));
    case ffNumber:
        return amount.toBrazilian(digits, true);
    case ffCurrency:
        return QStringLiteral("R$ ") + amount.toBrazilian(digits, true);
    case ffGeneral:
        break;
    }
    return CurrencyToText(amount);
}

QString CurrencyToSQL(Currency amount)
{
    return amount.toSql();
}

Currency TextToCurrency(const QString &text)
{
    QString s = text;
    s.remove(QLatin1Char('.'));
    bool ok = false;
    const Currency value = Currency::fromBrazilian(s, &ok);
    return ok ? value : Currency();
}

int TextToInteger(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) {
        textHelpersNotInteger(text);
    }
    return value;
}

int TextToIntegerDef(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

qint64 TextToInt64(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

QString MonthName(int month, int kind)
{
    static const char *const names[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                        "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    if (month < 1 || month > 12) {
        return QString();
    }
    const QString name = QString::fromUtf8(names[month - 1]);
    return kind == 1 ? name.toUpper() : kind == 2 ? name.toLower() : name;
}

int MonthsBetween(const QDate &start, const QDate &end)
{
    if (end < start) {
        return 0;
    }
    int months = (end.year() - start.year()) * 12 + end.month() - start.month();
    if (!(start.day() < end.day())) {
        --months;
    }
    return months;
}

QString ValueInWords(Currency amount, bool withCurrency)
{
    // Nine integer digits are all the groups below can name; past them the words would be wrong.
    const Currency rounded = amount.rounded(2);
    if (rounded < Currency() || rounded > Currency::fromRaw(9999999999900LL)) {
        throw Exception(QStringLiteral("ValueInWords: ") + QLatin1Char('\r') +
                        QStringLiteral("Valor fora do intervalo de 0 a 999.999.999,99."));
    }
    const QString text = rounded.toFixed(2).rightJustified(12, QLatin1Char('0'));
    const QString millions = textHelpersHundredsInWords(text.mid(0, 3));
    const QString thousands = textHelpersHundredsInWords(text.mid(3, 3));
    const QString units = textHelpersHundredsInWords(text.mid(6, 3));
    QString cents = textHelpersHundredsInWords(QLatin1Char('0') + text.mid(10, 2));
    if (cents.isEmpty()) {
        cents = QStringLiteral("Zero");
    }
    QString result;
    if (!millions.isEmpty()) {
        result += millions +
                  (text.mid(0, 3) == QLatin1String("001") ? QStringLiteral(" Milhão") : QStringLiteral(" Milhões"));
    }
    if (!thousands.isEmpty()) {
        result += (millions.isEmpty() ? QString() : QStringLiteral(" e")) + QLatin1Char(' ') + thousands +
                  QStringLiteral(" Mil");
    }
    if (!units.isEmpty()) {
        result += (thousands.isEmpty() ? QString() : QStringLiteral(" e")) + QLatin1Char(' ') + units;
    }
    if (withCurrency) {
        if (!millions.isEmpty() || !thousands.isEmpty() || !units.isEmpty()) {
            result += QStringLiteral(" Reais e");
        }
        result += QLatin1Char(' ') + cents +
                  (cents == QLatin1String("Um") ? QStringLiteral(" Centavo") : QStringLiteral(" Centavos"));
    }
    return result.trimmed();
}

QDate StrToDateByFormat(const QString &mask, const QString &text)
{
    if (text.trimmed().isEmpty()) {
        return Datas::ZeroDate();
    }
    if (mask.size() != text.size()) {
        throw EConvertError(textHelpersFormatMismatch());
    }
    const QString dayPart = textHelpersMaskPart(mask, text, QLatin1Char('d'));
    const QString monthPart = textHelpersMaskPart(mask, text, QLatin1Char('m'));
    const QString yearPart = textHelpersMaskPart(mask, text, QLatin1Char('y'));
    // Only blanks and separators, as an empty masked date edit shows it.
    if (dayPart.isEmpty() && monthPart.isEmpty() && yearPart.isEmpty()) {
        return Datas::ZeroDate();
    }
    bool ok = false;
    int day = textHelpersPartNumber(dayPart, &ok);
    if (day != 0 && dayPart.size() > 2) {
        throw EConvertError(QStringLiteral("O dia deve conter ate 2 dígitos."));
    }
    if (day == 0) {
        day = 1;
    }
    int month = textHelpersPartNumber(monthPart, &ok);
    if (month != 0 && monthPart.size() > 2) {
        throw EConvertError(QStringLiteral("O mês deve conter ate 2 dígitos."));
    }
    if (month == 0) {
        month = 1;
    }
    const int currentYear = QDate::currentDate().year();
    int year = textHelpersPartNumber(yearPart, &ok);
    if (year == 0) {
        year = currentYear;
    } else if (yearPart.size() == 2) {
        year += currentYear / 100 * 100;
    } else if (yearPart.size() != 4) {
        throw EConvertError(QStringLiteral("O ano deve conter 2 ou 4 dígitos."));
    }
    const QDate date(year, month, day);
    if (!date.isValid()) {
        throw EConvertError(QStringLiteral("Não é uma data válida."));
    }
    return date;
}

QTime StrToTimeByFormat(const QString &mask, const QString &text)
{
    if (text.trimmed().isEmpty()) {
        return QTime(0, 0);
    }
    if (mask.size() != text.size()) {
        throw EConvertError(textHelpersFormatMismatch());
    }
    const int h =
        textHelpersTimePart(mask, text, QLatin1Char('h'), QStringLiteral("A hora deve conter ate 2 dígitos."));
    const int n =
        textHelpersTimePart(mask, text, QLatin1Char('n'), QStringLiteral("Os minutos devem conter ate 2 dígitos."));
    const int s =
        textHelpersTimePart(mask, text, QLatin1Char('s'), QStringLiteral("Os segundos devem conter ate 2 dígitos."));
    const QTime time(h, n, s);
    if (!time.isValid()) {
        throw EConvertError(QStringLiteral("Não é uma hora válida."));
    }
    return time;
}

QDateTime StrToDateTimeByFormat(const QString &mask, const QString &text)
{
    return QDateTime(StrToDateByFormat(mask, text), StrToTimeByFormat(mask, text));
}

QString EAN13CheckDigit(const QString &digits)
{
    if (digits.size() < 12) {
        textHelpersNotInteger(digits);
    }
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        if (!textHelpersIsDigit(digits[i])) {
            textHelpersNotInteger(QString(digits[i]));
        }
        const int d = digits[i].unicode() - '0';
        sum += (i % 2 == 0) ? d : d * 3;
    }
    return QString::number((10 - sum % 10) % 10);
}

QString Modulo11Digit(const QString &digits, int highestWeight, const QString &fallback)
{
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (!textHelpersIsDigit(digits[i])) {
            textHelpersNotInteger(QString(digits[i]));
        }
        sum += (digits[i].unicode() - '0') * weight;
        weight = weight >= highestWeight ? 2 : weight + 1;
    }
    const int digit = 11 - sum % 11;
    return digit >= 10 ? fallback : QString::number(digit);
}

bool IsEven(qint64 value)
{
    return value % 2 == 0;
}

TTipoCobranca BankCodeToBoletoBank(const QString &bankNumber, int savingsKind)
{
    switch (TextToIntegerDef(bankNumber)) {
    case 1:
        return cobBancoDoBrasil;
    case 4:
        return cobBancoDoNordeste;
    case 33:
        return cobSantander;
    case 104:
        return savingsKind == 0 ? cobCaixaSicob : savingsKind == 1 ? cobCaixaEconomica : cobNenhum;
    case 237:
        return cobBradesco;
    case 341:
        return cobItau;
    case 399:
        return cobHSBC;
    case 748:
        return cobSicred;
    default:
        return cobNenhum;
    }
}

bool CSTUsesField(int cst, int fieldIndex, const QString &direction, bool ownDocument)
{
    const bool entry = direction == QLatin1String("E");
    if (fieldIndex >= 0 && fieldIndex <= 1) {
        if (!entry) {
            return textHelpersIn(cst, {0, 10, 20, 70, 900});
        }
        return ownDocument ? textHelpersIn(cst, {0, 10, 20, 70, 90, 900})
                           : textHelpersIn(cst, {0, 10, 20, 40, 41, 50, 70, 90, 101, 201, 500, 900});
    }
    if (fieldIndex >= 2 && fieldIndex <= 3) {
        if (!entry) {
            return textHelpersIn(cst, {0, 10, 20, 70, 900});
        }
        return ownDocument ? textHelpersIn(cst, {0, 10, 20, 70, 90, 101, 900})
                           : textHelpersIn(cst, {0, 10, 20, 40, 41, 50, 70, 90, 101, 201, 500, 900});
    }
    if (fieldIndex >= 4 && fieldIndex <= 8) {
        if (!entry) {
            return textHelpersIn(cst, {10, 30, 70, 201, 202, 203, 900});
        }
        return ownDocument ? textHelpersIn(cst, {10, 30, 70, 90, 201, 202, 203, 900})
                           : textHelpersIn(cst, {10, 30, 40, 41, 50, 60, 70, 90, 201, 202, 203, 300, 400, 500, 900});
    }
    if (fieldIndex >= 18 && fieldIndex <= 20) {
        return ownDocument ? textHelpersIn(cst, {0, 49, 50, 99})
                           : textHelpersBetween(cst, 0, 5) || textHelpersBetween(cst, 49, 55) || cst == 99;
    }
    if ((fieldIndex >= 21 && fieldIndex <= 23) || (fieldIndex >= 25 && fieldIndex <= 27)) {
        return textHelpersIn(cst, {1, 2, 98, 99}) || textHelpersBetween(cst, 49, 56) ||
               textHelpersBetween(cst, 60, 67) || textHelpersBetween(cst, 70, 75);
    }
    if (fieldIndex == 24 || fieldIndex == 28) {
        return textHelpersBetween(cst, 2, 9);
    }
    return false;
}
