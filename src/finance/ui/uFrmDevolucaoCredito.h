// The credit refund screen: pays a customer's credit balance back as a settled payable of the
// chosen register, cash account and payment type, with the ledger's debit row, in one
// transaction (the rules in finance/UDevolucaoCredito).
#pragma once

#include <QDialog>

class QKeyEvent;
class QPushButton;
class TButtonEditEx;
class TComboBoxEx2;
class TDM1;
class TEditNumericEx;

class TfrmDevolucaoCredito : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDevolucaoCredito(QWidget *parent = nullptr, TDM1 *dm = nullptr);

    TButtonEditEx *edtCliente = nullptr;
    TComboBoxEx2 *cbCaixa = nullptr;
    TComboBoxEx2 *cbContasCaixa = nullptr;
    TComboBoxEx2 *cbTipoPg = nullptr;
    TEditNumericEx *edtCredito = nullptr;
    TEditNumericEx *edtValor = nullptr;
    QPushButton *btnLancar = nullptr;
    QPushButton *BtnCancel = nullptr;

    // The chosen customer (0: none); the search dialog's choice sets it through SelecionarCliente.
    qint32 IdCliente() const { return m_idCliente; }
    // Shows the customer and their balance and moves the focus to the register.
    void SelecionarCliente(qint32 idPessoa, const QString &nome);
    void edtClienteButtonClick();
    void btnLancarClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TDM1 &dm() const;
    TDM1 *m_dm;
    qint32 m_idCliente = 0;
};
