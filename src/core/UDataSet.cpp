/*
 * Runs a query, keeps its rows in memory and lets one row at a time be edited and written back to
 * MySQL. Opening binds the parameters, matches the result's columns to the fields, loads the rows
 * and fills the calculated fields. Fields hold no value of their own: they read and write through
 * the dataset, which points them at the row being calculated, the edit buffer or the current row.
 * Posting runs the statement first and copies the buffer into the rows only when it succeeds. Each
 * move or change then tells the detail datasets, which reopen when their parameters differ. The
 * helpers at the end rewrite SQL by fixed line places, so they depend on that layout.
 */
#include "core/UDataSet.h"

#include "core/DateHelpers.h"
#include "core/UComandosPreparados.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <atomic>
#include <climits>

namespace {

// MySQL column type codes that Qt reports through QSqlField::typeID().
constexpr int UDataSet_MysqlDecimal = 0;
constexpr int UDataSet_MysqlNewDecimal = 246;

// Doubling a backquote inside the name keeps it from ending the quoted name early: a`b becomes
// `a``b`.
QString UDataSet_QuoteIdent(const QString &name)
{
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

// True for the statement that the sharing code opens to insert rows: its condition line is the
// constant-false "(1=2)" alone, so no row is ever returned, whatever the data. A union is left
// out: the condition stops only its first part.
bool UDataSet_NoRows(const QStringList &sql)
{
    if (sql.size() < 6 || !sql.at(4).trimmed().isEmpty() || sql.at(5).trimmed() != QLatin1String("WHERE (1=2)")) {
        return false;
    }
    static const QRegularExpression uniao(QStringLiteral("\\bUNION\\b"), QRegularExpression::CaseInsensitiveOption);
    // The word looked for by its letters first: the expression runs only on a line that has them.
    return !std::any_of(sql.cbegin(), sql.cend(), [](const QString &l) {
        return l.contains(QLatin1String("union"), Qt::CaseInsensitive) && l.contains(uniao);
    });
}

// Whether `text` is `lines` joined by line breaks.
bool UDataSet_Joined(const QStringList &lines, const QString &text)
{
    // Walks the text once instead of building the joined string. For the lines "a" and "b" against
    // "a\nb", pos goes 0, 1, 2, 3 and ends at the size, so they match. An empty list matches only
    // an empty text.
    qsizetype pos = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            if (pos >= text.size() || text.at(pos) != QLatin1Char('\n')) {
                return false;
            }
            ++pos;
        }
        const QString &line = lines.at(i);
        // The length is compared first because sliced() requires the range to lie inside the text.
        if (text.size() - pos < line.size() || QStringView(text).sliced(pos, line.size()) != QStringView(line)) {
            return false;
        }
        pos += line.size();
    }
    return pos == text.size();
}

bool UDataSet_IsIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Unsigned int goes to the 64-bit kind because its upper half does not fit an int. Decimal and
// floating columns can both arrive as Double, so the column's type code decides: decimals become
// ftBCD, which is held as exact text, and the others ftFloat.
TDBFieldType UDataSet_TypeOf(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
        return TDBFieldType::ftInteger;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return TDBFieldType::ftLargeint;
    case QMetaType::Float:
    case QMetaType::Double:
        return (f.typeID() == UDataSet_MysqlDecimal || f.typeID() == UDataSet_MysqlNewDecimal) ? TDBFieldType::ftBCD
                                                                                               : TDBFieldType::ftFloat;
    case QMetaType::QDate:
        return TDBFieldType::ftDate;
    case QMetaType::QTime:
        return TDBFieldType::ftTime;
    case QMetaType::QDateTime:
        return TDBFieldType::ftDateTime;
    case QMetaType::QByteArray:
        return TDBFieldType::ftBlob;
    default:
        return TDBFieldType::ftString;
    }
}

// A value for binding: our money type goes as its exact decimal text.
QVariant UDataSet_Bindable(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        return v.value<Currency>().toSql();
    }
    return v;
}

// Trailing zeros of a decimal text dropped, the point replaced by the locale's separator.
QString UDataSet_PlainDecimal(QString text, QChar point)
{
    // Only a text with a point is trimmed, so "100" keeps its zeros. "12.500" becomes "12.5", and
    // "3.00" becomes "3." and then "3".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(QLatin1Char('.'))) {
            text.chop(1);
        }
    }
    return text.replace(QLatin1Char('.'), point);
}

// Pads or cuts the decimals and does not round: with two decimals and a comma, "2.5" gives "2,50"
// and "2.999" gives "2,99". With zero or fewer decimals only the whole part remains.
QString UDataSet_FixedDecimal(const QString &text, int decimals, QChar point)
{
    QString intPart = text;
    QString frac;
    const int dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = text.left(dot);
        frac = text.mid(dot + 1);
    }
    if (decimals <= 0) {
        return intPart;
    }
    frac = frac.leftJustified(decimals, QLatin1Char('0'), true);
    return intPart + point + frac;
}

// Directs field access to one row for as long as a calculation runs. The destructor resets the
// flag and the pointer even when the handler raises, otherwise later reads would keep going to
// that row. It resets them to false and null, not to their former values, so two guards on one
// dataset must not be nested.
class UDataSet_CalcGuard
{
public:
    UDataSet_CalcGuard(bool &flag, QVector<QVariant> *&row, QVector<QVariant> *target) : m_flag(flag), m_row(row)
    {
        m_flag = true;
        m_row = target;
    }
    ~UDataSet_CalcGuard()
    {
        m_flag = false;
        m_row = nullptr;
    }

private:
    bool &m_flag;
    QVector<QVariant> *&m_row;
};

} // namespace

// ---------------------------------------------------------------- free helpers

namespace {
// Atomic so that conflicts noted from several threads at once are all counted.
std::atomic<qint64> UDataSet_Conflitos{0};
} // namespace

qint64 ConflitosDeBloqueio()
{
    return UDataSet_Conflitos.load();
}

// Counts the error only when its native code is one of the two compared here; any other returns
// false and leaves the counter alone. SQLErrorText calls this too, so code that builds that text
// must not note the same error again.
bool NotarConflitoDeBloqueio(const QSqlError &error)
{
    const QString codigo = error.nativeErrorCode();
    if (codigo != QLatin1String("1213") && codigo != QLatin1String("1205")) {
        return false;
    }
    ++UDataSet_Conflitos;
    return true;
}

// Has a side effect besides the text: a lock conflict is counted each time this is called, so call
// it once per failure. The server's own text is preferred, and the general Qt text serves when
// that is empty.
QString SQLErrorText(const QSqlError &error)
{
    NotarConflitoDeBloqueio(error);
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) {
        text = error.text().trimmed();
    }
    return QStringLiteral("SQL Error: ") + text;
}

// Scans the text once and replaces each :name with "?", adding the name to the list at each
// occurrence, repeats included, so that list places equal binding places. "a = :x AND b = ':y'"
// becomes "a = ? AND b = ':y'" with the single name x. Quoted parts and comments are copied
// unchanged, and `names` may be null when only the text is wanted.
QString SQLNamedToPositional(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // A quoted text or name: copied as it stands, with doubled and backslashed quotes.
            out += c;
            ++i;
            while (i < n) {
                const QChar d = sql[i];
                out += d;
                ++i;
                // A backslash escapes the next character in quoted texts but not in backquoted
                // names. Copying that character here keeps an escaped quote from ending the text,
                // after which a colon inside it would be taken for a parameter.
                if (d == QLatin1Char('\\') && c != QLatin1Char('`') && i < n) {
                    out += sql[i];
                    ++i;
                } else if (d == c) {
                    // Two quotes in a row stand for one inside the text, so 'a''b' is still a
                    // single text and the scan goes on.
                    if (i < n && sql[i] == c) {
                        out += sql[i];
                        ++i;
                    } else {
                        break;
                    }
                }
            }
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            // A block comment is copied whole, since a colon inside it names no parameter. One
            // that is never closed runs to the end of the text.
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if ((c == QLatin1Char('#')) ||
                   (c == QLatin1Char('-') && i + 2 < n && sql[i + 1] == QLatin1Char('-') && sql[i + 2].isSpace())) {
            // Two dashes start a comment in MySQL only when a space or control character follows,
            // so "a--1" is still an expression. The line break is not consumed here; the next pass
            // copies it.
            int end = sql.indexOf(QLatin1Char('\n'), i);
            if (end < 0) {
                end = n;
            }
            out += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_')) &&
                   (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
            // The name runs over letters, digits and underscores but must begin with a letter or
            // underscore. So the colon of ":=" and of "10:30" is copied as it stands, and so are
            // both colons of "::".
            int j = i + 1;
            while (j < n && UDataSet_IsIdentChar(sql[j])) {
                ++j;
            }
            if (names) {
                names->append(sql.mid(i + 1, j - i - 1));
            }
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Runs a text with no parameters directly; otherwise prepares it and binds by position. `param` is
// called once per occurrence, in the order of the text, and openInternal relies on that order. An
// absent `param` binds NULL. Raises on a failure to prepare or to run.
void ExecNamedSQL(QSqlQuery &q, const QString &sql, const std::function<QVariant(const QString &)> &param)
{
    QStringList names;
    const QString positional = SQLNamedToPositional(sql, &names);
    bool ok = false;
    if (names.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(positional);
        if (ok) {
            for (const QString &name : names) {
                q.addBindValue(UDataSet_Bindable(param ? param(name) : QVariant()));
            }
            ok = q.exec();
        }
    }
    if (!ok) {
        throw Exception(SQLErrorText(q.lastError()));
    }
}

TConsultaPreparada::TConsultaPreparada() = default;
TConsultaPreparada::~TConsultaPreparada() = default;

// Keeps one prepared statement and runs it again while the text and driver stay the same. The
// query returned belongs to this object, so its rows must be read before the next call, which runs
// or replaces it.
QSqlQuery &TConsultaPreparada::Executar(TConexao &conexao, const QString &sql, const QVariantMap &parametros)
{
    QSqlDatabase db = conexao.Db();
    for (int tentativa = 0;; ++tentativa) {
        // Any first failure leads to a second turn with a newly prepared statement, because the
        // kept one may have been lost with its session. Only a failure on that second turn is
        // raised.
        if (!m_q || m_sql != sql || m_q->driver() != db.driver() || tentativa > 0) {
            m_q = std::make_unique<QSqlQuery>(db);
            m_q->setForwardOnly(true);
            m_q->setNumericalPrecisionPolicy(QSql::HighPrecision);
            // Cleared before preparing, so the names start empty and the old text is not left
            // beside a statement that was not prepared for it.
            m_sql.clear();
            m_nomes.clear();
            if (!m_q->prepare(SQLNamedToPositional(sql, &m_nomes))) {
                const QString erro = SQLErrorText(m_q->lastError());
                m_q.reset();
                throw Exception(erro);
            }
            m_sql = sql;
        }
        // A name used twice has two places and receives the same value in both. The map is
        // searched with the exact spelling, and a name it lacks is bound as NULL.
        for (int i = 0; i < m_nomes.size(); ++i) {
            m_q->bindValue(i, UDataSet_Bindable(parametros.value(m_nomes.at(i))));
        }
        if (m_q->exec()) {
            return *m_q;
        }
        if (tentativa > 0) {
            const QString erro = SQLErrorText(m_q->lastError());
            m_q.reset();
            throw Exception(erro);
        }
    }
}

// Finds the main table, which decides the catalogue read and the target of automatic posts. The
// first line beginning with "from" wins: "FROM vendas v" loses five characters and is cut at the
// space, giving "vendas". Without such a line the first FROM anywhere is searched, and failing
// that the last line is cut in the same way. The result is in lower case.
QString TableFromSQLLines(const QStringList &lines)
{
    if (lines.isEmpty()) {
        return QString();
    }
    QString line = lines.last();
    bool found = false;
    for (const QString &l : lines) {
        if (l.left(4).toLower() == QLatin1String("from")) {
            line = l;
            found = true;
            break;
        }
    }
    if (!found) {
        // A text not laid out in lines ("SELECT * FROM t WHERE ..."): the word after its first FROM.
        static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([^\\s,;()]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = from.match(lines.join(QLatin1Char(' ')));
        if (m.hasMatch()) {
            return m.captured(1).remove(QLatin1Char('`')).toLower();
        }
    }
    QString rest = line.mid(5);
    const int space = rest.indexOf(QLatin1Char(' '));
    if (space >= 0) {
        rest = rest.left(space);
    }
    return rest.toLower();
}

// ---------------------------------------------------------------- TField

QVariant TField::Value() const
{
    const QVariant *s = m_dataSet->slot(this);
    return s ? *s : QVariant();
}

// Reads the row in m_rows, which an edit leaves untouched until the statement has succeeded. This
// is what lets :old_ parameters find the stored row after its key was changed in the buffer.
// During an insert there is no stored row, so the result is null.
QVariant TField::OldValue() const
{
    const TDataSet *ds = m_dataSet;
    if (ds->m_state == TDataSetState::dsInsert || ds->m_recNo < 0 || m_index < 0) {
        return QVariant();
    }
    return ds->m_rows[ds->m_recNo][m_index];
}

bool TField::IsNull() const
{
    return Value().isNull();
}

bool TField::readOnly() const
{
    return ReadOnly || m_kind == TFieldKind::fkCalculated || m_dataSet->ReadOnly;
}

// Brings a value to the type in which readRow stores the same kind of column. autoModify compares
// buffer and row directly, so a value left in another type could look like a change. Blank text
// given to a number or date field means NULL.
QVariant TField::normalized(const QVariant &v) const
{
    if (!v.isValid() || v.isNull()) {
        return QVariant();
    }
    const bool isCurrency = v.metaType() == QMetaType::fromType<Currency>();
    const bool isText = v.metaType() == QMetaType::fromType<QString>();
    if (isText && v.toString().trimmed().isEmpty() && m_type != TDBFieldType::ftString &&
        m_type != TDBFieldType::ftUnknown && m_type != TDBFieldType::ftBlob) {
        return QVariant();
    }
    switch (m_type) {
    case TDBFieldType::ftString:
        // An empty text is no value: the column gets NULL.
        return v.toString().isEmpty() ? QVariant() : QVariant(v.toString());
    case TDBFieldType::ftInteger:
        // raw() counts in units of 1/Scale. Rounding comes before the division because integer
        // division would only cut: 2.99 gives 3, not 2.
        return isCurrency ? int(v.value<Currency>().rounded(0).raw() / Currency::Scale) : v.toInt();
    case TDBFieldType::ftLargeint:
        return isCurrency ? qlonglong(v.value<Currency>().rounded(0).raw() / Currency::Scale) : v.toLongLong();
    case TDBFieldType::ftFloat:
        return isCurrency ? v.value<Currency>().toDouble() : v.toDouble();
    case TDBFieldType::ftBCD:
        // Decimals are held as text. A double goes through Currency first so that its binary tail
        // does not reach the stored text; other values are taken as trimmed text.
        if (isCurrency) {
            return v.value<Currency>().toSql();
        }
        if (v.metaType() == QMetaType::fromType<double>() || v.metaType() == QMetaType::fromType<float>()) {
            return Currency::fromDouble(v.toDouble()).toSql();
        }
        return v.toString().trimmed();
    case TDBFieldType::ftDate:
        return v.toDate();
    case TDBFieldType::ftTime:
        return v.toTime();
    case TDBFieldType::ftDateTime:
        return v.metaType() == QMetaType::fromType<QDate>() ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
    default:
        return v;
    }
}

void TField::SetValue(const QVariant &value)
{
    TDataSet *ds = m_dataSet;
    // While fields are being calculated, writes go to the row under calculation, which may be any
    // loaded row, and only calculated fields accept them. Returning here also skips fieldSet,
    // which would mark the record modified and could start the calculation again.
    if (ds->m_calculating) {
        if (m_kind != TFieldKind::fkCalculated) {
            throw Exception(
                QStringLiteral("TField.SetValue: \rO campo %1 não pode ser alterado ao calcular.").arg(m_name));
        }
        (*ds->m_calcRow)[m_index] = normalized(value);
        return;
    }
    if (ds->m_state != TDataSetState::dsEdit && ds->m_state != TDataSetState::dsInsert) {
        throw Exception(QStringLiteral("TField.SetValue: \rO dataset %1 não está em edição (campo %2).")
                            .arg(ds->objectName(), m_name));
    }
    // Tests the field's own flag only; a read-only dataset is stopped earlier, in Append and Edit.
    if (ReadOnly) {
        throw Exception(QStringLiteral("TField.SetValue: \rO campo %1 não pode ser alterado.").arg(m_name));
    }
    // Only the buffer changes. The row in m_rows keeps its old value until Post, so Cancel has
    // nothing to undo there.
    ds->m_buffer[m_index] = normalized(value);
    ds->fieldSet(this);
}

void TField::SetAsCurrency(Currency v)
{
    // Passed as Currency, not as a number, so that normalized() can turn it into exact decimal
    // text without going through a double.
    SetValue(QVariant::fromValue(v));
}

// Gives the text for people, in the locale's form, not for SQL. Decimals lose their trailing
// zeros, so "12.500" reads "12,5" where the separator is a comma. Floats show up to 15 significant
// digits without group separators, and null gives an empty text.
QString TField::TextOf(const QVariant &v) const
{
    if (v.isNull() || !v.isValid()) {
        return QString();
    }
    const QLocale loc;
    switch (m_type) {
    case TDBFieldType::ftBCD:
        return UDataSet_PlainDecimal(v.toString(), loc.decimalPoint().at(0));
    case TDBFieldType::ftFloat:
        return loc.toString(v.toDouble(), 'g', 15).remove(loc.groupSeparator());
    case TDBFieldType::ftInteger:
    case TDBFieldType::ftLargeint:
        return QString::number(v.toLongLong());
    case TDBFieldType::ftDate:
        return Datas::ToBR(v.toDate());
    case TDBFieldType::ftDateTime:
        return Datas::ToBRDateTime(v.toDateTime());
    case TDBFieldType::ftTime:
        return Datas::ToHMS(v.toTime());
    case TDBFieldType::ftBlob:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

QString TField::AsString() const
{
    return TextOf(Value());
}

// A decimal with a Precision shows exactly that many places: "12.5" with Precision 2 reads "12,50"
// in a comma locale, where AsString gives "12,5". Other values read as in TextOf.
QString TField::DisplayTextOf(const QVariant &v) const
{
    if (m_type == TDBFieldType::ftBCD && !v.isNull() && Precision > 0) {
        return UDataSet_FixedDecimal(v.toString(), Precision, QLocale().decimalPoint().at(0));
    }
    return TextOf(v);
}

int TField::AsInteger() const
{
    return int(AsInt64());
}

// Null reads as 0. Decimals and floats are rounded to a whole number instead of being cut, and a
// text that is no number gives 0 without an error.
qint64 TField::AsInt64() const
{
    const QVariant v = Value();
    if (v.isNull()) {
        return 0;
    }
    switch (m_type) {
    case TDBFieldType::ftBCD:
        return AsCurrency().rounded(0).raw() / Currency::Scale;
    case TDBFieldType::ftFloat:
        return qRound64(v.toDouble());
    default:
        return v.toLongLong();
    }
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    return v.isNull() ? 0.0 : v.toDouble();
}

// Null reads as a default Currency. Integers and money convert without a double between, while
// float fields have to pass through one.
Currency TField::AsCurrency() const
{
    const QVariant v = Value();
    if (v.isNull()) {
        return Currency();
    }
    if (v.metaType() == QMetaType::fromType<Currency>()) {
        return v.value<Currency>();
    }
    switch (m_type) {
    case TDBFieldType::ftInteger:
    case TDBFieldType::ftLargeint:
        return Currency(qint64(v.toLongLong()));
    case TDBFieldType::ftFloat:
        return Currency::fromDouble(v.toDouble());
    default: {
        // The exact reading of decimal text is tried first, because going through a double may
        // lose digits. The double is the second attempt, and a text that fails both raises instead
        // of passing for zero.
        bool ok = false;
        const Currency c = Currency::fromSql(v.toString(), &ok);
        if (ok) {
            return c;
        }
        bool okD = false;
        const double d = v.toString().toDouble(&okD);
        if (okD) {
            return Currency::fromDouble(d);
        }
        throw EConvertError(QStringLiteral("'%1' não é um valor válido").arg(v.toString()));
    }
    }
}

// A plain date becomes midnight of that day, and text goes through the project's own reader. Null
// gives an invalid QDateTime.
QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.isNull()) {
        return QDateTime();
    }
    if (v.metaType() == QMetaType::fromType<QDate>()) {
        return QDateTime(v.toDate(), QTime(0, 0));
    }
    if (v.metaType() == QMetaType::fromType<QString>()) {
        return Datas::FromYMDHMS(v.toString());
    }
    return v.toDateTime();
}

QDate TField::AsDate() const
{
    const QVariant v = Value();
    if (v.metaType() == QMetaType::fromType<QDate>()) {
        return v.toDate();
    }
    return AsDateTime().date();
}

bool TField::AsBoolean() const
{
    // True only for "S", with case and outer blanks ignored. Null, "N", "1" and "true" all read as
    // false.
    return Value().toString().trimmed().toUpper() == QLatin1String("S");
}

// Listens to two signals because a value also changes when the dataset moves to another row, which
// announces RecordChanged and no FieldChanged. The callback may therefore run although the value
// is the same. The connections end when the context or the dataset is destroyed.
void TField::OnChanged(QObject *context, std::function<void()> onChange) const
{
    const TField *self = this;
    QObject::connect(m_dataSet, &TDataSet::FieldChanged, context, [self, onChange](TField *f) {
        if (f == self) {
            onChange();
        }
    });
    QObject::connect(m_dataSet, &TDataSet::RecordChanged, context, [onChange] { onChange(); });
}

// ---------------------------------------------------------------- TDataSet

TDataSet::TDataSet(TConexao *connection, QObject *parent) : QObject(parent), m_connection(connection) {}

// Leaves the master's list so that no dead entry stays in it.
TDataSet::~TDataSet()
{
    if (m_master) {
        m_master->m_details.removeAll(QPointer<TDataSet>(this));
    }
}

// The catalogue data and the prepared statements belong to the old connection, so both are dropped
// along with the rows.
void TDataSet::SetConnection(TConexao *connection)
{
    Close();
    m_connection = connection;
    m_tableInfo = TTableInfo();
    m_prepared.clear();
}

void TDataSet::SetSQL(const QStringList &lines)
{
    // Changing the text closes the dataset and loses any unposted edit. The catalogue data stays
    // when the main table is the same, so changing a filter or an order costs no new catalogue
    // read.
    Close();
    if (TableFromSQLLines(lines) != TableFromSQLLines(m_sql)) {
        m_tableInfo = TTableInfo();
    }
    m_sql = lines;
}

void TDataSet::SetSQL(const QString &text)
{
    QString t = text;
    // Line endings are made uniform before the split. A carriage return left at a line's end would
    // keep an empty line from testing as empty in the helpers that work by line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    SetSQL(t.split(QLatin1Char('\n')));
}

QStringList TDataSet::ParamNames() const
{
    QStringList names;
    SQLNamedToPositional(SQLText(), &names);
    // Removes repeats without regard to case and keeps the first spelling, unlike the raw list,
    // which has one entry per occurrence.
    QStringList unique;
    for (const QString &n : names) {
        if (!unique.contains(n, Qt::CaseInsensitive)) {
            unique << n;
        }
    }
    return unique;
}

void TDataSet::SetParam(const QString &name, const QVariant &value)
{
    // Stored in lower case, as each reader of m_params looks names up in lower case.
    m_params.insert(name.toLower(), value);
}

QVariant TDataSet::Param(const QString &name) const
{
    return m_params.value(name.toLower());
}

// Moves this dataset from the old master's list to the new one's and reopens nothing. Clearing the
// remembered values makes the next notice from the master reopen an active detail that has
// parameters.
void TDataSet::SetMasterSource(TDataSet *master)
{
    if (m_master) {
        m_master->m_details.removeAll(QPointer<TDataSet>(this));
    }
    m_master = master;
    if (master) {
        master->m_details.append(QPointer<TDataSet>(this));
    }
    m_lastMasterParams.clear();
}

QVariantList TDataSet::currentMasterParams() const
{
    QVariantList values;
    if (!m_master) {
        return values;
    }
    for (const QString &name : ParamNames()) {
        const TField *f = m_master->Active() ? m_master->FindField(name) : nullptr;
        values << (f ? f->Value() : QVariant());
    }
    return values;
}

// Returns one value per occurrence, matching the "?" places of the statement. A field of the open
// master wins over a value given by SetParam, which serves only for names the master does not
// have.
QVariantList TDataSet::openParams(const QStringList &names) const
{
    QVariantList values;
    for (const QString &name : names) {
        const TField *mf = (m_master && m_master->Active()) ? m_master->FindField(name) : nullptr;
        if (m_master && (mf || !m_params.contains(name.toLower()))) {
            // A detail's parameter comes from its master's current row; none when it has none.
            values << (mf ? mf->Value() : QVariant());
        } else {
            values << m_params.value(name.toLower());
        }
    }
    return values;
}

void TDataSet::masterChanged()
{
    if (!Active()) {
        return;
    }
    // Reopens only when the values taken from the master differ, so moving between master rows
    // with equal values costs no query. A closed detail stays closed.
    const QVariantList now = currentMasterParams();
    if (now == m_lastMasterParams) {
        return;
    }
    // A pending change in the detail is posted before its rows are replaced. If that post raises,
    // the detail keeps its rows and its edit.
    checkBrowseMode();
    Close();
    Open();
}

void TDataSet::notifyDetails()
{
    // Works on a copy because reopening a detail runs handlers that may attach or detach details,
    // which would alter the list during the loop.
    const QList<QPointer<TDataSet>> details = m_details;
    for (const QPointer<TDataSet> &d : details) {
        if (d) {
            d->masterChanged();
        }
    }
}

void TDataSet::requireActive(const char *op) const
{
    if (!Active()) {
        throw Exception(
            QStringLiteral("TDataSet.%1: \rO dataset %2 está fechado.").arg(QLatin1String(op), objectName()));
    }
}

// Returns null for an unknown name, for callers that can do without the field; FieldByName raises
// instead. Case does not matter.
TField *TDataSet::FindField(const QString &name) const
{
    for (const auto &f : m_fields) {
        if (f->m_name.compare(name, Qt::CaseInsensitive) == 0) {
            return f.get();
        }
    }
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f) {
        throw Exception(QStringLiteral("%1: Campo '%2' não encontrado").arg(objectName(), name));
    }
    return f;
}

// Allowed only while closed, since loaded rows are sized by the number of fields. A field that
// already exists is kept and changed, so pointers to it stay valid. A type given here is not
// replaced by the column's type in bindFields.
TField *TDataSet::AddField(const QString &name, TFieldKind kind, TDBFieldType type)
{
    if (Active()) {
        throw Exception(QStringLiteral("TDataSet.AddField: \rO dataset %1 está aberto.").arg(objectName()));
    }
    TField *f = FindField(name);
    if (!f) {
        m_fields.push_back(std::unique_ptr<TField>(new TField(this, name, kind)));
        f = m_fields.back().get();
        f->m_index = int(m_fields.size()) - 1;
    }
    f->m_kind = kind;
    f->m_persistent = true;
    if (type != TDBFieldType::ftUnknown) {
        f->m_type = type;
    }
    return f;
}

QVariant *TDataSet::slot(const TField *f)
{
    return const_cast<QVariant *>(static_cast<const TDataSet *>(this)->slot(f));
}

// Decides which copy of a record a field sees, and the order of the tests matters. The row being
// calculated comes first, because calculation also runs over rows that are not current. The buffer
// of an edit or insert follows, then the current row. Null means no row. The pointer is good only
// until the rows or the buffer change.
const QVariant *TDataSet::slot(const TField *f) const
{
    if (f->m_index < 0) {
        return nullptr;
    }
    if (m_calculating && m_calcRow) {
        return &(*m_calcRow)[f->m_index];
    }
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) {
        return &m_buffer[f->m_index];
    }
    if (m_recNo >= 0 && m_recNo < m_rows.size()) {
        return &m_rows[m_recNo][f->m_index];
    }
    return nullptr;
}

// Reads the stored rows and not the buffer, so a row under edit gives the values it had before the
// edit.
QVariant TDataSet::RowValue(int row, const TField *field) const
{
    if (row < 0 || row >= m_rows.size() || !field || field->m_index < 0) {
        return QVariant();
    }
    return m_rows[row][field->m_index];
}

// Matches the result's columns to the fields by name and creates fields for new columns. Existing
// TField objects are reused on each open, so code may hold pointers to them, but their indexes can
// change here. It must run before rows are read, since those are laid out by index.
void TDataSet::bindFields(const QSqlRecord &rec)
{
    // Fields that the new result lacks must not keep a column number from an earlier open, or
    // readRow would take another column's value.
    for (auto &f : m_fields) {
        f->m_column = -1;
    }
    bool anyNew = false;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField sf = rec.field(i);
        // Bound before to the same columns, the field of column i sits at place i: looked up by
        // name only when it does not (no two fields share a name).
        TField *f =
            size_t(i) < m_fields.size() && m_fields[size_t(i)]->m_name.compare(sf.name(), Qt::CaseInsensitive) == 0
                ? m_fields[size_t(i)].get()
                : FindField(sf.name());
        if (!f) {
            m_fields.push_back(std::unique_ptr<TField>(new TField(this, sf.name(), TFieldKind::fkData)));
            f = m_fields.back().get();
            f->m_index = int(m_fields.size()) - 1;
        }
        if (f->m_kind == TFieldKind::fkCalculated || f->m_column >= 0) {
            continue; // a second column of the same name: the first one wins
        }
        f->m_column = i;
        const TDBFieldType type = UDataSet_TypeOf(sf);
        if (!f->m_persistent || f->m_type == TDBFieldType::ftUnknown) {
            f->m_type = type;
        }
        // Size, width and the other flags are taken from the column once in a field's life, so
        // later settings made by the program survive reopening.
        if (!f->m_metaApplied) {
            f->m_metaApplied = true;
            anyNew = true;
            f->Precision = qMax(0, sf.precision());
            f->AutoGenerated = f->AutoGenerated || sf.isAutoValue();
            f->Required = sf.requiredStatus() == QSqlField::Required && !f->AutoGenerated;
            if (f->m_type == TDBFieldType::ftString) {
                // The driver gives the length in bytes of utf8mb4 (four per character).
                f->Size = sf.length() > 0 ? int(sf.length() / 4) : 0;
            }
            if (!f->m_persistent) {
                switch (f->m_type) {
                case TDBFieldType::ftString:
                    f->DisplayWidth = f->Size > 0 ? f->Size : 20;
                    break;
                case TDBFieldType::ftDateTime:
                    f->DisplayWidth = 18;
                    break;
                default:
                    f->DisplayWidth = 10;
                    break;
                }
            }
        }
    }
    // Fields follow the result's columns; calculated fields and fields the result lacks come after.
    std::stable_sort(m_fields.begin(), m_fields.end(), [](const auto &a, const auto &b) {
        // INT_MAX sends fields without a column to the end, and the stable sort keeps those in the
        // order they already had.
        const int ca = a->m_column < 0 ? INT_MAX : a->m_column;
        const int cb = b->m_column < 0 ? INT_MAX : b->m_column;
        return ca < cb;
    });
    // The index is the field's place inside every row, so it must follow the sort before any row
    // is read.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->m_index = int(i);
    }
    // Runs only when this open met a field for the first time, so a reopen does not undo changes
    // made to Required or Size.
    if (anyNew && !ReadOnly) {
        // Columns with a default are not required, and text sizes are the declared ones. A
        // read-only dataset never posts: it is spared the catalogue read on every open.
        try {
            const TTableInfo &info = tableInfo();
            for (auto &f : m_fields) {
                if (f->m_column < 0) {
                    continue;
                }
                const QString col = f->m_name.toLower();
                // A column of a joined table (or an expression) is shown, never written: the
                // insert and update take the table's own columns only, so it is never required.
                if (info.hasDefault.value(col, false) || (!info.columns.isEmpty() && !info.columns.contains(col))) {
                    f->Required = false;
                }
                // The server fills this column, so leaving it empty must not count as a missing
                // value; runStatement puts the generated key into it after the insert.
                if (!info.autoInc.isEmpty() && col == info.autoInc) {
                    f->AutoGenerated = true;
                    f->Required = false;
                }
                if (f->m_type == TDBFieldType::ftString && info.length.contains(col)) {
                    f->Size = info.length.value(col);
                }
            }
        } catch (const Exception &) {
            // Without the catalogue the driver's flags stand.
        }
    }
}

// Starts from a row of null values as wide as the field list, so NULL columns, calculated fields
// and fields without a column simply stay null. The types chosen are those of normalized(), and
// decimals are kept as text so that no digit is lost.
void TDataSet::readRow(QSqlQuery &q, QVector<QVariant> &row) const
{
    row = QVector<QVariant>(int(m_fields.size()));
    for (const auto &f : m_fields) {
        if (f->m_column < 0) {
            continue;
        }
        const QVariant v = q.value(f->m_column);
        if (v.isNull()) {
            continue;
        }
        switch (f->m_type) {
        case TDBFieldType::ftBCD:
            row[f->m_index] = v.toString();
            break;
        case TDBFieldType::ftFloat:
            row[f->m_index] = v.toDouble();
            break;
        case TDBFieldType::ftInteger:
            row[f->m_index] = v.toInt();
            break;
        case TDBFieldType::ftLargeint:
            row[f->m_index] = v.toLongLong();
            break;
        default:
            row[f->m_index] = v;
            break;
        }
    }
}

void TDataSet::loadRows(QSqlQuery &q)
{
    m_rows.clear();
    QVector<QVariant> row;
    while (q.next()) {
        readRow(q, row);
        m_rows.append(row);
    }
}

// The next row of a forward-only open in place of the current one; false at the end, the last
// row staying current. A driver that stops with an error raises: a report cut short must not
// look whole.
bool TDataSet::fetchCursorRow()
{
    if (!m_cursor->next()) {
        const QSqlError erro = m_cursor->lastError();
        if (erro.isValid()) {
            throw Exception(SQLErrorText(erro));
        }
        return false;
    }
    // A forward-only dataset holds a single row at place 0 and overwrites it, so memory use does
    // not grow with the result. m_recNo stays 0 while the cursor advances.
    if (m_rows.isEmpty()) {
        m_rows.append(QVector<QVariant>());
    }
    readRow(*m_cursor, m_rows[0]);
    calcRow(m_rows[0]);
    return true;
}

void TDataSet::requireBidirectional(const char *op) const
{
    if (UniDirectional) {
        throw Exception(QStringLiteral("TDataSet.%1: \rO dataset %2 só avança.").arg(QLatin1String(op), objectName()));
    }
}

// Clears the calculated fields first so that no result of an earlier pass remains, then lets the
// handler read and write this row through the ordinary field methods. Without a handler they stay
// null.
void TDataSet::calcRow(QVector<QVariant> &row)
{
    bool any = false;
    for (const auto &f : m_fields) {
        if (f->m_kind == TFieldKind::fkCalculated) {
            row[f->m_index] = QVariant();
            any = true;
        }
    }
    if (!any || !OnCalcFields) {
        return;
    }
    UDataSet_CalcGuard guard(m_calculating, m_calcRow, &row);
    OnCalcFields(*this);
}

void TDataSet::calcAll()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        calcRow(m_rows[i]);
    }
}

// Fills the rows without touching the state or the position, which Open and Refresh set afterwards
// in different ways. Columns are bound before rows are read, and rows are read before calculated
// fields are filled, because each step uses the one before.
void TDataSet::openInternal()
{
    if (!m_connection) {
        throw Exception(QStringLiteral("TDataSet.Open: \rO dataset %1 não tem conexão.").arg(objectName()));
    }
    const QString text = SQLText();
    const bool noRows = UDataSet_NoRows(m_sql);
    const QString database = m_connection->Db().databaseName();
    // The database name is compared too, because the same text on another database may return
    // other columns.
    if (noRows && m_emptyOpen.record && m_emptyOpen.sql == text && m_emptyOpen.database == database) {
        // Opened only to insert rows: the columns read the last time stand, with no exchange.
        if (m_master) {
            m_lastMasterParams = currentMasterParams();
        }
        bindFields(*m_emptyOpen.record);
        m_rows.clear();
        return;
    }
    QSqlQuery q(m_connection->Db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    QStringList names;
    SQLNamedToPositional(text, &names);
    const QVariantList values = openParams(names);
    int next = 0;
    // Values are handed out by counting calls, which works because openParams built one per
    // occurrence and ExecNamedSQL asks in the same order. Looking them up by name again is not
    // needed.
    ExecNamedSQL(q, text, [&values, &next](const QString &) { return values.value(next++); });
    // Remembered so that masterChanged can tell whether a later move of the master needs a reopen.
    if (m_master) {
        m_lastMasterParams = currentMasterParams();
    }
    const QSqlRecord record = q.record();
    bindFields(record);
    // The live query moves into m_cursor and is read row by row. The first row is fetched at once
    // so that Open can tell an empty result. A driver that does not know the size reports -1,
    // which is counted as 0.
    if (UniDirectional) {
        m_rows.clear();
        m_cursorRows = std::max(0, q.size());
        m_cursorMoved = false;
        m_cursor = std::make_unique<QSqlQuery>(std::move(q));
        fetchCursorRow();
        return;
    }
    loadRows(q);
    calcAll();
    // The column description is kept only when the statement really returned no row, so the
    // shortcut above cannot hide data.
    if (noRows && m_rows.isEmpty()) {
        m_emptyOpen = {text, database, std::make_shared<QSqlRecord>(record)};
    }
}

void TDataSet::Open()
{
    if (Active()) {
        return;
    }
    openInternal();
    // -1 means no current row. An empty result is at its beginning and end together, while one
    // with rows starts on the first with m_eof false.
    m_recNo = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    m_buffer.clear();
    m_modified = false;
    // The state changes before the signals go out, so listeners find an open dataset with its
    // first row current.
    setState(TDataSetState::dsBrowse);
    emit DataReset();
    scrolled();
}

// Drops an unposted edit without asking or posting; callers that want it saved must post first.
// Details that are open are told last: a closed master supplies no field, so their parameters are
// worked out again without it.
void TDataSet::Close()
{
    if (!Active()) {
        return;
    }
    m_cursor.reset();
    m_rows.clear();
    m_buffer.clear();
    m_recNo = -1;
    m_bof = m_eof = true;
    m_modified = false;
    setState(TDataSetState::dsInactive);
    emit DataReset();
    emit RecordChanged();
    notifyDetails();
}

void TDataSet::Refresh()
{
    requireActive("Refresh");
    requireBidirectional("Refresh");
    checkBrowseMode();
    // Keeps the row number, not the record. If the fifth of five rows was current and three
    // remain, place 4 is brought down to 2, and a row inserted earlier in the order shifts the
    // record that becomes current.
    const int keep = m_recNo;
    openInternal();
    m_recNo = m_rows.isEmpty() ? -1 : qBound(0, keep, int(m_rows.size()) - 1);
    m_bof = m_recNo <= 0;
    m_eof = m_rows.isEmpty();
    emit DataReset();
    scrolled();
}

void TDataSet::setState(TDataSetState s)
{
    if (m_state != s) {
        m_state = s;
        emit StateChanged();
    }
}

// Listeners are told first, then AfterScroll runs, and the details reopen last. Inside AfterScroll
// the details may therefore still show the rows of the previous record.
void TDataSet::scrolled()
{
    emit RecordChanged();
    if (AfterScroll) {
        AfterScroll(*this);
    }
    notifyDetails();
}

// Ends an edit before the position or the rows change. A modified record is posted, and an
// untouched one is dropped so that leaving a blank new record inserts nothing. When Post raises,
// the exception also stops the move that was asked for.
void TDataSet::checkBrowseMode()
{
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) {
        if (m_modified) {
            Post();
        } else {
            Cancel();
        }
    }
}

void TDataSet::First()
{
    requireActive("First");
    // On a forward-only dataset this is allowed while its first row is still current; once the
    // cursor has advanced, the earlier row no longer exists.
    if (m_cursorMoved) {
        requireBidirectional("First");
    }
    checkBrowseMode();
    m_recNo = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    scrolled();
}

void TDataSet::Next()
{
    requireActive("Next");
    checkBrowseMode();
    // m_eof turns true only when a step finds no further row, not on reaching the last one. A loop
    // that runs until the end therefore handles the last row too, and that row stays current
    // afterwards. The in-memory branch below keeps the same rule.
    if (m_cursor) {
        if (m_eof) {
            return;
        }
        if (fetchCursorRow()) {
            m_cursorMoved = true;
            m_bof = false;
            scrolled();
        } else {
            m_eof = true;
        }
        return;
    }
    if (m_recNo < int(m_rows.size()) - 1) {
        ++m_recNo;
        m_bof = m_eof = false;
        scrolled();
    } else {
        m_eof = true;
    }
}

void TDataSet::Prior()
{
    requireActive("Prior");
    requireBidirectional("Prior");
    checkBrowseMode();
    if (m_recNo > 0) {
        --m_recNo;
        m_bof = m_eof = false;
        scrolled();
    } else {
        m_bof = true;
    }
}

void TDataSet::Last()
{
    requireActive("Last");
    requireBidirectional("Last");
    checkBrowseMode();
    // An empty dataset gives -1, the value for no current row. Unlike a step by Next onto the last
    // row, this sets m_eof at once.
    m_recNo = int(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.isEmpty();
    scrolled();
}

void TDataSet::SetRecNo(int recNo)
{
    requireActive("SetRecNo");
    requireBidirectional("SetRecNo");
    checkBrowseMode();
    if (m_rows.isEmpty()) {
        return;
    }
    // Callers count rows from 1, and the place is held from 0. Numbers outside the range go to the
    // nearest row: 10 in a set of four gives place 3.
    m_recNo = qBound(0, recNo - 1, int(m_rows.size()) - 1);
    m_bof = m_eof = false;
    scrolled();
}

void TDataSet::Append()
{
    requireActive("Append");
    if (ReadOnly) {
        throw Exception(QStringLiteral("TDataSet.Append: \rO dataset %1 é somente leitura.").arg(objectName()));
    }
    requireBidirectional("Append");
    checkBrowseMode();
    // The new record lives only in the buffer until Post, and m_recNo keeps its value, so Cancel
    // returns to the row that was current.
    m_buffer = QVector<QVariant>(int(m_fields.size()));
    m_modified = false;
    setState(TDataSetState::dsInsert);
    // Called in the insert state because SetValue needs it. A value set here marks the record as
    // modified, so moving away then posts it instead of dropping it.
    if (OnNewRecord) {
        OnNewRecord(*this);
    }
    calcRow(m_buffer);
    emit RecordChanged();
    notifyDetails();
}

// Does nothing when an edit or insert is already under way, so it may be called before each
// change. With no rows there is nothing to edit and a new record is begun instead.
void TDataSet::Edit()
{
    requireActive("Edit");
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) {
        return;
    }
    if (ReadOnly) {
        throw Exception(QStringLiteral("TDataSet.Edit: \rO dataset %1 é somente leitura.").arg(objectName()));
    }
    requireBidirectional("Edit");
    if (m_rows.isEmpty()) {
        Append();
        return;
    }
    m_buffer = m_rows[m_recNo];
    m_modified = false;
    setState(TDataSetState::dsEdit);
    emit RecordChanged();
}

// Only a data field triggers the calculation. Each calculated field is then announced as changed,
// because the dataset does not know which of them depend on the field that was set.
void TDataSet::fieldSet(TField *f)
{
    m_modified = true;
    if (f->m_kind == TFieldKind::fkData) {
        calcRow(m_buffer);
    }
    emit FieldChanged(f);
    for (const auto &c : m_fields) {
        if (c->m_kind == TFieldKind::fkCalculated) {
            emit FieldChanged(c.get());
        }
    }
}

// The order is BeforePost, the statement, the row in memory, the signals, AfterPost, then the
// details. If the statement fails, the buffer and the edit state remain, so the user can correct
// the record and post again.
void TDataSet::Post()
{
    requireActive("Post");
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert) {
        throw Exception(QStringLiteral("TDataSet.Post: \rO dataset %1 não está em edição.").arg(objectName()));
    }
    if (BeforePost) {
        BeforePost(*this);
    }
    const bool inserting = m_state == TDataSetState::dsInsert;
    for (;;) {
        try {
            executeUpdate(inserting);
            break;
        } catch (const Exception &e) {
            QString message = e.message();
            // Failing is the default. The handler may replace the message and choose to retry,
            // which repeats the statement without running BeforePost again, or to abort, which
            // raises EAbort in place of the ordinary exception.
            TDataAction action = TDataAction::daFail;
            if (OnPostError) {
                try {
                    OnPostError(*this, message, action);
                } catch (const Exception &handlerError) {
                    // Why the post failed stays first; what the handler could not do is added.
                    throw Exception(message + QLatin1Char('\r') + handlerError.message());
                }
            }
            if (action == TDataAction::daRetry) {
                continue;
            }
            if (action == TDataAction::daAbort) {
                throw EAbort(message);
            }
            throw Exception(message);
        }
    }
    // Calculated again because the statement may have brought a generated key into the buffer.
    calcRow(m_buffer);
    int row = m_recNo;
    if (inserting) {
        // The new row goes to the end whatever the query's order is; Refresh puts it in its proper
        // place.
        m_rows.append(m_buffer);
        row = int(m_rows.size()) - 1;
        m_recNo = row;
        m_bof = false;
        m_eof = false;
    } else {
        m_rows[row] = m_buffer;
    }
    m_buffer.clear();
    m_modified = false;
    setState(TDataSetState::dsBrowse);
    // An insert changes the number of rows, so views must reload; an edit announces only its one
    // row.
    if (inserting) {
        emit DataReset();
    } else {
        emit RowUpdated(row);
    }
    emit RecordChanged();
    if (AfterPost) {
        AfterPost(*this);
    }
    notifyDetails();
}

// The buffer alone is dropped. m_rows and m_recNo were not touched by the edit, so the row that
// was current shows again. Outside an edit or insert it does nothing.
void TDataSet::Cancel()
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert) {
        return;
    }
    m_buffer.clear();
    m_modified = false;
    setState(TDataSetState::dsBrowse);
    emit RecordChanged();
    notifyDetails();
}

TDataSet::TSnapshot TDataSet::Snapshot() const
{
    // Copies the memory side only: rows, buffer, position and flags. The field list and an open
    // cursor are not part of it.
    return TSnapshot{m_rows, m_buffer, m_recNo, m_eof, m_bof, m_modified, m_state};
}

// Puts the memory back and runs no statement, so the database must be returned to the same point
// separately. Rows are addressed by field index, so the fields must be the same as when the
// snapshot was taken. A snapshot of a closed dataset is ignored.
void TDataSet::Restore(const TSnapshot &snapshot)
{
    if (snapshot.state == TDataSetState::dsInactive) {
        return;
    }
    m_rows = snapshot.rows;
    m_buffer = snapshot.buffer;
    m_recNo = snapshot.recNo;
    m_eof = snapshot.eof;
    m_bof = snapshot.bof;
    m_modified = snapshot.modified;
    setState(snapshot.state);
    emit DataReset();
    emit RecordChanged();
    notifyDetails();
}

// On a record still being inserted this only cancels, as nothing is stored yet. A pending edit is
// dropped before deleting.
void TDataSet::Delete()
{
    requireActive("Delete");
    if (m_state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (ReadOnly) {
        throw Exception(QStringLiteral("TDataSet.Delete: \rO dataset %1 é somente leitura.").arg(objectName()));
    }
    requireBidirectional("Delete");
    Cancel();
    if (m_rows.isEmpty()) {
        throw Exception(QStringLiteral("TDataSet.Delete: \rO dataset %1 não tem registros.").arg(objectName()));
    }
    if (BeforeDelete) {
        BeforeDelete(*this);
    }
    executeDelete();
    // The row leaves memory only after the database accepted the delete. The next row moves into
    // its place; after deleting the last one the previous becomes current, and -1 results when
    // none is left.
    m_rows.removeAt(m_recNo);
    if (m_recNo >= m_rows.size()) {
        m_recNo = int(m_rows.size()) - 1;
    }
    m_bof = m_rows.isEmpty() || m_recNo == 0;
    m_eof = m_rows.isEmpty();
    emit DataReset();
    if (AfterDelete) {
        AfterDelete(*this);
    }
    scrolled();
}

// ---------------------------------------------------------------- posting

QVariant TDataSet::statementParam(const QString &name) const
{
    // Reads the prefix of a parameter: :old_id takes the stored value of id, while :new_id and
    // plain :id take the value in the buffer. A name that is no field may come from SetParam, but
    // not with the old_ prefix.
    const QString lower = name.toLower();
    QString fieldName = name;
    bool old = false;
    if (lower.startsWith(QLatin1String("old_"))) {
        fieldName = name.mid(4);
        old = true;
    } else if (lower.startsWith(QLatin1String("new_"))) {
        fieldName = name.mid(4);
    }
    const TField *f = FindField(fieldName);
    if (!f) {
        if (!old && m_params.contains(lower)) {
            return m_params.value(lower);
        }
        // Binding a missing column as NULL would overwrite stored data, so it is an error.
        throw Exception(QStringLiteral("%1: Campo '%2' não encontrado").arg(objectName(), fieldName));
    }
    return old ? f->OldValue() : f->Value();
}

// Finds or prepares the statement, binds the record's values and runs it. With `checkAffected` a
// run that touched no row is an error; with `inserting` the generated key is read back into the
// buffer. Raises when the statement is empty or fails.
void TDataSet::runStatement(const QStringList &sql, bool inserting, bool checkAffected)
{
    // A statement kept from an earlier post is found by its lines, without joining them anew.
    qsizetype cached = -1;
    for (qsizetype i = 0; i < m_prepared.size(); ++i) {
        if (UDataSet_Joined(sql, m_prepared.at(i).text)) {
            cached = i;
            break;
        }
    }
    const QString text = cached >= 0 ? m_prepared.at(cached).text : sql.join(QLatin1Char('\n'));
    if (cached < 0 && text.trimmed().isEmpty()) {
        throw Exception(
            QStringLiteral("TDataSet.Post: \rO dataset %1 não tem a instrução de atualização.").arg(objectName()));
    }
    // Fields are looked up once, when the statement is prepared, and reused on later posts. A null
    // field pointer sends the name to statementParam, which finds a parameter's value or raises.
    const auto run = [this](TPreparedStatement &st) {
        for (int i = 0; i < st.names.size(); ++i) {
            const auto &[field, old] = st.fields.at(i);
            const QVariant value = field ? (old ? field->OldValue() : field->Value()) : statementParam(st.names.at(i));
            st.query->bindValue(i, UDataSet_Bindable(value));
        }
        return st.query->exec();
    };
    std::shared_ptr<QSqlQuery> query;
    bool ok = false;
    if (cached >= 0) {
        // Taken out of the list before running: success puts it back at the end as the most
        // recently used, and failure leaves it out so that a fresh one replaces it.
        TPreparedStatement st = m_prepared.takeAt(cached);
        ok = run(st);
        if (ok) {
            query = st.query;
            m_prepared.append(std::move(st));
        }
        // Otherwise a statement prepared earlier may have been lost with a reconnection: the
        // failure counts only when a fresh one fails as well.
    }
    if (!query) {
        TPreparedStatement st;
        st.text = text;
        const QString positional = SQLNamedToPositional(text, &st.names);
        if (st.names.isEmpty()) {
            st.query = NovaConsultaNoPrograma(m_connection->Db());
            ok = st.query->exec(text);
        } else {
            // The connection's kept statement for the text: prepared once on the session for
            // every dataset that posts it, one exchange a run.
            st.query = ComandoPreparadoPartilhado(*m_connection, positional);
            for (const QString &name : std::as_const(st.names)) {
                const QString lower = name.toLower();
                const bool old = lower.startsWith(QLatin1String("old_"));
                const bool prefixed = old || lower.startsWith(QLatin1String("new_"));
                st.fields.append({FindField(prefixed ? name.mid(4) : name), old});
            }
            ok = run(st);
        }
        if (!ok) {
            throw Exception(SQLErrorText(st.query->lastError()));
        }
        query = st.query;
        if (!st.names.isEmpty()) {
            constexpr qsizetype UDataSet_PreparedKept = 8;
            // The list is in order of use, so the first entry is the one unused for longest. A
            // limit is needed because automatic updates have a different text for each set of
            // changed columns.
            if (m_prepared.size() >= UDataSet_PreparedKept) {
                m_prepared.removeFirst();
            }
            m_prepared.append(std::move(st));
        }
    }
    QSqlQuery &q = *query;
    if (checkAffected && q.numRowsAffected() == 0) {
        throw Exception(QStringLiteral("SQL Error: O registro não foi encontrado; foi alterado ou apagado por "
                                       "outro usuário."));
    }
    if (inserting) {
        const QVariant id = q.lastInsertId();
        for (const auto &f : m_fields) {
            if (f->AutoGenerated && f->m_kind == TFieldKind::fkData && id.isValid() && id.toLongLong() > 0 &&
                m_buffer[f->m_index].isNull()) {
                m_buffer[f->m_index] = f->normalized(id);
                break;
            }
        }
    }
}

// Reads the main table's columns from the catalogue once and keeps them until the table or the
// connection changes. Names are held in lower case, so callers must lower theirs before looking
// them up. A table that is not found gives an empty column list, which also counts as loaded.
const TDataSet::TTableInfo &TDataSet::tableInfo()
{
    if (m_tableInfo.loaded) {
        return m_tableInfo;
    }
    if (!m_connection) {
        throw Exception(QStringLiteral("TDataSet: \rO dataset %1 não tem conexão.").arg(objectName()));
    }
    TTableInfo info;
    info.table = TableFromSQLLines(m_sql);
    QSqlQuery q(m_connection->Db());
    q.setForwardOnly(true);
    ExecNamedSQL(q,
                 QStringLiteral("SELECT COLUMN_NAME, COLUMN_KEY, EXTRA, COLUMN_DEFAULT IS NOT NULL AS temPadrao, "
                                "CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                                "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = :tabela ORDER BY ORDINAL_POSITION"),
                 [&info](const QString &) { return info.table; });
    while (q.next()) {
        const QString col = q.value(0).toString().toLower();
        info.columns << col;
        // Each column of a composite primary key is listed, and keyWhere needs them all to reach a
        // single row.
        if (q.value(1).toString() == QLatin1String("PRI")) {
            info.keys << col;
        }
        if (q.value(2).toString().contains(QLatin1String("auto_increment"), Qt::CaseInsensitive) &&
            info.autoInc.isEmpty()) {
            info.autoInc = col;
        }
        info.hasDefault.insert(col, q.value(3).toInt() != 0);
        if (!q.value(4).isNull()) {
            info.length.insert(col, q.value(4).toInt());
        }
    }
    // The kept copy is replaced only after the whole read, so a failure halfway leaves it unloaded
    // and the next call tries again.
    info.loaded = true;
    m_tableInfo = info;
    return m_tableInfo;
}

// An update object supplies its own statements; without one they are built from the changed
// fields. Edits require an affected row, while inserts do not make that check.
void TDataSet::executeUpdate(bool inserting)
{
    if (m_update) {
        runStatement(inserting ? m_update->InsertSQL : m_update->ModifySQL, inserting, !inserting);
    } else if (inserting) {
        autoInsert();
    } else {
        autoModify();
    }
}

void TDataSet::executeDelete()
{
    if (m_update) {
        runStatement(m_update->DeleteSQL, false, true);
    } else {
        autoDelete();
    }
}

// Without an update object a dataset posts to the main table of its SQL text, identified by
// that table's primary key.
void TDataSet::autoInsert()
{
    const TTableInfo &info = tableInfo();
    if (info.columns.isEmpty()) {
        throw Exception(QStringLiteral("SQL Error: Table '%1' doesn't exist").arg(info.table));
    }
    QStringList cols;
    QStringList marks;
    // Null fields are left out so that the column's default or the generated key applies.
    // Calculated fields and columns of joined tables are skipped because the table has no such
    // column.
    for (const auto &f : m_fields) {
        const QString col = f->m_name.toLower();
        if (f->m_kind != TFieldKind::fkData || f->m_column < 0 || !info.columns.contains(col) ||
            m_buffer[f->m_index].isNull()) {
            continue;
        }
        cols << UDataSet_QuoteIdent(col);
        marks << QStringLiteral(":new_") + f->m_name;
    }
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(UDataSet_QuoteIdent(info.table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    runStatement({sql}, true, false);
}

// Compares with the :old_ values so that a record whose key was edited is still found: the key id
// gives `id` = :old_id. Each key column must be among the query's fields, since without one of
// them the condition could match other rows.
QStringList TDataSet::keyWhere(const TTableInfo &info) const
{
    if (info.keys.isEmpty()) {
        throw Exception(QStringLiteral("TDataSet: \rA tabela %1 não tem chave primária.").arg(info.table));
    }
    QStringList where;
    for (const QString &k : info.keys) {
        if (!FindField(k)) {
            throw Exception(QStringLiteral("%1: Campo '%2' não encontrado").arg(objectName(), k));
        }
        where << UDataSet_QuoteIdent(k) + QStringLiteral(" = :old_") + k;
    }
    return where;
}

// Writes only the columns whose buffer value differs from the stored row, so a change another user
// made to a different column is not overwritten. When nothing differs no statement runs, and the
// post still counts as successful.
void TDataSet::autoModify()
{
    const TTableInfo &info = tableInfo();
    QStringList sets;
    for (const auto &f : m_fields) {
        const QString col = f->m_name.toLower();
        if (f->m_kind != TFieldKind::fkData || f->m_column < 0 || !info.columns.contains(col)) {
            continue;
        }
        if (m_buffer[f->m_index] != m_rows[m_recNo][f->m_index]) {
            sets << UDataSet_QuoteIdent(col) + QStringLiteral(" = :new_") + f->m_name;
        }
    }
    if (sets.isEmpty()) {
        return;
    }
    const QStringList where = keyWhere(info);
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3")
            .arg(UDataSet_QuoteIdent(info.table), sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    runStatement({sql}, false, true);
}

void TDataSet::autoDelete()
{
    const TTableInfo &info = tableInfo();
    const QStringList where = keyWhere(info);
    runStatement({QStringLiteral("DELETE FROM %1 WHERE %2")
                      .arg(UDataSet_QuoteIdent(info.table), where.join(QStringLiteral(" AND ")))},
                 false, true);
}

// ---------------------------------------------------------------- SQL lines

namespace {

// The helpers use places 4 to 7, counted from 0: the fixed condition, the variable condition, the
// default order and the chosen order. Fewer than eight lines would put those places outside the
// list.
constexpr int UDataSet_LinesNeeded = 8;

void UDataSet_RequireLines(const TDataSet &query, const char *op)
{
    if (query.SQL().size() < UDataSet_LinesNeeded) {
        throw Exception(QStringLiteral("%1\rO SQL de %2 tem %3 linhas; são necessárias %4.")
                            .arg(QLatin1String(op), query.objectName())
                            .arg(query.SQL().size())
                            .arg(UDataSet_LinesNeeded));
    }
}

} // namespace

// Replaces the variable condition rather than adding to it, so a second call discards the first
// one's filter. The condition is inserted as SQL text as it stands. On failure the former text is
// put back, the error is shown and the result is false.
bool AddSQLCondition(TDataSet &query, const QString &condition, bool reopen)
{
    const QStringList kept = query.SQL();
    try {
        UDataSet_RequireLines(query, "AddSQLCondition");
        QStringList lines = kept;
        lines.removeAt(5);
        lines.insert(5, (lines[4].isEmpty() ? QStringLiteral("WHERE ") : QStringLiteral("AND ")) + condition);
        query.SetSQL(lines);
        if (reopen) {
            query.Open();
        }
        return true;
    } catch (const Exception &e) {
        // Setting the text closes the dataset, so it has to be opened again to show the former
        // rows. An error in that second opening is added to the first message instead of hiding
        // it.
        query.SetSQL(kept);
        QString reopenError;
        if (reopen) {
            try {
                query.Open();
            } catch (const Exception &e2) {
                reopenError = QStringLiteral("\r") + e2.message();
            }
        }
        // The rows are not filtered: say so instead of leaving the screen to believe it.
        ShowMessageBox(QStringLiteral("AddSQLCondition\r") + e.message() + reopenError, QStringLiteral("Erro"),
                       MsgFlags::Error);
        return false;
    }
}

void SQLRemoveWhere(TDataSet &query, bool reopen)
{
    try {
        query.Close();
        UDataSet_RequireLines(query, "SQLRemoveWhere");
        QStringList lines = query.SQL();
        lines.removeAt(5);
        lines.insert(5, QString());
        query.SetSQL(lines);
        if (reopen) {
            query.Open();
        }
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("SQLRemoveWhere"), e.message());
    }
}

void SQLRemoveOrder(TDataSet &query)
{
    try {
        query.Close();
        UDataSet_RequireLines(query, "SQLRemoveOrder");
        QStringList lines = query.SQL();
        lines.removeAt(7);
        lines.insert(7, QString());
        QString def = lines[6];
        if (!def.isEmpty() && def.startsWith(QLatin1Char('/'))) {
            def = def.mid(2);
            const int star = def.indexOf(QLatin1Char('*'));
            if (star >= 0) {
                def = def.left(star);
            }
            lines[6] = def;
        }
        query.SetSQL(lines);
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("SQLRemoveOrder"), e.message());
    }
}

// Refuses a text longer than the field instead of letting it be cut, and raises before the field
// is touched. Length is counted in QChar units, and a Size of 0 means no known limit.
void SetTextoInteiro(TField &campo, const QString &valor, const QString &onde)
{
    if (campo.Size > 0 && valor.size() > campo.Size) {
        throw Exception(QStringLiteral("%1: o texto de \"%2\" tem %3 caracteres; o máximo é %4.\rNada foi gravado.")
                            .arg(onde, campo.FieldName())
                            .arg(valor.size())
                            .arg(campo.Size));
    }
    campo.SetAsString(valor);
}

// Returns to the query's fixed condition and default order, and leaves the dataset closed.
void SQLReset(TDataSet &query)
{
    SQLRemoveWhere(query, false);
    SQLRemoveOrder(query);
}

void SetSQLOrder(TDataSet &query, const QString &orderFields)
{
    UDataSet_RequireLines(query, "SetSQLOrder");
    QStringList lines = query.SQL();
    lines.removeAt(7);
    // The default order is turned into a comment rather than deleted, so SQLRemoveOrder can bring
    // it back. A line that already begins with "/" is left alone, which keeps repeated calls from
    // nesting comments.
    if (!lines[6].isEmpty() && !lines[6].startsWith(QLatin1Char('/'))) {
        lines[6] = QStringLiteral("/*") + lines[6] + QStringLiteral("*/");
    }
    lines.insert(7, QStringLiteral("ORDER BY ") + orderFields);
    query.SetSQL(lines);
    query.Open();
    query.Refresh();
}
