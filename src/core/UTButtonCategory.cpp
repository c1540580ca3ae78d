/*
 * Shows a bold caption over a row of flat tool buttons, each either mirroring a QAction or
 * carrying just a text. The constructor lays out the row, and AddItem puts buttons into it from
 * left to right.
 */
#include "core/UTButtonCategory.h"

#include <QAction>
#include <QHBoxLayout>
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
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // This stretch stays the last item of the row and pushes the buttons to the left.
    row->addStretch(1);
    box->addLayout(row);
    m_buttons = row;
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
    if (act) {
        // Not the button's default action: that would put the action's hint over ours.
        const auto sync = [btn, act] {
            btn->setText(act->text());
            btn->setIcon(act->icon());
            btn->setEnabled(act->isEnabled());
        };
        sync();
        // With the button as context, the link ends when the button is destroyed, so sync never
        // touches a dead one; the click below is tied to the action likewise.
        connect(act, &QAction::changed, btn, sync);
        connect(btn, &QToolButton::clicked, act, [act] {
            if (act->isEnabled()) {
                act->trigger();
            }
        });
    } else {
        btn->setText(Cap);
    }
    auto *row = static_cast<QHBoxLayout *>(m_buttons);
    // Inserts just before the stretch: with two buttons count() is 3, so the new one goes to index
    // 2.
    row->insertWidget(row->count() - 1, btn);
    m_items << btn;
    return btn;
}

QToolButton *TButtonCategoryEx::AddItem(QAction *act, bool add)
{
    return AddItem(act ? act->text() : QString(), act, add);
}

void TButtonCategoryEx::SetColor(const QColor &color)
{
    // A child widget does not paint its own background by default, so the palette colour would not
    // show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}
