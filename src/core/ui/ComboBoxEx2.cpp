#include "core/ui/ComboBoxEx2.h"

#include <QFocusEvent>
#include <QSignalBlocker>
#include <QTimer>

TComboBoxEx2::TComboBoxEx2(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
}

QVariant TComboBoxEx2::CodeOf(const QString &text)
{
    const int close = text.indexOf(QLatin1Char(']'));
    if (close < 0) {
        return QVariant(-1);
    }
    const int open = text.indexOf(QLatin1Char('['));
    const int start = (open >= 0 && open < close) ? open + 1 : 0;
    return QVariant(text.mid(start, close - start));
}

QString TComboBoxEx2::TextOf(const QString &text)
{
    QString t = text;
    const int open = t.indexOf(QLatin1Char('['));
    if (open == 0) {
        const int close = t.indexOf(QLatin1Char(']'));
        t = close >= 0 ? t.mid(close + 1) : QString();
    } else if (open > 0) {
        const int close = t.indexOf(QLatin1Char(']'), open);
        t = close >= 0 ? t.left(open) + t.mid(close + 1) : t.left(open);
    } else if (t.startsWith(QLatin1Char('-'))) {
        t = t.mid(1);
    }
    return t.trimmed();
}

QVariant TComboBoxEx2::GetCode() const
{
    return CodeOf(currentText());
}

QString TComboBoxEx2::GetText() const
{
    return TextOf(currentText());
}

void TComboBoxEx2::SetIndexByCode(const QVariant &value, int defaultIndex)
{
    if (!value.isValid() || value.isNull() || !value.canConvert<QString>()) {
        setCurrentIndex(defaultIndex);
        return;
    }
    const QString wanted = value.toString();
    for (int i = 0; i < count(); ++i) {
        const QString t = itemText(i);
        if (t.contains(QLatin1Char(']')) && CodeOf(t).toString() == wanted) {
            setCurrentIndex(i);
            return;
        }
    }
    setCurrentIndex(defaultIndex);
}

void TComboBoxEx2::SetItemIndex(int index)
{
    if (fActiveChangeIndex) {
        setCurrentIndex(index);
        return;
    }
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

QStringList TComboBoxEx2::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i) {
        items << itemText(i);
    }
    return items;
}

void TComboBoxEx2::SetItems(const QStringList &items)
{
    clear();
    addItems(items);
}

void TComboBoxEx2::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    // The focus that comes back when the list closes, or when the window is activated again, is
    // no entering of the control: dropping the list then would reopen it for ever.
    const bool entering = event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
    if (fAutoDrop && entering) {
        QTimer::singleShot(0, this, [this] {
            if (hasFocus()) {
                showPopup();
            }
        });
    }
}

// While the mouse is over the control its own click opens the list; dropping it again on the
// focus that click gives would close it at once.
void TComboBoxEx2::enterEvent(QEnterEvent *event)
{
    if (!m_mouseInside) {
        m_mouseInside = true;
        m_autoDropBeforeMouse = fAutoDrop;
        fAutoDrop = false;
    }
    QComboBox::enterEvent(event);
}

void TComboBoxEx2::leaveEvent(QEvent *event)
{
    if (m_mouseInside) {
        m_mouseInside = false;
        fAutoDrop = m_autoDropBeforeMouse;
    }
    QComboBox::leaveEvent(event);
}
