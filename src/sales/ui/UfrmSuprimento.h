// The supply dialog of the counter ("Suprimento"): money brought into the workstation's register
// from the register the settings name as the source of supplies, in one payment type. It opens
// with the amount of the last supply; a supply posted is committed and its amount remembered.
#pragma once

#include "sales/ui/UfrmLancamentoCaixa.h"

class QLineEdit;
class TComboBoxEx2;

class TfrmSuprimento : public TfrmLancamentoCaixa
{
    Q_OBJECT
public:
    explicit TfrmSuprimento(TConexao &conexao, QWidget *parent = nullptr);

    TComboBoxEx2 *cbTipoSuprimento = nullptr;
    QLineEdit *edtValor = nullptr;

    void BtnOkClick() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_mostrado = false;
};
