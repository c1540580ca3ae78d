// The withdrawal form: one payment type or all of them ("- Todos") withdrawn from the
// workstation's register to the reserve register. From the menu it withdraws what the operator
// types; in closing mode it is locked on the register's whole balance, so it ends with
// everything withdrawn (result 14) or is cancelled.
#pragma once

#include "core/Currency.h"

#include <QDialog>

class QPushButton;
class TComboBoxEx2;
class TConexao;
class TEditNumericEx;

class TfrmSangria : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSangria(TConexao &conexao, QWidget *parent = nullptr);

    TComboBoxEx2 *cbTipoSangria = nullptr;
    TEditNumericEx *edtValor = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

    // The limit of the chosen payment type, closing mode and the total to withdraw (set by the opener).
    Currency vLimiteSangria;
    bool fFechamentoCaixa = false;
    Currency ValorTotal;
    // The register the money leaves (the workstation's) and the operator who withdraws (the
    // logged-in one); the opener may name others.
    int Caixa = 0;
    int IdOperador = 0;
    QString Login;

    void cbTipoSangriaChange();
    void BtnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Currency valorDigitado() const;

    TConexao &m_conexao;
    bool m_mostrado = false;
};
