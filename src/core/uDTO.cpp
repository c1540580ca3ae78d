/*
 * Keeps a row's fields as one ordered list and turns that list into JSON and back. Fields enter it
 * through RegisterField during construction, and clearing, copying, lookup and JSON all walk it
 * afterwards. Clone and Assign pair fields by position, so the order has to be the same in every
 * object of a class. Value changes move the state through ChangeState, SetForDeleting marks the
 * row for deletion, and MarkRecorded brings it back to Ready. The helpers at the top convert
 * single values by field type in both directions.
 */
#include "core/uDTO.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <typeinfo>

namespace {

// A JSON string literal; control characters as escapes, everything else as it stands.
QString uDTOJsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20) {
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
    return out;
}

// ToJSON skips null fields before calling this, so there is no case for null. uDTOJsonToVariant is
// the reading counterpart; a field type handled in one needs a matching form in the other.
QString uDTOJsonValue(const TBaseField &field)
{
    const QVariant v = field.GetValue();
    switch (field.FieldType()) {
    case TFieldType::Boolean:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case TFieldType::String:
        return uDTOJsonString(v.toString());
    case TFieldType::Date:
        return uDTOJsonString(Datas::ToYMD(v.toDate()));
    case TFieldType::Time:
        return uDTOJsonString(Datas::ToHMS(v.toTime()));
    case TFieldType::DateTime:
        return uDTOJsonString(Datas::ToYMDHMS(v.toDateTime()));
    default:
        // Integers, ordinals and amounts: their SQL literals are JSON numbers.
        return field.GetValueToSQL();
    }
}

// Reads a date or time whose digits stand where the mask has y, m, d, h, n or s; the text is
// padded with blanks to the mask's length. Blank gives the zero date or midnight.
QDateTime uDTOReadByMask(const QString &mask, QString text, bool wantDate, bool wantTime)
{
    // A longer text is refused and a shorter one padded, so the loop below can index mask and text
    // with the same position.
    if (text.size() > mask.size()) {
        throw EConvertError(QStringLiteral("O formato não confere com a string."));
    }
    text = text.leftJustified(mask.size(), QLatin1Char(' '));
    if (text.trimmed().isEmpty()) {
        return Datas::ZeroDateTime();
    }
    // Digits are collected by mask letter, with m for the month and n for the minute. Other mask
    // positions are skipped without comparing them, so "2024/03/05" reads the same as
    // "2024-03-05".
    QString y, m, d, h, n, s;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        switch (mask.at(i).toLower().unicode()) {
        case 'y':
            y += text.at(i);
            break;
        case 'm':
            m += text.at(i);
            break;
        case 'd':
            d += text.at(i);
            break;
        case 'h':
            h += text.at(i);
            break;
        case 'n':
            n += text.at(i);
            break;
        case 's':
            s += text.at(i);
            break;
        default:
            break;
        }
    }
    // These stand for the half the caller did not ask for: a date alone gets midnight, a time
    // alone the zero date.
    QDate date = Datas::ZeroDate();
    QTime time(0, 0);
    bool ok = true;
    if (wantDate) {
        bool oy = false, om = false, od = false;
        date = QDate(y.toInt(&oy), m.toInt(&om), d.toInt(&od));
        if (!oy || !om || !od || !date.isValid()) {
            throw EConvertError(QStringLiteral("Não é uma data válida."));
        }
    }
    // Blank positions do not convert to a number. "2024-03-05" read with the date-and-time mask
    // therefore raises here instead of counting as midnight; only a wholly blank text escapes the
    // check.
    if (wantTime) {
        bool oh = false, on = false, os = false;
        time = QTime(h.toInt(&oh), n.toInt(&on), s.toInt(&os));
        ok = oh && on && os && time.isValid();
        if (!ok) {
            throw EConvertError(QStringLiteral("Não é uma hora válida."));
        }
    }
    return QDateTime(date, time);
}

QVariant uDTOJsonToVariant(const TBaseField &field, const QJsonValue &member)
{
    switch (field.FieldType()) {
    case TFieldType::Boolean:
        // JSON true and false become the texts S and N before they reach SetValueBySQL; a member
        // of another kind, such as the text "S", is passed on as it is.
        if (member.isBool()) {
            return QVariant(member.toBool() ? QStringLiteral("S") : QStringLiteral("N"));
        }
        return member.toVariant();
    case TFieldType::String:
        return QVariant(member.isString() ? member.toString() : member.toVariant().toString());
    case TFieldType::Date:
        // The 14 blanks stretch the mask to 24 positions, so a date followed by a time, such as
        // "2024-03-05T10:20:30.000Z", passes the length check and only its first ten characters
        // are read.
        return QVariant(
            uDTOReadByMask(QStringLiteral("yyyy-mm-dd") + QString(14, QLatin1Char(' ')), member.toString(), true, false)
                .date());
    case TFieldType::Time:
        return QVariant(uDTOReadByMask(QStringLiteral("hh:nn:ss"), member.toString(), false, true).time());
    case TFieldType::DateTime:
        return QVariant(uDTOReadByMask(QStringLiteral("yyyy-mm-dd hh:nn:ss"), member.toString(), true, true));
    default:
        // Numbers: integers stay exact 64-bit values, others arrive as doubles.
        return member.toVariant();
    }
}

// The property name of a column: its first letter in upper case. Objects are created by the
// thousand when a list is read, so each name is made once and then shared.
QString uDTOPropertyName(const QString &fieldName)
{
    // One table per thread, so lookups and inserts need no lock.
    static thread_local QHash<QString, QString> names;
    const auto it = names.constFind(fieldName);
    if (it != names.cend()) {
        return it.value();
    }
    QString name = fieldName;
    if (!name.isEmpty()) {
        name[0] = name.at(0).toUpper();
    }
    names.insert(fieldName, name);
    return name;
}

} // namespace

// The handler calls the virtual CalcFields when it runs, so a derived class's override is reached
// although the handler is installed here. It holds this object's address and must not be used
// after the object is gone.
TDto::TDto()
{
    fOnCalFields = [this](QAbstractItemModel *aDataSet) { CalcFields(aDataSet); };
}

// The list holds plain pointers to members of derived classes. Those members are already destroyed
// when this runs, so nothing here may touch them.
TDto::~TDto() = default;

void TDto::CalcFields(QAbstractItemModel *aDataSet)
{
    Q_UNUSED(aDataSet);
}

QString TDto::ToString() const
{
    if (m_properties.isEmpty() || m_properties.first().Field->IsNull()) {
        return QString();
    }
    return m_properties.first().Field->ToString();
}

void TDto::Clear()
{
    for (const TDtoProperty &p : m_properties) {
        p.Field->ClearValue();
    }
}

std::unique_ptr<TDto> TDto::Clone() const
{
    // Create gives the copy its own field objects and its own calculation handler; only values and
    // state are carried over, and a handler set with SetOnCalcFields is not.
    std::unique_ptr<TDto> copy = Create();
    for (qsizetype i = 0; i < m_properties.size() && i < copy->m_properties.size(); ++i) {
        copy->m_properties[i].Field->Assign(*m_properties[i].Field);
    }
    // Set after the fields, so that a ChangeState triggered by assigning them cannot decide the
    // copy's state.
    copy->fState = fState;
    return copy;
}

void TDto::Assign(const TDto &aSource)
{
    // Compares the exact run-time classes, so an object of a derived class is refused too. The
    // check precedes the first assignment, which leaves this object untouched when it raises.
    if (typeid(aSource) != typeid(*this) || aSource.m_properties.size() != m_properties.size()) {
        throw Exception(QStringLiteral("TDto.Assign: \rO objeto não é da mesma classe."));
    }
    for (qsizetype i = 0; i < m_properties.size(); ++i) {
        m_properties[i].Field->Assign(*aSource.m_properties[i].Field);
    }
    fState = aSource.fState;
}

// Only the first change after New or Ready has an effect: three edits of a new object give Insert
// once and keep it. Insert, Update, Delete and Excluded stay as they are.
void TDto::ChangeState()
{
    if (fState == TState::New) {
        fState = TState::Insert;
    } else if (fState == TState::Ready) {
        fState = TState::Update;
    }
}

void TDto::SetForDeleting()
{
    if (fState != TState::New && fState != TState::Excluded) {
        fState = TState::Delete;
    }
}

QString TDto::ToJSON() const
{
    QString out(QLatin1Char('{'));
    bool first = true;
    for (const TDtoProperty &p : m_properties) {
        if (p.Field->IsNull()) {
            continue;
        }
        // The flag follows the members written, not the list position, because skipped null fields
        // would otherwise leave a leading comma. With every field null the result is {}.
        if (!first) {
            out += QLatin1Char(',');
        }
        first = false;
        out += uDTOJsonString(p.Field->FieldName()) + QLatin1Char(':') + uDTOJsonValue(*p.Field);
    }
    out += QLatin1Char('}');
    return out;
}

void TDto::FromJSON(const QString &aJson)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(aJson.toUtf8(), &error);
    // Both checks come before any field is touched, which is how a text that is not a JSON object
    // leaves the values alone.
    if (error.error != QJsonParseError::NoError) {
        Exception::raiseWithPrefix(QStringLiteral("TDto.FromJSON: "), error.errorString());
    }
    if (!doc.isObject()) {
        Exception::raiseWithPrefix(QStringLiteral("TDto.FromJSON: "), QStringLiteral("O texto não é um objeto JSON."));
    }
    const QJsonObject obj = doc.object();
    for (const TDtoProperty &p : m_properties) {
        // Member names are matched with letter case, unlike in FieldByName. ToJSON leaves null
        // fields out, so an absent member has to read back as null; members without a field are
        // ignored.
        const QJsonValue member = obj.value(p.Field->FieldName());
        if (member.isUndefined() || member.isNull()) {
            p.Field->SetIsNull();
        } else {
            p.Field->SetValueBySQL(uDTOJsonToVariant(*p.Field, member));
        }
    }
}

// The first match wins, and a class's own fields stand before inherited ones, so a redeclared name
// finds the derived class's field. The pointer stays the object's property.
TBaseField *TDto::PropertyByName(const QString &aName) const
{
    for (const TDtoProperty &p : m_properties) {
        if (p.Name.compare(aName, Qt::CaseInsensitive) == 0) {
            return p.Field;
        }
    }
    return nullptr;
}

TBaseField *TDto::FieldByName(const QString &aFieldName) const
{
    for (const TDtoProperty &p : m_properties) {
        if (p.Field->FieldName().compare(aFieldName, Qt::CaseInsensitive) == 0) {
            return p.Field;
        }
    }
    return nullptr;
}

void TDto::MarkRecorded()
{
    for (const TDtoProperty &p : m_properties) {
        p.Field->MarkRecorded();
    }
    // From Ready, the next value change leads to Update rather than Insert.
    fState = TState::Ready;
}

void TDto::RegisterField(TBaseField *aField, const void *aLevel)
{
    // Bases are built first, so each new class level goes in front of those before it.
    if (aLevel != m_level) {
        m_level = aLevel;
        m_levelPos = 0;
    }
    // Inserting at a running position keeps declaration order within a level. If a base registers
    // A and B and the derived class then C and D, the position restarts at 0 and the list becomes
    // C, D, A, B.
    m_properties.insert(m_levelPos++, TDtoProperty{uDTOPropertyName(aField->FieldName()), aField});
}
