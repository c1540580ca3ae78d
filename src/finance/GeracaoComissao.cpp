/*
 * Decides which of a seller's commissions are due, totals them and closes them into one payable.
 * The private devidas holds the rule for what is due, and Totais, ComissoesDevidas and Fechar all
 * go through it, so the figures shown and the closing follow the same selection. The mode read in
 * the constructor picks between two forms of each query and stays fixed for the object's life.
 * Fechar reads the due rows again with locks, and such locks last only until the transaction ends,
 * so it needs to run inside an open one.
 */
#include "finance/GeracaoComissao.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "database/UDM1.h"
#include "finance/SQLFinanceiro.h"
#include "finance/UFinanceiro.h"

#include <QSqlQuery>
#include <QTime>
#include <QVariant>

// A setting that cannot be converted to a number counts as the mode without account status; other
// errors reach the caller.
TGeracaoComissao::TGeracaoComissao(TDM1 *aDM) : m_dm(aDM)
{
    try {
        m_modoStatus = CfgInt(*SQLFinanceiro::Modulo(m_dm).ZConnection, Cfg::InfoGeral_TipoComissao) == 4;
    } catch (const EConvertError &) {
        m_modoStatus = false;
    }
}

// dtBaixa carries a time, so comparing it with the bare date would mean midnight and miss payments
// made during the closing day.
QDateTime TGeracaoComissao::FimDoDia(const QDate &data)
{
    return QDateTime(data, QTime(23, 59, 59));
}

// Besides the open commissions, the list keeps those already closed on the chosen date, so it
// still shows them after Fechar. For a commission without an account, ct.dtBaixa is NULL and the
// date test rests on c.dtBase alone. In status mode, open commissions whose account was cancelled
// are left out.
QStringList TGeracaoComissao::SQLLista(bool modoStatus)
{
    QStringList sql{
        QStringLiteral("SELECT c.tipo, COALESCE(DATE(ct.dtBaixa), c.dtBase) AS dtBase,"),
        QStringLiteral("  CASE ct.status WHEN 'A' THEN 'Aberta' WHEN 'P' THEN 'Paga' WHEN 'C' THEN 'Cancelada' "
                       "ELSE '' END AS statusConta,"),
        QStringLiteral("  CASE c.status WHEN 'A' THEN 'Aberta' WHEN 'G' THEN 'Gerada' WHEN 'C' THEN 'Cancelada' "
                       "ELSE '' END AS statusComissao,"),
        QStringLiteral("  IF(ct.idConta IS NULL, '', CONCAT(ct.parcela, '/', ct.qtdeParcelas)) AS parcelas,"),
        QStringLiteral("  IF(c.tipo = 'D', -CAST(c.vValor AS DECIMAL(13,3)), c.vValor) AS vValor,"),
        QStringLiteral("  m.idVenda, c.idConta AS idconta, c.historico,"),
        modoStatus ? QStringLiteral("  COALESCE(ct.status, '') AS codStatusConta,")
                     : QStringLiteral("  'P' AS codStatusConta,"),
        QStringLiteral("  c.status AS codStatusComissao, c.idVendedor, c.idComissao"),
        QStringLiteral("FROM comissoes c"),
        QStringLiteral("LEFT JOIN contas ct ON ct.idConta = c.idConta"),
        QStringLiteral("LEFT JOIN movimentacao m ON ct.tpOrigem = 'MOV' AND m.idMovimentacao = ct.idOrigem"),
        QStringLiteral("WHERE c.idVendedor = :idVendedor AND (ct.dtBaixa <= :dtHrFim OR c.dtBase <= DATE(:dtHrFim))"),
        modoStatus ? QStringLiteral("  AND ((c.status = 'A' AND (ct.idConta IS NULL OR ct.status <> 'C')) "
                                      "OR c.dtFechamento = DATE(:dtHrFim))")
                     : QStringLiteral("  AND (c.status = 'A' OR c.dtFechamento = DATE(:dtHrFim))"),
        QStringLiteral("ORDER BY c.dtBase, m.idVenda, codStatusConta, codStatusComissao, c.idComissao"),
    };
    return sql;
}

// Returns the due commissions in id order, with the stored amount and a flag for debits; callers
// apply the sign themselves. `travar` is for the closing, while the reading methods leave the rows
// unlocked.
QList<TGeracaoComissao::TDevida> TGeracaoComissao::devidas(qint32 idVendedor, const QDate &fechamento,
                                                          bool travar) const
{
    TConexao &conexao = *SQLFinanceiro::Modulo(m_dm).ZConnection;
    QString sql;
    QVariantList valores;
    if (m_modoStatus) {
        // A credit commission is due once its account is paid (or when it has none); every open
        // debit commission is deducted, and so closed with the rest.
        sql = QStringLiteral("SELECT c.idComissao, c.tipo, c.vValor FROM comissoes c "
                             "LEFT JOIN contas ct ON ct.idConta = c.idConta "
                             "WHERE c.idVendedor = ? AND c.status = 'A' AND (ct.dtBaixa <= ? OR c.dtBase <= ?) "
                             "AND (c.tipo = 'D' OR (c.tipo = 'C' AND (ct.idConta IS NULL OR ct.status = 'P'))) "
                             "ORDER BY c.idComissao");
        // The payment date is compared up to the last second of the day, dtBase as a plain date.
        valores = {idVendedor, FimDoDia(fechamento), fechamento};
    } else {
        // Here the account plays no part: a commission is due by its own base date, even if the
        // account is unpaid.
        sql = QStringLiteral("SELECT c.idComissao, c.tipo, c.vValor FROM comissoes c "
                             "WHERE c.idVendedor = ? AND c.status = 'A' AND c.dtBase <= ? AND c.tipo IN ('C', 'D') "
                             "ORDER BY c.idComissao");
        valores = {idVendedor, fechamento};
    }
    if (travar) {
        // The clause must end the statement, after ORDER BY. In status mode the query joins
        // contas, so the matching account rows are locked too.
        sql += QStringLiteral(" FOR UPDATE");
    }
    QSqlQuery q = SQLFinanceiro::Executar(conexao, sql, valores);
    QList<TDevida> lista;
    while (q.next()) {
        lista.append({q.value(0).toLongLong(), q.value(1).toString() == QLatin1String("D"), SQLFinanceiro::Dinheiro(q.value(2))});
    }
    return lista;
}

// An unlocked snapshot: Fechar selects again, so its set may differ if commissions or accounts
// change in between.
QList<qint64> TGeracaoComissao::ComissoesDevidas(qint32 idVendedor, const QDate &fechamento) const
{
    QList<qint64> ids;
    for (const TDevida &d : devidas(idVendedor, fechamento, false)) {
        ids << d.id;
    }
    return ids;
}

// With due credits of 120, due debits of 30 and 50 already generated on the date, Saldo() is 90
// and Total() 140. Aberto enters neither of them.
TTotaisComissao TGeracaoComissao::Totais(qint32 idVendedor, const QDate &fechamento) const
{
    TConexao &conexao = *SQLFinanceiro::Modulo(m_dm).ZConnection;
    TTotaisComissao t;
    for (const TDevida &d : devidas(idVendedor, fechamento, false)) {
        (d.debito ? t.Debito : t.Credito) += d.valor;
    }
    if (m_modoStatus) {
        // Credits held back because their account is still open. Those of a cancelled account
        // appear neither here nor among the due ones.
        QSqlQuery q = SQLFinanceiro::Executar(conexao,
                               QStringLiteral("SELECT SUM(c.vValor) FROM comissoes c "
                                              "INNER JOIN contas ct ON ct.idConta = c.idConta "
                                              "WHERE c.idVendedor = ? AND c.status = 'A' AND c.tipo = 'C' "
                                              "AND ct.status = 'A' AND (ct.dtBaixa <= ? OR c.dtBase <= ?)"),
                               {idVendedor, FimDoDia(fechamento), fechamento});
        t.Aberto = q.next() ? SQLFinanceiro::Dinheiro(q.value(0)) : Currency();
        QSqlQuery g = SQLFinanceiro::Executar(conexao,
                               QStringLiteral("SELECT SUM(IF(c.tipo = 'D', -CAST(c.vValor AS DECIMAL(13,3)), c.vValor)) "
                                              "FROM comissoes c LEFT JOIN contas ct ON ct.idConta = c.idConta "
                                              "WHERE c.idVendedor = ? AND c.status = 'G' AND c.dtFechamento = ? "
                                              "AND (ct.dtBaixa <= ? OR c.dtBase <= ?)"),
                               {idVendedor, fechamento, FimDoDia(fechamento), fechamento});
        t.Gerado = g.next() ? SQLFinanceiro::Dinheiro(g.value(0)) : Currency();
    } else {
        // Nothing waits for payment in this mode, so Aberto repeats the due credits; adding it to
        // Credito would count them twice.
        t.Aberto = t.Credito;
        QSqlQuery g = SQLFinanceiro::Executar(conexao,
                               QStringLiteral("SELECT SUM(IF(tipo = 'D', -CAST(vValor AS DECIMAL(13,3)), vValor)) "
                                              "FROM comissoes WHERE idVendedor = ? AND status = 'G' "
                                              "AND dtFechamento = ? AND dtBase <= ?"),
                               {idVendedor, fechamento, fechamento});
        t.Gerado = g.next() ? SQLFinanceiro::Dinheiro(g.value(0)) : Currency();
    }
    return t;
}

// The order matters: lock and read, sum, launch the payable, then mark the commissions. The amount
// paid and the rows marked come from the same list, so they cannot drift apart.
qint64 TGeracaoComissao::Fechar(const TFechamentoComissao &f)
{
    TDM1 &dm = SQLFinanceiro::Modulo(m_dm);
    TConexao &conexao = *dm.ZConnection;
    // Cleared first, so that a return of 0 or an exception does not leave the previous closing's
    // ids in Fechadas().
    m_fechadas.clear();
    // Read again under lock: a closing made meanwhile on another workstation is not paid twice.
    const QList<TDevida> lista = devidas(f.IdVendedor, f.Fechamento, true);
    Currency saldo;
    QList<qint64> ids;
    for (const TDevida &d : lista) {
        // Credits of 100 and 50 with a debit of 30 give a payable of 120, and all three ids are
        // marked.
        saldo += d.debito ? -d.valor : d.valor;
        ids << d.id;
    }
    // When debits equal or exceed credits, the commissions stay open and are weighed again in a
    // later closing, where new credits may outweigh them.
    if (ids.isEmpty() || saldo <= Currency()) {
        return 0;
    }

    TLancamento lancamento(&dm);
    lancamento.SetTipo(tcDebito);
    lancamento.SetOrigem(toSem);
    lancamento.SetIdOperador(f.IdOperador);
    lancamento.SetIdCaixa(f.IdCaixa);
    lancamento.SetCodContasCaixa(f.CodContasCaixa);
    lancamento.SetCodTipoPg(f.CodTipoPg);
    // The seller is the person to whom the payable is owed.
    lancamento.SetIdPessoa(f.IdVendedor);
    lancamento.SetParcela(0);
    lancamento.SetQtdeParcelas(0);
    lancamento.SetHistorico(QStringLiteral("Pagamento de comissão."));
    lancamento.SetDtVencimento(f.Vencimento);
    lancamento.SetValor(saldo);
    lancamento.Lancar(scAberto, false);

    // The closing date goes first because its placeholder stands in SET, ahead of the ids in IN.
    QVariantList valores{f.Fechamento};
    valores << SQLFinanceiro::Valores(ids);
    // Marks by id instead of repeating the due condition: a commission that became due after the
    // read would otherwise be marked without being in the balance.
    SQLFinanceiro::Executar(conexao,
             QStringLiteral("UPDATE comissoes SET status = 'G', dtFechamento = ? WHERE idComissao IN (%1)")
                 .arg(SQLFinanceiro::Marcadores(ids.size())),
             valores);
    SetCfgDate(conexao, Cfg::vendas_DataVencimentoComissao, f.Vencimento, false);
    // Set only after every write has succeeded. A later rollback by the caller does not empty it.
    m_fechadas = ids;
    return lancamento.IdConta();
}

// The inner select exists so that the outer WHERE can filter on the composed text Fechamento. The
// pattern '%%' matches every row, and sorting uses the real date because day-first text would not
// sort by time.
QStringList TGeracaoComissao::SQLFechamentos()
{
    return {QStringLiteral("SELECT Fechamento, dtFechamento FROM (SELECT DISTINCT CONCAT('Fechamento Dia: ', "
                           "DATE_FORMAT(dtFechamento, '%d/%m/%Y')) AS Fechamento, dtFechamento FROM comissoes "
                           "WHERE dtFechamento IS NOT NULL) f"),
            QStringLiteral("WHERE (Fechamento LIKE '%%')"), QStringLiteral("ORDER BY dtFechamento DESC")};
}

// A configured 31st becomes the 30th in April; without a valid setting the result is today. The
// day may already have passed: a setting on the 5th, read on the 20th, still gives the 5th of this
// month.
QDate TGeracaoComissao::VencimentoInicial(const QDate &configurado, const QDate &hoje)
{
    const int dia = configurado.isValid() ? configurado.day() : hoje.day();
    return QDate(hoje.year(), hoje.month(), qMin(dia, QDate(hoje.year(), hoje.month(), 1).daysInMonth()));
}
