#include "core/ui/DateEditEx.h"

#include <QAction>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

TDateEditEx::TDateEditEx(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setDate(QDate::currentDate());
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);

    // The calendar's own layout gets a row with the two buttons under the month.
    QCalendarWidget *cal = calendarWidget();
    cal->setGridVisible(false);
    auto *row = new QWidget(cal);
    row->setObjectName(QStringLiteral("pnlBotoesData"));
    auto *lay = new QHBoxLayout(row);
    lay->setContentsMargins(4, 2, 4, 4);
    auto *now = new QPushButton(QStringLiteral("Agora"), row);
    now->setObjectName(QStringLiteral("btnAgora"));
    auto *today = new QPushButton(QStringLiteral("Hoje"), row);
    today->setObjectName(QStringLiteral("btnHoje"));
    lay->addWidget(now);
    lay->addStretch();
    lay->addWidget(today);
    if (auto *v = qobject_cast<QVBoxLayout *>(cal->layout())) {
        v->addWidget(row);
    }
    connect(now, &QPushButton::clicked, this, [this] { ChooseNow(); });
    connect(today, &QPushButton::clicked, this, [this] { ChooseToday(); });

    m_error = lineEdit()->addAction(style()->standardIcon(QStyle::SP_MessageBoxCritical), QLineEdit::TrailingPosition);
    m_error->setObjectName(QStringLiteral("actErroData"));
    m_error->setToolTip(QStringLiteral("Data inválida"));
    m_error->setVisible(false);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { CheckText(); });
    // The editor rewrites its text quietly when it takes a value: checked again then.
    connect(this, &QDateEdit::dateChanged, this, [this] { CheckText(); });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { CheckText(); });
}

void TDateEditEx::SetDate(const QDate &date)
{
    if (fActiveChangeValue) {
        setDate(date);
        return;
    }
    const QSignalBlocker quiet(this);
    setDate(date);
}

void TDateEditEx::CloseCalendar(const QDate &date)
{
    setDate(date);
    CheckText();
    // The popup closes on the calendar's activation, as on a double click.
    QCalendarWidget *cal = calendarWidget();
    cal->setSelectedDate(date);
    if (QWidget *popup = cal->window(); popup != window() && popup->isVisible()) {
        popup->hide();
    }
}

void TDateEditEx::ChooseNow()
{
    CloseCalendar(QDate::currentDate());
}

void TDateEditEx::ChooseToday()
{
    CloseCalendar(QDate::currentDate());
}

bool TDateEditEx::ShowsError() const
{
    return m_error && m_error->isVisible();
}

bool TDateEditEx::IsBlankText(const QString &text) const
{
    return !specialValueText().isEmpty() && text == specialValueText();
}

void TDateEditEx::CheckText()
{
    const QString text = lineEdit()->text();
    const bool ok = IsBlankText(text) || QDate::fromString(text, displayFormat()).isValid();
    m_error->setVisible(!ok);
}

void TDateEditEx::focusOutEvent(QFocusEvent *event)
{
    QDateEdit::focusOutEvent(event);
    CheckText();
}

void TDateEditEx::fixup(QString &input) const
{
    if (!IsBlankText(input) && !QDate::fromString(input, displayFormat()).isValid()) {
        input = QDate::currentDate().toString(displayFormat());
    }
}
