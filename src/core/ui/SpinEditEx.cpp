#include "core/ui/SpinEditEx.h"

TSpinEditEx::TSpinEditEx(QWidget *parent) : QSpinBox(parent) {}
