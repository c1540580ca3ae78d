// The position of the chart of cash accounts ("Relatório do Plano de Contas do Caixa"): every
// account's cash-book total of a date and time range, summary accounts in bold, optionally with
// the entries below each account.
#pragma once

#include "finance/RelatoriosCaixa.h"
#include "shell/ui/UrptFiltrado.h"

#include <functional>

class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class TRadioGroupEx;
class TlstAuxiliar;

class TrptPlanoContasCaixa : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptPlanoContasCaixa(QWidget *parent = nullptr);

    // Tests answer the account picker here instead of the user.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void BtnPrintClick() override;
    // The account picker: an account other than a summary or a bank one.
    void BitBtn1Click();
    // Once an account is chosen the type stays on "Todos".
    void edtContasChange();
    // The filter as the controls stand.
    TFiltroPosicaoContas FiltroAtual() const;

    QDateTimeEdit *dpInicio = nullptr;
    QDateTimeEdit *dpFim = nullptr;
    TRadioGroupEx *rgAgrupamento = nullptr;
    TRadioGroupEx *rgTipo = nullptr;
    QLineEdit *edtContas = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QString CodigoConta; // the chosen account's code; empty: every account

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<TLinhaPosicaoContas> m_linhas;
    bool m_mostrado = false;
};
