// The credit refund's rules as its screen applies them when "Lançar" is pressed: the checks in
// their order, the register check, and the refund itself (a settled payable with its cash-book
// debit and the credit-ledger debit) as one transaction, committed whole or rolled back. No
// widgets: the screen passes what it shows and focuses the control the answer names.
#pragma once

#include "core/Currency.h"

#include <QString>

class TDM1;

struct TPedidoDevolucao
{
    qint32 IdPessoa = 0;      // 0: no customer chosen
    qint32 IdCaixa = 0;       // the chosen register; 0: none
    QString CodContasCaixa;   // empty: none
    QString CodTipoPg;        // empty: none
    Currency Credito;         // the available credit the screen shows
    Currency Valor;           // the amount to refund
};

enum class TFocoDevolucao { Nenhum, Cliente, Caixa, ContaCaixa, TipoPg, Valor };

struct TRespostaDevolucao
{
    bool Ok = false;
    TFocoDevolucao Foco = TFocoDevolucao::Nenhum;
};

class TDevolucaoCredito
{
public:
    static const QString &Historico();

    // The checks of the screen's fields, in order; the first that fails shows its error box
    // (titled `caption`) and names the control to focus.
    static TRespostaDevolucao Validar(const TPedidoDevolucao &pedido, const QString &caption);

    // "Lançar": the logged-in operator, the checks, the workstation's register check, then the
    // refund in one transaction: the customer's row is locked and the balance read again, so that
    // two workstations never refund the same credit twice. Success commits and shows
    // "Operação realizada con sucesso."; a refusal or failure rolls back and shows its message.
    // Ok tells whether the refund was written.
    static TRespostaDevolucao Lancar(TDM1 &dm, const TPedidoDevolucao &pedido, const QString &caption);
};
