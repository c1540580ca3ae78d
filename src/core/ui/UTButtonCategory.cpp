#include "core/ui/UTButtonCategory.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TButtonCategoryEx::TButtonCategoryEx(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption)
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    auto *title = new QLabel(caption, this);
    title->setObjectName(QStringLiteral("lblCategoria"));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    box->addWidget(title);
    // The buttons flow downwards: the panel is a narrow strip at the window's left edge.
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addStretch(1);
    box->addLayout(column);
    m_buttons = column;
}

QToolButton *TButtonCategoryEx::AddItem(const QString &Cap, QAction *act, bool add)
{
    if (!add) {
        return nullptr;
    }
    auto *btn = new QToolButton(this);
    btn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btn->setAutoRaise(true);
    btn->setToolTip(Cap);
    btn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btn->setMinimumHeight(40);
    if (act) {
        // Not the button's default action: that would put the action's hint over ours.
        const auto sync = [btn, act] {
            btn->setText(act->text());
            btn->setIcon(act->icon());
            btn->setEnabled(act->isEnabled());
        };
        sync();
        connect(act, &QAction::changed, btn, sync);
        connect(btn, &QToolButton::clicked, act, [act] {
            if (act->isEnabled()) {
                act->trigger();
            }
        });
    } else {
        btn->setText(Cap);
    }
    auto *column = static_cast<QVBoxLayout *>(m_buttons);
    column->insertWidget(column->count() - 1, btn);
    m_items << btn;
    return btn;
}

QToolButton *TButtonCategoryEx::AddItem(QAction *act, bool add)
{
    return AddItem(act ? act->text() : QString(), act, add);
}

void TButtonCategoryEx::SetColor(const QColor &color)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}
