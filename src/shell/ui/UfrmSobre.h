// The about box: the product's name, its current version and a picture, with the way to the
// history of versions.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmSobre : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSobre(QWidget *parent = nullptr);

public slots:
    // The history of versions, modal.
    void Versoes();

private:
    QLabel *lblProduto;
    QLabel *lblVersao;
    QLabel *imgLogo;
    QPushButton *btnSair;
    QPushButton *btnVersoes;
};
