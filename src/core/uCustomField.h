// Field objects: the value of one column of a data object, with its previous and recorded
// values, its SQL literals and display text, and the change notification that moves the
// owner's state on and keeps a grid mirror current.
#pragma once

#include "core/Currency.h"
#include "core/Exception.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class TDto;

// The column's role in the generated statements.
enum class TKeyField : quint8 {
    Unknown = 0,
    AutoInc = 1,
    PrimaryKey = 2,
    Normal = 3,
    ForeignField = 4,
    Calculated = 5
};

enum class TFieldType : quint8 {
    Unknown = 0,
    Enum = 1,
    String = 2,
    Integer = 3,
    Int64 = 4,
    Currency = 5,
    Boolean = 6,
    Date = 7,
    Time = 8,
    DateTime = 9
};

// Row number, column name, new value (a null variant when the field became null) and the
// enumerator name (empty for fields that are not enumerations).
using TUpdateDataSetField =
    std::function<void(qint64 aRegId, const QString &aFieldName, const QVariant &aValue, const QString &aEnumName)>;

// An operation this class does not offer (a not-implemented error).
class ENotImplemented : public Exception
{
public:
    using Exception::Exception;
};

// Who declares a field. Built implicitly from `this` in a data object's member initializers:
// the static type of `this` tells the data object which class level the field belongs to,
// so that a class's own fields can be listed before those it inherits. Only fields that lie
// inside the object (its members) join its field list.
class TFieldOwner
{
public:
    template <class Owner>
    requires std::is_base_of_v<TDto, Owner> TFieldOwner(Owner *aOwner)
        : m_dto(aOwner), m_level(LevelOf<Owner>()), m_begin(reinterpret_cast<const char *>(aOwner)),
          m_size(sizeof(Owner))
    {
    }
    TFieldOwner(std::nullptr_t) {}
    // A parent that does not list the field (clones of single fields).
    static TFieldOwner Unlisted(TDto *aDto)
    {
        TFieldOwner o(nullptr);
        o.m_dto = aDto;
        return o;
    }

    TDto *Dto() const { return m_dto; }
    const void *Level() const { return m_level; }
    bool Contains(const void *aMember) const
    {
        const quintptr p = quintptr(aMember);
        const quintptr b = quintptr(m_begin);
        return m_begin != nullptr && p >= b && p < b + m_size;
    }

private:
    template <class Owner> static const void *LevelOf()
    {
        static const char tag = 0;
        return &tag;
    }

    TDto *m_dto = nullptr;
    const void *m_level = nullptr;
    const char *m_begin = nullptr;
    std::size_t m_size = 0;
};

// Value conversions of the field types, shared by the field template and the table access.
namespace FieldValues {

// MySQL literals. Text: single quotes with every quote and backslash doubled and NUL as \0,
// so that the server reads back exactly the text whatever a user typed.
QString SqlLiteral(const QString &aValue);
QString SqlLiteral(qint32 aValue);
QString SqlLiteral(qint64 aValue);
QString SqlLiteral(const Currency &aValue);
QString SqlLiteral(bool aValue);
QString SqlLiteral(const QDate &aValue);
QString SqlLiteral(const QTime &aValue);
QString SqlLiteral(const QDateTime &aValue);

// Display texts of the Brazilian conventions, whatever the machine's locale.
QString DisplayText(const QString &aValue);
QString DisplayText(qint32 aValue);
QString DisplayText(qint64 aValue);
QString DisplayText(const Currency &aValue);
QString DisplayText(bool aValue);
QString DisplayText(const QDate &aValue);
QString DisplayText(const QTime &aValue);
QString DisplayText(const QDateTime &aValue);

QVariant ToVariant(const QString &aValue);
QVariant ToVariant(qint32 aValue);
QVariant ToVariant(qint64 aValue);
QVariant ToVariant(const Currency &aValue);
QVariant ToVariant(bool aValue);
QVariant ToVariant(const QDate &aValue);
QVariant ToVariant(const QTime &aValue);
QVariant ToVariant(const QDateTime &aValue);

// Conversions of a value read from a query or from JSON; raise EConvertError and leave
// `aOut` alone when the value does not convert.
void FromVariant(const QVariant &aValue, QString &aOut);
void FromVariant(const QVariant &aValue, qint32 &aOut);
void FromVariant(const QVariant &aValue, qint64 &aOut);
void FromVariant(const QVariant &aValue, Currency &aOut);
void FromVariant(const QVariant &aValue, bool &aOut);
void FromVariant(const QVariant &aValue, QDate &aOut);
void FromVariant(const QVariant &aValue, QTime &aOut);
void FromVariant(const QVariant &aValue, QDateTime &aOut);
// An enumeration's ordinal: the variant must hold a whole number.
qint64 EnumOrdinal(const QVariant &aValue);

// The zero value of each type: empty text, 0, false, the zero date.
void SetZero(QString &aValue);
void SetZero(qint32 &aValue);
void SetZero(qint64 &aValue);
void SetZero(Currency &aValue);
void SetZero(bool &aValue);
void SetZero(QDate &aValue);
void SetZero(QTime &aValue);
void SetZero(QDateTime &aValue);

// The key kind, or ENotImplemented "<class> não pode ser TKeyField.PrimaryKey".
TKeyField RefusePrimaryKey(TKeyField aKeyField, const char *aClassName);

// The first aMaxSize characters of a text as a column counts them (a surrogate pair is one
// character and is never split); the whole text for a size of 0 or less.
QString CutToSize(const QString &aValue, qint32 aMaxSize);

} // namespace FieldValues

class TBaseField
{
public:
    virtual ~TBaseField();
    TBaseField(const TBaseField &) = delete;
    TBaseField &operator=(const TBaseField &) = delete;

    TDto *Parent() const { return fParent; }
    const QString &FieldName() const { return fFieldName; }
    const QString &DisplayField() const { return fDisplayField; }
    bool IsNull() const { return fIsNull; }
    qint16 QtdeDecimals() const { return fQtdeDecimals; }
    TKeyField KeyField() const { return fKeyField; }
    TFieldType FieldType() const { return fFieldType; }
    qint32 MaxSize() const { return fMaxSize; }
    qint64 RegId() const { return fRegId; }
    void SetRegId(qint64 aRegId) { fRegId = aRegId; }
    const TUpdateDataSetField &OnUpdateDataSetField() const { return fUpdateDataSetField; }
    void SetOnUpdateDataSetField(TUpdateDataSetField aHandler) { fUpdateDataSetField = std::move(aHandler); }

    // Values as variants: QString, int, qlonglong, Currency, bool, QDate, QTime, QDateTime,
    // and the ordinal (int) of an enumeration, whether or not the field is null.
    virtual QVariant GetValue() const = 0;
    virtual QVariant GetOldValue() const = 0;
    virtual QVariant GetRecordedValue() const = 0;
    virtual QVariant GetDefaultValue() const = 0;
    // Literals of the current and the recorded value, also when the field is null.
    virtual QString GetValueToSQL() const = 0;
    virtual QString GetRecordedValueToSQL() const = 0;
    virtual QString ToString() const = 0;
    // "[" + ToString + "] ": the key in front of list and combo entries.
    virtual QString ToKey() const;
    // Not null, holding the default; the previous value is the one it had.
    virtual void ClearValue() = 0;
    // Null, holding the default; notifies; the owner's state stays.
    virtual void SetIsNull() = 0;
    // Value, previous and recorded value become the zero value; null.
    virtual void SetIsNew() = 0;
    // Loads a value read from a query or from JSON: no previous value, no notification,
    // no state change. Raises EConvertError and changes nothing when it does not convert.
    virtual void SetValueBySQL(const QVariant &aValue) = 0;

    // The enumerator name of an enumeration's value; empty for other types.
    virtual QString EnumName() const { return QString(); }
    // A new field of the same class and parent (which does not list it), with every attribute
    // and value copied; the change notification is not copied.
    virtual std::unique_ptr<TBaseField> Clone() const = 0;
    // Copies value, previous, recorded value and null flag from a field of the same class.
    virtual void Assign(const TBaseField &aSource) = 0;
    // For the table access after a read, insert or update: the previous and the recorded
    // value become the current one.
    virtual void MarkRecorded() = 0;

protected:
    TBaseField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName, TKeyField aKeyField);

    void SetTypeInfo(TFieldType aFieldType, qint32 aMaxSize, qint16 aQtdeDecimals);
    void CopyAttributesFrom(const TBaseField &aSource);
    bool ParentExcluded() const;
    void ParentChangeState();
    void Notify(const QVariant &aValue, const QString &aEnumName) const;
    [[noreturn]] void RaiseWrongClass(const char *aMethod) const;

    bool fIsNull = true;

private:
    TDto *fParent = nullptr;
    QString fFieldName;
    QString fDisplayField;
    qint16 fQtdeDecimals = 0;
    TKeyField fKeyField = TKeyField::Unknown;
    TFieldType fFieldType = TFieldType::Unknown;
    qint32 fMaxSize = 0;
    qint64 fRegId = 0;
    TUpdateDataSetField fUpdateDataSetField;
};

template <class T> class TCustomField : public TBaseField
{
public:
    TCustomField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName, TKeyField aKeyField,
                 const T &aDefaultValueField)
        : TBaseField(aOwner, aFieldName, aDisplayName, aKeyField), fValue(aDefaultValueField),
          fOldValue(aDefaultValueField), fRecordedValue(aDefaultValueField), fDefaultValue(aDefaultValueField)
    {
        fIsNull = aKeyField != TKeyField::AutoInc;
    }

    const T &Value() const { return fValue; }
    const T &OldValue() const { return fOldValue; }
    const T &RecordedValue() const { return fRecordedValue; }
    const T &DefaultValue() const { return fDefaultValue; }

    virtual void SetValue(const T &aValue)
    {
        // Compared after truncation or rounding, so a value that stores as the current one is no change.
        const T v = Normalize(aValue);
        if (!fIsNull && v == fValue) {
            return;
        }
        if (ParentExcluded()) {
            return;
        }
        fOldValue = fValue;
        fValue = v;
        fIsNull = false;
        Notify(GetValue(), EnumName());
        ParentChangeState();
    }

    QVariant GetValue() const override { return VariantOf(fValue); }
    QVariant GetOldValue() const override { return VariantOf(fOldValue); }
    QVariant GetRecordedValue() const override { return VariantOf(fRecordedValue); }
    QVariant GetDefaultValue() const override { return VariantOf(fDefaultValue); }
    QString GetValueToSQL() const override { return LiteralOf(fValue); }
    QString GetRecordedValueToSQL() const override { return LiteralOf(fRecordedValue); }
    QString ToString() const override
    {
        if constexpr (std::is_enum_v<T>) {
            return QString::number(qint64(fValue));
        } else {
            return FieldValues::DisplayText(fValue);
        }
    }

    void ClearValue() override
    {
        fIsNull = false;
        fOldValue = fValue;
        fValue = fDefaultValue;
    }

    void SetIsNull() override
    {
        fOldValue = fValue;
        fValue = fDefaultValue;
        Notify(QVariant(), QString());
        fIsNull = true;
    }

    void SetIsNew() override
    {
        T zero{};
        if constexpr (!std::is_enum_v<T>) {
            FieldValues::SetZero(zero);
        }
        fValue = zero;
        fOldValue = zero;
        fRecordedValue = zero;
        fIsNull = true;
    }

    void SetValueBySQL(const QVariant &aValue) override
    {
        T v = fValue;
        if constexpr (std::is_enum_v<T>) {
            v = T(FieldValues::EnumOrdinal(aValue));
        } else {
            FieldValues::FromVariant(aValue, v);
        }
        fValue = v;
        fIsNull = false;
    }

    void Assign(const TBaseField &aSource) override
    {
        const auto *src = dynamic_cast<const TCustomField<T> *>(&aSource);
        if (src == nullptr) {
            RaiseWrongClass("Assign");
        }
        fValue = src->fValue;
        fOldValue = src->fOldValue;
        fRecordedValue = src->fRecordedValue;
        fIsNull = src->fIsNull;
    }

    void MarkRecorded() override
    {
        fOldValue = fValue;
        fRecordedValue = fValue;
    }

protected:
    // What a value becomes when it is set: texts cut to their size, amounts rounded.
    virtual T Normalize(const T &aValue) const { return aValue; }

    // For Clone: attributes, all four values and the row number.
    void CopyAllFrom(const TCustomField<T> &aSource)
    {
        CopyAttributesFrom(aSource);
        fValue = aSource.fValue;
        fOldValue = aSource.fOldValue;
        fRecordedValue = aSource.fRecordedValue;
        fDefaultValue = aSource.fDefaultValue;
    }

private:
    static QVariant VariantOf(const T &aValue)
    {
        if constexpr (std::is_enum_v<T>) {
            return QVariant(int(aValue));
        } else {
            return FieldValues::ToVariant(aValue);
        }
    }
    static QString LiteralOf(const T &aValue)
    {
        if constexpr (std::is_enum_v<T>) {
            return QString::number(qint64(aValue));
        } else {
            return FieldValues::SqlLiteral(aValue);
        }
    }

    T fValue;
    T fOldValue;
    T fRecordedValue;
    T fDefaultValue;
};

extern template class TCustomField<QString>;
extern template class TCustomField<qint32>;
extern template class TCustomField<qint64>;
extern template class TCustomField<Currency>;
extern template class TCustomField<bool>;
extern template class TCustomField<QDate>;
extern template class TCustomField<QTime>;
extern template class TCustomField<QDateTime>;

// Text; a size of 0 or less means no limit, otherwise a set text keeps its first aMaxSize
// characters.
class TStringField : public TCustomField<QString>
{
public:
    TStringField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName, TKeyField aKeyField,
                 const QString &aDefaultValueField, qint32 aMaxSize);
    std::unique_ptr<TBaseField> Clone() const override;

protected:
    QString Normalize(const QString &aValue) const override;
};

class TIntegerField : public TCustomField<qint32>
{
public:
    TIntegerField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName, TKeyField aKeyField,
                  qint32 aDefaultValueField);
    std::unique_ptr<TBaseField> Clone() const override;
};

class TInt64Field : public TCustomField<qint64>
{
public:
    TInt64Field(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName, TKeyField aKeyField,
                qint64 aDefaultValueField);
    std::unique_ptr<TBaseField> Clone() const override;
};

// Money; a set amount is rounded to QtdeDecimals by the ABNT rule.
class TCurrencyField : public TCustomField<Currency>
{
public:
    TCurrencyField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName, TKeyField aKeyField,
                   const Currency &aDefaultValueField, qint16 aQtdeDecimals);
    std::unique_ptr<TBaseField> Clone() const override;

protected:
    Currency Normalize(const Currency &aValue) const override;
};

class TBooleanField : public TCustomField<bool>
{
public:
    TBooleanField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName, TKeyField aKeyField,
                  bool aDefaultValueField);
    std::unique_ptr<TBaseField> Clone() const override;
};

// Date fields hold the zero date where no valid date was given.
class TDateField : public TCustomField<QDate>
{
public:
    TDateField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName, TKeyField aKeyField,
               const QDate &aDefaultValueField);
    std::unique_ptr<TBaseField> Clone() const override;

protected:
    QDate Normalize(const QDate &aValue) const override;
};

class TTimeField : public TCustomField<QTime>
{
public:
    TTimeField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName, TKeyField aKeyField,
               const QTime &aDefaultValueField);
    std::unique_ptr<TBaseField> Clone() const override;

protected:
    QTime Normalize(const QTime &aValue) const override;
};

class TDateTimeField : public TCustomField<QDateTime>
{
public:
    TDateTimeField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName, TKeyField aKeyField,
                   const QDateTime &aDefaultValueField);
    std::unique_ptr<TBaseField> Clone() const override;

protected:
    QDateTime Normalize(const QDateTime &aValue) const override;
};

// An enumeration stored as its ordinal. C++ has no names for enumerators at run time, so the
// entity hands in the names, by ordinal (a static list shared by every field of the type).
template <class E> class TEnumField : public TCustomField<E>
{
    static_assert(std::is_enum_v<E>, "TEnumField needs an enumeration");

public:
    TEnumField(TFieldOwner aOwner, const QString &aFieldName, const QString &aDisplayName, TKeyField aKeyField,
               E aDefaultValueField, qint32 aMaxSize, const QStringList &aNames)
        : TCustomField<E>(aOwner, aFieldName, aDisplayName, FieldValues::RefusePrimaryKey(aKeyField, "TEnumField<T>"),
                          aDefaultValueField),
          m_names(aNames)
    {
        this->SetTypeInfo(TFieldType::Enum, aMaxSize, 0);
    }

    const QStringList &Names() const { return m_names; }
    // The enumerator name of Value (its ordinal as text when the names table lacks it).
    QString AsString() const { return NameOf(this->Value()); }
    int AsInteger() const { return int(this->Value()); }
    // Sets Value to the enumerator of that name, letter case ignored. An unknown name changes
    // nothing and shows nothing; the result says whether the name was found.
    bool StrToEnum(const QString &aValue)
    {
        const QString name = aValue.trimmed();
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
                this->SetValue(E(i));
                return true;
            }
        }
        return false;
    }

    QString ToString() const override { return AsString(); }
    QString EnumName() const override { return AsString(); }

    std::unique_ptr<TBaseField> Clone() const override
    {
        auto c = std::make_unique<TEnumField<E>>(TFieldOwner::Unlisted(this->Parent()), this->FieldName(),
                                                 this->DisplayField(), this->KeyField(), this->DefaultValue(),
                                                 this->MaxSize(), m_names);
        c->CopyAllFrom(*this);
        return c;
    }

private:
    QString NameOf(E aValue) const
    {
        const qint64 i = qint64(aValue);
        return (i >= 0 && i < m_names.size()) ? m_names.at(i) : QString::number(i);
    }

    QStringList m_names;
};
