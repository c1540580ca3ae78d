// The program's date edit: typed through a mask as dd/MM/yyyy with a calendar that offers
// "Agora" and "Hoje", an unreadable date becomes today, an error icon stands in the box while
// the typed text is no date, and setting a date from code stays quiet unless
// ActiveChangeValue is set.
#pragma once

#include <QDateEdit>

class QAction;

class TDateEditEx : public QDateEdit
{
    Q_OBJECT
public:
    explicit TDateEditEx(QWidget *parent = nullptr);

    void SetDate(const QDate &date);
    bool ActiveChangeValue() const { return fActiveChangeValue; }
    void SetActiveChangeValue(bool value) { fActiveChangeValue = value; }

    // The calendar's buttons: Now (the date and, where the field holds it, the time) and
    // Today; both close the calendar.
    virtual void ChooseNow();
    void ChooseToday();
    // Whether the error icon is showing (the typed text is no date).
    bool ShowsError() const;

protected:
    void fixup(QString &input) const override;
    // A text that stands for "no date" and is not an error (the data-aware edit's blank).
    virtual bool IsBlankText(const QString &text) const;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void CheckText();
    void CloseCalendar(const QDate &date);

    bool fActiveChangeValue = false;
    QAction *m_error = nullptr;
};
