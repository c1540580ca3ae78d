// A menu entry that builds its own children in one call: a caption or an action and a flag
// that says whether to add the entry at all (false adds nothing and gives nullptr).
#pragma once

#include <QAction>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <memory>

class QMenu;

class TMenuItemEx : public QAction
{
    Q_OBJECT
public:
    // An entry with a caption ("-" makes a separator), following `act` when one is given:
    // triggering the entry triggers the action, and the action's enabled state is mirrored.
    TMenuItemEx(QObject *AOwner, const QString &cap, QAction *act);
    ~TMenuItemEx() override;

    // Children. `AOwner` owns the new entry (this entry when null).
    TMenuItemEx *AddItem(QObject *AOwner, const QString &cap, QAction *act, bool add);
    // The action's caption, or a separator when no action is given.
    TMenuItemEx *AddItem(QObject *AOwner, QAction *act, bool add);
    TMenuItemEx *AddItem(QObject *AOwner, const QString &cap, bool add);

    QAction *LinkedAction() const { return m_action; }
    // The children in order (separators included).
    QList<TMenuItemEx *> Items() const;
    // The name rights are kept under: the entry's objectName, else its action's.
    QString RightsKey() const;
    // Enables or disables the entry and its action together.
    void SetEnabledWithAction(bool enabled);

    // One line per child: this caption without "&", ":>  " and the child's caption, padded
    // with spaces to `tamanho` characters.
    QStringList ToString(quint16 tamanho) const;

private:
    QMenu *ensureMenu();
    QPointer<QAction> m_action;
    std::unique_ptr<QMenu> m_menu;
};
