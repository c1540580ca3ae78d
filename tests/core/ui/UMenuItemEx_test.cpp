// The one-call builders of the main menu and the category buttons, the menu listing, and
// the enabling of second-level items by an enabling list or by a rights callback.
#include "ScriptedPresenter.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "core/ui/UTButtonCategory.h"

#include <QAction>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace Teste_UMenuItemEx {

class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        presenter = &ScriptedPresenter::Install();
        actClientes = new QAction(QStringLiteral("&Clientes"), &menu);
        actClientes->setObjectName(QStringLiteral("actClientes"));
        actPets = new QAction(QStringLiteral("&Pets"), &menu);
        actPets->setObjectName(QStringLiteral("actPets"));
        cadastros = menu.AddItem(QStringLiteral("&Cadastros"), true);
        cadastros->AddItem(&menu, actClientes, true);
        cadastros->AddItem(&menu, actPets, true);
        cadastros->AddItem(&menu, nullptr, true)->setObjectName(QStringLiteral("sep1"));
        cadastros->AddItem(&menu, QStringLiteral("Produtos"), true)->setObjectName(QStringLiteral("mnuProdutos"));
        fiscal = menu.AddItem(TMainMenuEx::MenuFiscal(), true);
        fiscal->AddItem(&menu, QStringLiteral("LX"), true)->setObjectName(QStringLiteral("mnuLX"));
    }
    void TearDown() override { ScriptedPresenter::Install(); }

    QList<bool> enabled() const
    {
        QList<bool> out;
        for (TMenuItemEx *top : menu.Items()) {
            for (TMenuItemEx *child : top->Items()) {
                out << child->isEnabled();
            }
        }
        return out;
    }

    ScriptedPresenter *presenter = nullptr;
    TMainMenuEx menu;
    QAction *actClientes = nullptr;
    QAction *actPets = nullptr;
    TMenuItemEx *cadastros = nullptr;
    TMenuItemEx *fiscal = nullptr;
};

TEST_F(MenuTest, BuildersAddOnlyWhenAsked)
{
    EXPECT_EQ(menu.AddItem(QStringLiteral("Oculto"), false), nullptr);
    EXPECT_EQ(menu.AddItem(actClientes, false), nullptr);
    EXPECT_EQ(cadastros->AddItem(&menu, QStringLiteral("Oculto"), false), nullptr);
    EXPECT_EQ(cadastros->AddItem(&menu, actPets, false), nullptr);
    EXPECT_EQ(menu.Items().size(), 2);
    ASSERT_EQ(cadastros->Items().size(), 4);
    EXPECT_EQ(cadastros->Items()[0]->text(), QStringLiteral("&Clientes")); // the action's caption
    EXPECT_TRUE(cadastros->Items()[2]->isSeparator());                     // no action: a separator
    EXPECT_EQ(cadastros->Items()[0]->RightsKey(), QStringLiteral("actClientes"));
}

TEST_F(MenuTest, TriggeringAnItemTriggersItsAction)
{
    int clientes = 0;
    QObject::connect(actClientes, &QAction::triggered, [&clientes] { ++clientes; });
    cadastros->Items()[0]->trigger();
    EXPECT_EQ(clientes, 1);
}

TEST_F(MenuTest, ListingHasOneLinePerChildPadded)
{
    const QStringList lines = menu.ToString();
    const QStringList expected = {
        QStringLiteral("Cadastros:>  &Clientes"), QStringLiteral("Cadastros:>  &Pets"),
        QStringLiteral("Cadastros:>  -"),         QStringLiteral("Cadastros:>  Produtos"),
        QStringLiteral("MENU FISCAL:>  LX"),
    };
    EXPECT_EQ(lines, expected); // the longest top caption (12) is shorter than every line
    EXPECT_EQ(cadastros->ToString(30)[0], QStringLiteral("Cadastros:>  &Clientes").leftJustified(30));
}

TEST_F(MenuTest, EnablingListSetsItemsAndActions)
{
    struct Case
    {
        QStringList list;
        QList<bool> expected;
        bool ok;
        int messages;
    };
    const Case cases[] = {
        {{"-1", "0", "0", "-1", "0"}, {true, false, false, true, false}, true, 0},
        {{"0", "-1", "x", "0", "-1"}, {false, true, false, false, true}, true, 0},
        // One entry short: another menu's list; nothing is granted but the fiscal menu.
        {{"-1", "-1", "-1", "-1"}, {false, false, false, false, true}, false, 1},
        {{"-1", "-1", "-1", "-1", "-1", "-1"}, {false, false, false, false, true}, false, 1},
    };
    for (const Case &c : cases) {
        presenter->shown.clear();
        EXPECT_EQ(menu.EnableMenus(c.list), c.ok);
        EXPECT_EQ(enabled(), c.expected) << c.list.join(',').toStdString();
        EXPECT_EQ(actClientes->isEnabled(), c.expected[0]);
        EXPECT_EQ(actPets->isEnabled(), c.expected[1]);
        ASSERT_EQ(presenter->shown.size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(presenter->lastText(), QStringLiteral("Houve Alteração nos Menus, Ajuste na Ficha de Grupos!"));
        }
    }
}

TEST_F(MenuTest, AllOnAndAllOffKeepTheFiscalMenu)
{
    menu.DisableAll();
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false, false, true}));
    menu.EnableAll();
    EXPECT_EQ(enabled(), (QList<bool>{true, true, true, true, true}));
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(MenuTest, RightsCallbackEnablesOnlyWhatItAllows)
{
    const QStringList allowed = {QStringLiteral("actPets"), QStringLiteral("mnuProdutos")};
    EXPECT_TRUE(menu.EnableMenus([&allowed](const QString &key) { return allowed.contains(key); }));
    EXPECT_EQ(enabled(), (QList<bool>{false, true, false, true, true}));
    EXPECT_FALSE(actClientes->isEnabled());
    EXPECT_TRUE(actPets->isEnabled());

    // Rights that cannot be read grant nothing (the fiscal menu stays, as always).
    menu.EnableAll();
    EXPECT_FALSE(menu.EnableMenus([](const QString &) -> bool { throw std::runtime_error("sem conexão"); }));
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false, false, true}));
    EXPECT_FALSE(actClientes->isEnabled());
    menu.EnableAll();
    menu.EnableMenus(TMenuRights()); // no rights at all
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false, false, true}));
}

TEST(CategoryButtons, CategoriesAndButtonsOnlyWhenAskedWithColourAndAction)
{
    TCategoryButtonsEx panel;
    EXPECT_EQ(panel.AddCategoria(QStringLiteral("Oculta"), 0x0000FF, false), nullptr);
    EXPECT_EQ(panel.AddCategoria(QStringLiteral("Oculta"), false), nullptr);
    TButtonCategoryEx *plain = panel.AddCategoria(QStringLiteral("Vendas"), 0, true);
    TButtonCategoryEx *red = panel.AddCategoria(QStringLiteral("Clínica"), 0x0000FF, true); // BGR: red
    ASSERT_EQ(panel.Categorias().size(), 2);
    EXPECT_FALSE(plain->autoFillBackground());
    EXPECT_EQ(red->palette().color(QPalette::Window), QColor(255, 0, 0));

    QAction act(QStringLiteral("Venda Balcão"));
    int triggered = 0;
    QObject::connect(&act, &QAction::triggered, [&triggered] { ++triggered; });
    EXPECT_EQ(plain->AddItem(QStringLiteral("Nada"), &act, false), nullptr);
    EXPECT_EQ(plain->AddItem(&act, false), nullptr);
    QToolButton *btn = plain->AddItem(QStringLiteral("Abrir a venda de balcão"), &act, true);
    QToolButton *byAction = plain->AddItem(&act, true);
    ASSERT_EQ(plain->Items().size(), 2);
    EXPECT_EQ(btn->toolTip(), QStringLiteral("Abrir a venda de balcão"));
    EXPECT_EQ(byAction->toolTip(), QStringLiteral("Venda Balcão"));
    btn->click();
    EXPECT_EQ(triggered, 1);
    // The button follows the action the rights switch off.
    act.setEnabled(false);
    EXPECT_FALSE(btn->isEnabled());
    act.setEnabled(true);
    EXPECT_TRUE(btn->isEnabled());
}

} // namespace Teste_UMenuItemEx
