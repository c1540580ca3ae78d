/*
 * Turns a date range into cash-flow rows by running four SUM queries per period and carrying two
 * running balances from row to row. CalcularFluxo widens the range with Alinhar, takes one
 * starting balance from SaldoRealizadoAnterior, then calls Previsto and Realizado once for credits
 * and once for debits of each period. Each sum passes through FluxoCaixa_Soma, which raises on a
 * database error, so a failed query aborts the whole calculation instead of leaving a zero in a
 * row. No state is kept between calls.
 */
#include "finance/FluxoCaixa.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "finance/Blo.Conta.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

namespace {

QDateTime FluxoCaixa_Inicio(const QDate &d)
{
    return QDateTime(d, QTime(0, 0, 0));
}

// BETWEEN includes both ends, so the upper bound is the day's last whole second; midnight would
// drop nearly all of that day's entries.
QDateTime FluxoCaixa_Fim(const QDate &d)
{
    return QDateTime(d, QTime(23, 59, 59));
}

// Values bind by position, so `valores` must follow the order of the question marks in `sql`. SUM
// over no rows still returns one row holding NULL, which becomes zero here.
Currency FluxoCaixa_Soma(TConexao &conexao, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(conexao.Db());
    // Has to come before prepare to take effect; it makes the driver hand decimals over as text,
    // so money does not pass through a double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(sql);
    for (const QVariant &v : valores) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    return q.next() && !q.value(0).isNull() ? Currency::fromSql(q.value(0).toString()) : Currency();
}

// The accounts of the bound kind that count in the bound period.
QString FluxoCaixa_NoPeriodo(const QString &a)
{
    return QStringLiteral("%1.tipo = ? AND %1.dtPrevisao BETWEEN ? AND ? AND (%1.`status` = 'A' OR (%1.`status` = "
                          "'P' AND %1.dtBaixa BETWEEN ? AND ?))")
        .arg(a);
}

// Qt counts Monday as 1 and Sunday as 7: a Wednesday moves 4 days on, a Sunday stays.
QDate FluxoCaixa_Domingo(const QDate &d)
{
    return d.addDays(7 - d.dayOfWeek());
}

QDate FluxoCaixa_FimMes(const QDate &d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

} // namespace

QString TLinhaFluxo::Periodo() const
{
    return DtInicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" <=> ") +
           DtFim.toString(QStringLiteral("dd/MM/yyyy"));
}

void TFluxoCaixa::Alinhar(TPeriodoFluxo tipo, QDate &inicio, QDate &fim)
{
    switch (tipo) {
    case TPeriodoFluxo::Dia:
        break;
    case TPeriodoFluxo::Semana:
        // Wednesday the 15th to Tuesday the 21st becomes Monday the 13th to Sunday the 26th.
        inicio = inicio.addDays(1 - inicio.dayOfWeek());
        fim = FluxoCaixa_Domingo(fim);
        break;
    case TPeriodoFluxo::Mes:
        inicio = QDate(inicio.year(), inicio.month(), 1);
        fim = FluxoCaixa_FimMes(fim);
        break;
    case TPeriodoFluxo::Ano:
        inicio = QDate(inicio.year(), 1, 1);
        fim = QDate(fim.year(), 12, 31);
        break;
    }
}

// The strict comparison with midnight leaves the day's own entries to the first row, so they are
// not counted twice.
Currency TFluxoCaixa::SaldoRealizadoAnterior(TConexao &conexao, const QDate &dia)
{
    return FluxoCaixa_Soma(conexao,
                           QStringLiteral("SELECT SUM(IF(tipo = 'C', valor, -valor)) FROM livro_caixa WHERE "
                                          "dtLancamento < ?"),
                           {FluxoCaixa_Inicio(dia)});
}

// A remainder is zeroed only if its parent meets the same kind and period test: a parent of 100
// with a remainder of 40 adds 100, not 140. If the parent falls outside, the remainder counts in
// full.
Currency TFluxoCaixa::Previsto(TConexao &conexao, const QString &tipo, const QDate &inicio, const QDate &fim)
{
    const QString sql =
        QStringLiteral("SELECT SUM(IF(%1 AND (SELECT COUNT(*) FROM contas c1 WHERE c1.idConta = %2 "
                       "AND %3) > 0, 0, c.valor)) FROM contas c WHERE %4")
            .arg(SQLEhResto(QStringLiteral("c.historico")), SQLContaPaiResto(QStringLiteral("c.historico")),
                 FluxoCaixa_NoPeriodo(QStringLiteral("c1")), FluxoCaixa_NoPeriodo(QStringLiteral("c")));
    // Five values for each FluxoCaixa_NoPeriodo fragment, bound twice: first for the subquery on
    // c1, then for the outer WHERE. A placeholder added to the fragment needs its value here, in
    // the same position.
    const QVariantList periodo{tipo, inicio, fim, FluxoCaixa_Inicio(inicio), FluxoCaixa_Fim(fim)};
    return FluxoCaixa_Soma(conexao, sql, periodo + periodo);
}

Currency TFluxoCaixa::Realizado(TConexao &conexao, const QString &tipo, const QDate &inicio, const QDate &fim)
{
    // A cash account whose transfer mark was never set is no transfer account.
    return FluxoCaixa_Soma(conexao,
                           QStringLiteral("SELECT SUM(lc.valor) FROM livro_caixa AS lc JOIN contas_caixa AS cc ON "
                                          "(cc.codContasCaixa = lc.codContasCaixa) WHERE lc.tipo = ? AND "
                                          "lc.dtLancamento BETWEEN ? AND ? AND COALESCE(cc.tpTransferencia, 0) <> 1"),
                           {tipo, FluxoCaixa_Inicio(inicio), FluxoCaixa_Fim(fim)});
}

QList<TLinhaFluxo> TFluxoCaixa::CalcularFluxo(TConexao &conexao, TPeriodoFluxo tipo, QDate &inicio, QDate &fim)
{
    Alinhar(tipo, inicio, fim);
    QDate p = inicio;
    QDate q = p;
    switch (tipo) {
    case TPeriodoFluxo::Dia:
        break;
    case TPeriodoFluxo::Semana:
        q = FluxoCaixa_Domingo(p);
        break;
    case TPeriodoFluxo::Mes:
        q = FluxoCaixa_FimMes(p);
        break;
    case TPeriodoFluxo::Ano:
        q = QDate(p.year(), 12, 31);
        break;
    }
    QList<TLinhaFluxo> linhas;
    Currency realizado = SaldoRealizadoAnterior(conexao, p);
    // Both series start equal and then run apart: from 500, an expected 200 in and 50 out gives
    // 650 as the next row's forecast opening, whatever was realised.
    Currency previsto = realizado;
    const QString credito = QStringLiteral("C");
    const QString debito = QStringLiteral("D");
    // Alignment makes the last period end exactly on `fim`. A start after the end yields an empty
    // list.
    while (p <= fim) {
        TLinhaFluxo l;
        l.Indice = int(linhas.size()) + 1;
        l.DtInicio = p;
        l.DtFim = q;
        l.PrevistoInicial = previsto;
        l.PrevistoCredito = Previsto(conexao, credito, p, q);
        l.PrevistoDebito = Previsto(conexao, debito, p, q);
        l.PrevistoSaldo = l.PrevistoInicial + l.PrevistoCredito - l.PrevistoDebito;
        l.RealizadoInicial = realizado;
        l.RealizadoCredito = Realizado(conexao, credito, p, q);
        l.RealizadoDebito = Realizado(conexao, debito, p, q);
        l.RealizadoSaldo = l.RealizadoInicial + l.RealizadoCredito - l.RealizadoDebito;
        previsto = l.PrevistoSaldo;
        realizado = l.RealizadoSaldo;
        // The title is taken from `p` before `p` moves on to the next period; `q` is then worked
        // out again from the new `p`.
        switch (tipo) {
        case TPeriodoFluxo::Dia:
            l.Titulo = p.toString(QStringLiteral("dd/MM/yyyy"));
            p = q = p.addDays(1);
            break;
        case TPeriodoFluxo::Semana:
            // The ISO week beside the calendar year of its Monday.
            l.Titulo = QStringLiteral("%1 - %2").arg(p.weekNumber(), 2, 10, QLatin1Char('0')).arg(p.year());
            p = p.addDays(7);
            q = FluxoCaixa_Domingo(p);
            break;
        case TPeriodoFluxo::Mes:
            l.Titulo = p.toString(QStringLiteral("MM/yyyy"));
            // `p` is the first of a month here, so adding a month is never cut short by a shorter
            // one.
            p = p.addMonths(1);
            q = FluxoCaixa_FimMes(p);
            break;
        case TPeriodoFluxo::Ano:
            l.Titulo = p.toString(QStringLiteral("yyyy"));
            p = p.addYears(1);
            q = QDate(p.year(), 12, 31);
            break;
        }
        linhas << l;
    }
    return linhas;
}
