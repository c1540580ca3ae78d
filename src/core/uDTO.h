// Data objects: one row of one table as a fixed list of field objects, with the state that
// tells the table access which statement a post must run.
//
// A data-object class declares its fields as members, in column order, each built with
// `this` as its owner:
//     TInt64Field IdDiferenca{this, "idDiferenca", "Código", TKeyField::AutoInc, 0};
// and overrides GetTableName and Create. The field list holds a class's own fields before
// those of the data-object class it derives from.
#pragma once

#include "core/uCustomField.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QAbstractItemModel;

enum class TState : quint8 { New = 0, Insert = 1, Ready = 2, Update = 3, Delete = 4, Excluded = 5 };

// The calculated-field handler of a list's in-memory table.
using TCalcFieldEvent = std::function<void(QAbstractItemModel *aDataSet)>;

// One entry of the field list: the property name (the column name with its first letter
// in upper case) and the field.
struct TDtoProperty
{
    QString Name;
    TBaseField *Field = nullptr;
};

class TDto
{
public:
    TDto();
    virtual ~TDto();
    TDto(const TDto &) = delete;
    TDto &operator=(const TDto &) = delete;

    // The class's calculation hook; does nothing here.
    virtual void CalcFields(QAbstractItemModel *aDataSet);
    virtual QString GetTableName() const = 0;
    // The first field's text, empty when it is null.
    virtual QString ToString() const;
    // Every field to its default, not null; the state stays.
    virtual void Clear();
    // A new object of the same class, as its constructor leaves it.
    virtual std::unique_ptr<TDto> Create() const = 0;
    // A new object of the same class holding the same values, null flags and state.
    virtual std::unique_ptr<TDto> Clone() const;
    // Takes the values, null flags and state of an object of the same class (a copy taken with
    // Clone), so that an object others point to can be put back as it was. Raises for another class.
    void Assign(const TDto &aSource);

    TState State() const { return fState; }
    // Called by the fields after their value changed: New becomes Insert, Ready becomes Update.
    void ChangeState();
    // Every state but New and Excluded becomes Delete.
    void SetForDeleting();

    // One compact JSON object, members in field-list order, null fields left out.
    QString ToJSON() const;
    // Loads the fields through SetValueBySQL (absent or null members make the field null);
    // the state does not change. A text that is not a JSON object raises and changes nothing.
    void FromJSON(const QString &aJson);

    const TCalcFieldEvent &OnCalcFields() const { return fOnCalFields; }
    void SetOnCalcFields(TCalcFieldEvent aHandler) { fOnCalFields = std::move(aHandler); }

    // The field list in its order: own fields, then inherited ones, each in declaration order.
    const QList<TDtoProperty> &Properties() const { return m_properties; }
    // By property name, letter case ignored; null when there is none.
    TBaseField *PropertyByName(const QString &aName) const;
    // By column name, letter case ignored; null when there is none.
    TBaseField *FieldByName(const QString &aFieldName) const;

    // For the table access: after a read, insert or update every field's previous and
    // recorded value become the current one and the state becomes Ready; after a delete
    // the state becomes Excluded.
    void MarkRecorded();
    void MarkExcluded() { fState = TState::Excluded; }

private:
    friend class TBaseField;
    void RegisterField(TBaseField *aField, const void *aLevel);

    TState fState = TState::New;
    TCalcFieldEvent fOnCalFields;
    QList<TDtoProperty> m_properties;
    // The class level being constructed and where its next field goes in the list.
    const void *m_level = nullptr;
    qsizetype m_levelPos = 0;
};
