// The program's check list: items with a check box each, set and read by the current item's text.
#pragma once

#include <QListWidget>
#include <QVariant>

class TCheckListBoxEx : public QListWidget
{
    Q_OBJECT
public:
    explicit TCheckListBoxEx(QWidget *parent = nullptr);

    // The text of the current item; Null when there is none.
    QVariant IndexByValue() const;
    // Makes current the first item whose text equals `value` taken as text.
    void SetIndexByValue(const QVariant &value);
    QStringList GetItems() const;
    // Removes every item and adds one unchecked item per line.
    void SetItems(const QStringList &aValue);

    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
};
