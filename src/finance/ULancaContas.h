// The rules of the launch dialog, free of widgets: the checks before a launch, the down payment
// and the run of equal instalments through one launcher kept by the dialog, and the one
// transaction that is committed whole or rolled back before its cause is shown.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QString>

class TDM1;
class TLancamento;

// What the dialog shows when "Ok" is pressed.
struct TPedidoLancaContas
{
    QString Tipo; // "C" receivable, "D" payable
    qint32 IdPessoa = 0;
    // The chosen customer's due day (0 when none); used for receivables only.
    int DiaVencimento = 0;
    Currency Entrada;
    QDate DataBase;
    int QtdeParcelas = 0;
    int Intervalo = 30;
    Currency ValorParcela;
    QString CodTipoPg;
    QString CodContasCaixa;
    QString Historico;
};

enum class TFocoLancaContas { Nenhum, Pessoa, ContaCaixa };

struct TRespostaLancaContas
{
    // True when the last launch made succeeded and everything was committed: the dialog closes.
    bool Lancado = false;
    TFocoLancaContas Foco = TFocoLancaContas::Nenhum;
};

class TLancaContas
{
public:
    // The checks, then the down payment (due today, or on the customer's due day) and the
    // instalments (instalment k due k intervals after the base date, numbered from 1), then the
    // commit. A refusal shows its message and writes nothing. A failed launch is rolled back
    // before its cause is shown (titled `caption`). The shared accounts dataset is read again
    // in every case once something was tried.
    static TRespostaLancaContas Lancar(TDM1 &dm, TLancamento &lancamento, const TPedidoLancaContas &pedido,
                                       const QString &caption);
};
