// The transfer dialog: an amount moved from one register or bank account to another as a debit
// in the origin and a credit in the destination, each on a transfer account of the chart. It
// closes when both rows are committed and stays open with what was chosen otherwise.
#pragma once

#include <QDialog>

class QPushButton;
class TComboBoxEx2;
class TEditNumericEx;

class TfrmTransferencia : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTransferencia(QWidget *parent = nullptr);

    // Fills the lists (done on the first show): the operator's registers without the "Geral"
    // item, the transfer accounts of kind "D" (origin) and "C" (destination), every payment type;
    // nothing chosen.
    void FormShow();
    // "Ok e Sair".
    void BtnOkClick();

    TComboBoxEx2 *cbCaixaOrigem = nullptr;
    TComboBoxEx2 *cbContaCaixaOrigem = nullptr;
    TComboBoxEx2 *cbCaixaDestino = nullptr;
    TComboBoxEx2 *cbContaCaixaDestino = nullptr;
    TEditNumericEx *edtValor = nullptr;
    TComboBoxEx2 *cbTipoPg = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_mostrado = false;
};
