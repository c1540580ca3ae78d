// What a data-aware edit control needs of one field of the current record: its value, whether it
// can be written, and a notice when the value or the record changes. The dataset layer implements
// it; the controls never see the dataset itself. Widget-free.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class IFieldBinding
{
public:
    virtual ~IFieldBinding() = default;

    virtual QVariant value() const = 0;
    // Called only while isEditing() is true; a numeric field receives a double, any other a text
    // (a date field a QDate). May throw: the controls ignore a field that refuses a value.
    virtual void setValue(const QVariant &value) = 0;
    // The field or its dataset cannot be changed.
    virtual bool isReadOnly() const = 0;
    virtual QString displayLabel() const = 0;
    // Small and large integers, floats, currency, BCD and auto-increment fields.
    virtual bool isNumeric() const = 0;
    // The dataset is in edit or insert.
    virtual bool isEditing() const = 0;
    // The characters a text field's column holds; 0 when the field is no text or its size is
    // not known.
    virtual int maxLength() const { return 0; }
    // Where the value is kept: "table.column" of the dataset's main table, empty when unknown.
    virtual QString origin() const { return QString(); }

    // The callback runs whenever the value, the current record or the dataset's state changes.
    // Returns a token for removeObserver; a control removes its observer when it is destroyed.
    virtual int addObserver(std::function<void()> callback) = 0;
    virtual void removeObserver(int token) = 0;
};

// A control's hold on its field: keeps the field alive, observes it, and stops observing when
// it is given another field or destroyed.
class TFieldLink
{
public:
    TFieldLink() = default;
    TFieldLink(const TFieldLink &) = delete;
    TFieldLink &operator=(const TFieldLink &) = delete;
    ~TFieldLink() { Detach(); }

    void Attach(std::shared_ptr<IFieldBinding> field, std::function<void()> onChange)
    {
        Detach();
        m_field = std::move(field);
        if (m_field) {
            m_token = m_field->addObserver(std::move(onChange));
        }
    }
    IFieldBinding *get() const { return m_field.get(); }
    IFieldBinding *operator->() const { return m_field.get(); }
    explicit operator bool() const { return bool(m_field); }

private:
    void Detach()
    {
        if (m_field && m_token >= 0) {
            m_field->removeObserver(m_token);
        }
        m_token = -1;
        m_field.reset();
    }
    std::shared_ptr<IFieldBinding> m_field;
    int m_token = -1;
};
