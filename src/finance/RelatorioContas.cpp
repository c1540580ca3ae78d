/*
 * Builds the accounts report's statement and works out what each of its rows charges. Joins and
 * conditions are written by two helpers that take a set of aliases, because paid mode needs the
 * same row selection twice: once for the report and once inside a subquery that looks for a
 * remainder's parent. The rates are read from the settings separately, and the per-row calculation
 * combines filter, rates, row and a given date without touching the database.
 */
#include "finance/RelatorioContas.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "finance/ListaContas.h"

namespace {

// The aliases of one copy of the report's rows: the outer one and the subquery's.
struct RelatorioContas_Alias
{
    // Table aliases for contas, pessoas, movimentacao and vendas, in that order. The two sets must
    // differ, or the subquery's names would hide the outer row it has to refer to.
    QString c, p, m, v;
};

QString RelatorioContas_Joins(const TFiltroRelatorioContas &f, const RelatorioContas_Alias &a)
{
    QString j = QStringLiteral("LEFT JOIN pessoas %1 ON %1.idPessoa = %2.idPessoa").arg(a.p, a.c);
    // The sale is reached through the account's movement, and only when a seller is chosen. The
    // seller condition in RelatorioContas_Condicoes uses the same test and names this alias, so
    // the two must change together.
    if (f.IdVendedor > 0) {
        j += QStringLiteral(" LEFT JOIN movimentacao %1 ON %1.idMovimentacao = %2.idOrigem AND %2.tpOrigem = 'MOV'"
                            " LEFT JOIN vendas %3 ON %3.idVenda = %1.idVenda")
                 .arg(a.m, a.c, a.v);
    }
    return j;
}

// Returns the conditions without a leading AND, leaving the caller to join them. Both copies of
// the rows use the same parameter names, so one set of values serves the outer query and the
// subquery.
QStringList RelatorioContas_Condicoes(const TFiltroRelatorioContas &f, const RelatorioContas_Alias &a)
{
    QStringList l;
    const QString c = a.c;
    if (!f.CodContasCaixa.isEmpty()) {
        l << c + QStringLiteral(".codContasCaixa = :rcContaCaixa");
    }
    // Filtering on the joined sale undoes the LEFT JOIN in effect: an account that did not come
    // from a movement has a NULL seller and drops out.
    if (f.IdVendedor > 0) {
        l << a.v + QStringLiteral(".idVendedor = :rcVendedor");
    }
    if (f.IdCentroCusto > 0) {
        l << c + QStringLiteral(".idCentroCusto = :rcCentroCusto");
    }
    if (f.IdRota > 0) {
        l << a.p + QStringLiteral(".idRota = :rcRota");
    }
    l << c + QStringLiteral(".tipo = :rcTipo");
    // COALESCE keeps accounts that have no history, for which NULL NOT LIKE would give NULL and
    // lose the row.
    if (f.Baixadas) {
        // Accounts paid from the customer's credit moved no money.
        l << QStringLiteral("COALESCE(%1.historico, '') NOT LIKE '%[PgCred]%'").arg(c);
    }
    if (!f.CodTipoPg.isEmpty()) {
        l << c + QStringLiteral(".codTipoPg = :rcTipoPg");
    }
    if (f.Receber() && !f.Competencia.isEmpty()) {
        l << c + QStringLiteral(".historico LIKE :rcCompetencia");
    }
    l << c + QStringLiteral(".status = :rcStatus");
    // Open accounts are chosen by due date, as whole days. The overdue test is strict, so an
    // account due today is not yet overdue, and it goes by the database server's date. Paid
    // accounts are compared by moment, and the end is used as given: the caller must set its time
    // of day if the whole last day is wanted.
    if (!f.Baixadas) {
        l << (f.SomenteVencidas ? c + QStringLiteral(".dtVencimento < CURDATE()")
                                : c + QStringLiteral(".dtVencimento BETWEEN :rcIniData AND :rcFimData"));
    } else {
        l << c + QStringLiteral(".dtBaixa BETWEEN :rcIniHora AND :rcFimHora");
    }
    if (f.IdPessoa > 0) {
        l << c + QStringLiteral(".idPessoa = :rcPessoa");
    }
    return l;
}

// valor x taxa% x vezes, rounded once to four decimals (halves to even).
Currency RelatorioContas_Porcento(const Currency &valor, const Currency &taxa, qint64 vezes = 1)
{
    // The raw values are scaled integers, so dividing by the raw 1 and by 100 removes one scale
    // and the percent: 100.00 at 2% gives 1000000 x 20000 / 1000000 = 20000, or 2.0000. Widening
    // the first factor makes the whole product 128 bits. Multiplying by the days before rounding
    // matters: 10.00 at 0.0333% for 30 days gives 0.0999, while rounding each day first would give
    // 0.0990.
    return Currency::fromRaw(
        Currency::roundedQuotient(__int128(valor.raw()) * taxa.raw() * vezes, __int128(Currency(1).raw()) * 100));
}

} // namespace

TSQLRelatorioContas SQLRelatorioContas(const TFiltroRelatorioContas &f)
{
    const RelatorioContas_Alias fora{QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("m"), QStringLiteral("v")};
    const RelatorioContas_Alias dentro{QStringLiteral("c1"), QStringLiteral("p1"), QStringLiteral("m1"),
                                       QStringLiteral("v1")};
    QString valor = QStringLiteral("c.valor");
    // For a history starting "RST:123 ", SUBSTRING from position 5 skips the four-character mark
    // and SUBSTRING_INDEX stops at the first space, leaving 123 as the parent's id. The subquery
    // repeats all the report's filters, so a parent they exclude does not zero the remainder,
    // which then counts its own value. ValTotal keeps c.valor in either case.
    if (f.Baixadas) {
        // A remainder counts nothing when the account it came from is printed too.
        valor = QStringLiteral("CASE WHEN c.historico LIKE 'RST:%' AND EXISTS (SELECT 1 FROM contas c1 ") +
                RelatorioContas_Joins(f, dentro) + QStringLiteral(" WHERE ") +
                RelatorioContas_Condicoes(f, dentro).join(QStringLiteral(" AND ")) +
                QStringLiteral(" AND c1.idConta = SUBSTRING_INDEX(SUBSTRING(c.historico, 5), ' ', 1)) "
                               "THEN 0 ELSE c.valor END");
    }
    TSQLRelatorioContas r;
    r.SQL << QStringLiteral("SELECT c.idConta, p.razaoSocial AS Cliente, c.dtVencimento, ") + valor +
                 QStringLiteral(" AS valor, c.valor AS ValTotal, c.valDesconto, c.dtBaixa AS dtPago, "
                                "c.valBaixa AS valPago, c.idOrigem AS docGerador, "
                                "COALESCE(c.valMulta, 0) + COALESCE(c.valJuros, 0) AS MultaJuro, c.parcela, "
                                "c.qtdeParcelas, c.idPessoa, c.historico, p.razaoSocial")
          << QStringLiteral("FROM contas c") << RelatorioContas_Joins(f, fora) << QStringLiteral("WHERE (1=1)");
    for (const QString &cond : RelatorioContas_Condicoes(f, fora)) {
        r.SQL << QStringLiteral("  AND ") + cond;
    }
    // Grouping sorts by the full history text first, which puts rows with the same history next to
    // each other.
    const QString grupo = f.Agrupado() ? QStringLiteral("c.historico, ") : QString();
    r.SQL << QStringLiteral("ORDER BY ") + grupo +
                 (f.Baixadas ? QStringLiteral("c.dtBaixa, p.razaoSocial") : QStringLiteral("c.dtVencimento, p.razaoSocial"));

    // Every value is put in, even when its condition was left out: without a seller, rcVendedor is
    // present as 0 though the statement never names it. Code that binds this map has to cope with
    // such extra names.
    QVariantMap &p = r.Params;
    p.insert(QStringLiteral("rcTipo"), f.Tipo);
    p.insert(QStringLiteral("rcStatus"), f.Baixadas ? QStringLiteral("P") : QStringLiteral("A"));
    p.insert(QStringLiteral("rcContaCaixa"), f.CodContasCaixa);
    p.insert(QStringLiteral("rcVendedor"), f.IdVendedor);
    p.insert(QStringLiteral("rcCentroCusto"), f.IdCentroCusto);
    p.insert(QStringLiteral("rcRota"), f.IdRota);
    p.insert(QStringLiteral("rcTipoPg"), f.CodTipoPg);
    p.insert(QStringLiteral("rcCompetencia"), PadraoLikeContem(QStringLiteral("COMPETENCIA: ") + f.Competencia));
    p.insert(QStringLiteral("rcPessoa"), f.IdPessoa);
    // The same period is supplied in two forms, plain dates for the due date and date with time
    // for the payment moment.
    p.insert(QStringLiteral("rcIniData"), f.Inicio.date());
    p.insert(QStringLiteral("rcFimData"), f.Fim.date());
    p.insert(QStringLiteral("rcIniHora"), f.Inicio.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    p.insert(QStringLiteral("rcFimHora"), f.Fim.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    return r;
}

TTaxasRelatorioContas TaxasRelatorioContas(TConexao &conexao)
{
    TTaxasRelatorioContas t;
    // With the setting off all rates stay zero, so the calculation yields neither discount nor
    // charges.
    if (!CfgBool(conexao, Cfg::contas_MultaJurosRelatorios)) {
        return t;
    }
    // Only a conversion failure is turned into zero, and for that one setting alone; other
    // exceptions pass on to the caller.
    const auto inteiro = [&conexao](const Cfg::TConfigEntry &e) {
        try {
            return CfgInt(conexao, e);
        } catch (const EConvertError &) {
            return 0;
        }
    };
    const auto decimal = [&conexao](const Cfg::TConfigEntry &e) {
        try {
            return CfgDecimal(conexao, e);
        } catch (const EConvertError &) {
            return Currency();
        }
    };
    t.DiasAtrazo = inteiro(Cfg::contas_DiasAtrazo);
    t.DiasAntecipado = inteiro(Cfg::contas_DiasAntecipado);
    t.Multa = decimal(Cfg::contas_multa);
    t.Juro = decimal(Cfg::contas_juros);
    t.Desconto = decimal(Cfg::contas_desconto);
    return t;
}

TEncargosRelatorioContas EncargosRelatorioContas(const TFiltroRelatorioContas &f, const TTaxasRelatorioContas &t,
                                                 const TLinhaRelatorioContas &l, const QDate &hoje)
{
    TEncargosRelatorioContas e;
    // Nothing is calculated here. In paid mode the amount is what was paid, whatever discount and
    // charges are stored; an open payable of 100.00 with 5.00 discount and 2.00 charges counts
    // 97.00.
    if (!f.Receber() || f.Baixadas) {
        e.Desconto = l.ValDesconto;
        e.MultaJuros = l.MultaJuro;
        e.Valor = f.Baixadas ? l.ValPago : l.Valor - e.Desconto + e.MultaJuros;
        return e;
    }
    // Positive while the due date lies ahead, negative once it has passed. A missing due date
    // counts as due today, so with tolerances of zero or more it gets neither discount nor
    // charges.
    const qint64 antecipado = l.DtVencimento.isValid() ? hoje.daysTo(l.DtVencimento) : 0;
    const qint64 atraso = -antecipado;
    // The tolerance decides whether there is a discount, not how many days it covers: with a
    // tolerance of 5 days and 0.1% a day, paying 100.00 ten days early takes off 1.00, while
    // exactly five days early takes off nothing.
    if (antecipado > t.DiasAntecipado) {
        e.Desconto = RelatorioContas_Porcento(l.Valor, t.Desconto, antecipado);
    }
    // The fine is charged once and the interest for each day, again counting the tolerated days.
    // At 10 days late, with a tolerance of 5, a 2% fine and 0.1% interest, 100.00 gains 2.00 +
    // 1.00 and counts 103.00.
    if (atraso > t.DiasAtrazo) {
        e.MultaJuros = RelatorioContas_Porcento(l.Valor, t.Multa) + RelatorioContas_Porcento(l.Valor, t.Juro, atraso);
    }
    e.Valor = l.Valor - e.Desconto + e.MultaJuros;
    return e;
}

QString ParcelasRelatorioContas(int parcela, int qtde)
{
    // Two is the least width, not a limit: 5 of 120 reads "05/120".
    return QStringLiteral("%1/%2").arg(parcela, 2, 10, QLatin1Char('0')).arg(qtde, 2, 10, QLatin1Char('0'));
}
