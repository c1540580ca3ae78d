// The amount-paid dialog ("Pagamento") of a sale order being confirmed: the entry to pay, the
// amount the customer hands over and the change; "Pagar" is refused below the entry. It writes
// nothing: OK lets the confirmation go on, Cancel stops it.
#pragma once

#include "core/Currency.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmPagamento : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPagamento(QWidget *parent = nullptr);

    // Set by the caller before the dialog is shown.
    Currency fEntrada;
    Currency fValorPago;
    Currency fTroco;

    void BtnOkClick();
    // The amount paid as typed, and the change with its colour.
    void edtValorPagoKeyUp();

    QLineEdit *edtEntrada;
    QLineEdit *edtValorPago;
    QLineEdit *edtTroco;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
