#include "core/ui/DateEditEx.h"

#include <QSignalBlocker>

TDateEditEx::TDateEditEx(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setDate(QDate::currentDate());
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

void TDateEditEx::SetDate(const QDate &date)
{
    if (fActiveChangeValue) {
        setDate(date);
        return;
    }
    const QSignalBlocker quiet(this);
    setDate(date);
}

void TDateEditEx::fixup(QString &input) const
{
    if (!QDate::fromString(input, displayFormat()).isValid()) {
        input = QDate::currentDate().toString(displayFormat());
    }
}
