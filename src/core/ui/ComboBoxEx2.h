// The program's combo box of coded items ("[12] Cartão"): only listed items can be chosen, an
// item can be selected by its code, and the code and the text are read apart. Opens its list
// when it receives the focus (AutoDrop).
#pragma once

#include <QComboBox>
#include <QVariant>

class TComboBoxEx2 : public QComboBox
{
    Q_OBJECT
public:
    explicit TComboBoxEx2(QWidget *parent = nullptr);

    // The text between the first "[" and the first "]" of the shown text; the integer -1 when
    // the text has no "]".
    QVariant GetCode() const;
    // The shown text without its code part, trimmed.
    QString GetText() const;
    // Selects the first item whose code equals `value` taken as text, else `defaultIndex`.
    void SetIndexByCode(const QVariant &value, int defaultIndex);
    // Selects an item; the change signals stay quiet unless ActiveChangeIndex is set.
    void SetItemIndex(int index);

    QStringList Items() const;
    void SetItems(const QStringList &items);

    bool AutoDrop() const { return fAutoDrop; }
    void SetAutoDrop(bool value) { fAutoDrop = value; }
    bool ActiveChangeIndex() const { return fActiveChangeIndex; }
    void SetActiveChangeIndex(bool value) { fActiveChangeIndex = value; }

    // The code part of a coded item's text, as GetCode reads it.
    static QVariant CodeOf(const QString &text);
    static QString TextOf(const QString &text);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool fAutoDrop = true;
    bool fActiveChangeIndex = false;
    bool m_autoDropBeforeMouse = true;
    bool m_mouseInside = false;
};
