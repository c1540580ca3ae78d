// "Ficha de Banco de Horas": one entry of the shared bank-of-hours dataset. The hours change
// only in steps of half an hour and are checked again before the post, so that what reaches the
// row is never negative nor beyond what the column holds; the entry carries the operator who
// saved it.
#pragma once

#include "core/IFieldBinding.h"
#include "shell/ui/UfchBase.h"

#include <functional>

class QLineEdit;
class QToolButton;
class TDBDateEditEx;
class TDBRadioGroupEx;
class TlstAuxiliar;

class TfchBancoHoras : public TfchBase
{
    Q_OBJECT
public:
    TfchBancoHoras();
    ~TfchBancoHoras() override;

    // How the employee search is run: exec() unless a test answers.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    // Half an hour more (+1) or less (-1); a step down at zero does nothing.
    void Passo(int sentido);
    void btnFuncionarioClick();

    TDBRadioGroupEx *rgTipo = nullptr;
    TDBDateEditEx *edtDtLancamento = nullptr;
    QLineEdit *edtFuncionario = nullptr;
    QPushButton *btnFuncionario = nullptr;
    QLineEdit *edtHoras = nullptr;
    QToolButton *btnMais = nullptr;
    QToolButton *btnMenos = nullptr;
    TDBEditEx *edtHistorico = nullptr;

protected:
    void FormShow() override;
    void FormClose() override;
    bool PostarJunto() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void mostrarHoras();
    void mostrarFuncionario();
    TFieldLink m_horas;
    TFieldLink m_funcionario;
    std::function<void(TDataSet &)> m_novoAntes;
};
