// The program's date edit: typed through a mask as dd/MM/yyyy (each digit fills the next free
// place, the separators stay put) with a calendar that offers "Agora" and "Hoje"; a text that is
// no date becomes today when the edit is left, an error icon stands in the box while the typed
// text is no date, and setting a date from code stays quiet unless ActiveChangeValue is set.
#pragma once

#include <QDateEdit>

class QAction;
class QCalendarWidget;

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
    // Whether the display format shows the time of day.
    bool ShowsTime() const;

    // The typing mask of a display format: the format with each digit place as "#"; empty when
    // the format has a part of no fixed width (month names, a single "d") or a quoted text.
    static QString MaskOf(const QString &format);

    // The calendar of the popup with the two buttons, made on the first call (or the first
    // press that may open the popup).
    QCalendarWidget *calendarWidget() const;

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    // A text that stands for "no date" and is not an error (the data-aware edit's blank).
    virtual bool IsBlankText(const QString &text) const;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The moment the text stands for, within the edit's range; invalid when it is none.
    QDateTime ReadText(const QString &text) const;
    // A key typed into the mask; false when the key is left to the editor (moves, steps).
    bool TypeInMask(QKeyEvent *event);
    // Whether the text as it stands is taken by the editor as a value (or the blank).
    bool TextTaken() const;
    // The typed text, once it reads as a date, becomes the value at once.
    void TakeText();
    // On leaving or Enter: a text that is no date becomes today (the blank where allowed).
    void Mend();
    void CheckText();
    void CloseCalendar(const QDateTime &value);
    // Makes the calendar with its buttons once.
    void PrepareCalendar();

    bool fActiveChangeValue = false;
    QAction *m_error = nullptr;
    bool m_calendarReady = false;
};
