// The write-off dialog of one open account: its rates, the day count, the amount to pay and the
// change, then the settling (rules in finance/UBaixaConta) and the account's receipt. In
// pay-from-credit mode (fPagoSaldo, set by the caller with the paid amount) the amount comes
// from the customer's credit.
#pragma once

#include "core/Currency.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class TBaixa;
class TComboBoxEx2;
class TDM1;
class TDateEditEx;
class TEditEx;
class TEditNumericEx;

class TfrmBaixa : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBaixa(QWidget *parent = nullptr, TDM1 *dm = nullptr);
    ~TfrmBaixa() override;

    // Loads the account and shows the dialog modally; the modal result (Rejected when the account
    // cannot be settled, after its message).
    int ShowModal(const QString &idConta);
    // The loading alone (ShowModal's first part): false after its message.
    bool Carregar(const QString &idConta);

    TEditEx *edtNome = nullptr;
    TEditEx *edtParcela = nullptr;
    TEditEx *edtQtdePar = nullptr;
    TEditEx *edtDtVencimento = nullptr;
    TEditNumericEx *edtValor = nullptr;
    TEditEx *edtMulta = nullptr;
    TEditEx *edtJuros = nullptr;
    TEditEx *edtDesconto = nullptr;
    QLabel *LabelDiasParaOPgto = nullptr;
    TEditEx *edtDiasAtraso = nullptr;
    TEditNumericEx *edtValPagar = nullptr;
    TEditNumericEx *edtTroco = nullptr;
    TEditEx *edtHistorico = nullptr;
    TDateEditEx *dtpPago = nullptr;
    TEditNumericEx *edtValDesconto = nullptr;
    TEditNumericEx *edtValMulta = nullptr;
    TEditNumericEx *edtValJuros = nullptr;
    TEditNumericEx *edtValPago = nullptr;
    TComboBoxEx2 *cbContaCaixa = nullptr;
    TComboBoxEx2 *cbTipoPag = nullptr;
    TComboBoxEx2 *cbCaixa = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

    // Working values, four decimals.
    Currency valor, desconto, multa, juros, valPagar, valPago, troco;
    QString conta;
    std::unique_ptr<TBaixa> baixa;
    // Pay-from-credit mode: set by the caller before ShowModal.
    bool fPagoSaldo = false;

    void Recalcular();
    void dtpPagoChange();
    void BtnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void mostrarDias();
    void mostrarEncargos();
    void atualizarContas();
    TDM1 &dm() const;
    TDM1 *m_dm;
};
