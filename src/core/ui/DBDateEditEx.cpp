#include "core/ui/DBDateEditEx.h"

#include "core/DateHelpers.h"
#include "core/IFieldBinding.h"

#include <QDateTime>

TDBDateEditEx::TDBDateEditEx(QWidget *parent) : TDateEditEx(parent)
{
    // The zero date stands for "no date" and shows blank.
    setMinimumDate(Datas::ZeroDate());
    setSpecialValueText(QStringLiteral(" "));
    connect(this, &QDateEdit::dateChanged, this, &TDBDateEditEx::Post);
}

void TDBDateEditEx::SetField(std::shared_ptr<IFieldBinding> field)
{
    m_field.Attach(std::move(field), [this] { Refresh(); });
    Refresh();
}

void TDBDateEditEx::Refresh()
{
    if (m_busy) {
        return;
    }
    m_busy = true;
    const QDate d = m_field ? m_field->value().toDate() : QDate();
    setDate(Datas::IsZeroDate(d) ? Datas::ZeroDate() : d);
    setReadOnly(m_field && m_field->isReadOnly());
    m_busy = false;
}

void TDBDateEditEx::Post(const QDate &date)
{
    if (m_busy || !m_field) {
        return;
    }
    m_busy = true;
    try {
        if (m_field->isEditing() && !m_field->isReadOnly()) {
            m_field->setValue(Datas::IsZeroDate(date) ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(date));
        } else {
            // Without an edit the control keeps showing the field.
            const QDate d = m_field->value().toDate();
            setDate(Datas::IsZeroDate(d) ? Datas::ZeroDate() : d);
        }
    } catch (...) {
        // A field that refuses the date keeps its value.
    }
    m_busy = false;
}

void TDBDateEditEx::ChooseNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Asked before the date is written: writing it may change what the field holds.
    const bool holdsTime = m_field && m_field->value().typeId() == QMetaType::QDateTime;
    TDateEditEx::ChooseNow();
    if (!holdsTime || m_busy || !m_field->isEditing() || m_field->isReadOnly()) {
        return;
    }
    m_busy = true;
    try {
        m_field->setValue(now);
    } catch (...) {
        // A field that refuses the moment keeps the date just written.
    }
    m_busy = false;
}
