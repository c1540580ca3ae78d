// The two cash reports drawn from the chart and the accounts: the position of every cash account
// over a range (its own and its descendants' entries of its direction, with the entries below
// it when detailed), and what each payment type sold in cash, as down payments and instalments,
// received and left open. Only reads; every value is bound.
#pragma once

#include "core/Currency.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TConexao;

struct TFiltroPosicaoContas
{
    QDateTime Inicio, Fim;
    bool Detalhado = false;
    QString Conta;          // one account's code; empty: every account
    QString TipoLancamento; // "C", "D"; empty: both
};

// One printed line: an account, a cash-book entry under it, or the blank before a group.
struct TLinhaPosicaoContas
{
    enum TTipo { Conta, Lancamento, Espaco } Tipo = Conta;
    QString Codigo, Descricao, TipoConta;
    bool TemTotal = false; // an account without entries in the range has no total
    Currency Total;
    QDateTime DtLancamento;
    QString Historico;
    Currency Valor;
    bool Sintetica() const { return Tipo == Conta && TipoConta == QLatin1String("S"); }
};

// The accounts in code order, bank accounts left out. A total sums the entries of the account's
// own direction of the account and of every account below it (by whole segments of the code);
// a detailed account lists its own entries of either direction by date, except a top-level
// group, which gets the blank line before it instead.
QList<TLinhaPosicaoContas> PosicaoContasCaixa(TConexao &conexao, const TFiltroPosicaoContas &filtro);

struct TLinhaValorTipoPg
{
    QString CodTipoPg, Descricao;
    Currency Avista, Entrada, Parcela, APrazo, VendasTotal, Recebido, EmAberto;
};

struct TTotaisValorTipoPg
{
    Currency Avista, AprazoEntrada, AprazoParcela, Aprazo, Vendido, Recebido, EmAberto;
    // The columns added up; the sold total is the sales' own, taken once.
    static TTotaisValorTipoPg Somar(const QList<TLinhaValorTipoPg> &linhas);
};

// One row per payment type by description, zeros included. The sale columns take the accounts
// of finished sales through a movement or a service document that is not cancelled, launched in
// the range, remainders of partial payments left out; received and open take every receivable
// of the type (paid in the range; open and due in the range).
QList<TLinhaValorTipoPg> ValoresPorTipoPg(TConexao &conexao, const QDateTime &inicio, const QDateTime &fim);
// The seven lines of the report's legend, in the order of the totals.
QStringList LegendaValoresPorTipoPg();
