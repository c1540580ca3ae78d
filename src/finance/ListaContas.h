// The accounts list's rules, without widgets: the filter condition that goes into the shared
// accounts query (values only as bound parameters), the paid, falling-due, overdue and general
// totals of the same choice, and the figures of paying an account from the customer's credit.
#pragma once

#include "core/Currency.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

class TDM1;
class TDataSet;

// The situation choices of the list, by their index in its combo.
enum class TSituacaoFiltroContas { Todos = 0, Aberto = 1, Pago = 2, Cancelado = 3 };

struct TFiltroContas
{
    QString Tipo = QStringLiteral("C"); // "C" receivables, "D" payables
    qint32 IdPessoa = 0;                // 0: every person
    TSituacaoFiltroContas Situacao = TSituacaoFiltroContas::Aberto;
    QString CodTipoPg; // empty: every payment type
    QDateTime Inicio;
    QDateTime Fim;
    bool SomentePrazo = false; // open accounts: only those due in the period
};

struct TTotaisContas
{
    Currency Pagas;
    Currency AVencer;
    Currency Vencidas;
    Currency Geral;
};

// The condition over `contas` AS c, with its parameters (names prefixed "fc").
QString CondicaoFiltroContas(const TFiltroContas &filtro);
QVariantMap ParametrosFiltroContas(const TFiltroContas &filtro);
// Binds the parameters and puts the condition into the query's filter line, reopening it. On a
// database error the previous statement comes back (AddSQLCondition) and false is returned.
bool AplicarFiltroContas(TDataSet &query, const TFiltroContas &filtro);
// The four totals: paid for "Todos" and "Pago", falling due and overdue for "Todos" and "Aberto",
// zero otherwise; the general total is their sum.
TTotaisContas CalcularTotaisContas(const TFiltroContas &filtro);

// A LIKE pattern that finds `texto` literally inside a column ("%", "_" and "\" escaped).
QString PadraoLikeContem(const QString &texto);

// Paying an open receivable from the customer's credit: the balance (rounded to two decimals)
// and what is due today (value - discount + fine + interest, each rounded to two decimals
// first, with the rates of group contas); the most that may be used is the smaller of both.
struct TCreditoConta
{
    Currency Saldo;
    Currency Devido;
    Currency Maximo() const { return Saldo < Devido ? Saldo : Devido; }
    // Whether the balance allows paying from credit at all (0.01 or more).
    bool TemSaldo() const;
    // An amount above zero and not above the maximum.
    bool Aceita(Currency valor) const;
};
// Raises when the account is not an open one of the database.
TCreditoConta CreditoDaConta(TDM1 &dm, qint64 idConta, qint32 idPessoa);
