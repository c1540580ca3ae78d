// The program's data-aware date edit: the settings of TDateEditEx, bound to a date field, and
// each date chosen or typed is written to the field at once.
#pragma once

#include "core/ui/DateEditEx.h"

#include "core/IFieldBinding.h"

#include <memory>

class TDBDateEditEx : public TDateEditEx
{
    Q_OBJECT
public:
    explicit TDBDateEditEx(QWidget *parent = nullptr);

    void SetField(std::shared_ptr<IFieldBinding> field);
    IFieldBinding *Field() const { return m_field.get(); }
    // Now writes the date and time into a field that holds both.
    void ChooseNow() override;

private:
    void Refresh();
    void Post(const QDateTime &value);
    QVariant ValueToPost(const QDateTime &value) const;

    TFieldLink m_field;
    bool m_busy = false;
};
