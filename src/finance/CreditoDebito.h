// The rules of the multiple receipt, free of widgets: a customer's open receivables with their
// discount, fine and interest, the totals, the apportioning of a typed total over the rows, and
// the settlement that spends the customer's credit first and then the money handed over, leaving
// what no receivable took as new credit. The screen shows what these compute and passes the
// user's choices back.
//
// What was read when the customer was chosen is spent only after the user presses the button:
// the settlement reads the open receivables and the credit again with the customer locked, and
// when either changed meanwhile it writes nothing and asks for a reload, so a credit is never
// spent twice nor a receivable paid twice by two workstations.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

class TBaixa;
class TDM1;

// One open receivable as the grid shows it.
struct TContaCreditoDebito
{
    qint64 IdConta = 0;
    QDate DtVencimento;
    Currency Valor;
    QString Historico;
    Currency vDesconto, vMulta, vJuros;
    QString CodContasCaixa;
    // What is still to be received: value less discount plus fine and interest.
    Currency vPagar() const { return Valor - vDesconto + vMulta + vJuros; }
};

struct TCarregaCreditoDebito
{
    QList<TContaCreditoDebito> Contas;
    Currency Credito;
};

// The four totals, each rounded to two decimals by the ABNT rule.
struct TTotaisCreditoDebito
{
    Currency Debito, Desconto, Multa, Juros;
};

enum class TRateioCreditoDebito { Desconto, Multa, Juros };

enum class TFocoCreditoDebito { Nenhum, Caixa, Cliente, ContaCaixa, FormaPgto, Valor };

// What the screen passes to the settlement.
struct TPedidoCreditoDebito
{
    qint32 IdPessoa = 0;
    // The register's key as the list carries it: not a number means none chosen.
    QString Caixa;
    // Empty: each receivable keeps its own account ("- Padrão").
    QString CodContasCaixa;
    bool ContaEscolhida = false;
    QString CodTipoPg;
    Currency Valor;
    // The remainders' due date; invalid: the accounts compute it.
    QDate DtResto;
};

enum class TFimCreditoDebito {
    Fica,       // a check failed or the user said No: nothing written
    Lancado,    // committed; the screen reloads the customer
    Recarregar, // the customer's receivables or credit changed since they were read: nothing written
    Falhou,     // the settlement failed and was undone; its message was shown
};

struct TRespostaCreditoDebito
{
    TFimCreditoDebito Fim = TFimCreditoDebito::Fica;
    TFocoCreditoDebito Foco = TFocoCreditoDebito::Nenhum;
};

class TCreditoDebito
{
public:
    // The customer's open receivables by due date, each with its discount, fine and interest
    // for a payment today under the settings of group contas, and the customer's credit.
    static TCarregaCreditoDebito CarregarContas(TDM1 &dm, TBaixa &baixa, qint32 idPessoa);
    static TTotaisCreditoDebito Totalizar(const QList<TContaCreditoDebito> &contas);
    // Apportions `total` over the rows by their bases (the largest base takes what rounding left).
    // A negative total is refused with its message (false) and the rows stay as they were.
    static bool Ratear(QList<TContaCreditoDebito> &contas, TRateioCreditoDebito qual, Currency total,
                       QString *erro = nullptr);
    // "Lançar": the checks in order with their messages, the question, and the settlement in one
    // unit of work, committed whole or undone whole.
    static TRespostaCreditoDebito Lancar(TDM1 &dm, TBaixa &baixa, const TPedidoCreditoDebito &pedido,
                                         const TCarregaCreditoDebito &carregado, const QString &caption);
    // The history of the leftover credit's cash-book row.
    static QString HistoricoCredito(Currency valor);
};
