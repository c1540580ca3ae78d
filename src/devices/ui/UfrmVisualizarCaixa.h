// The preview of the session report as the receipt printer would print it: the 48-column text
// in a fixed-pitch memo, and "Sair".
#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

class TfrmVisualizarCaixa : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVisualizarCaixa(const QStringList &linhas, QWidget *parent = nullptr);

    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *BtnSair = nullptr;
};
