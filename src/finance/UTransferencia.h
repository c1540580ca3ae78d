// A transfer of money between two registers or bank accounts: the checks of the dialog in their
// order, both registers' session check, the question, and the two cash-book rows (a debit in the
// origin, a credit in the destination, each on a transfer account) written as one unit of work,
// committed together or not at all. No widgets: the screen passes what it shows and focuses the
// control the answer names.
#pragma once

#include "core/Currency.h"

#include <QDateTime>
#include <QString>

class TDM1;

struct TPedidoTransferencia
{
    QString CaixaOrigem;  // the chosen register item ("[1]  CAIXA 1"); empty: none
    QString ContaOrigem;  // the chosen origin account's code; empty: none
    QString CaixaDestino; // the chosen register item; empty: none
    QString ContaDestino; // the chosen destination account's code; empty: none
    QString CodTipoPg;    // the chosen payment type's code; empty: none
    Currency Valor;       // as typed, up to four decimals
};

enum class TFocoTransferencia { Nenhum, CaixaOrigem, ContaOrigem, CaixaDestino, ContaDestino, TipoPg };

struct TRespostaTransferencia
{
    bool Ok = false; // both rows committed
    TFocoTransferencia Foco = TFocoTransferencia::Nenhum;
};

class TTransferencia
{
public:
    // The amount both rows carry: the typed amount rounded once to the two decimals of the cash
    // book by the ABNT rule.
    static Currency ValorLancado(Currency valor);
    // The histories, cut to the 100 characters of the column.
    static QString HistoricoOrigem(const QString &nomeDestino);
    static QString HistoricoDestino(const QString &nomeOrigem);
    // The name of a register item: its text after the code.
    static QString NomeCaixa(const QString &item);
    // The question asked before writing.
    static QString Pergunta(Currency valor, const QString &nomeOrigem, const QString &nomeDestino);

    // The checks in their order; the first that fails shows its information box (titled
    // `caption`) and names the control to focus.
    static TRespostaTransferencia Validar(const TPedidoTransferencia &pedido, const QString &caption);

    // "Ok e Sair": the checks, both registers through the register controller (which shows its
    // own message), the question, then both rows through the shared cash-book dataset in one unit
    // of work on the shared connection, committed. A failure of either row undoes both and shows
    // the database's message. `agora` is the moment both rows carry (the current time when
    // invalid); `operador` the logged-in operator.
    static TRespostaTransferencia Transferir(TDM1 &dm, const TPedidoTransferencia &pedido, int operador,
                                             const QString &caption, const QDateTime &agora = QDateTime());
};
