// The table of every screen: which screen each item of the main menu opens. The one unit that
// sees every business folder, so the menu itself knows no screen class.
#pragma once

#include "core/ui/UMDI.h"
#include "shell/ui/UMenuPrincipal.h"

#include <QMainWindow>
#include <QString>

// Binds every screen that exists to its menu item; the items of screens still to come stay
// disabled until their line is added here.
void RegistrarTelas(TMenuPrincipal &menu);

// An item that opens a child window of class T through the child-window manager.
template <class T> void Tela(TMenuPrincipal &menu, const char *item)
{
    menu.RegistrarTela(QString::fromLatin1(item), NomeClasse(T::staticMetaObject),
                       [] { MDI.CriaForm<T>(); });
}

// The same with a factory for a screen that takes arguments.
template <class T, class F> void Tela(TMenuPrincipal &menu, const char *item, F fabrica)
{
    const QString classe = NomeClasse(T::staticMetaObject);
    menu.RegistrarTela(QString::fromLatin1(item), classe, [classe, fabrica] {
        MDI.CriaForm(classe, [fabrica] { return static_cast<QWidget *>(fabrica()); });
    });
}

// An item that shows a dialog modally, owned by the main window; `fabrica` takes that window.
template <class F> void Modal(TMenuPrincipal &menu, const char *item, F fabrica)
{
    menu.RegistrarTela(QString::fromLatin1(item), QString(), [&menu, fabrica] {
        auto dialogo = fabrica(menu.Host());
        dialogo->exec();
    });
}
