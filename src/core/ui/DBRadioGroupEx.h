// The program's data-aware radio group: the item whose value equals the field's is selected,
// and the value of the item the user picks is written to the field.
#pragma once

#include "core/ui/RadioGroupEx.h"

#include "core/IFieldBinding.h"

#include <memory>

class TDBRadioGroupEx : public TRadioGroupEx
{
    Q_OBJECT
public:
    explicit TDBRadioGroupEx(QWidget *parent = nullptr);

    void SetField(std::shared_ptr<IFieldBinding> field);
    IFieldBinding *Field() const { return m_field.get(); }

private:
    void Refresh();
    void Picked(int index);

    TFieldLink m_field;
    bool m_busy = false;
};
