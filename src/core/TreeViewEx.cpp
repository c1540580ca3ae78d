#include "core/TreeViewEx.h"

TTreeViewEx::TTreeViewEx(QWidget *parent) : QTreeWidget(parent) {}
