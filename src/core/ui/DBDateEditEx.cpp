#include "core/ui/DBDateEditEx.h"

#include "core/DateHelpers.h"
#include "core/IFieldBinding.h"

#include <QDateTime>

TDBDateEditEx::TDBDateEditEx(QWidget *parent) : TDateEditEx(parent)
{
    // The zero date stands for "no date" and shows blank.
    setMinimumDate(Datas::ZeroDate());
    setSpecialValueText(QStringLiteral(" "));
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &TDBDateEditEx::Post);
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
    const QVariant v = m_field ? m_field->value() : QVariant();
    const QDate d = v.toDate();
    if (Datas::IsZeroDate(d)) {
        setDate(Datas::ZeroDate());
    } else if (v.typeId() == QMetaType::QDateTime) {
        setDateTime(v.toDateTime());
    } else {
        setDate(d);
    }
    setReadOnly(m_field && m_field->isReadOnly());
    m_busy = false;
}

QVariant TDBDateEditEx::ValueToPost(const QDateTime &value) const
{
    const QDate date = value.date();
    if (Datas::IsZeroDate(date)) {
        return QVariant(QMetaType(QMetaType::QDate));
    }
    if (ShowsTime()) {
        return QVariant(value);
    }
    // A field that holds a moment keeps its time of day when only the date is edited.
    const QVariant held = m_field->value();
    if (held.typeId() == QMetaType::QDateTime && held.toDateTime().isValid()) {
        return QVariant(QDateTime(date, held.toDateTime().time()));
    }
    return QVariant(date);
}

void TDBDateEditEx::Post(const QDateTime &value)
{
    if (m_busy || !m_field) {
        return;
    }
    if (m_field->isEditing() && !m_field->isReadOnly()) {
        m_busy = true;
        try {
            m_field->setValue(ValueToPost(value));
        } catch (...) {
            // A field that refuses the date keeps its value.
        }
        m_busy = false;
        return;
    }
    // Without an edit the control keeps showing the field.
    Refresh();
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
