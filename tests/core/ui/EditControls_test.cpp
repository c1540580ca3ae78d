#include "core/IFieldBinding.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBDateEditEx.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DBRadioGroupEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/SpinEditEx.h"
#include "core/ui/TreeViewEx.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>

namespace Teste_EditControls {

// Events (focus, timers) arrive a little later: wait for them, then check as usual.
#define WAIT_EQ(a, b)                                                                                                  \
    do {                                                                                                               \
        QTest::qWaitFor([&] { return (a) == (b); }, 2000);                                                             \
        EXPECT_EQ(a, b);                                                                                               \
    } while (0)
#define WAIT_TRUE(c)                                                                                                   \
    do {                                                                                                               \
        QTest::qWaitFor([&] { return bool(c); }, 2000);                                                                \
        EXPECT_TRUE(c);                                                                                                \
    } while (0)

namespace {

// A field of a record in edit (or not), as the dataset layer will hand it to the controls.
class TestField : public IFieldBinding
{
public:
    explicit TestField(QVariant v = QVariant(), bool numeric = false) : val(std::move(v)), numeric(numeric) {}
    QVariant value() const override { return val; }
    void setValue(const QVariant &v) override
    {
        ++writes;
        val = v;
        Notify();
    }
    bool isReadOnly() const override { return readOnly; }
    QString displayLabel() const override { return QStringLiteral("Campo"); }
    bool isNumeric() const override { return numeric; }
    bool isEditing() const override { return editing; }
    int addObserver(std::function<void()> cb) override
    {
        observers[++lastToken] = std::move(cb);
        return lastToken;
    }
    void removeObserver(int token) override { observers.erase(token); }
    void Notify()
    {
        for (auto &o : observers) {
            o.second();
        }
    }
    void Set(const QVariant &v)
    {
        val = v;
        Notify();
    }

    QVariant val;
    bool numeric;
    bool readOnly = false;
    bool editing = true;
    int writes = 0;
    std::map<int, std::function<void()>> observers;
    int lastToken = 0;
};

// A window with the control under test and a second edit to move the focus to.
struct Screen
{
    QWidget window;
    QLineEdit *other;
    explicit Screen(QWidget *control)
    {
        auto *layout = new QVBoxLayout(&window);
        // The other edit comes first, so the window's activation gives it the focus.
        other = new QLineEdit(&window);
        layout->addWidget(other);
        layout->addWidget(control);
        window.show();
        QApplication::setActiveWindow(&window);
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([this] { return window.isActiveWindow() && other->hasFocus(); }, 2000));
    }
};

QColor Background(const QWidget *w)
{
    return w->palette().color(QPalette::Base);
}

const QColor kYellow(255, 255, 225);
const QColor kGreyBlue(215, 228, 242);

TEST(EditControls, FocusPaintsYellowAndReadOnlyGreyBlue)
{
    auto *edit = new TEditEx;
    Screen s(edit);
    const QColor original = Background(edit);
    edit->setFocus();
    WAIT_EQ(Background(edit), kYellow);
    s.other->setFocus();
    WAIT_EQ(Background(edit), original);

    edit->SetReadOnlyEx(true);
    EXPECT_EQ(Background(edit), kGreyBlue); // at once
    edit->setFocus();
    WAIT_TRUE(edit->hasFocus());
    EXPECT_EQ(Background(edit), kGreyBlue); // no highlight on a read-only field
    s.other->setFocus();
    edit->SetReadOnlyEx(false);
    EXPECT_EQ(Background(edit), original);
}

TEST(EditControls, TextEditIsUpperCaseAndTracksChanges)
{
    auto *edit = new TEditEx;
    auto *button = new TButtonEditEx;
    Screen s(edit);
    s.window.layout()->addWidget(button);
    edit->setText(QStringLiteral("REX"));
    edit->setFocus();
    WAIT_TRUE(edit->hasFocus());
    WAIT_EQ(edit->selectedText(), QStringLiteral("REX")); // focus selects all
    EXPECT_EQ(edit->OldText(), QStringLiteral("REX"));
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("toto"));
    EXPECT_EQ(edit->text(), QStringLiteral("REXTOTO"));
    s.other->setFocus();
    WAIT_TRUE(!edit->hasFocus());
    EXPECT_TRUE(edit->Alterado());

    button->setFocus();
    QTest::keyClicks(button, QStringLiteral("arquivo.txt"));
    EXPECT_EQ(button->text(), QStringLiteral("arquivo.txt")); // no upper case
    QSignalSpy clicks(button, &TButtonEditEx::ButtonClick);
    button->Button()->trigger();
    EXPECT_EQ(clicks.count(), 1);
}

TEST(EditControls, NumericEditRefusesLetters)
{
    auto *edit = new TEditNumericEx;
    Screen s(edit);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("-1a2,5,x"));
    EXPECT_EQ(edit->text(), QStringLiteral("-12,5"));
    EXPECT_DOUBLE_EQ(edit->Value(), -12.5);
    edit->SetValue(3);
    EXPECT_EQ(edit->text(), QStringLiteral("3,00"));
}

// Amounts typed as people type them: over the selected value, in front of it, a second comma.
TEST(EditControls, NumericEditTypedEntries)
{
    struct Case
    {
        const char *nome;
        int decimais;
        const char *inicial;
        int cursor; // -1: the value as selected on entering
        const char *typed;
        const char *shown;
    };
    const Case cases[] = {
        {"over the selected zero", 2, "0,00", -1, "39,90", "39,90"},
        {"in front of the zero", 2, "0,00", 0, "39,90", "39,90"},
        {"in the middle of an amount", 2, "100,00", 1, ",5", "1,5"},
        {"a second comma after the first", 2, "12,34", 5, ",", "12,34"},
        {"a comma over a selection holding the comma", 2, "12,34", -1, ",5", ",5"},
        {"whole numbers over the selected value", 0, "30", -1, "30", "30"},
        {"no comma in whole numbers", 0, "30", -1, "3,0", "30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        auto *edit = new TEditNumericEx;
        Screen s(edit);
        edit->SetDecimais(c.decimais);
        edit->setText(QString::fromLatin1(c.inicial));
        s.other->setFocus();
        WAIT_TRUE(s.other->hasFocus());
        edit->setFocus(Qt::TabFocusReason);
        WAIT_EQ(edit->selectedText(), QString::fromLatin1(c.inicial));
        if (c.cursor >= 0) {
            edit->setCursorPosition(c.cursor);
        }
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
    }
}

struct NumericCase
{
    double min;
    double max;
    const char *typed;
    const char *shown;
    const char *balloon;
};

TEST(EditControls, DBEditNumericKeysAndUpperBound)
{
    const NumericCase cases[] = {
        {0, 100, "150", "100,00", "O Valor não pode ser superior a 100,00"},
        {0, 100, "-5", "5", ""},            // positive range: no minus sign
        {0, 100, "12,345", "12,34", ""},    // two decimals at most
        {0, 100, "1,,5", "1,5", ""},        // one comma
        {0, 0, "-12345,5", "-12345,5", ""}, // no bounds: anything goes
        {-10, 10, "-5", "-5", ""},
        {-10, 10, "-50", "-10,00", "O Valor não pode ser inferior a -10,00"},
    };
    for (const NumericCase &c : cases) {
        auto field = std::make_shared<TestField>(QVariant(), true);
        auto *edit = new TDBEditEx;
        Screen s(edit);
        edit->SetField(field);
        edit->SetMinValue(c.min);
        edit->SetMaxValue(c.max);
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        s.other->setFocus();
        WAIT_TRUE(!edit->hasFocus());
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(edit->LastBalloon(), QString::fromUtf8(c.balloon)) << c.typed;
        EXPECT_DOUBLE_EQ(field->val.toDouble(), EditEx_ParseNumber(QString::fromLatin1(c.shown))) << c.typed;
    }
}

TEST(EditControls, DBEditFullDecimalsNeedASelection)
{
    auto field = std::make_shared<TestField>(QVariant(10.25), true);
    auto *edit = new TDBEditEx;
    Screen s(edit);
    edit->SetField(field);
    EXPECT_EQ(edit->text(), QStringLiteral("10,25"));
    edit->setFocus();
    WAIT_EQ(edit->selectedText(), QStringLiteral("10,25"));
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_7);
    EXPECT_EQ(edit->text(), QStringLiteral("10,25"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("10,2"));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_7);
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
}

TEST(EditControls, DBEditLowerBoundWaitsForTheControlToBeLeft)
{
    auto field = std::make_shared<TestField>(QVariant(), true);
    auto *edit = new TDBEditEx;
    Screen s(edit);
    edit->SetField(field);
    edit->SetMinValue(5);
    edit->SetMaxValue(50);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("15"));
    EXPECT_EQ(edit->text(), QStringLiteral("15"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("2"));
    EXPECT_EQ(edit->text(), QStringLiteral("2"));
    s.other->setFocus();
    WAIT_EQ(edit->text(), QStringLiteral("5,00"));
    EXPECT_EQ(edit->LastBalloon(), QStringLiteral("O Valor não pode ser inferior a 5,00"));
    EXPECT_DOUBLE_EQ(field->val.toDouble(), 5.0);
}

TEST(EditControls, DBEditDecimalsAndBounds)
{
    TDBEditEx edit;
    edit.SetMaxValue(10.129);
    EXPECT_EQ(edit.Decimais(), 3);
    edit.SetMinValue(-1.5);
    edit.SetDecimais(1);
    EXPECT_DOUBLE_EQ(edit.MaxValue(), 10.1); // cut, not rounded
    EXPECT_DOUBLE_EQ(edit.MinValue(), -1.5);
    edit.SetDecimais(0);
    EXPECT_DOUBLE_EQ(edit.MaxValue(), 10.0);
    EXPECT_DOUBLE_EQ(edit.MinValue(), -1.0);
}

TEST(EditControls, DBEditTextWritesOnlyWhileEditing)
{
    auto field = std::make_shared<TestField>(QStringLiteral("REX"));
    auto *edit = new TDBEditEx;
    Screen s(edit);
    edit->SetField(field);
    EXPECT_EQ(edit->text(), QStringLiteral("REX"));
    field->Set(QStringLiteral("BOB")); // another record
    EXPECT_EQ(edit->text(), QStringLiteral("BOB"));

    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("by"));
    s.other->setFocus();
    WAIT_EQ(field->val.toString(), QStringLiteral("BOBBY"));

    field->editing = false;
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("z"));
    s.other->setFocus();
    WAIT_TRUE(!edit->hasFocus());
    EXPECT_EQ(field->val.toString(), QStringLiteral("BOBBY"));

    field->readOnly = true;
    field->Notify();
    EXPECT_TRUE(edit->ReadOnlyEx());
    EXPECT_EQ(Background(edit), kGreyBlue);
}

// The screen's lock and the field's flag: read-only when either says so, after every refresh.
TEST(EditControls, DBEditKeepsTheScreensReadOnlyChoice)
{
    const struct
    {
        bool tela;
        bool campo;
        bool plain; // locked with QLineEdit::setReadOnly instead of SetReadOnlyEx
        bool efetivo;
    } casos[] = {
        {false, false, false, false}, {true, false, false, true}, {false, true, false, true},
        {true, true, false, true},    {true, false, true, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(testing::Message() << "tela " << c.tela << " campo " << c.campo << " plain " << c.plain);
        auto field = std::make_shared<TestField>(QStringLiteral("REX"));
        TDBEditEx edit;
        edit.SetField(field);
        if (c.plain) {
            edit.setReadOnly(c.tela);
        } else {
            edit.SetReadOnlyEx(c.tela);
        }
        field->readOnly = c.campo;
        field->Set(QStringLiteral("BOB")); // another record
        EXPECT_EQ(edit.text(), QStringLiteral("BOB"));
        EXPECT_EQ(edit.ReadOnlyEx(), c.efetivo);
        EXPECT_EQ(Background(&edit) == kGreyBlue, c.efetivo);
        // The field turning writable again leaves only the screen's choice.
        field->readOnly = false;
        field->Notify();
        EXPECT_EQ(edit.ReadOnlyEx(), c.tela);
    }
}

TEST(EditControls, ComboCodesAndTexts)
{
    struct Case
    {
        const char *text;
        QVariant code;
        const char *plain;
    };
    const Case cases[] = {
        {"[12] Cartão", QVariant(QStringLiteral("12")), "Cartão"},
        {"Cartão [12]", QVariant(QStringLiteral("12")), "Cartão"},
        {"- TODOS", QVariant(-1), "TODOS"},
        {"Pet-shop", QVariant(-1), "Pet-shop"},
        {"[] Sem código", QVariant(QString()), "Sem código"},
    };
    for (const Case &c : cases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(TComboBoxEx2::CodeOf(t), c.code) << c.text;
        EXPECT_EQ(TComboBoxEx2::TextOf(t), QString::fromUtf8(c.plain)) << c.text;
    }
}

TEST(EditControls, ComboSelectsByCode)
{
    TComboBoxEx2 combo;
    combo.SetItems({QStringLiteral("- TODOS"), QStringLiteral("[1] Dinheiro"), QStringLiteral("[12] Cartão"),
                    QStringLiteral("[3] Cheque")});
    QSignalSpy changes(&combo, &QComboBox::currentIndexChanged);
    combo.SetIndexByCode(12, 0);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(combo.GetCode(), QVariant(QStringLiteral("12")));
    EXPECT_EQ(combo.GetText(), QStringLiteral("Cartão"));
    combo.SetIndexByCode(QStringLiteral("99"), 0);
    EXPECT_EQ(combo.currentIndex(), 0);
    combo.SetIndexByCode(QVariant(), 3);
    EXPECT_EQ(combo.currentIndex(), 3);
    const int fired = int(changes.count());

    combo.SetItemIndex(1); // quiet
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(changes.count(), fired);
    combo.SetActiveChangeIndex(true);
    combo.SetItemIndex(2);
    EXPECT_EQ(changes.count(), fired + 1);
    EXPECT_FALSE(combo.isEditable());
}

TEST(EditControls, ComboDropsItsListOnFocus)
{
    auto *combo = new TComboBoxEx2;
    combo->SetItems({QStringLiteral("[1] A"), QStringLiteral("[2] B")});
    Screen s(combo);
    combo->setFocus();
    WAIT_TRUE(combo->view()->isVisible());
    combo->hidePopup();
    s.other->setFocus();
    combo->SetAutoDrop(false);
    combo->setFocus();
    WAIT_TRUE(combo->hasFocus());
    QTest::qWait(20);
    EXPECT_FALSE(combo->view()->isVisible());
}

TEST(EditControls, RadioGroupByValue)
{
    auto field = std::make_shared<TestField>(QVariant(2));
    auto *group = new TDBRadioGroupEx;
    group->AddItem(QStringLiteral("Macho"), 1);
    group->AddItem(QStringLiteral("Fêmea"), 2);
    Screen s(group);
    EXPECT_TRUE(group->IndexByValue().isNull()); // nothing selected yet
    group->SetIndexByValue(QStringLiteral("1"));
    EXPECT_EQ(group->ItemIndex(), 0);
    group->SetIndexByValue(7); // no such value: selection stays
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_EQ(group->GetItems(), QStringList({QStringLiteral("Macho"), QStringLiteral("Fêmea")}));

    group->SetField(field);
    EXPECT_EQ(group->ItemIndex(), 1);
    group->Button(0)->click();
    EXPECT_EQ(field->val, QVariant(1));
    field->editing = false;
    group->Button(1)->click();
    EXPECT_EQ(field->val, QVariant(1));
    EXPECT_EQ(group->ItemIndex(), 0); // shows the field again
    field->Set(QVariant());
    EXPECT_TRUE(group->IndexByValue().isNull());
}

TEST(EditControls, CheckListByText)
{
    TCheckListBoxEx list;
    EXPECT_TRUE(list.IndexByValue().isNull());
    list.SetItems({QStringLiteral("Banho"), QStringLiteral("Tosa"), QStringLiteral("Hidratação")});
    EXPECT_EQ(list.GetItems().size(), 3);
    list.SetIndexByValue(QStringLiteral("Tosa"));
    EXPECT_EQ(list.IndexByValue(), QVariant(QStringLiteral("Tosa")));
    list.SetChecked(2, true);
    EXPECT_TRUE(list.Checked(2));
    EXPECT_FALSE(list.Checked(0));
    list.SetItems({QStringLiteral("Consulta")});
    EXPECT_EQ(list.GetItems(), QStringList({QStringLiteral("Consulta")}));
}

TEST(EditControls, DateEditsQuietFromCodeAndPostAtOnce)
{
    TDateEditEx date;
    QSignalSpy changes(&date, &QDateEdit::dateChanged);
    date.SetDate(QDate(2024, 3, 15));
    EXPECT_EQ(date.text(), QStringLiteral("15/03/2024"));
    EXPECT_EQ(changes.count(), 0);
    date.SetActiveChangeValue(true);
    date.SetDate(QDate(2024, 3, 16));
    EXPECT_EQ(changes.count(), 1);
    QString bad = QStringLiteral("31/02/20");
    static_cast<QAbstractSpinBox &>(date).fixup(bad);
    EXPECT_EQ(bad, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));

    auto field = std::make_shared<TestField>(QVariant(QDate(2023, 1, 2)));
    TDBDateEditEx db;
    db.SetField(field);
    EXPECT_EQ(db.date(), QDate(2023, 1, 2));
    db.setDate(QDate(2023, 5, 6));
    EXPECT_EQ(field->val.toDate(), QDate(2023, 5, 6));
    field->editing = false;
    db.setDate(QDate(2023, 7, 8));
    EXPECT_EQ(db.date(), QDate(2023, 5, 6));
}

// The calendar is made when the popup may first open, by a press on the edit: with its buttons.
TEST(EditControls, DateEditPopupFromTheArrowHasTheButtons)
{
    TDateEditEx date;
    date.resize(160, 28);
    date.show();
    QStyleOptionSpinBox opcao;
    opcao.initFrom(&date);
    opcao.subControls = QStyle::SC_ComboBoxArrow;
    const QRect seta = date.style()->subControlRect(QStyle::CC_ComboBox, &opcao, QStyle::SC_ComboBoxArrow, &date);
    EXPECT_EQ(date.findChild<QCalendarWidget *>(), nullptr);
    QTest::mouseClick(&date, Qt::LeftButton, Qt::NoModifier, seta.isValid() ? seta.center() : QPoint(150, 14));
    QCalendarWidget *cal = date.findChild<QCalendarWidget *>();
    ASSERT_NE(cal, nullptr);
    EXPECT_NE(cal->findChild<QPushButton *>(QStringLiteral("btnHoje")), nullptr);
    EXPECT_NE(cal->findChild<QPushButton *>(QStringLiteral("btnAgora")), nullptr);
    EXPECT_EQ(cal, date.calendarWidget());
    if (cal->window()->isVisible()) {
        cal->window()->hide();
    }
}

TEST(EditControls, DateEditCalendarButtonsSetTodayAndNow)
{
    TDateEditEx date;
    date.SetDate(QDate(2020, 1, 1));
    QCalendarWidget *cal = date.calendarWidget();
    auto *hoje = cal->findChild<QPushButton *>(QStringLiteral("btnHoje"));
    auto *agora = cal->findChild<QPushButton *>(QStringLiteral("btnAgora"));
    ASSERT_NE(hoje, nullptr);
    ASSERT_NE(agora, nullptr);
    EXPECT_EQ(hoje->text(), QStringLiteral("Hoje"));
    EXPECT_EQ(agora->text(), QStringLiteral("Agora"));
    date.show();
    cal->window()->show(); // the calendar popup, open
    hoje->click();
    EXPECT_EQ(date.date(), QDate::currentDate());
    EXPECT_FALSE(cal->window()->isVisible());
    date.SetDate(QDate(2020, 1, 1));
    agora->click();
    EXPECT_EQ(date.date(), QDate::currentDate());

    // The modern view: no grid, no week numbers, short day names, today in bold.
    EXPECT_FALSE(cal->isGridVisible());
    EXPECT_EQ(cal->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    EXPECT_EQ(cal->horizontalHeaderFormat(), QCalendarWidget::ShortDayNames);
    EXPECT_EQ(cal->dateTextFormat(QDate::currentDate()).fontWeight(), int(QFont::Bold));

    // Where the edit shows the time, Now sets it too; Today keeps the time shown.
    TDateEditEx moment;
    moment.setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    moment.setDateTime(QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60); // the edit keeps the minute
    moment.calendarWidget()->findChild<QPushButton *>(QStringLiteral("btnAgora"))->click();
    EXPECT_GE(moment.dateTime(), before);
    moment.setDateTime(QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
    moment.calendarWidget()->findChild<QPushButton *>(QStringLiteral("btnHoje"))->click();
    EXPECT_EQ(moment.dateTime(), QDateTime(QDate::currentDate(), QTime(8, 0)));

    // Now writes the date and time into a field that holds both; a date field gets the date.
    struct Case
    {
        QVariant initial;
        QMetaType::Type stored;
    };
    const Case cases[] = {
        {QVariant(QDateTime(QDate(2020, 1, 1), QTime(8, 0))), QMetaType::QDateTime},
        {QVariant(QDate(2020, 1, 1)), QMetaType::QDate},
    };
    for (const Case &c : cases) {
        auto field = std::make_shared<TestField>(c.initial);
        TDBDateEditEx db;
        db.SetField(field);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        db.calendarWidget()->findChild<QPushButton *>(QStringLiteral("btnAgora"))->click();
        EXPECT_EQ(field->val.typeId(), int(c.stored));
        EXPECT_EQ(field->val.toDate(), QDate::currentDate());
        if (c.stored == QMetaType::QDateTime) {
            EXPECT_GE(field->val.toDateTime(), before);
        }
    }
}

TEST(EditControls, DateEditShowsAnErrorUntilTheDateIsMended)
{
    auto *owned = new TDateEditEx;
    Screen s(owned);
    TDateEditEx &date = *owned;
    date.SetDate(QDate(2020, 1, 1));
    auto *edit = date.findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(date.ShowsError());
    // Mended while the edit still has the focus.
    date.setFocus(Qt::TabFocusReason);
    WAIT_TRUE(date.hasFocus());
    edit->selectAll();
    QTest::keyClicks(&date, QStringLiteral("15132026"));
    EXPECT_TRUE(date.ShowsError());
    edit->selectAll();
    QTest::keyClicks(&date, QStringLiteral("15122026"));
    EXPECT_FALSE(date.ShowsError());
    EXPECT_EQ(date.date(), QDate(2026, 12, 15));
    // The data-aware edit's blank (no date) is no error.
    TDBDateEditEx db;
    db.SetField(std::make_shared<TestField>(QVariant(QMetaType(QMetaType::QDate))));
    EXPECT_FALSE(db.ShowsError());
}

// What is typed into the mask, with the whole text selected first, and what the edit holds on
// leaving it: a text that is no date becomes today, with the error icon shown until then.
TEST(EditControls, DateEditTypedTextThatIsNoDateBecomesToday)
{
    const QDate today = QDate::currentDate();
    const QTime held(8, 0);
    struct Case
    {
        const char *label;
        const char *format;
        const char *keys;
        bool clear; // Delete on the whole text before typing
        bool enter; // left with Enter instead of a focus change
        bool error; // the icon while the text stands typed
        QDate expected;
        QTime time; // checked where the edit shows the time
    };
    const Case cases[] = {
        {"valid date kept", "dd/MM/yyyy", "10052023", false, false, false, QDate(2023, 5, 10), QTime()},
        {"valid date with separators", "dd/MM/yyyy", "10/05/2023", false, true, false, QDate(2023, 5, 10), QTime()},
        {"impossible day", "dd/MM/yyyy", "31022024", false, false, true, today, QTime()},
        {"impossible day by Enter", "dd/MM/yyyy", "31/02/2024", false, true, true, today, QTime()},
        {"impossible month", "dd/MM/yyyy", "15/13/2024", false, false, true, today, QTime()},
        {"half typed", "dd/MM/yyyy", "0505", false, false, true, today, QTime()},
        {"letters refused", "dd/MM/yyyy", "1x0a0520z23", false, false, false, QDate(2023, 5, 10), QTime()},
        {"empty text", "dd/MM/yyyy", "", true, false, true, today, QTime()},
        {"date and time kept", "dd/MM/yyyy HH:mm", "310120241730", false, false, false, QDate(2024, 1, 31),
         QTime(17, 30)},
        {"date and time, impossible day", "dd/MM/yyyy HH:mm", "31022024 1730", false, false, true, today, held},
    };
    for (const Case &c : cases) {
        auto *date = new TDateEditEx;
        date->setDisplayFormat(QString::fromLatin1(c.format));
        date->setDateTime(QDateTime(QDate(2020, 1, 1), held));
        Screen s(date);
        date->setFocus(Qt::TabFocusReason);
        WAIT_TRUE(date->hasFocus());
        auto *edit = date->findChild<QLineEdit *>();
        edit->selectAll();
        if (c.clear) {
            QTest::keyClick(date, Qt::Key_Delete);
        }
        QTest::keyClicks(date, QString::fromLatin1(c.keys));
        EXPECT_EQ(date->ShowsError(), c.error) << c.label << " " << edit->text().toStdString();
        if (c.enter) {
            QTest::keyClick(date, Qt::Key_Return);
        } else {
            s.other->setFocus();
            WAIT_TRUE(!date->hasFocus());
        }
        EXPECT_EQ(date->date(), c.expected) << c.label;
        if (c.time.isValid()) {
            EXPECT_EQ(date->time(), c.time) << c.label;
        }
        EXPECT_EQ(edit->text(), date->dateTime().toString(QString::fromLatin1(c.format))) << c.label;
        EXPECT_FALSE(date->ShowsError()) << c.label;
    }
}

// The data-aware edit posts what it reads at once, today for a text that is no date when it is
// left, no date for a cleared text; a field that holds a moment keeps its time of day.
TEST(EditControls, DataAwareDateEditPostsTypedDates)
{
    const QDate today = QDate::currentDate();
    const QVariant noDate(QMetaType(QMetaType::QDate));
    struct Case
    {
        const char *label;
        QVariant initial;
        const char *keys;
        bool clear;
        QVariant whileTyped; // the field before the edit is left
        QVariant expected;
    };
    const QDateTime moment(QDate(2020, 1, 1), QTime(8, 0));
    const Case cases[] = {
        {"valid date", QDate(2020, 1, 1), "10052023", false, QDate(2023, 5, 10), QDate(2023, 5, 10)},
        {"impossible month", QDate(2020, 1, 1), "15/13/2024", false, QDate(2020, 1, 1), today},
        {"impossible day", QDate(2020, 1, 1), "31022024", false, QDate(2020, 1, 1), today},
        {"empty text is no date", QDate(2020, 1, 1), "", true, QDate(2020, 1, 1), noDate},
        {"typed into no date", noDate, "05032021", false, QDate(2021, 3, 5), QDate(2021, 3, 5)},
        {"moment, valid date", moment, "10052023", false, QDateTime(QDate(2023, 5, 10), QTime(8, 0)),
         QDateTime(QDate(2023, 5, 10), QTime(8, 0))},
        {"moment, impossible day", moment, "31022024", false, moment, QDateTime(today, QTime(8, 0))},
    };
    for (const Case &c : cases) {
        auto field = std::make_shared<TestField>(c.initial);
        auto *db = new TDBDateEditEx;
        db->SetField(field);
        Screen s(db);
        db->setFocus(Qt::TabFocusReason);
        WAIT_TRUE(db->hasFocus());
        db->findChild<QLineEdit *>()->selectAll();
        if (c.clear) {
            QTest::keyClick(db, Qt::Key_Delete);
        }
        QTest::keyClicks(db, QString::fromLatin1(c.keys));
        EXPECT_EQ(field->val, c.whileTyped) << c.label;
        s.other->setFocus();
        WAIT_TRUE(!db->hasFocus());
        EXPECT_EQ(field->val, c.expected) << c.label;
        EXPECT_EQ(field->val.typeId(), c.expected.typeId()) << c.label;
        EXPECT_FALSE(db->ShowsError()) << c.label;
    }
}

TEST(EditControls, DateMaskFollowsTheDisplayFormat)
{
    struct Case
    {
        const char *format;
        const char *mask;
    };
    const Case cases[] = {
        {"dd/MM/yyyy", "##/##/####"}, {"dd/MM/yyyy HH:mm", "##/##/#### ##:##"},
        {"dd/MM", "##/##"},           {"d/M/yyyy", ""},
        {"dd MMM yyyy", ""},          {"dd/MM/yyyy 'às' HH:mm", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TDateEditEx::MaskOf(QString::fromUtf8(c.format)), QString::fromLatin1(c.mask)) << c.format;
    }
}

TEST(EditControls, GridPaintsOddRecordsInZebra)
{
    QStandardItemModel model(3, 1);
    for (int r = 0; r < 3; ++r) {
        model.setItem(r, 0, new QStandardItem(QStringLiteral("x")));
    }
    model.setItem(1, 0, new QStandardItem(QStringLiteral("linha 1\nlinha 2 do texto longo")));
    TDBGridEx grid;
    grid.setModel(&model);
    grid.SetCorZebrado(QColor(200, 255, 200));
    grid.setSelectionMode(QAbstractItemView::NoSelection);
    grid.resize(300, 200);
    grid.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const QImage shot = grid.viewport()->grab().toImage();
    auto colourOfRow = [&](int row) {
        const QRect r = grid.visualRect(model.index(row, 0));
        return QColor(shot.pixel(r.right() - 3, r.center().y()));
    };
    EXPECT_EQ(colourOfRow(0), QColor(200, 255, 200));
    EXPECT_EQ(colourOfRow(1), grid.palette().color(QPalette::Base));
    EXPECT_EQ(colourOfRow(2), QColor(200, 255, 200));
}

// The spin edit and the tree view are their bases under a class name of their own.
TEST(EditControls, SpinEditAndTreeViewAreToldApartByClass)
{
    TSpinEditEx spin;
    TTreeViewEx tree;
    QWidget *controls[] = {&spin, &tree};
    EXPECT_STREQ(controls[0]->metaObject()->className(), "TSpinEditEx");
    EXPECT_STREQ(controls[1]->metaObject()->className(), "TTreeViewEx");
    EXPECT_NE(qobject_cast<TSpinEditEx *>(controls[0]), nullptr);
    EXPECT_EQ(qobject_cast<TSpinEditEx *>(controls[1]), nullptr);
    EXPECT_NE(qobject_cast<TTreeViewEx *>(controls[1]), nullptr);

    spin.setRange(1, 12);
    spin.setValue(20);
    EXPECT_EQ(spin.value(), 12);
    auto *raiz = new QTreeWidgetItem(&tree, {QStringLiteral("Financeiro")});
    new QTreeWidgetItem(raiz, {QStringLiteral("Contas a Receber")});
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), QStringLiteral("Contas a Receber"));
}

} // namespace

} // namespace Teste_EditControls
