// The program's tree view: items in a hierarchy, each with its own children. It adds nothing
// to its base; screens and key handlers tell it apart by its class.
#pragma once

#include <QTreeWidget>

class TTreeViewEx : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TTreeViewEx(QWidget *parent = nullptr);
};
