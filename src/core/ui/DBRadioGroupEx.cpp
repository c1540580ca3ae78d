#include "core/ui/DBRadioGroupEx.h"

#include "core/IFieldBinding.h"

#include <QRadioButton>

TDBRadioGroupEx::TDBRadioGroupEx(QWidget *parent) : TRadioGroupEx(parent)
{
    connect(this, &TRadioGroupEx::ItemClicked, this, &TDBRadioGroupEx::Picked);
}

void TDBRadioGroupEx::SetField(std::shared_ptr<IFieldBinding> field)
{
    m_field.Attach(std::move(field), [this] { Refresh(); });
    Refresh();
}

void TDBRadioGroupEx::Refresh()
{
    if (m_busy) {
        return;
    }
    const QVariant v = m_field ? m_field->value() : QVariant();
    // A value no item has shows no choice.
    SetItemIndex(v.isNull() ? -1 : IndexOfValue(v));
    for (int i = 0; i < Count(); ++i) {
        Button(i)->setEnabled(!(m_field && m_field->isReadOnly()));
    }
}

void TDBRadioGroupEx::Picked(int index)
{
    if (!m_field) {
        return;
    }
    if (!m_field->isEditing() || m_field->isReadOnly()) {
        Refresh(); // without an edit the group keeps showing the field
        return;
    }
    m_busy = true;
    try {
        m_field->setValue(index >= 0 && index < Count() ? IndexByValue() : QVariant());
    } catch (...) {
        m_busy = false;
        Refresh();
        return;
    }
    m_busy = false;
}
