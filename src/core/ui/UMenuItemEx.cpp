#include "core/ui/UMenuItemEx.h"

#include <QMenu>

TMenuItemEx::TMenuItemEx(QObject *AOwner, const QString &cap, QAction *act) : QAction(cap, AOwner), m_action(act)
{
    if (cap == QStringLiteral("-")) {
        setSeparator(true);
    }
    if (act) {
        setIcon(act->icon());
        setShortcut(act->shortcut());
        setEnabled(act->isEnabled());
        connect(this, &QAction::triggered, act, [act] {
            if (act->isEnabled()) {
                act->trigger();
            }
        });
        connect(act, &QAction::enabledChanged, this, &QAction::setEnabled);
    }
}

TMenuItemEx::~TMenuItemEx() = default;

QMenu *TMenuItemEx::ensureMenu()
{
    if (!m_menu) {
        m_menu = std::make_unique<QMenu>(text());
        setMenu(m_menu.get());
    }
    return m_menu.get();
}

TMenuItemEx *TMenuItemEx::AddItem(QObject *AOwner, const QString &cap, QAction *act, bool add)
{
    if (!add) {
        return nullptr;
    }
    auto *item = new TMenuItemEx(AOwner ? AOwner : this, cap, act);
    ensureMenu()->addAction(item);
    return item;
}

TMenuItemEx *TMenuItemEx::AddItem(QObject *AOwner, QAction *act, bool add)
{
    return AddItem(AOwner, act ? act->text() : QStringLiteral("-"), act, add);
}

TMenuItemEx *TMenuItemEx::AddItem(QObject *AOwner, const QString &cap, bool add)
{
    return AddItem(AOwner, cap, nullptr, add);
}

QList<TMenuItemEx *> TMenuItemEx::Items() const
{
    QList<TMenuItemEx *> out;
    if (m_menu) {
        for (QAction *a : m_menu->actions()) {
            if (auto *item = qobject_cast<TMenuItemEx *>(a)) {
                out << item;
            }
        }
    }
    return out;
}

QString TMenuItemEx::RightsKey() const
{
    if (!objectName().isEmpty() || !m_action) {
        return objectName();
    }
    return m_action->objectName();
}

void TMenuItemEx::SetEnabledWithAction(bool enabled)
{
    setEnabled(enabled);
    if (m_action) {
        m_action->setEnabled(enabled);
    }
}

QStringList TMenuItemEx::ToString(quint16 tamanho) const
{
    QString own = text();
    own.remove(QLatin1Char('&'));
    QStringList lines;
    for (const TMenuItemEx *child : Items()) {
        lines << (own + QStringLiteral(":>  ") + child->text()).leftJustified(tamanho, QLatin1Char(' '));
    }
    return lines;
}
