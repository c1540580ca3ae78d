#include "core/ui/EditNumericEx.h"

#include <QKeyEvent>

TEditNumericEx::TEditNumericEx(QWidget *parent) : TTextEditBaseEx(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

double TEditNumericEx::Value() const
{
    return EditEx_ParseNumber(text());
}

void TEditNumericEx::SetValue(double value)
{
    setText(EditEx_FormatNumber(value, m_decimais));
}

void TEditNumericEx::keyPressEvent(QKeyEvent *event)
{
    if (NumericKeyRefused(event, m_decimais, true)) {
        event->accept();
        return;
    }
    TTextEditBaseEx::keyPressEvent(event);
}
