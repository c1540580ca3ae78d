#include "core/ui/RadioGroupEx.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroupEx::TRadioGroupEx(QWidget *parent)
    : QGroupBox(parent), m_layout(new QVBoxLayout(this)), m_group(new QButtonGroup(this))
{
    connect(m_group, &QButtonGroup::idClicked, this, &TRadioGroupEx::ItemClicked);
}

void TRadioGroupEx::AddItem(const QString &caption, const QVariant &value)
{
    auto *button = new QRadioButton(caption, this);
    button->setObjectName(QStringLiteral("item%1").arg(m_values.size()));
    m_group->addButton(button, int(m_values.size()));
    m_layout->addWidget(button);
    m_values.append(value);
}

void TRadioGroupEx::ClearItems()
{
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    m_values.clear();
}

QRadioButton *TRadioGroupEx::Button(int index) const
{
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

int TRadioGroupEx::ItemIndex() const
{
    return m_group->checkedId();
}

void TRadioGroupEx::SetItemIndex(int index)
{
    if (index >= 0 && index < Count()) {
        Button(index)->setChecked(true);
        return;
    }
    // An exclusive group cannot clear its last choice by itself.
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons()) {
        b->setChecked(false);
    }
    m_group->setExclusive(true);
}

QVariant TRadioGroupEx::IndexByValue() const
{
    const int i = ItemIndex();
    return i < 0 ? QVariant() : m_values.at(i);
}

int TRadioGroupEx::IndexOfValue(const QVariant &value) const
{
    const QString wanted = value.toString();
    for (int i = 0; i < m_values.size(); ++i) {
        if (m_values.at(i).toString() == wanted) {
            return i;
        }
    }
    return -1;
}

void TRadioGroupEx::SetIndexByValue(const QVariant &value)
{
    const int i = IndexOfValue(value);
    if (i >= 0) {
        SetItemIndex(i);
    }
}

QStringList TRadioGroupEx::GetItems() const
{
    QStringList captions;
    for (int i = 0; i < Count(); ++i) {
        captions << Button(i)->text();
    }
    return captions;
}
