// The bank of hours: the balances of a period for one employee or all of them, and the hours
// of an entry as typed, checked against what the `horas` column holds. Hours are counted in
// tenths so that sums are exact. No widgets.
#pragma once

#include <QDate>
#include <QString>

class TConexao;

// The four totals, in tenths of an hour.
struct TSaldosBancoHoras
{
    qint64 Credito = 0;  // the "C" entries from d1 to d2
    qint64 Debito = 0;   // the other entries from d1 to d2
    qint64 Anterior = 0; // signed hours before d1
    qint64 Geral = 0;    // signed hours up to d2: Anterior + Credito - Debito
};

// The largest `horas` the column keeps (DECIMAL(8,1)): 9999999,9.
constexpr qint64 BancoHoras_MaxDecimos = 99999999;

// The totals of the entries of employee `idFuncionario` (0: every employee). Both dates count.
// Raises Exception when the query fails.
TSaldosBancoHoras CalcularSaldosBancoHoras(TConexao &conexao, const QDate &d1, const QDate &d2, qint64 idFuncionario);

// Tenths as the totals show them: one decimal with a comma ("12,5", "-2,5", "0,0").
QString TextoHorasBancoHoras(qint64 decimos);

// Hours as typed or as read ("2,5", "2.5", "3"): true with the tenths; false with the message
// for a negative value, more than one decimal, text that is no number, or beyond the column.
bool LerHorasBancoHoras(const QString &texto, qint64 &decimos, QString *erro = nullptr);

// Tenths as the column's literal ("2.5"), to be bound.
QString SqlHorasBancoHoras(qint64 decimos);
