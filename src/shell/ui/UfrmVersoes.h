// The history of the program's versions, as a tree of versions and their notes.
#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

class TfrmVersoes : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVersoes(QWidget *parent = nullptr);

private:
    QTreeWidget *tvVersoes;
    QPushButton *btnSair;
};
