#include "core/ui/DateEditEx.h"

#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace DateEditEx {

// A place of the mask that takes a digit (the literals are the format's separators).
bool IsDigitPlace(const QString &mask, int i)
{
    return mask.at(i) == QLatin1Char('#');
}

// The mask with nothing typed: each digit place a space.
QString BlankOf(QString mask)
{
    return mask.replace(QLatin1Char('#'), QLatin1Char(' '));
}

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace DateEditEx

TDateEditEx::TDateEditEx(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setDate(QDate::currentDate());
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);

    // The calendar and the error icon are made when first needed (see PrepareCalendar and
    // CheckText): a screen with many date edits is built without them.
    m_error = new QAction(this);
    lineEdit()->addAction(m_error, QLineEdit::TrailingPosition);
    m_error->setObjectName(QStringLiteral("actErroData"));
    m_error->setToolTip(QStringLiteral("Data inválida"));
    m_error->setVisible(false);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { CheckText(); });
    // The editor rewrites its text quietly when it takes a value: checked again then.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] { CheckText(); });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { CheckText(); });
    // A click inside a text that is no date yet only moves the cursor (see eventFilter).
    lineEdit()->installEventFilter(this);
}

QCalendarWidget *TDateEditEx::calendarWidget() const
{
    const_cast<TDateEditEx *>(this)->PrepareCalendar();
    return QDateEdit::calendarWidget();
}

void TDateEditEx::PrepareCalendar()
{
    if (m_calendarReady) {
        return;
    }
    m_calendarReady = true;
    // The modern calendar: flat, no week numbers, short day names, today in bold.
    QCalendarWidget *cal = QDateEdit::calendarWidget();
    cal->setGridVisible(false);
    cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    cal->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    QTextCharFormat today = cal->dateTextFormat(QDate::currentDate());
    today.setFontWeight(QFont::Bold);
    cal->setDateTextFormat(QDate::currentDate(), today);

    // The calendar's own layout gets a row with the two buttons under the month.
    auto *row = new QWidget(cal);
    row->setObjectName(QStringLiteral("pnlBotoesData"));
    auto *lay = new QHBoxLayout(row);
    lay->setContentsMargins(4, 2, 4, 4);
    auto *now = new QPushButton(QStringLiteral("Agora"), row);
    now->setObjectName(QStringLiteral("btnAgora"));
    auto *todayButton = new QPushButton(QStringLiteral("Hoje"), row);
    todayButton->setObjectName(QStringLiteral("btnHoje"));
    lay->addWidget(now);
    lay->addStretch();
    lay->addWidget(todayButton);
    if (auto *v = qobject_cast<QVBoxLayout *>(cal->layout())) {
        v->addWidget(row);
    }
    connect(now, &QPushButton::clicked, this, [this] { ChooseNow(); });
    connect(todayButton, &QPushButton::clicked, this, [this] { ChooseToday(); });
}

void TDateEditEx::mousePressEvent(QMouseEvent *event)
{
    // The popup opens from a press on the arrow: the calendar is made before it.
    if (calendarPopup() && !isReadOnly()) {
        PrepareCalendar();
    }
    QDateEdit::mousePressEvent(event);
}

QString TDateEditEx::MaskOf(const QString &format)
{
    QString mask;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        int j = i;
        while (j < format.size() && format.at(j) == c) {
            ++j;
        }
        const int run = j - i;
        if (c.isLetter()) {
            // Only the parts written in digits of a fixed width.
            const bool fixed = (c == QLatin1Char('y') && (run == 2 || run == 4)) ||
                               (QStringLiteral("dMHhms").contains(c) && run == 2) ||
                               (c == QLatin1Char('z') && run == 3);
            if (!fixed) {
                return QString();
            }
            mask += QString(run, QLatin1Char('#'));
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('#') || c.isDigit()) {
            // Quoted texts, and literals that look like a digit place or a digit, have no mask.
            return QString();
        } else {
            mask += format.mid(i, run);
        }
        i = j;
    }
    return mask;
}

void TDateEditEx::SetDate(const QDate &date)
{
    if (fActiveChangeValue) {
        setDate(date);
    } else {
        const QSignalBlocker quiet(this);
        setDate(date);
    }
    CheckText();
}

void TDateEditEx::CloseCalendar(const QDateTime &value)
{
    setDateTime(value);
    CheckText();
    // The popup closes on the calendar's activation, as on a double click.
    QCalendarWidget *cal = calendarWidget();
    cal->setSelectedDate(value.date());
    if (QWidget *popup = cal->window(); popup != window() && popup->isVisible()) {
        popup->hide();
    }
}

void TDateEditEx::ChooseNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    CloseCalendar(ShowsTime() ? now : QDateTime(now.date(), time()));
}

void TDateEditEx::ChooseToday()
{
    CloseCalendar(QDateTime(QDate::currentDate(), time()));
}

bool TDateEditEx::ShowsTime() const
{
    const QString f = displayFormat();
    return f.contains(QLatin1Char('H')) || f.contains(QLatin1Char('h')) || f.contains(QLatin1Char('m'));
}

bool TDateEditEx::ShowsError() const
{
    return m_error && m_error->isVisible();
}

bool TDateEditEx::IsBlankText(const QString &text) const
{
    return !specialValueText().isEmpty() && text == specialValueText();
}

QDateTime TDateEditEx::ReadText(const QString &text) const
{
    const QDateTime value = locale().toDateTime(text, displayFormat());
    if (!value.isValid() || value < minimumDateTime() || value > maximumDateTime()) {
        return QDateTime();
    }
    return value;
}

void TDateEditEx::CheckText()
{
    const QString text = lineEdit()->text();
    const bool erro = !IsBlankText(text) && !ReadText(text).isValid();
    if (erro && m_error->icon().isNull()) {
        m_error->setIcon(style()->standardIcon(QStyle::SP_MessageBoxCritical));
    }
    m_error->setVisible(erro);
}

QValidator::State TDateEditEx::validate(QString &input, int &pos) const
{
    const QString typed = input;
    const QValidator::State state = QDateEdit::validate(input, pos);
    if (IsBlankText(typed)) {
        return state;
    }
    if (state == QValidator::Acceptable && !ReadText(typed).isValid()) {
        // The editor would take a day past the month's end (31/02) as the month's last day,
        // and the line would show that: the text stays as typed.
        input = typed;
        return QValidator::Intermediate;
    }
    if (state != QValidator::Invalid) {
        return state;
    }
    // Any text of the mask's form may be typed; what is no date becomes today when left.
    const QString mask = MaskOf(displayFormat());
    if (mask.isEmpty() || typed.size() != mask.size()) {
        return state;
    }
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = typed.at(i);
        const bool fits = DateEditEx::IsDigitPlace(mask, i) ? (c == QLatin1Char(' ') || DateEditEx::IsAsciiDigit(c))
                                                            : c == mask.at(i);
        if (!fits) {
            return state;
        }
    }
    input = typed;
    return QValidator::Intermediate;
}

void TDateEditEx::fixup(QString &input) const
{
    if (IsBlankText(input) || ReadText(input).isValid()) {
        return;
    }
    // An edit that may stay blank reads a cleared text as no date; any other text that is no
    // date becomes today (the time of day, where shown, stays).
    const QString mask = MaskOf(displayFormat());
    if (!specialValueText().isEmpty() && (input.trimmed().isEmpty() || input == DateEditEx::BlankOf(mask))) {
        input = specialValueText();
        return;
    }
    input = textFromDateTime(QDateTime(QDate::currentDate(), time()));
}

bool TDateEditEx::TypeInMask(QKeyEvent *event)
{
    const QString mask = MaskOf(displayFormat());
    if (mask.isEmpty() || isReadOnly()) {
        return false;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    const bool back = event->key() == Qt::Key_Backspace;
    const bool del = event->key() == Qt::Key_Delete;
    QString chars;
    if (!back && !del) {
        chars = event->text();
        if (chars.size() != 1 || !chars.at(0).isPrint()) {
            return false;
        }
    }

    QLineEdit *edit = lineEdit();
    QString text = edit->text();
    int pos = edit->cursorPosition();
    const int n = mask.size();
    if (text.size() != n) {
        // The blank (no date) or a text of another form: typing starts on the empty mask.
        text = DateEditEx::BlankOf(mask);
        pos = 0;
    } else if (edit->hasSelectedText()) {
        const int start = edit->selectionStart();
        const int end = qMin(n, start + int(edit->selectedText().size()));
        for (int i = start; i < end; ++i) {
            if (DateEditEx::IsDigitPlace(mask, i)) {
                text[i] = QLatin1Char(' ');
            }
        }
        pos = start;
    } else if (back) {
        int i = pos - 1;
        while (i >= 0 && !DateEditEx::IsDigitPlace(mask, i)) {
            --i;
        }
        if (i >= 0) {
            text[i] = QLatin1Char(' ');
            pos = i;
        }
    } else if (del) {
        int i = pos;
        while (i < n && !DateEditEx::IsDigitPlace(mask, i)) {
            ++i;
        }
        if (i < n) {
            text[i] = QLatin1Char(' ');
        }
    }

    for (const QChar typed : std::as_const(chars)) {
        if (DateEditEx::IsAsciiDigit(typed)) {
            int i = pos;
            while (i < n && !DateEditEx::IsDigitPlace(mask, i)) {
                ++i;
            }
            if (i < n) {
                text[i] = typed;
                pos = i + 1;
                // The cursor steps over the separators that follow.
                while (pos < n && !DateEditEx::IsDigitPlace(mask, pos)) {
                    ++pos;
                }
            }
        } else if (typed != QLatin1Char('#') && mask.contains(typed)) {
            // A separator typed goes to the next part, unless the cursor has just stepped over it.
            if (pos == 0 || mask.at(pos - 1) != typed) {
                const int next = mask.indexOf(typed, pos);
                if (next >= 0) {
                    pos = next + 1;
                }
            }
        }
    }
    // Any other character is refused. The editor does not hear of the change: it would read
    // each part as the cursor leaves it and put back the last date while the text is half typed.
    {
        const QSignalBlocker quiet(edit);
        if (text != edit->text()) {
            edit->setText(text);
        }
        edit->setCursorPosition(pos);
    }
    TakeText();
    return true;
}

bool TDateEditEx::TextTaken() const
{
    QString text = lineEdit()->text();
    int pos = lineEdit()->cursorPosition();
    return validate(text, pos) == QValidator::Acceptable && text == lineEdit()->text();
}

void TDateEditEx::TakeText()
{
    CheckText();
    QLineEdit *edit = lineEdit();
    if (!TextTaken() || IsBlankText(edit->text())) {
        return;
    }
    const int pos = edit->cursorPosition();
    // Posted at once, as a date chosen in the calendar.
    setDateTime(ReadText(edit->text()));
    const QSignalBlocker quiet(edit);
    edit->setCursorPosition(pos);
}

void TDateEditEx::Mend()
{
    const QString text = lineEdit()->text();
    if (isReadOnly() || TextTaken()) {
        return;
    }
    QString mended = text;
    fixup(mended);
    if (IsBlankText(mended)) {
        setDateTime(minimumDateTime());
    } else if (const QDateTime value = ReadText(mended); value.isValid()) {
        setDateTime(value);
    }
    CheckText();
}

void TDateEditEx::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Mend();
        QDateEdit::keyPressEvent(event);
        return;
    }
    // While the text is half typed the cursor moves here, out of the editor's sight as above.
    const bool moves = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End;
    if (moves && event->modifiers() == Qt::NoModifier && !TextTaken() && !MaskOf(displayFormat()).isEmpty()) {
        QLineEdit *edit = lineEdit();
        const int n = int(edit->text().size());
        int pos = edit->cursorPosition();
        pos = key == Qt::Key_Home ? 0 : key == Qt::Key_End ? n : qBound(0, pos + (key == Qt::Key_Left ? -1 : 1), n);
        const QSignalBlocker quiet(edit);
        edit->deselect();
        edit->setCursorPosition(pos);
        event->accept();
        return;
    }
    if (TypeInMask(event)) {
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool TDateEditEx::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == lineEdit() && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
        !TextTaken() && !MaskOf(displayFormat()).isEmpty()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            QLineEdit *edit = lineEdit();
            if (!hasFocus()) {
                setFocus(Qt::MouseFocusReason);
            }
            const QSignalBlocker quiet(edit);
            edit->deselect();
            edit->setCursorPosition(edit->cursorPositionAt(mouse->position().toPoint()));
            return true;
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

void TDateEditEx::focusOutEvent(QFocusEvent *event)
{
    Mend();
    QDateEdit::focusOutEvent(event);
    CheckText();
}
