// The cash flow: a date range cut into days, weeks, months or years, each period with what the
// receivables and payables expect by their forecast date beside what the cash book recorded,
// both carried as running balances from the realised balance before the range. Only reads.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

class TConexao;

enum class TPeriodoFluxo { Dia, Semana, Mes, Ano };

struct TLinhaFluxo
{
    int Indice = 0;
    QDate DtInicio, DtFim;
    Currency PrevistoInicial, PrevistoCredito, PrevistoDebito, PrevistoSaldo;
    Currency RealizadoInicial, RealizadoCredito, RealizadoDebito, RealizadoSaldo;
    QString Titulo;
    // "dd/mm/yyyy <=> dd/mm/yyyy".
    QString Periodo() const;
};

class TFluxoCaixa
{
public:
    // The range widened to whole periods of the kind (a day range stays as it is).
    static void Alinhar(TPeriodoFluxo tipo, QDate &inicio, QDate &fim);
    // One row per period from the aligned start while it is not after the aligned end; the edits'
    // dates come back aligned. Periods are stepped by calendar dates.
    static QList<TLinhaFluxo> CalcularFluxo(TConexao &conexao, TPeriodoFluxo tipo, QDate &inicio, QDate &fim);
    // Credits minus debits of every cash-book entry before the day, transfers included.
    static Currency SaldoRealizadoAnterior(TConexao &conexao, const QDate &dia);
    // What the accounts of one kind ("C", "D") expect in the period: open ones forecast in it,
    // paid ones forecast and paid in it; a remainder whose parent counts there counts 0.
    static Currency Previsto(TConexao &conexao, const QString &tipo, const QDate &inicio, const QDate &fim);
    // The cash book's entries of one kind in the period, transfers and entries without a cash
    // account left out.
    static Currency Realizado(TConexao &conexao, const QString &tipo, const QDate &inicio, const QDate &fim);
};
