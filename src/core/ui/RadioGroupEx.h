// The program's radio group: a framed list of choices, each with a caption and a value, that is
// set and read by value (IndexByValue).
#pragma once

#include <QGroupBox>
#include <QStringList>
#include <QVariant>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

class TRadioGroupEx : public QGroupBox
{
    Q_OBJECT
public:
    explicit TRadioGroupEx(QWidget *parent = nullptr);

    void AddItem(const QString &caption, const QVariant &value = QVariant());
    void ClearItems();
    int Count() const { return int(m_values.size()); }
    QRadioButton *Button(int index) const;

    int ItemIndex() const; // -1 when nothing is selected
    void SetItemIndex(int index);

    // The value of the selected item; Null when nothing is selected.
    QVariant IndexByValue() const;
    // Selects the first item whose value, taken as text, equals `value` taken as text; no match
    // leaves the selection as it was.
    void SetIndexByValue(const QVariant &value);
    // The captions in order (a new list for the caller).
    QStringList GetItems() const;

signals:
    // The user picked an item.
    void ItemClicked(int index);

protected:
    int IndexOfValue(const QVariant &value) const;

private:
    QVBoxLayout *m_layout;
    QButtonGroup *m_group;
    QList<QVariant> m_values;
};
