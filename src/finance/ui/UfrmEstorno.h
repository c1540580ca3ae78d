// The reversal dialog of one settled account: the caller fills the shown fields (or lets
// PreencherDaConta read them); the reason, a cash account of the opposite kind and a register
// are asked, then the reversal runs as one transaction (rules in finance/UBaixaConta).
#pragma once

#include <QDialog>

class QPushButton;
class TComboBoxEx2;
class TDM1;
class TEditEx;

class TfrmEstorno : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEstorno(QWidget *parent = nullptr, TDM1 *dm = nullptr);

    TEditEx *edtNome = nullptr;
    TEditEx *edtParcela = nullptr;
    TEditEx *edtQtdePar = nullptr;
    TEditEx *edtDtVencimento = nullptr;
    TEditEx *edtDtBaixa = nullptr;
    TEditEx *edtValor = nullptr;
    TEditEx *edtHistorico = nullptr;
    TEditEx *edtMotivo = nullptr;
    TComboBoxEx2 *cbContaCaixa = nullptr;
    TComboBoxEx2 *cbCaixa = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

    // The account and its kind ("C" or "D"); 0 and empty: the current row of zqContas.
    qint64 IdConta = 0;
    QString Tipo;

    // Fills the shown fields, IdConta and Tipo from the account's row.
    void PreencherDaConta(qint64 idConta);
    void BtnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDM1 &dm() const;
    TDM1 *m_dm;
};
