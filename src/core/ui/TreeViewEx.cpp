#include "core/ui/TreeViewEx.h"

TTreeViewEx::TTreeViewEx(QWidget *parent) : QTreeWidget(parent) {}
