// The program's text edit: upper case, light yellow while edited, grey-blue when read-only, the
// whole text selected on focus and click. TTextEditBaseEx holds what every text-like control
// of the family shares (colours, ReadOnlyEx, OldText, Alterado).
#pragma once

#include <QColor>
#include <QLineEdit>

class QKeyEvent;

class TTextEditBaseEx : public QLineEdit
{
    Q_OBJECT
public:
    explicit TTextEditBaseEx(QWidget *parent = nullptr);

    // An invalid colour is the platform's default colour: no change while focused.
    QColor ColorSelection() const { return FColorSelection; }
    void SetColorSelection(const QColor &color) { FColorSelection = color; }
    QColor ColorReadOnly() const { return FColorReadOnly; }
    void SetColorReadOnly(const QColor &color);

    bool ReadOnlyEx() const { return isReadOnly(); }
    void SetReadOnlyEx(bool readOnly);

    QString OldText() const { return fOldText; }
    bool Alterado() const { return fAlterado; }

    static QColor DefaultColorSelection() { return QColor(255, 255, 225); }
    static QColor DefaultColorReadOnly() { return QColor(215, 228, 242); }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // What the subclasses change of the shared habits.
    virtual bool SelectsAllOnFocus() const { return true; }
    virtual bool SelectsAllOnClick() const { return true; }
    virtual void LeavingControl() {}

    void PaintBackground(const QColor &color);
    // Characters a number field accepts: digits (after the "," no more than `decimals` of them),
    // one "," (when decimals are allowed), one "-" (when allowed), Backspace and Ctrl+C; keys that
    // type nothing (arrows, Tab, Enter) pass.
    bool NumericKeyRefused(const QKeyEvent *event, int decimals, bool minusAllowed) const;

    QColor FColorSelection;
    QColor FColorReadOnly;
    QColor FColorOriginal;
    QString fOldText;
    bool fAlterado = false;

private:
    bool m_focused = false;
};

class TEditEx : public TTextEditBaseEx
{
    Q_OBJECT
public:
    explicit TEditEx(QWidget *parent = nullptr);
};

// Text of a number in the program's display form: decimal comma, no thousands separator.
QString EditEx_FormatNumber(double value, int decimals);
// Reads "1234,5" or "-3"; `ok` false when the text is no number.
double EditEx_ParseNumber(const QString &text, bool *ok = nullptr);
// Turns a line edit into an upper-case one: what the user types is shown in capitals.
void EditEx_MakeUpperCase(QLineEdit *edit);
// An upper-case edit that keeps what is typed as it is typed: an e-mail address, where the
// part before the "@" may be case-sensitive and readers expect the lower case given.
void EditEx_KeepTypedCase(QLineEdit *edit);
