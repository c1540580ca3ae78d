// The withdrawal's rules as the withdrawal form applies them when OK is pressed: the settings and
// the amount checked in their order, the withdrawal posted through the register controller and
// the modal result the form ends with. No widgets: the form passes what it shows and focuses
// the control the answer names.
#pragma once

#include "core/Currency.h"

#include <QString>

class TConexao;

struct TPedidoSangria
{
    // The chosen item of the payment-type list ("- Todos" or "[01]  DINHEIRO"); empty when none.
    QString Item;
    Currency Valor;      // the amount to withdraw
    Currency Limite;     // the balance of the chosen payment type (all of them for "- Todos")
    Currency ValorTotal; // the total the opener asked for (0 from the menu)
    int Caixa = 0;       // the register the money leaves
    int Operador = 0;
    QString Login;
    // Closing mode: the register's closing commits, so the withdrawal does not.
    bool Fechamento = false;
};

enum class TFocoSangria { Nenhum, Valor, Forma };

struct TRespostaSangria
{
    // 0: the form stays open; mrSangriaTotal or mrSangriaParcial: the form ends with it.
    int Resultado = 0;
    TFocoSangria Foco = TFocoSangria::Nenhum;
};

class TSangria
{
public:
    // The item that withdraws every payment type.
    static bool Todos(const QString &item) { return item.startsWith(QLatin1String("- ")); }
    // The payment type of an item; empty for "- Todos".
    static QString Codigo(const QString &item);
    // The balance the form offers for an item.
    static Currency Limite(const QString &item, int caixa);
    // OK: the checks in order (each refusal is a message titled `caption`), the withdrawal to the
    // reserve register, the commit. A failure is rolled back and raised as
    // "TfrmSangria.BtnOkClick\r" + its message.
    static TRespostaSangria Confirmar(TConexao &conexao, const TPedidoSangria &pedido, const QString &caption);
};
