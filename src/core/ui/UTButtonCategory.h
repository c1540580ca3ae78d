// One category of the main window's button panel: a caption over a row of buttons, each
// added in one call with a hint and an action, or not at all when the flag says so.
#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QToolButton;
class QLayout;

class TButtonCategoryEx : public QWidget
{
    Q_OBJECT
public:
    explicit TButtonCategoryEx(const QString &caption, QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    // A button whose hint is `Cap`, following `act` when given (clicking triggers it, its
    // enabled state, caption and icon are mirrored); nullptr when `add` is false.
    QToolButton *AddItem(const QString &Cap, QAction *act, bool add);
    // The action's caption as hint.
    QToolButton *AddItem(QAction *act, bool add);

    QList<QToolButton *> Items() const { return m_items; }
    // Colours the category (a plain colour, no gradient).
    void SetColor(const QColor &color);

private:
    QString m_caption;
    QLayout *m_buttons = nullptr;
    QList<QToolButton *> m_items;
};
