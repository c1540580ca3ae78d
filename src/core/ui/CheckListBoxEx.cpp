#include "core/ui/CheckListBoxEx.h"

TCheckListBoxEx::TCheckListBoxEx(QWidget *parent) : QListWidget(parent) {}

QVariant TCheckListBoxEx::IndexByValue() const
{
    const QListWidgetItem *item = currentItem();
    return item ? QVariant(item->text()) : QVariant();
}

void TCheckListBoxEx::SetIndexByValue(const QVariant &value)
{
    const QString wanted = value.toString();
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text() == wanted) {
            setCurrentRow(i);
            return;
        }
    }
}

QStringList TCheckListBoxEx::GetItems() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i) {
        texts << item(i)->text();
    }
    return texts;
}

void TCheckListBoxEx::SetItems(const QStringList &aValue)
{
    clear();
    for (const QString &line : aValue) {
        auto *it = new QListWidgetItem(line, this);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
}

bool TCheckListBoxEx::Checked(int index) const
{
    const QListWidgetItem *it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void TCheckListBoxEx::SetChecked(int index, bool checked)
{
    if (QListWidgetItem *it = item(index)) {
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}
