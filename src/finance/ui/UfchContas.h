// The record screen of one receivable or payable over the shared accounts dataset: its editable
// columns, the person and cost-centre choices, the register, payment type and cash account
// combos copied into the row on saving, "Recalcular Valor" for a moved due date, and the guard
// against saving over a change made on another workstation (rules in finance/UFichaContas).
// Paid and cancelled accounts are read-only here.
#pragma once

#include "shell/ui/UfchBase.h"

#include <QDateTime>
#include <functional>

class QPlainTextEdit;
class TComboBoxEx2;
class TDBDateEditEx;
class TDBEditEx;
class TlstAuxiliar;

class TfchContas : public TfchBase
{
    Q_OBJECT
public:
    explicit TfchContas(QWidget *parent = nullptr);

    // Runs the person and cost-centre searches instead of showing them (tests); the result.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    // Compares the stored stamp with the one loaded, with the row locked until the save ends;
    // true when saving may go on (also for a new account).
    bool VerificarAlteracao();
    void Salvar();
    void btnPessoaClick();
    void btnCentroCustoClick();
    void btnRecalcularClick();

    TDBDateEditEx *edtDtLancamento = nullptr;
    TDBDateEditEx *edtDtVencimento = nullptr;
    TDBEditEx *edtValor = nullptr;
    TDBEditEx *edtValMulta = nullptr;
    TDBEditEx *edtValJuros = nullptr;
    TDBEditEx *edtValDesconto = nullptr;
    TDBEditEx *edtHistorico = nullptr;
    TDBEditEx *edtParcela = nullptr;
    TDBEditEx *edtQtdeParcelas = nullptr;
    QPlainTextEdit *mmObs = nullptr;
    TDBEditEx *edtNome = nullptr;
    QPushButton *btnPessoa = nullptr;
    TDBEditEx *edtCentroCusto = nullptr;
    QPushButton *btnCentroCusto = nullptr;
    TDBEditEx *edtDtBaixa = nullptr;
    TDBEditEx *edtValBaixa = nullptr;
    TDBEditEx *edtIdOrigem = nullptr;
    TDBEditEx *edtTpOrigem = nullptr;
    TDBEditEx *edtValTaxa = nullptr;
    TDBEditEx *edtMotivoExtorno = nullptr;
    TDBEditEx *edtDtExtorno = nullptr;
    TDBEditEx *edtMotivoCancelamento = nullptr;
    TDBEditEx *edtDtCancelamento = nullptr;
    TDBEditEx *edtDtUltimaAlteracao = nullptr;
    TComboBoxEx2 *cbContaCaixa = nullptr;
    TComboBoxEx2 *cbTipoPg = nullptr;
    TComboBoxEx2 *cbCaixa = nullptr;
    QPushButton *btnRecalcular = nullptr;

protected:
    // Enter saves through Salvar, so that the stamp check is never passed by.
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    bool receber() const;
    bool novo() const;
    TDBEditEx *somenteLeitura(const char *nome, const QString &rotulo, const char *campo, int span = 1);
    void editar();
};
