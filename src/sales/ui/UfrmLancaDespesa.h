// The expense dialog of the counter ("Lançamento de Despesas"): money paid out of the
// workstation's register, booked on an expense account of the cash chart, never more than the
// payment type holds in the register. It opens on the account of the last expense; an expense
// posted is committed and its account remembered.
#pragma once

#include "core/Currency.h"
#include "sales/ui/UfrmLancamentoCaixa.h"

class QLineEdit;
class TComboBoxEx2;

class TfrmLancaDespesa : public TfrmLancamentoCaixa
{
    Q_OBJECT
public:
    explicit TfrmLancaDespesa(TConexao &conexao, QWidget *parent = nullptr);

    TComboBoxEx2 *cbContaCaixa = nullptr;
    TComboBoxEx2 *cbTipoDespesa = nullptr;
    QLineEdit *edtDescricao = nullptr;
    QLineEdit *edtValor = nullptr;
    // The limit computed at the last OK.
    Currency vLimiteDespesa;

    void BtnOkClick() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_mostrado = false;
};
