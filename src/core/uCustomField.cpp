/*
 * Converts column values between C++ types, variants, SQL literals and display texts, and builds
 * the typed field objects on those conversions. Data read from a query or JSON enters through
 * FromVariant, which checks type and range before it writes its result. It leaves through
 * SqlLiteral, DisplayText or ToVariant, which put a zero date or midnight where a date or time is
 * invalid. Each field constructor passes its default to the base, which may register the field
 * with its parent, and then records its type and size. Values set later go through Normalize, so
 * comparison and storage see the same form.
 */
#include "core/uCustomField.h"

#include "core/DateHelpers.h"
#include "core/uCalculo.h"
#include "core/uDTO.h"

#include <QMetaType>
#include <limits>

// The header declares these same eight instantiations extern, so their member bodies come from
// here. A type added to the extern list needs a line here too, or its users fail to link.
// Enumeration fields are not listed and are instantiated where they are used.
template class TCustomField<QString>;
template class TCustomField<qint32>;
template class TCustomField<qint64>;
template class TCustomField<Currency>;
template class TCustomField<bool>;
template class TCustomField<QDate>;
template class TCustomField<QTime>;
template class TCustomField<QDateTime>;

namespace {

// Bool is not in the list, so a bool variant is refused by the whole-number and currency
// conversions instead of passing as 0 or 1.
bool uCustomFieldIsIntegral(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool uCustomFieldIsFloating(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

// Byte arrays count as text, so a column delivered as raw bytes converts like a string.
bool uCustomFieldIsText(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

// A whole number from an integral, a floating value without fraction or a text of digits.
bool uCustomFieldToInt64(const QVariant &v, qint64 &out)
{
    // The order of the three groups does not matter, since a variant has one type. A type outside
    // them, such as a date or a bool, falls through to false, and out is written only on success.
    if (uCustomFieldIsIntegral(v)) {
        if (v.metaType().id() == QMetaType::ULongLong || v.metaType().id() == QMetaType::ULong) {
            const qulonglong u = v.toULongLong();
            // Without this check a large unsigned value would wrap to a negative one:
            // 18446744073709551615 would become -1.
            if (u > qulonglong(std::numeric_limits<qint64>::max())) {
                return false;
            }
            out = qint64(u);
            return true;
        }
        out = v.toLongLong();
        return true;
    }
    if (uCustomFieldIsFloating(v)) {
        const double d = v.toDouble();
        // The first test catches NaN, which differs from itself. The bounds lie just inside the
        // qint64 range and must come before the cast, which is undefined for a value that does not
        // fit. The last test refuses fractions: 12.5 casts to 12 and 12.0 differs from 12.5, while
        // 12.0 passes as 12.
        if (d != d || d < -9.2e18 || d > 9.2e18 || double(qint64(d)) != d) {
            return false;
        }
        out = qint64(d);
        return true;
    }
    if (uCustomFieldIsText(v)) {
        bool ok = false;
        // Surrounding blanks are accepted, so " 42 " gives 42, but "12.0", "0x10" and an empty
        // text fail.
        const qint64 n = v.toString().trimmed().toLongLong(&ok, 10);
        if (ok) {
            out = n;
        }
        return ok;
    }
    return false;
}

QString uCustomFieldQuoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Builds the shared error message around the variant's text form, which is empty for a type
// without one. The description is decoded as UTF-8 because callers pass accented literals. Being
// noreturn, it lets callers go on as if the conversion had succeeded.
[[noreturn]] void uCustomFieldConvertError(const QVariant &v, const char *what)
{
    throw EConvertError(QStringLiteral("'%1' não é %2").arg(v.toString(), QString::fromUtf8(what)));
}

} // namespace

namespace FieldValues {

QString SqlLiteral(const QString &aValue)
{
    QString out;
    // The eight spare places cover the two outer quotes and a few escapes; a text with more of
    // them just makes the string grow.
    out.reserve(aValue.size() + 8);
    out += QLatin1Char('\'');
    for (const QChar c : aValue) {
        // Escaping goes character by character in one pass, so an added backslash or quote is
        // never escaped again. The text O'Neil becomes 'O''Neil', and an empty or null text
        // becomes ''.
        if (c == QLatin1Char('\'')) {
            out += QLatin1String("''");
        } else if (c == QLatin1Char('\\')) {
            out += QLatin1String("\\\\");
        } else if (c.unicode() == 0) {
            // A raw NUL byte cuts the statement wherever it passes as a C string (logs, tools); \0 is NUL to the
            // server.
            out += QLatin1String("\\0");
        } else {
            out += c;
        }
    }
    out += QLatin1Char('\'');
    return out;
}

QString SqlLiteral(qint32 aValue)
{
    return QString::number(aValue);
}

QString SqlLiteral(qint64 aValue)
{
    return QString::number(aValue);
}

QString SqlLiteral(const Currency &aValue)
{
    return aValue.toSql();
}

// Booleans are stored as the letters S and N; the bool overload of FromVariant reads the same
// letters back.
QString SqlLiteral(bool aValue)
{
    return aValue ? QStringLiteral("'S'") : QStringLiteral("'N'");
}

// An invalid date has no text of its own, so the zero date stands in and the literal still holds a
// date. FromVariant makes the same replacement when reading.
QString SqlLiteral(const QDate &aValue)
{
    return uCustomFieldQuoted(Datas::ToYMD(aValue.isValid() ? aValue : Datas::ZeroDate()));
}

QString SqlLiteral(const QTime &aValue)
{
    return uCustomFieldQuoted(Datas::ToHMS(aValue.isValid() ? aValue : QTime(0, 0)));
}

QString SqlLiteral(const QDateTime &aValue)
{
    return uCustomFieldQuoted(Datas::ToYMDHMS(aValue.isValid() ? aValue : Datas::ZeroDateTime()));
}

QString DisplayText(const QString &aValue)
{
    return aValue;
}

QString DisplayText(qint32 aValue)
{
    return QString::number(aValue);
}

QString DisplayText(qint64 aValue)
{
    return QString::number(aValue);
}

// The comma is the decimal separator for the screen; SQL text comes from SqlLiteral instead.
QString DisplayText(const Currency &aValue)
{
    return aValue.toPlain(QLatin1Char(','));
}

QString DisplayText(bool aValue)
{
    return aValue ? QStringLiteral("S") : QStringLiteral("N");
}

QString DisplayText(const QDate &aValue)
{
    return Datas::ToBR(aValue.isValid() ? aValue : Datas::ZeroDate());
}

QString DisplayText(const QTime &aValue)
{
    return Datas::ToHMS(aValue.isValid() ? aValue : QTime(0, 0));
}

QString DisplayText(const QDateTime &aValue)
{
    return Datas::ToBRDateTime(aValue.isValid() ? aValue : Datas::ZeroDateTime());
}

QVariant ToVariant(const QString &aValue)
{
    return QVariant(aValue);
}

QVariant ToVariant(qint32 aValue)
{
    return QVariant(aValue);
}

// The cast fixes the variant's type as LongLong, which uCustomFieldIsIntegral recognises on the
// way back.
QVariant ToVariant(qint64 aValue)
{
    return QVariant(qlonglong(aValue));
}

// Currency travels as its own registered type, so the amount does not pass through a double.
// FromVariant tests for that type first.
QVariant ToVariant(const Currency &aValue)
{
    return QVariant::fromValue(aValue);
}

QVariant ToVariant(bool aValue)
{
    return QVariant(aValue);
}

QVariant ToVariant(const QDate &aValue)
{
    return QVariant(aValue);
}

QVariant ToVariant(const QTime &aValue)
{
    return QVariant(aValue);
}

QVariant ToVariant(const QDateTime &aValue)
{
    return QVariant(aValue);
}

void FromVariant(const QVariant &aValue, QString &aOut)
{
    // This asks whether the type can become text, not whether the value is meaningful, so numbers
    // and dates are accepted too and take the text form that QVariant gives them.
    if (!aValue.canConvert<QString>()) {
        throw EConvertError(QStringLiteral("O valor não pode ser convertido em texto"));
    }
    aOut = aValue.toString();
}

void FromVariant(const QVariant &aValue, qint32 &aOut)
{
    qint64 n = 0;
    // The value is read as 64 bits and then checked against the 32-bit range, so 3000000000 raises
    // an error instead of wrapping to a negative number.
    if (!uCustomFieldToInt64(aValue, n) || n < std::numeric_limits<qint32>::min() ||
        n > std::numeric_limits<qint32>::max()) {
        uCustomFieldConvertError(aValue, "um valor inteiro válido");
    }
    aOut = qint32(n);
}

void FromVariant(const QVariant &aValue, qint64 &aOut)
{
    qint64 n = 0;
    if (!uCustomFieldToInt64(aValue, n)) {
        uCustomFieldConvertError(aValue, "um valor inteiro válido");
    }
    aOut = n;
}

void FromVariant(const QVariant &aValue, Currency &aOut)
{
    if (aValue.metaType() == QMetaType::fromType<Currency>()) {
        aOut = aValue.value<Currency>();
        return;
    }
    if (uCustomFieldIsIntegral(aValue)) {
        qint64 n = 0;
        // The strict bounds keep n times Currency::Scale within qint64. A whole number beyond them
        // skips the return and reaches the error at the end.
        if (uCustomFieldToInt64(aValue, n) && n < std::numeric_limits<qint64>::max() / Currency::Scale &&
            n > std::numeric_limits<qint64>::min() / Currency::Scale) {
            aOut = Currency(n);
            return;
        }
    } else if (uCustomFieldIsFloating(aValue)) {
        const double d = aValue.toDouble();
        // NaN fails the first comparison and infinities fail the bounds, so fromDouble receives
        // finite amounts of limited size.
        if (d == d && d < 9.2e14 && d > -9.2e14) {
            aOut = Currency::fromDouble(d);
            return;
        }
    } else if (uCustomFieldIsText(aValue)) {
        // DECIMAL columns read with high precision arrive as texts like "10.5000".
        bool ok = false;
        const Currency c = Currency::fromSql(aValue.toString(), &ok);
        if (ok) {
            aOut = c;
            return;
        }
    }
    uCustomFieldConvertError(aValue, "um valor monetário válido");
}

void FromVariant(const QVariant &aValue, bool &aOut)
{
    // A real bool is taken as it is. For text, "S" and "s" mean true and other text, such as "N",
    // "1" or an empty string, means false without an error. Numeric variants raise.
    if (aValue.metaType().id() == QMetaType::Bool) {
        aOut = aValue.toBool();
        return;
    }
    if (uCustomFieldIsText(aValue)) {
        aOut = aValue.toString().toUpper() == QLatin1String("S");
        return;
    }
    throw EConvertError(QStringLiteral("BOLEANO: O valor informado não é uma string válida"));
}

void FromVariant(const QVariant &aValue, QDate &aOut)
{
    QDate d;
    bool ok = true;
    // Typed values and texts are judged differently. A QDate or QDateTime variant is accepted even
    // when invalid and then becomes the zero date, whereas a text that does not parse clears ok
    // and raises.
    switch (aValue.metaType().id()) {
    case QMetaType::QDate:
        d = aValue.toDate();
        break;
    case QMetaType::QDateTime:
        d = aValue.toDateTime().date();
        break;
    default:
        if (uCustomFieldIsText(aValue)) {
            // Ten characters keep the date part, so "2024-03-15 10:20:30" is read as "2024-03-15".
            d = Datas::FromYMD(aValue.toString().trimmed().left(10));
            ok = d.isValid();
        } else {
            ok = false;
        }
    }
    if (!ok) {
        uCustomFieldConvertError(aValue, "uma data válida");
    }
    // The server's zero date '0000-00-00' arrives as an invalid date.
    aOut = d.isValid() ? d : Datas::ZeroDate();
}

void FromVariant(const QVariant &aValue, QTime &aOut)
{
    QTime t;
    bool ok = true;
    // Follows the date rule: an invalid typed time ends as midnight, an unreadable text raises.
    switch (aValue.metaType().id()) {
    case QMetaType::QTime:
        t = aValue.toTime();
        break;
    case QMetaType::QDateTime:
        t = aValue.toDateTime().time();
        break;
    default:
        if (uCustomFieldIsText(aValue)) {
            // Eight characters drop fractions of a second: "10:20:30.500" is read as "10:20:30".
            t = Datas::FromHMS(aValue.toString().trimmed().left(8));
            ok = t.isValid();
        } else {
            ok = false;
        }
    }
    if (!ok) {
        uCustomFieldConvertError(aValue, "uma hora válida");
    }
    aOut = t.isValid() ? t : QTime(0, 0);
}

void FromVariant(const QVariant &aValue, QDateTime &aOut)
{
    QDateTime dt;
    bool ok = true;
    switch (aValue.metaType().id()) {
    case QMetaType::QDateTime:
        dt = aValue.toDateTime();
        break;
    case QMetaType::QDate:
        // A plain date is widened to midnight of that day, with the zero date replacing an invalid
        // one before the two are joined.
        dt = QDateTime(aValue.toDate().isValid() ? aValue.toDate() : Datas::ZeroDate(), QTime(0, 0));
        break;
    default:
        if (uCustomFieldIsText(aValue)) {
            // The cut to nineteen characters and the replaced separator bring the ISO form to the
            // one FromYMDHMS is given: "2024-03-15T10:20:30.000" becomes "2024-03-15 10:20:30".
            QString text = aValue.toString().trimmed().left(19);
            text.replace(QLatin1Char('T'), QLatin1Char(' '));
            dt = Datas::FromYMDHMS(text);
            ok = dt.isValid();
        } else {
            ok = false;
        }
    }
    if (!ok) {
        uCustomFieldConvertError(aValue, "uma data e hora válida");
    }
    aOut = dt.isValid() ? dt : Datas::ZeroDateTime();
}

qint64 EnumOrdinal(const QVariant &aValue)
{
    qint64 n = 0;
    // Texts are refused here although uCustomFieldToInt64 would accept digits. Floating values
    // stay allowed, as JSON numbers may arrive as doubles: 2.0 gives ordinal 2 and 2.5 raises. The
    // ordinal is not checked against the enumeration's values.
    if ((!uCustomFieldIsIntegral(aValue) && !uCustomFieldIsFloating(aValue)) || !uCustomFieldToInt64(aValue, n)) {
        throw EConvertError(QStringLiteral("ENUMERATOR: O valor informado não é um inteiro"));
    }
    return n;
}

void SetZero(QString &aValue)
{
    // This leaves a null QString, which SqlLiteral still writes as '' and not as NULL.
    aValue.clear();
}

void SetZero(qint32 &aValue)
{
    aValue = 0;
}

void SetZero(qint64 &aValue)
{
    aValue = 0;
}

void SetZero(Currency &aValue)
{
    aValue = Currency();
}

void SetZero(bool &aValue)
{
    aValue = false;
}

void SetZero(QDate &aValue)
{
    // A default-built QDate is invalid, so SetIsNew relies on this call to turn its fresh value
    // into the zero date.
    aValue = Datas::ZeroDate();
}

void SetZero(QTime &aValue)
{
    // A default-built QTime is invalid, unlike midnight, so the zero value has to be given
    // explicitly.
    aValue = QTime(0, 0);
}

void SetZero(QDateTime &aValue)
{
    aValue = Datas::ZeroDateTime();
}

QString CutToSize(const QString &aValue, qint32 aMaxSize)
{
    // size() counts UTF-16 units, and a text never has more characters than units, so a text that
    // passes this test needs no walk.
    if (aMaxSize < 1 || aValue.size() <= aMaxSize) {
        return aValue;
    }
    qsizetype pos = 0;
    for (qint32 n = 0; n < aMaxSize && pos < aValue.size(); ++n) {
        // Each round steps over one character, which is two units for a complete surrogate pair.
        // With a limit of 2, a pair followed by "ab" moves pos to 2 and then 3, keeping the pair
        // and the "a". A lone surrogate counts as one character.
        pos += (aValue.at(pos).isHighSurrogate() && pos + 1 < aValue.size() && aValue.at(pos + 1).isLowSurrogate()) ? 2
                                                                                                                    : 1;
    }
    return aValue.left(pos);
}

// Returns the key so that constructors can call it inside their initializer lists. It therefore
// throws before TBaseField is built, and the parent never registers a field whose construction
// failed.
TKeyField RefusePrimaryKey(TKeyField aKeyField, const char *aClassName)
{
    if (aKeyField == TKeyField::PrimaryKey) {
        throw ENotImplemented(QString::fromUtf8(aClassName) + QStringLiteral(" não pode ser TKeyField.PrimaryKey"));
    }
    return aKeyField;
}

} // namespace FieldValues

// ---- TBaseField

TBaseField::TBaseField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName, TKeyField aKeyField)
    : fParent(aOwner.Dto()), fFieldName(aFieldName), fDisplayField(aDisplayName), fKeyField(aKeyField)
{
    // Clones come with an Unlisted owner, which has no level, and so stay out of the parent's
    // list. Contains also leaves out fields stored outside the owner object. The derived part of
    // the field does not exist yet at this point, so RegisterField must not depend on its virtual
    // methods.
    if (fParent != nullptr && aOwner.Level() != nullptr && aOwner.Contains(this)) {
        fParent->RegisterField(this, aOwner.Level());
    }
}

TBaseField::~TBaseField() = default;

QString TBaseField::ToKey() const
{
    // ToString is virtual, so an integer 7 gives "[7] " while an enumeration field shows its
    // enumerator name between the brackets.
    return QLatin1Char('[') + ToString() + QLatin1String("] ");
}

// Derived constructors call this in their bodies, after the base has stored the default value.
// Normalize depends on the size and decimals set here and is applied by SetValue, not to the
// default.
void TBaseField::SetTypeInfo(TFieldType aFieldType, qint32 aMaxSize, qint16 aQtdeDecimals)
{
    fFieldType = aFieldType;
    fMaxSize = aMaxSize;
    fQtdeDecimals = aQtdeDecimals;
}

// The parent and the change handler are left out: the parent is fixed at construction, and a clone
// with the handler would report its own changes to the original's grid row. The null flag must be
// copied here because CopyAllFrom does not copy it itself.
void TBaseField::CopyAttributesFrom(const TBaseField &aSource)
{
    fFieldName = aSource.fFieldName;
    fDisplayField = aSource.fDisplayField;
    fIsNull = aSource.fIsNull;
    fQtdeDecimals = aSource.fQtdeDecimals;
    fKeyField = aSource.fKeyField;
    fFieldType = aSource.fFieldType;
    fMaxSize = aSource.fMaxSize;
    fRegId = aSource.fRegId;
}

// SetValue asks this before it touches anything, so a new value for a field of an excluded parent
// is dropped without an error. A field without a parent is never blocked.
bool TBaseField::ParentExcluded() const
{
    return fParent != nullptr && fParent->State() == TState::Excluded;
}

// SetValue calls this last, when the new value is stored and the handler has run. Loading through
// SetValueBySQL does not call it, so a read leaves the parent's state alone.
void TBaseField::ParentChangeState()
{
    if (fParent != nullptr) {
        fParent->ChangeState();
    }
}

// The handler runs synchronously, with the row number and column name that tell it which cell to
// update. Without a handler this does nothing.
void TBaseField::Notify(const QVariant &aValue, const QString &aEnumName) const
{
    if (fUpdateDataSetField) {
        fUpdateDataSetField(fRegId, fFieldName, aValue, aEnumName);
    }
}

// Assign calls this before copying anything, so a mismatch leaves the target field unchanged.
// Assign also relies on it not returning, since it uses the null cast result right after.
void TBaseField::RaiseWrongClass(const char *aMethod) const
{
    throw Exception(QStringLiteral("TCustomField.%1: \rO campo %2 não é do mesmo tipo.")
                        .arg(QString::fromUtf8(aMethod), fFieldName));
}

// ---- Typed fields

TStringField::TStringField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName,
                           TKeyField aKeyField, const QString &aDefaultValueField, qint32 aMaxSize)
    : TCustomField<QString>(aOwner, aFieldName, aDisplayName, aKeyField, aDefaultValueField)
{
    SetTypeInfo(TFieldType::String, aMaxSize, 0);
}

std::unique_ptr<TBaseField> TStringField::Clone() const
{
    // The constructor arguments supply what CopyAllFrom needs as a starting object; the copy then
    // overwrites the values, the null flag and the row number. The other Clone methods follow the
    // same pattern.
    auto c = std::make_unique<TStringField>(TFieldOwner::Unlisted(Parent()), FieldName(), DisplayField(), KeyField(),
                                            DefaultValue(), MaxSize());
    c->CopyAllFrom(*this);
    return c;
}

// SetValue compares the cut text with the stored one. With a size of 3, setting "abcd" over "abc"
// is no change and triggers no notification.
QString TStringField::Normalize(const QString &aValue) const
{
    return FieldValues::CutToSize(aValue, MaxSize());
}

TIntegerField::TIntegerField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName,
                             TKeyField aKeyField, qint32 aDefaultValueField)
    : TCustomField<qint32>(aOwner, aFieldName, aDisplayName, aKeyField, aDefaultValueField)
{
    SetTypeInfo(TFieldType::Integer, 9, 0);
}

std::unique_ptr<TBaseField> TIntegerField::Clone() const
{
    auto c = std::make_unique<TIntegerField>(TFieldOwner::Unlisted(Parent()), FieldName(), DisplayField(), KeyField(),
                                             DefaultValue());
    c->CopyAllFrom(*this);
    return c;
}

// Neither whole-number class overrides Normalize, so a set value is stored as given; the size
// recorded here can be read through MaxSize.
TInt64Field::TInt64Field(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName,
                         TKeyField aKeyField, qint64 aDefaultValueField)
    : TCustomField<qint64>(aOwner, aFieldName, aDisplayName, aKeyField, aDefaultValueField)
{
    SetTypeInfo(TFieldType::Int64, 18, 0);
}

std::unique_ptr<TBaseField> TInt64Field::Clone() const
{
    auto c = std::make_unique<TInt64Field>(TFieldOwner::Unlisted(Parent()), FieldName(), DisplayField(), KeyField(),
                                           DefaultValue());
    c->CopyAllFrom(*this);
    return c;
}

TCurrencyField::TCurrencyField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName,
                               TKeyField aKeyField, const Currency &aDefaultValueField, qint16 aQtdeDecimals)
    : TCustomField<Currency>(aOwner, aFieldName, aDisplayName,
                             FieldValues::RefusePrimaryKey(aKeyField, "TCurrencyField"), aDefaultValueField)
{
    SetTypeInfo(TFieldType::Currency, 19, aQtdeDecimals);
}

std::unique_ptr<TBaseField> TCurrencyField::Clone() const
{
    // The number of decimals has to be passed on, because this constructor, unlike those of the
    // other types, takes it as an argument.
    auto c = std::make_unique<TCurrencyField>(TFieldOwner::Unlisted(Parent()), FieldName(), DisplayField(), KeyField(),
                                              DefaultValue(), QtdeDecimals());
    c->CopyAllFrom(*this);
    return c;
}

// Rounding happens before the comparison in SetValue, so a field with two decimals that holds
// 10.13 treats 10.131 as no change.
Currency TCurrencyField::Normalize(const Currency &aValue) const
{
    return TCalculo::Arredondamento(aValue, QtdeDecimals());
}

TBooleanField::TBooleanField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName,
                             TKeyField aKeyField, bool aDefaultValueField)
    : TCustomField<bool>(aOwner, aFieldName, aDisplayName, FieldValues::RefusePrimaryKey(aKeyField, "TBooleanField"),
                         aDefaultValueField)
{
    SetTypeInfo(TFieldType::Boolean, 5, 0);
}

std::unique_ptr<TBaseField> TBooleanField::Clone() const
{
    auto c = std::make_unique<TBooleanField>(TFieldOwner::Unlisted(Parent()), FieldName(), DisplayField(), KeyField(),
                                             DefaultValue());
    c->CopyAllFrom(*this);
    return c;
}

// The base stores the default without calling Normalize, so an invalid date must be replaced here,
// before it becomes the value, previous, recorded and default value at once.
TDateField::TDateField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName, TKeyField aKeyField,
                       const QDate &aDefaultValueField)
    : TCustomField<QDate>(aOwner, aFieldName, aDisplayName, aKeyField,
                          aDefaultValueField.isValid() ? aDefaultValueField : Datas::ZeroDate())
{
    SetTypeInfo(TFieldType::Date, 10, 0);
}

std::unique_ptr<TBaseField> TDateField::Clone() const
{
    auto c = std::make_unique<TDateField>(TFieldOwner::Unlisted(Parent()), FieldName(), DisplayField(), KeyField(),
                                          DefaultValue());
    c->CopyAllFrom(*this);
    return c;
}

// Because invalid dates map to one fixed value, setting an invalid date on a non-null field that
// already holds the zero date counts as no change.
QDate TDateField::Normalize(const QDate &aValue) const
{
    return aValue.isValid() ? aValue : Datas::ZeroDate();
}

TTimeField::TTimeField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName, TKeyField aKeyField,
                       const QTime &aDefaultValueField)
    : TCustomField<QTime>(aOwner, aFieldName, aDisplayName, aKeyField,
                          aDefaultValueField.isValid() ? aDefaultValueField : QTime(0, 0))
{
    SetTypeInfo(TFieldType::Time, 8, 0);
}

std::unique_ptr<TBaseField> TTimeField::Clone() const
{
    auto c = std::make_unique<TTimeField>(TFieldOwner::Unlisted(Parent()), FieldName(), DisplayField(), KeyField(),
                                          DefaultValue());
    c->CopyAllFrom(*this);
    return c;
}

// An invalid time and midnight become the same stored value and cannot be told apart afterwards;
// the null flag is what marks a missing time.
QTime TTimeField::Normalize(const QTime &aValue) const
{
    return aValue.isValid() ? aValue : QTime(0, 0);
}

// As in the other date and time classes, the default is made valid before the base copies it;
// ClearValue and SetIsNull later restore this same default.
TDateTimeField::TDateTimeField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName,
                               TKeyField aKeyField, const QDateTime &aDefaultValueField)
    : TCustomField<QDateTime>(aOwner, aFieldName, aDisplayName, aKeyField,
                              aDefaultValueField.isValid() ? aDefaultValueField : Datas::ZeroDateTime())
{
    SetTypeInfo(TFieldType::DateTime, 19, 0);
}

std::unique_ptr<TBaseField> TDateTimeField::Clone() const
{
    auto c = std::make_unique<TDateTimeField>(TFieldOwner::Unlisted(Parent()), FieldName(), DisplayField(), KeyField(),
                                              DefaultValue());
    c->CopyAllFrom(*this);
    return c;
}

// Keeps fValue valid for SetValue, matching what FromVariant guarantees for values loaded from a
// query.
QDateTime TDateTimeField::Normalize(const QDateTime &aValue) const
{
    return aValue.isValid() ? aValue : Datas::ZeroDateTime();
}
