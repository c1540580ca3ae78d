#include "core/NumberText.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"

namespace {

[[noreturn]] void NumberText_NotInteger(const QString &text)
{
    throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(text));
}

// The characters of `text` where the lower-case mask holds `letter`.
QString NumberText_MaskPart(const QString &mask, const QString &text, QChar letter)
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
int NumberText_PartNumber(const QString &part, bool *ok)
{
    bool good = false;
    int value = part.toInt(&good);
    *ok = good;
    return good ? value : 0;
}

int NumberText_TimePart(const QString &mask, const QString &text, QChar letter, const QString &tooLong)
{
    const QString part = NumberText_MaskPart(mask, text, letter);
    bool ok = false;
    const int value = NumberText_PartNumber(part, &ok);
    if (value == 0) {
        return 0;
    }
    if (part.size() > 2) {
        throw EConvertError(tooLong);
    }
    return value;
}

const QString &NumberText_FormatMismatch()
{
    static const QString message = QStringLiteral("O formato não confere com a string.");
    return message;
}

// Hundreds, tens and units of a three-digit group in words.
QString NumberText_HundredsInWords(const QString &group)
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

bool TextToCurrencyOk(const QString &text, Currency *value)
{
    QString s = text.trimmed();
    s.remove(QLatin1Char('.'));
    if (s.isEmpty()) {
        return false;
    }
    bool ok = false;
    const Currency lido = Currency::fromBrazilian(s, &ok);
    if (ok && value) {
        *value = lido;
    }
    return ok;
}

int TextToInteger(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) {
        NumberText_NotInteger(text);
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
    const QString millions = NumberText_HundredsInWords(text.mid(0, 3));
    const QString thousands = NumberText_HundredsInWords(text.mid(3, 3));
    const QString units = NumberText_HundredsInWords(text.mid(6, 3));
    QString cents = NumberText_HundredsInWords(QLatin1Char('0') + text.mid(10, 2));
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
        throw EConvertError(NumberText_FormatMismatch());
    }
    const QString dayPart = NumberText_MaskPart(mask, text, QLatin1Char('d'));
    const QString monthPart = NumberText_MaskPart(mask, text, QLatin1Char('m'));
    const QString yearPart = NumberText_MaskPart(mask, text, QLatin1Char('y'));
    // Only blanks and separators, as an empty masked date edit shows it.
    if (dayPart.isEmpty() && monthPart.isEmpty() && yearPart.isEmpty()) {
        return Datas::ZeroDate();
    }
    bool ok = false;
    int day = NumberText_PartNumber(dayPart, &ok);
    if (day != 0 && dayPart.size() > 2) {
        throw EConvertError(QStringLiteral("O dia deve conter ate 2 dígitos."));
    }
    if (day == 0) {
        day = 1;
    }
    int month = NumberText_PartNumber(monthPart, &ok);
    if (month != 0 && monthPart.size() > 2) {
        throw EConvertError(QStringLiteral("O mês deve conter ate 2 dígitos."));
    }
    if (month == 0) {
        month = 1;
    }
    const int currentYear = QDate::currentDate().year();
    int year = NumberText_PartNumber(yearPart, &ok);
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
        throw EConvertError(NumberText_FormatMismatch());
    }
    const int h =
        NumberText_TimePart(mask, text, QLatin1Char('h'), QStringLiteral("A hora deve conter ate 2 dígitos."));
    const int n =
        NumberText_TimePart(mask, text, QLatin1Char('n'), QStringLiteral("Os minutos devem conter ate 2 dígitos."));
    const int s =
        NumberText_TimePart(mask, text, QLatin1Char('s'), QStringLiteral("Os segundos devem conter ate 2 dígitos."));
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
