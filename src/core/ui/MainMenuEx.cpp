#include "core/ui/MainMenuEx.h"

#include "core/UMensagens.h"
#include "core/ui/UMenuItemEx.h"

TMainMenuEx::TMainMenuEx(QWidget *parent) : QMenuBar(parent) {}

TMenuItemEx *TMainMenuEx::AddItem(const QString &cap, QAction *act, bool add)
{
    if (!add) {
        return nullptr;
    }
    auto *item = new TMenuItemEx(this, cap, act);
    addAction(item);
    return item;
}

TMenuItemEx *TMainMenuEx::AddItem(QAction *act, bool add)
{
    return act ? AddItem(act->text(), act, add) : nullptr;
}

TMenuItemEx *TMainMenuEx::AddItem(const QString &cap, bool add)
{
    return AddItem(cap, nullptr, add);
}

QList<TMenuItemEx *> TMainMenuEx::Items() const
{
    QList<TMenuItemEx *> out;
    for (QAction *a : actions()) {
        if (auto *item = qobject_cast<TMenuItemEx *>(a)) {
            out << item;
        }
    }
    return out;
}

QStringList TMainMenuEx::ToString() const
{
    int longest = 0;
    for (const TMenuItemEx *top : Items()) {
        longest = std::max<int>(longest, int(top->text().size()));
    }
    QStringList lines;
    for (const TMenuItemEx *top : Items()) {
        lines << top->ToString(quint16(longest));
    }
    return lines;
}

void TMainMenuEx::applyAllDisabled()
{
    for (TMenuItemEx *top : Items()) {
        const bool fiscal = top->text() == MenuFiscal();
        for (TMenuItemEx *child : top->Items()) {
            child->SetEnabledWithAction(fiscal);
        }
    }
}

bool TMainMenuEx::EnableMenus(const QStringList &list)
{
    int count = 0;
    for (const TMenuItemEx *top : Items()) {
        count += int(top->Items().size());
    }
    // A list of another size belongs to another menu: its entries would land on the wrong
    // items, so no right is granted from it.
    if (list.size() != count) {
        ShowMessageBox(QStringLiteral("Houve Alteração nos Menus, Ajuste na Ficha de Grupos!"), QString(),
                       MsgFlags::Information);
        applyAllDisabled();
        return false;
    }
    int i = 0;
    for (TMenuItemEx *top : Items()) {
        for (TMenuItemEx *child : top->Items()) {
            child->SetEnabledWithAction(list[i++] == QStringLiteral("-1"));
        }
    }
    return true;
}

bool TMainMenuEx::EnableMenus(const TMenuRights &rights)
{
    QStringList list;
    try {
        for (const TMenuItemEx *top : Items()) {
            const bool fiscal = top->text() == MenuFiscal();
            for (const TMenuItemEx *child : top->Items()) {
                const bool on = fiscal || (rights && rights(child->RightsKey()));
                list << (on ? QStringLiteral("-1") : QStringLiteral("0"));
            }
        }
    } catch (...) {
        applyAllDisabled();
        return false;
    }
    return EnableMenus(list);
}

QStringList TMainMenuEx::uniformList(bool enabled) const
{
    QStringList list;
    for (const TMenuItemEx *top : Items()) {
        const bool fiscal = top->text() == MenuFiscal();
        for (int i = 0; i < top->Items().size(); ++i) {
            list << ((enabled || fiscal) ? QStringLiteral("-1") : QStringLiteral("0"));
        }
    }
    return list;
}

void TMainMenuEx::EnableAll()
{
    EnableMenus(uniformList(true));
}

void TMainMenuEx::DisableAll()
{
    EnableMenus(uniformList(false));
}
