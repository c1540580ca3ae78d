// The program's spin edit: a whole-number box with up and down buttons. It adds nothing to
// its base; screens and key handlers tell it apart by its class.
#pragma once

#include <QSpinBox>

class TSpinEditEx : public QSpinBox
{
    Q_OBJECT
public:
    explicit TSpinEditEx(QWidget *parent = nullptr);
};
