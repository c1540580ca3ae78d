// What the main-menu tests share: the user-control fixture plus a plain host window with a menu
// bar, a category panel beside a multiple-document area (the child-window manager's parent),
// and the main menu built on it.
#pragma once

#include "../UserControlTeste.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMDI.h"
#include "shell/ui/UMenuPrincipal.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

class MenuPrincipalTeste : public UserControlTeste
{
protected:
    void SetUp() override
    {
        UserControlTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        window.setWindowTitle(QStringLiteral("Kelmora 0.1"));
        menu = new TMainMenuEx(&window);
        window.setMenuBar(menu);
        auto *centro = new QWidget(&window);
        auto *box = new QHBoxLayout(centro);
        botoes = new TCategoryButtonsEx(centro);
        area = new QMdiArea(centro);
        box->addWidget(botoes);
        box->addWidget(area, 1);
        window.setCentralWidget(centro);
        MDI.SetFormPai(&window);
        m = new TMenuPrincipal(&window, menu, botoes);
        m->Conexao = conexao.get();
        m->UserControl = uc.get();
        m->Montar();
    }

    void TearDown() override
    {
        if (area) {
            area->closeAllSubWindows();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UserControlTeste::TearDown();
    }

    // The objectNames of the open child windows, in creation order.
    QStringList Abertas() const
    {
        QStringList out;
        for (QMdiSubWindow *sw : area->subWindowList(QMdiArea::CreationOrder)) {
            out << sw->widget()->objectName();
        }
        return out;
    }

    QMainWindow window;
    TMainMenuEx *menu = nullptr;
    TCategoryButtonsEx *botoes = nullptr;
    QMdiArea *area = nullptr;
    TMenuPrincipal *m = nullptr;
};
