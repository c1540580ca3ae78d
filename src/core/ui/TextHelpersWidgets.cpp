#include "core/ui/TextHelpersWidgets.h"

#include "core/TextHelpers.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

bool IsControlShowing(const QWidget *control)
{
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        if (w->isHidden() || !w->isEnabled()) {
            return false;
        }
        if (w->isWindow()) {
            return w->isVisible();
        }
    }
    return true;
}

void SetFocusSafe(QWidget *control)
{
    if (control && IsControlShowing(control)) {
        control->setFocus();
    }
}

int MenuIndexOfBracketCode(const QMenu *menu, const QString &code, int defaultIndex, bool textFirst)
{
    if (!menu) {
        return -1;
    }
    QStringList captions;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions) {
        captions << action->text();
    }
    return IndexOfBracketCode(captions, code, defaultIndex, textFirst);
}
