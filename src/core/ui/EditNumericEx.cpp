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
    if (m_decimais > 0 && event->text() == QLatin1String(",") && !(event->modifiers() & Qt::ControlModifier) &&
        !isReadOnly()) {
        // An amount typed in front of the one shown ("39,90" before "0,00") takes its comma there:
        // what stood from the cursor on goes, instead of its digits joining the new amount's
        // (39.900,00 for 39,90).
        const int inicio = hasSelectedText() ? selectionStart() : cursorPosition();
        const int virgula = text().indexOf(QLatin1Char(','));
        const bool naSelecao = hasSelectedText() && virgula >= inicio && virgula < inicio + selectedText().size();
        if (virgula >= inicio && !naSelecao) {
            setSelection(inicio, text().size() - inicio);
            insert(QStringLiteral(","));
            event->accept();
            return;
        }
    }
    if (NumericKeyRefused(event, m_decimais, true)) {
        event->accept();
        return;
    }
    TTextEditBaseEx::keyPressEvent(event);
}
