#include "core/SpinEditEx.h"

TSpinEditEx::TSpinEditEx(QWidget *parent) : QSpinBox(parent) {}
