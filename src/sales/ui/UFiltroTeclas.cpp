/*
 * An event filter on the edit turns each typed character into a question to the rule and swallows
 * the key press when the answer is no. The two ready-made rules judge the character alone and
 * ignore the text.
 */
#include "sales/ui/UFiltroTeclas.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>

namespace {

class UFiltroTeclas_Filtro : public QObject
{
public:
    UFiltroTeclas_Filtro(QLineEdit *edit, TRegraTecla regra) : QObject(edit), m_edit(edit), m_regra(std::move(regra)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_edit || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto *k = static_cast<QKeyEvent *>(event);
        const QString t = k->text();
        // Backspace gives a control character and the arrows give no text, so neither reaches the
        // rule; shortcuts such as Ctrl+C are let through by their modifier.
        if (t.size() != 1 || !t.at(0).isPrint() ||
            (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            return false;
        }
        // What the key would replace counts as gone.
        QString texto = m_edit->text();
        // With "12,50" in the edit and "50" selected, typing 7 asks the rule about "12," and '7'.
        if (m_edit->hasSelectedText()) {
            texto.remove(m_edit->selectionStart(), m_edit->selectedText().size());
        }
        return !m_regra(texto, t.at(0));
    }

private:
    QLineEdit *m_edit;
    TRegraTecla m_regra;
};

} // namespace

void FiltrarTeclas(QLineEdit *edit, TRegraTecla regra)
{
    edit->installEventFilter(new UFiltroTeclas_Filtro(edit, std::move(regra)));
}

bool TeclaDeValor(const QString &texto, QChar c)
{
    Q_UNUSED(texto);
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',');
}

bool TeclaDeDigito(const QString &texto, QChar c)
{
    Q_UNUSED(texto);
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
