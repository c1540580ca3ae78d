// The commission closing window: one seller's commissions up to a closing date with their
// totals, the closing that launches the seller's payable of the balance, the earlier closings,
// and the printout.
#pragma once

#include "core/Currency.h"
#include "finance/GeracaoComissao.h"
#include "shell/ui/UBaseForm.h"

#include <functional>
#include <memory>

class QDateEdit;
class QLabel;
class TComboBoxEx2;
class TDBGridEx;
class TDataSet;
class TDataSetModel;
class TlstAuxiliar;

class TfrmGerarComissao : public TBaseForm
{
    Q_OBJECT
public:
    explicit TfrmGerarComissao(QWidget *parent = nullptr);
    ~TfrmGerarComissao() override;

    // Run the closings' search dialog (tests answer it); exec() when empty.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void AbrirComissoes();
    void CalcularTotais();
    // A change of the closing date, the due date or the seller.
    void dtpInicioChange();
    void btnFechamentosClick();
    // "Gerar": the closing.
    void BitBtn1Click();
    void BtnPrintClick();

    TGeracaoComissao &Geracao() { return *m_geracao; }
    TDataSet *Comissoes() const { return zqComissoes; }

    Currency vAberto, vCredito, vDebito, vSaldo, vGerado;

    TComboBoxEx2 *cbVendedor;
    QDateEdit *dtpFim;
    QPushButton *btnFechamentos;
    TComboBoxEx2 *cbCaixa;
    TComboBoxEx2 *cbContasCaixa;
    TComboBoxEx2 *cbTipoPG;
    QDateEdit *dtpVencimento;
    QLabel *lAberto;
    QLabel *lCredito;
    QLabel *lDebito;
    QLabel *lSaldo;
    QLabel *lGerado;
    QLabel *lTotal;
    TDBGridEx *cxGrid;
    QPushButton *BitBtn1;

protected:
    void FormCreate() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    qint32 vendedor() const;

    std::unique_ptr<TGeracaoComissao> m_geracao;
    TDataSet *zqComissoes;
    TDataSetModel *m_model;
};
