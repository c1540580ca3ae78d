// The program's date edit: typed through a mask as dd/MM/yyyy with a calendar, an unreadable
// date becomes today, and setting a date from code stays quiet unless ActiveChangeValue is set.
#pragma once

#include <QDateEdit>

class TDateEditEx : public QDateEdit
{
    Q_OBJECT
public:
    explicit TDateEditEx(QWidget *parent = nullptr);

    void SetDate(const QDate &date);
    bool ActiveChangeValue() const { return fActiveChangeValue; }
    void SetActiveChangeValue(bool value) { fActiveChangeValue = value; }

protected:
    void fixup(QString &input) const override;

private:
    bool fActiveChangeValue = false;
};
