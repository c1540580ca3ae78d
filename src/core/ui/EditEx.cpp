#include "core/ui/EditEx.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QVariant>

TTextEditBaseEx::TTextEditBaseEx(QWidget *parent)
    : QLineEdit(parent), FColorSelection(DefaultColorSelection()), FColorReadOnly(DefaultColorReadOnly()),
      FColorOriginal(palette().color(QPalette::Base))
{
}

void TTextEditBaseEx::SetColorReadOnly(const QColor &color)
{
    FColorReadOnly = color;
    if (isReadOnly()) {
        PaintBackground(FColorReadOnly);
    }
}

void TTextEditBaseEx::SetReadOnlyEx(bool readOnly)
{
    setReadOnly(readOnly);
    PaintBackground(readOnly ? FColorReadOnly : FColorOriginal);
}

void TTextEditBaseEx::PaintBackground(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

void TTextEditBaseEx::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // A read-only control shows the grey-blue; remembering that as its own colour would keep it
    // grey-blue once it becomes editable again. The window's activation may bring a second focus
    // event without a loss in between: the highlight is not the original colour either.
    const bool already = m_focused;
    m_focused = true;
    if (!already) {
        if (!isReadOnly()) {
            FColorOriginal = palette().color(QPalette::Base);
        }
        fOldText = text();
        fAlterado = false;
    }
    if (!isReadOnly() && FColorSelection.isValid()) {
        PaintBackground(FColorSelection);
    }
    if (SelectsAllOnFocus()) {
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, this, [this] {
            if (hasFocus()) {
                selectAll();
            }
        });
    }
}

void TTextEditBaseEx::focusOutEvent(QFocusEvent *event)
{
    m_focused = false;
    fAlterado = text() != fOldText;
    PaintBackground(isReadOnly() ? FColorReadOnly : FColorOriginal);
    LeavingControl();
    QLineEdit::focusOutEvent(event);
}

void TTextEditBaseEx::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (SelectsAllOnClick()) {
        selectAll();
    }
}

bool TTextEditBaseEx::NumericKeyRefused(const QKeyEvent *event, int decimals, bool minusAllowed) const
{
    if (event->key() == Qt::Key_Backspace) {
        return false;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl+C copies; pasting, cutting and the other control characters could put anything in.
        return event->key() != Qt::Key_C && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z;
    }
    const QString typed = event->text();
    if (typed.isEmpty() || !typed.at(0).isPrint()) {
        return false;
    }
    const QChar c = typed.at(0);
    if (c.isDigit() && c.unicode() < 128) {
        // A digit after the comma once the field's decimals are all there: an amount of two
        // decimals never takes a third one that no record keeps (39,905 is no amount).
        QString resto = text();
        int onde = cursorPosition();
        if (hasSelectedText()) {
            onde = selectionStart();
            resto.remove(selectionStart(), selectedText().size());
        }
        const qsizetype virgula = resto.indexOf(QLatin1Char(','));
        return virgula >= 0 && onde > virgula && resto.size() - virgula - 1 >= decimals;
    }
    if (c == QLatin1Char(',')) {
        // A comma inside the selection is replaced by the one typed.
        QString resto = text();
        if (hasSelectedText()) {
            resto.remove(selectionStart(), selectedText().size());
        }
        return decimals == 0 || resto.contains(QLatin1Char(','));
    }
    if (c == QLatin1Char('-')) {
        return !minusAllowed || text().contains(QLatin1Char('-'));
    }
    return true;
}

TEditEx::TEditEx(QWidget *parent) : TTextEditBaseEx(parent)
{
    EditEx_MakeUpperCase(this);
}

QString EditEx_FormatNumber(double value, int decimals)
{
    return QString::number(value, 'f', qMax(0, decimals)).replace(QLatin1Char('.'), QLatin1Char(','));
}

double EditEx_ParseNumber(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    bool good = !t.contains(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool parsed = false;
    const double v = t.toDouble(&parsed);
    good = good && parsed;
    if (ok) {
        *ok = good;
    }
    return good ? v : 0.0;
}

namespace {

const char *const EditEx_ComoDigitado = "kelmoraComoDigitado";

} // namespace

void EditEx_KeepTypedCase(QLineEdit *edit)
{
    edit->setProperty(EditEx_ComoDigitado, true);
}

void EditEx_MakeUpperCase(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &typed) {
        if (edit->property(EditEx_ComoDigitado).toBool()) {
            return;
        }
        const QString upper = typed.toUpper();
        if (upper != typed) {
            const int pos = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(pos);
        }
    });
}
