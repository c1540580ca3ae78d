// The text helpers that look at controls and menus, kept apart so that TextHelpers.h stays
// free of QtWidgets.
#pragma once

#include <QString>

class QMenu;
class QWidget;

// True when the control and every parent up to its window are visible and enabled; true for none.
bool IsControlShowing(const QWidget *control);
// Gives the focus only to a control that IsControlShowing.
void SetFocusSafe(QWidget *control);
// IndexOfBracketCode over the captions of the menu's items; -1 for no menu or an empty one.
int MenuIndexOfBracketCode(const QMenu *menu, const QString &code, int defaultIndex, bool textFirst);
