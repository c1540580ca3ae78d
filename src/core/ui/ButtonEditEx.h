// The program's text edit with a button at its right end (search, pick a file): the same habits
// as TEditEx, without upper case.
#pragma once

#include "core/ui/EditEx.h"

class QAction;

class TButtonEditEx : public TTextEditBaseEx
{
    Q_OBJECT
public:
    explicit TButtonEditEx(QWidget *parent = nullptr);
    QAction *Button() const { return m_button; }

signals:
    void ButtonClick();

private:
    QAction *m_button;
};
