// The income statement of a year (TDemonstrativo::MontaDemonstrativo) over a chart of 120
// accounts, 200,000 written-off accounts, 500,000 cash-book rows and 50,000 sales with their
// items, against the same sums taken by one hand-written GROUP BY per source on the same
// connection (the chart, the accounts by code, the cash book by code with its generating
// accounts, the sales and their costs). Prints the ratio of the fastest runs.
#include "core/Exception.h"
#include "core/UConexao.h"
#include "database/UDM1.h"
#include "finance/Demonstrativo.h"

#include "BenchSupport.h"
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTime>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <iterator>
#include <memory>

namespace {

// The row counts feed MariaDB's seq_1_to_N sequence tables, so ids run from 1 without gaps.
// BenchContas also bounds docGerador in the cash book (1 + seq % BenchContas), which keeps each
// generating account that is filled in pointing at an existing row.
constexpr int BenchContas = 200000;
constexpr int BenchLancamentos = 500000;
constexpr int BenchVendas = 50000;

// Filled by Prepare, used by both benchmarks without a null check and released by Cleanup, so the
// benchmarks may only run after Prepare has returned true.
std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<TDM1> g_dm;
QString g_database;
// Two years of data; the year measured is the second.
const QDate BenchInicio(2025, 1, 1), BenchFim(2025, 12, 31);

using BenchSupport::Exec;

// The code of leaf j (0..105): twelve subgroups, 1.01 .. 1.06 and 2.01 .. 2.06.
QString BenchFolha(const QString &j)
{
    // Leaf 20 gives 20 % 12 = 8, so group '2', then 8 % 6 + 1 = '03' and FLOOR(20 / 12) + 1 =
    // '002': 2.03.002. An expression passed as j needs its own parentheses, because % binds
    // tighter than +. Keep the space after each %: the result goes into strings that take further
    // .arg() calls, where "%12" would be read as a place marker.
    return QStringLiteral("CONCAT(IF(%1 %% 12 < 6, '1', '2'), '.', LPAD(%1 %% 12 %% 6 + 1, 2, '0'), '.', "
                          "LPAD(FLOOR(%1 / 12) + 1, 3, '0'))")
        .arg(j)
        .replace(QStringLiteral("%%"), QStringLiteral("%"));
}

// The generated rows exercise each filter of the sums. One account in ten has status 'C' and one
// 'A'. A third of the cash-book rows carry a generating account, the rest NULL or ''. Row 5 points
// to account 6 ('P') and counts; row 20 points to account 21 ('A') and does not. One sale in
// twenty is 'A'. Dates run from 2024-01-01 to 2025-12-30, so about half the rows fall in the year
// measured. Leaf 105 gets no movement.
bool Prepare()
{
    g_dir = std::make_unique<QTemporaryDir>();
    qputenv("KELMORA_HOME", g_dir->path().toUtf8());
    // The process id keeps two runs at the same time from sharing a database.
    g_database = QStringLiteral("kb_demonstrativo_%1").arg(QCoreApplication::applicationPid());
    g_dm = BenchSupport::CriarModuloDados(g_database);
    if (!g_dm) {
        return false;
    }
    // The && chain stops at the first statement that fails; the commit is then skipped and Prepare
    // returns false.
    TConexao &c = *g_dm->ZConnection;
    // 2 groups, 12 subgroups, 106 leaves: leaf 0 takes the sales, even leaves the written-off
    // accounts, odd ones the cash book.
    const bool ok =
        Exec(c, QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao) VALUES ('01', 'DINHEIRO')")) &&
        Exec(c, QStringLiteral("INSERT IGNORE INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'CAIXA')")) &&
        Exec(c, QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, drg, "
                               "drgBase) VALUES ('1', 'RECEITAS', 'S', 'C', 'S', 0), ('2', 'DESPESAS', 'S', 'D', "
                               "'S', 0)")) &&
        Exec(c, QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, drg, "
                               "drgBase) SELECT CONCAT(IF(seq < 6, '1', '2'), '.', LPAD(seq % 6 + 1, 2, '0')), "
                               "CONCAT('GRUPO ', seq), 'S', IF(seq < 6, 'C', 'D'), 'S', 0 FROM seq_0_to_11")) &&
        Exec(c, QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, drg, "
                               "drgBase) SELECT %1, CONCAT('CONTA ', seq), 'L', IF(seq % 12 < 6, 'C', 'D'), 'S', "
                               "IF(seq = 0, 3, IF(seq % 2 = 0, 1, 2)) FROM seq_0_to_105")
                    .arg(BenchFolha(QStringLiteral("seq")))) &&
        Exec(c, QStringLiteral("INSERT INTO contas (idConta, tpOrigem, idOrigem, tipo, status, parcela, qtdeParcelas, "
                               "historico, codContasCaixa, dtLancamento, dtVencimento, dtBaixa, valor, valBaixa, "
                               "codTipoPg, idCaixa) SELECT seq, '-', 0, IF((2 + 2 * (seq % 52)) % 12 < 6, 'C', "
                               "'D'), IF(seq % 10 = 0, 'C', IF(seq % 10 = 1, 'A', 'P')), 1, 1, 'conta', %1, "
                               "'2024-01-01' + INTERVAL (seq % 730) DAY, '2024-01-01' + INTERVAL (seq % 730) DAY, "
                               "'2024-01-01 10:00:00' + INTERVAL (seq % 730) DAY, 1 + seq % 90, 1 + seq % 90, '01', "
                               "1 FROM seq_1_to_%2")
                    .arg(BenchFolha(QStringLiteral("(2 + 2 * (seq % 52))")))
                    .arg(BenchContas)) &&
        Exec(c, QStringLiteral("INSERT INTO livro_caixa (idLivroCaixa, dtLancamento, dtCadastro, tipo, valor, "
                               "historico, codContasCaixa, caixa, idCaixa, codTipoPg, docGerador) SELECT seq, "
                               "'2024-01-01 00:00:00' + INTERVAL (seq * 126) SECOND, NOW(), 'C', 1 + seq % 97, "
                               "CONCAT('Lancamento ', seq), %1, 1, 1, '01', IF(seq % 3 = 0, NULL, IF(seq % 3 = 1, "
                               "'', 1 + seq % %2)) FROM seq_1_to_%3")
                    .arg(BenchFolha(QStringLiteral("(1 + 2 * (seq % 52))")))
                    .arg(BenchContas)
                    .arg(BenchLancamentos)) &&
        Exec(c, QStringLiteral("REPLACE INTO produtos (idProduto, descricao, pICMS, pPIS, pCOFINS, pIPI) VALUES "
                               "(901, 'RACAO', 18, 1, 3, 0)")) &&
        Exec(c, QStringLiteral("INSERT INTO vendas (idVenda, status, dtVenda, vTotal, comissao) SELECT seq, IF(seq "
                               "% 20 = 0, 'A', 'F'), '2024-01-01' + INTERVAL (seq % 730) DAY, 10 + seq % 50, 1 FROM "
                               "seq_1_to_%1")
                    .arg(BenchVendas)) &&
        Exec(c, QStringLiteral("INSERT INTO itens_vendas (idItem, idVenda, idProduto, qtde, vAquisicao, vTotal, "
                               "vComissao3) SELECT seq, seq, 901, 1, 5, 10 + seq % 50, 0.5 FROM seq_1_to_%1")
                    .arg(BenchVendas));
    // The statistics are refreshed once the bulk load is committed, so the optimizer plans both
    // sides on the real row counts. A failed ANALYZE does not fail the preparation.
    if (ok) {
        c.Commit();
        for (const char *t : {"contas", "livro_caixa", "vendas", "itens_vendas", "contas_caixa"}) {
            Exec(c, QStringLiteral("ANALYZE TABLE %1").arg(QLatin1String(t)));
        }
    }
    return ok;
}

void Cleanup()
{
    // The data module goes before the directory KELMORA_HOME points to.
    BenchSupport::DescartarModuloDados(g_dm, g_database);
    g_dir.reset();
}

void BM_Demonstrativo(benchmark::State &state)
{
    int linhas = 0;
    for (auto _ : state) {
        try {
            // Built anew in each iteration, so no sums carry over from the last one and
            // construction is part of the time.
            TDemonstrativo d(*g_dm->ZConnection);
            if (!d.MontaDemonstrativo(BenchInicio, BenchFim)) {
                // SkipWithError only marks the run as failed and does not leave the loop, hence
                // the break here and in the catch.
                state.SkipWithError("no revenue");
                break;
            }
            linhas = int(d.Linhas.size());
            benchmark::DoNotOptimize(d.Lucro);
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["lines"] = linhas;
}

// The order matters: BM_GroupByPorFonte picks the bound values by index. Entry 0 takes none, 1 and
// 2 take date-times, 3 and 4 plain dates. In entry 2 a cash-book row without a generating account
// finds no match in the LEFT JOIN and is kept by the IS NULL test. In entry 4 vTotal > 0 keeps the
// commission's division off zero.
const char *const BenchSomas[] = {
    "SELECT codContasCaixa, descricao, tipo, tipoLancamento, drgBase FROM contas_caixa WHERE drg = 'S' ORDER BY "
    "codContasCaixa",
    "SELECT codContasCaixa, SUM(valBaixa) FROM contas WHERE `status` <> 'C' AND dtBaixa BETWEEN ? AND ? GROUP BY "
    "codContasCaixa",
    "SELECT l.codContasCaixa, SUM(l.valor) FROM livro_caixa AS l LEFT JOIN contas AS c ON (COALESCE(l.docGerador, "
    "'') <> '' AND c.idConta = CAST(l.docGerador AS UNSIGNED)) WHERE l.dtLancamento BETWEEN ? AND ? AND (c.idConta "
    "IS NULL OR c.`status` = 'P') GROUP BY l.codContasCaixa",
    "SELECT SUM(vTotal) FROM vendas WHERE `status` = 'F' AND dtVenda BETWEEN ? AND ?",
    "SELECT SUM(iv.qtde * iv.vAquisicao), SUM(iv.vTotal * (pr.pICMS / 100)), SUM(iv.vTotal * (pr.pPIS / 100)), "
    "SUM(iv.vTotal * (pr.pCOFINS / 100)), SUM(iv.vTotal * (pr.pIPI / 100)), SUM(iv.vTotal * (ve.comissao / "
    "ve.vTotal)), SUM(iv.qtde * iv.vComissao3) FROM itens_vendas AS iv LEFT JOIN produtos AS pr ON (pr.idProduto = "
    "iv.idProduto) LEFT JOIN vendas AS ve ON (ve.idVenda = iv.idVenda) WHERE ve.`status` = 'F' AND ve.vTotal > 0 "
    "AND ve.dtVenda BETWEEN ? AND ?",
};

// The same sums, one GROUP BY per source, written by hand.
void BM_GroupByPorFonte(benchmark::State &state)
{
    QSqlDatabase db = g_dm->ZConnection->Db();
    // The upper bound is the last second of the year: accounts are written off at 10:00, and a
    // bound at midnight would drop those of the final day.
    const QDateTime de(BenchInicio, QTime(0, 0)), ate(BenchFim, QTime(23, 59, 59));
    for (auto _ : state) {
        for (size_t i = 0; i < std::size(BenchSomas); ++i) {
            QSqlQuery q(db);
            // Both settings must come before exec: forward-only saves caching rows that are read
            // once, and high precision fetches decimals as text instead of rounding them to
            // double.
            q.setForwardOnly(true);
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
            q.prepare(QString::fromLatin1(BenchSomas[i]));
            if (i == 1 || i == 2) {
                q.addBindValue(de);
                q.addBindValue(ate);
            } else if (i > 2) {
                q.addBindValue(BenchInicio);
                q.addBindValue(BenchFim);
            }
            if (!q.exec()) {
                state.SkipWithError(q.lastError().text().toUtf8().constData());
                // A break would leave only the inner loop and go on to the next iteration.
                return;
            }
            // Walking the whole result puts the fetching of the rows in the measured time.
            while (q.next()) {
                benchmark::DoNotOptimize(q.value(q.record().count() - 1));
            }
        }
    }
}

BENCHMARK(BM_Demonstrativo)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GroupByPorFonte)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        // The names must match the functions registered with BENCHMARK.
        const double aMao = reporter.TimeOf("BM_GroupByPorFonte");
        const double dre = reporter.TimeOf("BM_Demonstrativo");
        const char *const linha = "Income statement of a year / one GROUP BY per source bare";
        // Guards the division. With 40 ms by hand, 90 ms gives 2.25x and returns 0, while 130 ms
        // gives 3.25x and returns 1; without both times the result is 1 too, so a run that
        // measured nothing does not pass.
        if (aMao > 0 && dre > 0) {
            std::printf("Income statement of a year over 120 accounts, %d accounts, %d cash-book rows, %d sales / "
                        "the same sums by one GROUP BY per source (fastest runs): %.2fx (%.1f ms; target <= 3x)\n",
                        BenchContas, BenchLancamentos, BenchVendas, dre / aMao, dre);
            LinhaTabela(linha, dre / aMao, "<= 3x", dre / aMao <= 3.0, dre);
            return dre / aMao <= 3.0 ? 0 : 1;
        }
        std::printf("ratio not available\n");
        LinhaTabela(linha, 0, "<= 3x");
        return 1;
    });
}
