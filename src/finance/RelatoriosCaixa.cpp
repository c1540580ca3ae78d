/*
 * Reads the figures for two cash reports and shapes them into lines ready to print. The account
 * position takes the accounts with their totals first, then all entries of the range in one go,
 * and interleaves the two in memory by account code. The payment type report gathers sums from
 * separate queries into a hash keyed by payment type, then walks the list of types to give each
 * its row. All queries run through one helper that binds values by position, so the order of each
 * value list must follow the question marks in its text.
 */
#include "finance/RelatoriosCaixa.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "finance/Blo.Conta.h"
#include "finance/UPlanoContasCaixa.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <utility>

namespace {

// Runs one statement and hands back the open result; a failure in preparing or executing it
// becomes an Exception with the database's text.
QSqlQuery RelatoriosCaixa_Exec(TConexao &conexao, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(conexao.Db());
    // Has numbers delivered as text instead of doubles, so RelatoriosCaixa_Valor can convert
    // amounts without binary rounding. It must be set before the query runs.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // Rows can only be read onwards with next(); a caller that needs to go back has to keep its
    // own copy.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        throw Exception(q.lastError().text());
    }
    for (const QVariant &v : valores) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    return q;
}

Currency RelatoriosCaixa_Valor(const QVariant &v)
{
    // SUM gives NULL when there was nothing to add, and that counts as zero here.
    return v.isNull() ? Currency() : Currency::fromSql(v.toString());
}

// The sums of one payment type. The sale query fills the first four fields and the receivables
// query the last two; whatever neither finds stays zero.
struct RelatoriosCaixa_Somas
{
    Currency Avista, Entrada, Parcela, APrazo, Recebido, EmAberto;
};

} // namespace

QList<TLinhaPosicaoContas> PosicaoContasCaixa(TConexao &conexao, const TFiltroPosicaoContas &filtro)
{
    // The group is the outer row's code: the segment rule keeps 1 from gathering 10.
    QString sql = QStringLiteral("SELECT c.codContasCaixa, c.descricao, c.tipo, (SELECT SUM(l.valor) FROM livro_caixa "
                                 "AS l WHERE %1 AND l.tipo = c.tipoLancamento AND l.dtLancamento BETWEEN ? AND ?) AS "
                                 "total FROM contas_caixa AS c WHERE COALESCE(c.tipo, '') <> 'B'")
                      .arg(SQLContaPertence(QStringLiteral("l.codContasCaixa"), QStringLiteral("c.codContasCaixa")));
    // The range comes first because its marks stand in the subquery of the SELECT list, ahead of
    // the conditions appended below. Each further condition adds its mark and its value together.
    QVariantList valores{filtro.Inicio, filtro.Fim};
    // Narrows the printed accounts only: the chosen account's total still includes the accounts
    // below it, because the subquery is not restricted by this.
    if (!filtro.Conta.isEmpty()) {
        sql += QStringLiteral(" AND c.codContasCaixa = ?");
        valores << filtro.Conta;
    }
    if (!filtro.TipoLancamento.isEmpty()) {
        sql += QStringLiteral(" AND c.tipoLancamento = ?");
        valores << filtro.TipoLancamento;
    }
    sql += QStringLiteral(" ORDER BY c.codContasCaixa");
    QList<TLinhaPosicaoContas> contas;
    {
        QSqlQuery q = RelatoriosCaixa_Exec(conexao, sql, valores);
        while (q.next()) {
            TLinhaPosicaoContas l;
            // Trimmed here and on the entries below, since this code is the key that brings the
            // two together.
            l.Codigo = q.value(0).toString().trimmed();
            l.Descricao = q.value(1).toString();
            l.TipoConta = q.value(2).toString();
            // Tells an account without entries from one whose entries add up to zero, a difference
            // the converted total no longer shows.
            l.TemTotal = !q.value(3).isNull();
            l.Total = RelatoriosCaixa_Valor(q.value(3));
            contas << l;
        }
    }
    // Every entry of the range at once, by account, instead of one query per account.
    QHash<QString, QList<TLinhaPosicaoContas>> lancamentos;
    if (filtro.Detalhado && !contas.isEmpty()) {
        // Entries are not filtered by direction or by the accounts found above. Those of an
        // account that is not printed are read but never looked up.
        QString sqlDetalhe = QStringLiteral("SELECT codContasCaixa, dtLancamento, historico, valor FROM livro_caixa "
                                            "WHERE dtLancamento BETWEEN ? AND ?");
        QVariantList v{filtro.Inicio, filtro.Fim};
        if (!filtro.Conta.isEmpty()) {
            sqlDetalhe += QStringLiteral(" AND codContasCaixa = ?");
            v << filtro.Conta;
        }
        // The rows are appended in reading order, so this sorting carries over into each account's
        // own list.
        sqlDetalhe += QStringLiteral(" ORDER BY dtLancamento, historico");
        QSqlQuery q = RelatoriosCaixa_Exec(conexao, sqlDetalhe, v);
        while (q.next()) {
            TLinhaPosicaoContas l;
            l.Tipo = TLinhaPosicaoContas::Lancamento;
            l.Codigo = q.value(0).toString().trimmed();
            l.DtLancamento = q.value(1).toDateTime();
            l.Historico = q.value(2).toString();
            l.Valor = RelatoriosCaixa_Valor(q.value(3));
            lancamentos[l.Codigo] << l;
        }
    }
    QList<TLinhaPosicaoContas> linhas;
    for (const TLinhaPosicaoContas &c : std::as_const(contas)) {
        const bool grupo = NivelConta(c.Codigo) == 0;
        // The blank goes between groups, not before the first line. The result runs: group, its
        // accounts each followed by their entries, blank, next group.
        if (grupo && !linhas.isEmpty()) {
            TLinhaPosicaoContas espaco;
            espaco.Tipo = TLinhaPosicaoContas::Espaco;
            linhas << espaco;
        }
        linhas << c;
        if (filtro.Detalhado && !grupo) {
            // Appends the whole list at once; an account without entries yields an empty list and
            // adds no line.
            linhas << lancamentos.value(c.Codigo);
        }
    }
    return linhas;
}

TTotaisValorTipoPg TTotaisValorTipoPg::Somar(const QList<TLinhaValorTipoPg> &linhas)
{
    TTotaisValorTipoPg t;
    for (const TLinhaValorTipoPg &l : linhas) {
        t.Avista += l.Avista;
        t.AprazoEntrada += l.Entrada;
        t.AprazoParcela += l.Parcela;
        t.Aprazo += l.APrazo;
        t.Recebido += l.Recebido;
        t.EmAberto += l.EmAberto;
        // Assigned rather than added, because every row carries the same sales total: three
        // payment types with 500.00 each still mean 500.00 sold. Without rows it stays zero.
        t.Vendido = l.VendasTotal;
    }
    return t;
}

QList<TLinhaValorTipoPg> ValoresPorTipoPg(TConexao &conexao, const QDateTime &inicio, const QDateTime &fim)
{
    // Keyed by the payment type's code, so that separate queries can each fill their part of the
    // same entry.
    QHash<QString, RelatoriosCaixa_Somas> somas;
    // The accounts of a finished sale through its movement or its service document, each kept
    // when its document is not cancelled; a remainder is known by the head of its history.
    const QString comum = QStringLiteral("v.`status` = 'F' AND c.dtLancamento BETWEEN ? AND ? AND NOT (%1)")
                              .arg(SQLEhResto(QStringLiteral("COALESCE(c.historico, '')")));
    // A sale with vParcela 0 was sold in cash. Otherwise all its accounts go into the fourth sum
    // and are also split: with a down payment, instalment 1 is the down payment and the later ones
    // are instalments; without one, all are instalments. A sale of 300.00 with 100.00 down and two
    // more of 100.00 gives 100.00, 200.00 and 300.00. UNION ALL is needed because two accounts may
    // agree in every selected column, and a plain UNION would count them once.
    const QString sqlVendas =
        QStringLiteral(
            "SELECT x.codTipoPg, SUM(CASE WHEN x.vParcela = 0 THEN x.valor ELSE 0 END), SUM(CASE WHEN x.vEntrada > "
            "0 AND x.vParcela > 0 AND x.parcela < 2 THEN x.valor ELSE 0 END), SUM(CASE WHEN (x.vEntrada > 0 AND "
            "x.vParcela > 0 AND x.parcela > 1) OR (x.vEntrada = 0 AND x.vParcela > 0) THEN x.valor ELSE 0 END), "
            "SUM(CASE WHEN x.vParcela > 0 THEN x.valor ELSE 0 END) FROM (SELECT c.codTipoPg, c.valor, c.parcela, "
            "v.vParcela, v.vEntrada FROM contas AS c JOIN movimentacao AS m ON (c.tpOrigem = 'MOV' AND "
            "m.idMovimentacao = c.idOrigem) JOIN vendas AS v ON (v.idVenda = m.idVenda) WHERE COALESCE(m.stMov, "
            "'') <> 'C' AND %1 UNION ALL SELECT c.codTipoPg, c.valor, c.parcela, v.vParcela, v.vEntrada FROM "
            "contas AS c JOIN servicos AS s ON (c.tpOrigem = 'SER' AND s.idServico = c.idOrigem) JOIN vendas AS v "
            "ON (v.idVenda = s.idVenda) WHERE COALESCE(s.statusRps, '') <> 'C' AND %1) AS x GROUP BY x.codTipoPg")
            .arg(comum);
    {
        // The shared condition is inserted into both halves of the union, so its two marks occur
        // twice and the range is bound twice.
        QSqlQuery q = RelatoriosCaixa_Exec(conexao, sqlVendas, {inicio, fim, inicio, fim});
        while (q.next()) {
            RelatoriosCaixa_Somas &s = somas[q.value(0).toString()];
            s.Avista = RelatoriosCaixa_Valor(q.value(1));
            s.Entrada = RelatoriosCaixa_Valor(q.value(2));
            s.Parcela = RelatoriosCaixa_Valor(q.value(3));
            s.APrazo = RelatoriosCaixa_Valor(q.value(4));
        }
    }
    {
        // Covers every receivable of the type, whether or not it came from a sale. Payment is
        // compared by moment and the due date by whole days, hence the plain dates in the last two
        // values. An account is either paid or open, so it adds to at most one of the two sums.
        QSqlQuery q = RelatoriosCaixa_Exec(
            conexao,
            QStringLiteral("SELECT codTipoPg, SUM(CASE WHEN `status` = 'P' AND dtBaixa BETWEEN ? AND ? THEN valBaixa "
                           "ELSE 0 END), SUM(CASE WHEN `status` = 'A' AND dtVencimento BETWEEN ? AND ? THEN valor "
                           "ELSE 0 END) FROM contas WHERE tipo = 'C' AND `status` IN ('P', 'A') GROUP BY codTipoPg"),
            {inicio, fim, inicio.date(), fim.date()});
        while (q.next()) {
            // Finds the entry left by the sale query or creates a zero one, so the sums already
            // stored there are kept.
            RelatoriosCaixa_Somas &s = somas[q.value(0).toString()];
            s.Recebido = RelatoriosCaixa_Valor(q.value(1));
            s.EmAberto = RelatoriosCaixa_Valor(q.value(2));
        }
    }
    Currency vendido;
    {
        // The whole-day bounds narrow the rows on the bare dtVenda column, which an index can
        // serve, and the ADDTIME test then decides by the exact moment. For a range from 08:00 to
        // 18:00 of one day, a sale at 19:30 passes the first and fails the second. A sale without
        // an hour counts as made at midnight.
        QSqlQuery q = RelatoriosCaixa_Exec(
            conexao,
            QStringLiteral("SELECT SUM(vTotal) FROM vendas WHERE `status` = 'F' AND dtVenda >= DATE(?) AND "
                           "dtVenda < DATE(?) + INTERVAL 1 DAY AND ADDTIME(dtVenda, COALESCE(hrVenda, '00:00:00')) "
                           "BETWEEN ? AND ?"),
            {inicio, fim, inicio, fim});
        if (q.next()) {
            vendido = RelatoriosCaixa_Valor(q.value(0));
        }
    }
    QList<TLinhaValorTipoPg> linhas;
    // The table of payment types decides which rows appear and in what order. Sums under a code it
    // does not contain are not shown.
    QSqlQuery q = RelatoriosCaixa_Exec(
        conexao, QStringLiteral("SELECT codTipoPg, descricao FROM tipo_pg ORDER BY descricao"), {});
    while (q.next()) {
        TLinhaValorTipoPg l;
        l.CodTipoPg = q.value(0).toString();
        l.Descricao = q.value(1).toString();
        // Looks up without inserting; a type with no sums gets a zero entry.
        const RelatoriosCaixa_Somas s = somas.value(l.CodTipoPg);
        l.Avista = s.Avista;
        l.Entrada = s.Entrada;
        l.Parcela = s.Parcela;
        l.APrazo = s.APrazo;
        l.Recebido = s.Recebido;
        l.EmAberto = s.EmAberto;
        // The total of all sales, not this type's share, repeated on every row;
        // TTotaisValorTipoPg::Somar depends on that.
        l.VendasTotal = vendido;
        linhas << l;
    }
    return linhas;
}

QStringList LegendaValoresPorTipoPg()
{
    // The texts follow the field order of TTotaisValorTipoPg by position alone, so a field added
    // or moved there has to be matched here by hand.
    return {
        QStringLiteral("Val. Vendido à Vista: Total de vendas concretizadas à Vista no periodo por formas de "
                       "pagamento;"),
        QStringLiteral("Val. Vendido à Prazo-Entrada: Total de Entradas nas vendas concretizadas à Prazo no periodo "
                       "por formas de pagamento;"),
        QStringLiteral("Val. Vendido à Prazo-Parcelas: Total de Parcelas nas vendas concretizadas à Prazo no periodo "
                       "por formas de pagamento;"),
        QStringLiteral("Val. Vendido à Prazo: Total de vendas concretizadas à Prazo no periodo por formas de "
                       "pagamento;"),
        QStringLiteral("Val. Vendido: Total de vendas concretizadas no periodo por formas de pagamento;"),
        QStringLiteral("Val. Recebido: Total por forma de pagamento de contas baixadas no período;"),
        QStringLiteral("Val. Em Aberto: Total de contas em aberto com vencimento no período."),
    };
}
