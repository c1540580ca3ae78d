// The text helpers that look at controls and menus.
#include "core/ui/TextHelpersWidgets.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace Teste_TextHelpersWidgets {

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(TextHelpers, FindsCodedEntriesInAMenu)
{
    QMenu menu;
    EXPECT_EQ(MenuIndexOfBracketCode(&menu, u("12"), 0, false), -1);
    menu.addAction(u("[3]  Gato"));
    menu.addAction(u("[12]  Cachorro"));
    EXPECT_EQ(MenuIndexOfBracketCode(&menu, u("12"), 0, false), 1);
    EXPECT_EQ(MenuIndexOfBracketCode(&menu, u("7"), 0, false), 0);
    EXPECT_EQ(MenuIndexOfBracketCode(nullptr, u("7"), 0, false), -1);
}

TEST(TextHelpers, FocusGoesOnlyToShowingControls)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *panel = new QWidget(&form);
    auto *inner = new QVBoxLayout(panel);
    auto *edit = new QLineEdit(panel);
    auto *other = new QLineEdit(&form);
    inner->addWidget(edit);
    layout->addWidget(panel);
    layout->addWidget(other);
    EXPECT_TRUE(IsControlShowing(nullptr));
    EXPECT_FALSE(IsControlShowing(edit)); // the form is not shown yet
    form.show();
    form.activateWindow();
    EXPECT_TRUE(IsControlShowing(edit));
    panel->setEnabled(false);
    EXPECT_FALSE(IsControlShowing(edit));
    other->setFocus();
    SetFocusSafe(edit);
    EXPECT_NE(form.focusWidget(), edit);
    panel->setEnabled(true);
    panel->hide();
    EXPECT_FALSE(IsControlShowing(edit));
    panel->show();
    SetFocusSafe(edit);
    EXPECT_EQ(form.focusWidget(), edit);
}

} // namespace Teste_TextHelpersWidgets
