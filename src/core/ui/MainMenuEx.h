// The main window's menu bar of two levels, built in one call per entry, with a text listing
// of its entries and the enabling of its second-level entries by the operator's rights.
#pragma once

#include <QMenuBar>
#include <QStringList>
#include <functional>

class QAction;
class TMenuItemEx;

// Whether the operator may use the entry kept under `key`; raises when the rights cannot be read.
using TMenuRights = std::function<bool(const QString &key)>;

class TMainMenuEx : public QMenuBar
{
    Q_OBJECT
public:
    explicit TMainMenuEx(QWidget *parent = nullptr);

    // Top-level menus, owned by the menu bar; nullptr when `add` is false.
    TMenuItemEx *AddItem(const QString &cap, QAction *act, bool add);
    TMenuItemEx *AddItem(QAction *act, bool add); // the action's caption
    TMenuItemEx *AddItem(const QString &cap, bool add);

    QList<TMenuItemEx *> Items() const;
    // Every top-level menu's lines, padded to the longest top-level caption.
    QStringList ToString() const;

    // One entry per second-level item in menu order: "-1" enables it (and its action), any
    // other text disables it. A list that does not match the menu shows "Houve Alteração nos
    // Menus, Ajuste na Ficha de Grupos!" and leaves only the fiscal menu enabled; false then.
    bool EnableMenus(const QStringList &list);
    // The enabling list built from a rights callback; a callback that raises enables nothing
    // but the fiscal menu and gives false (the caller reports the failure).
    bool EnableMenus(const TMenuRights &rights);
    // Every second-level item on or off; those of "&MENU FISCAL" always stay enabled.
    void EnableAll();
    void DisableAll();

    static QString MenuFiscal() { return QStringLiteral("&MENU FISCAL"); }

private:
    QStringList uniformList(bool enabled) const;
    void applyAllDisabled();
};
