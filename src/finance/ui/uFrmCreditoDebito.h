// The multiple receipt: one payment for many open receivables of a customer, spending the
// customer's credit first and then the money handed over (the rules in finance/CreditoDebito).
#pragma once

#include "finance/CreditoDebito.h"
#include "shell/ui/UBaseForm.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TBaixa;
class TButtonEditEx;
class TComboBoxEx2;
class TEditNumericEx;

class TfrmCreditoDebito : public TBaseForm
{
    Q_OBJECT
public:
    TfrmCreditoDebito();
    ~TfrmCreditoDebito() override;

    TButtonEditEx *edtCliente = nullptr;
    QPushButton *btnCliente = nullptr;
    QTableView *dbgContas = nullptr;
    QStandardItemModel *cdsContas = nullptr;
    TEditNumericEx *edtDebito = nullptr;
    TEditNumericEx *edtCredito = nullptr;
    TEditNumericEx *edtSaldo = nullptr;
    TEditNumericEx *edtDesconto = nullptr;
    TEditNumericEx *edtMulta = nullptr;
    TEditNumericEx *edtJuros = nullptr;
    TEditNumericEx *edtValor = nullptr;
    TComboBoxEx2 *cbCaixa = nullptr;
    TComboBoxEx2 *cbContaCaixa = nullptr;
    TComboBoxEx2 *cbFormaPgto = nullptr;
    QCheckBox *cbDataFixa = nullptr;
    QDateEdit *dtpFim = nullptr;
    QPushButton *btnLancar = nullptr;
    QPushButton *btnSair = nullptr;

    // The customer picked (by the search or by a caller): shown, loaded, the default account.
    void SelecionarCliente(qint32 idPessoa, const QString &nome);
    void btnClienteClick();
    void btnLancarClick();
    void edtDescontoExit();
    void edtMultaExit();
    void edtJurosExit();

    const QList<TContaCreditoDebito> &Contas() const { return m_carga.Contas; }
    bool AutoDesconto() const { return bAutoDesc; }

protected:
    void FormCreate() override;
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void CarregarContas();
    void TotalizarContas(bool setFlags);
    void AtualizarSaldo();
    void MostrarContas();
    void AlterarTotal(TRateioCreditoDebito qual);

    std::unique_ptr<TBaixa> BaixaConta;
    TCarregaCreditoDebito m_carga;
    qint32 m_idCliente = 0;
    bool bAutoDesc = false;
    bool bAutoMulta = false;
    bool bAutoJuros = false;
};
