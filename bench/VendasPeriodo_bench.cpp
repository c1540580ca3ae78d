// The detailed "sales of a period" report for one month of 5,000 sales (three items each) among
// 60,000 sales of a year: the report's two statements (the sales, then the items of the whole
// period, SqlVendasPeriodo and SqlItensVendasPeriodo) opened as the report opens them and every
// field it prints read, against one joined SELECT of the same rows read bare on the same
// connection. The old way, one items statement per sale, is measured beside them. Prints the ratio
// of the fastest runs (target: at most 2x) and the plan of the sales' statement.
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "reports/UVendasPeriodo.h"
#include "reports/ui/ULinhasRelatorio.h"

#include "BenchSupport.h"
#include "VendasPeriodoLeitura.h"
#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTime>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int BenchVendas = 60000; // a year, about 164 a day
constexpr int BenchItensPorVenda = 3;
const QDateTime BenchInicio(QDate(2025, 6, 1), QTime(0, 0));
const QDateTime BenchFim(QDate(2025, 6, 30), QTime(23, 59, 59));

std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<TConexao> g_conexao;
QString g_database;
qint64 g_vendasMes = 0;

using BenchSupport::Exec;

bool Prepare()
{
    g_dir = std::make_unique<QTemporaryDir>();
    qputenv("KELMORA_HOME", g_dir->path().toUtf8());
    g_database = QStringLiteral("kb_vendasperiodo_%1").arg(QCoreApplication::applicationPid());
    if (!BenchSupport::CriarBase(g_conexao, g_database)) {
        return false;
    }
    TConexao &c = *g_conexao;
    // One sale every 8 minutes and 46 seconds or so from 2025-01-01 on: June holds about 5,000.
    const bool ok =
        Exec(c, QStringLiteral("INSERT IGNORE INTO pessoas (idPessoa, razaoSocial, tel, cel) SELECT seq, "
                               "CONCAT('CLIENTE ', seq), '1133334444', '11999998888' FROM seq_1_to_500")) &&
        Exec(c, QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao) VALUES ('01', 'DINHEIRO')")) &&
        Exec(c, QStringLiteral("INSERT IGNORE INTO plano_vendas (idPlanoVenda, nome, entradaMin, codTipoPgEnt, "
                               "codTipoPgPar) VALUES (1, 'A VISTA', 100, '01', '01')")) &&
        Exec(c, QStringLiteral("INSERT IGNORE INTO grupo_produtos (idgrupoProduto, descricao) VALUES (1, 'RACOES')")) &&
        Exec(c, QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, pImpVenda) SELECT seq, "
                               "1, CONCAT('PRODUTO ', seq), 'UN', 8 FROM seq_1_to_2000")) &&
        Exec(c, QStringLiteral("INSERT INTO vendas (idVenda, status, dtVenda, hrVenda, idCliente, idVendedor, "
                               "idPlanoVenda, subtotal, vDesconto, pDesconto, vTotal, comissao, vEntrada, "
                               "qtdeParcelas, vParcela) SELECT seq, IF(seq % 20 = 0, 'C', 'F'), "
                               "DATE(TIMESTAMP('2025-01-01') + INTERVAL seq * 526 SECOND), "
                               "TIME(TIMESTAMP('2025-01-01') + INTERVAL seq * 526 SECOND), 1 + seq % 500, "
                               "1 + seq % 7, 1, 31.5, 1.5, 4.76, 30, 1.5, 30, 1, 30 FROM seq_1_to_%1")
                    .arg(BenchVendas)) &&
        Exec(c, QStringLiteral("INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, qtde, valUn, "
                               "vDesconto, vTotal, cancelado, vAquisicao, custoUn) SELECT v.seq, i.seq, "
                               "1 + (v.seq * 7 + i.seq) % 2000, 'PRODUTO', 1, 10.5, 0.5, 10, "
                               "IF(i.seq = 3 AND v.seq % 11 = 0, 'S', 'N'), 4.25, 0.75 FROM seq_1_to_%1 v "
                               "JOIN seq_1_to_%2 i")
                    .arg(BenchVendas)
                    .arg(BenchItensPorVenda)) &&
        Exec(c, QStringLiteral("ANALYZE TABLE vendas, itens_vendas, produtos, pessoas"));
    if (!ok || !BenchSupport::Confirmar(c)) {
        return false;
    }
    QSqlQuery q(c.Db());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE status = 'F' AND vTotal > 0 AND dtVenda "
                               "BETWEEN '2025-06-01' AND '2025-06-30'")) ||
        !q.next()) {
        return false;
    }
    g_vendasMes = q.value(0).toLongLong();
    std::printf("%lld finished sales in the month measured, %d sales in all\n", g_vendasMes, BenchVendas);
    return g_vendasMes > 4000;
}

void Cleanup()
{
    BenchSupport::DescartarBase(g_conexao, g_database);
    g_dir.reset();
}

TFiltroVendasPeriodo Filtro()
{
    TFiltroVendasPeriodo f;
    f.Inicio = BenchInicio;
    f.Fim = BenchFim;
    return f;
}

using VendasPeriodoLeitura::LerItem;
using VendasPeriodoLeitura::LerVenda;

// The report: its sales, then the items of the period in one statement, walked by sale.
void BM_RelatorioDoMes(benchmark::State &state)
{
    const TFiltroVendasPeriodo f = Filtro();
    for (auto _ : state) {
        qsizetype lido = 0;
        qint64 vendas = 0;
        qint64 itensLidos = 0;
        try {
            // Read once, forward, as the report reads them.
            TDataSet v(g_conexao.get());
            v.UniDirectional = true;
            AbrirSqlRelatorio(v, SqlVendasPeriodo(f));
            TDataSet i(g_conexao.get());
            i.UniDirectional = true;
            AbrirSqlRelatorio(i, SqlItensVendasPeriodo(f));
            for (v.First(); !v.Eof(); v.Next()) {
                ++vendas;
                lido += LerVenda(v);
                const qint64 id = v.FieldByName(QStringLiteral("idVenda"))->AsInt64();
                for (const TItemVendaPeriodo &item : ItensDaVendaPeriodo(i, id)) {
                    lido += LerItem(item);
                    ++itensLidos;
                }
            }
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        if (vendas != g_vendasMes || itensLidos != vendas * BenchItensPorVenda) {
            state.SkipWithError("the report read other rows");
            break;
        }
        benchmark::DoNotOptimize(lido);
    }
    g_conexao->Rollback();
    state.SetItemsProcessed(state.iterations() * g_vendasMes);
}

// The report as it was: one items statement per sale.
void BM_RelatorioUmaConsultaPorVenda(benchmark::State &state)
{
    const TFiltroVendasPeriodo f = Filtro();
    for (auto _ : state) {
        qsizetype lido = 0;
        qint64 itensLidos = 0;
        try {
            TDataSet v(g_conexao.get());
            AbrirSqlRelatorio(v, SqlVendasPeriodo(f));
            for (v.First(); !v.Eof(); v.Next()) {
                lido += LerVenda(v);
                TDataSet i(g_conexao.get());
                AbrirSqlRelatorio(i, SqlItensVendasPeriodo(v.FieldByName(QStringLiteral("idVenda"))->AsInt64()));
                for (i.First(); !i.Eof(); i.Next()) {
                    lido += LerItem(i);
                    ++itensLidos;
                }
            }
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        if (itensLidos != g_vendasMes * BenchItensPorVenda) {
            state.SkipWithError("the report read other rows");
            break;
        }
        benchmark::DoNotOptimize(lido);
    }
    g_conexao->Rollback();
    state.SetItemsProcessed(state.iterations() * g_vendasMes);
}

// The floor: the month's sales with their items in one joined SELECT by sale, every column read
// bare, the items left in the order the server gives them.
void BM_SelectUnico(benchmark::State &state)
{
    for (auto _ : state) {
        QSqlQuery q(g_conexao->Db());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(QStringLiteral(
            "SELECT v.idVenda, v.dtVenda, v.idCliente, c.razaoSocial, c.tel, c.cel, pl.nome, v.vTotal, v.vDesconto, "
            "v.pDesconto, v.vEntrada, v.qtdeParcelas, v.vParcela, v.comissao, iv.idItem, pr.nome, pr.un, iv.qtde, "
            "iv.valUn, iv.vDesconto, iv.vTotal, iv.vAquisicao, iv.custoUn, pr.pImpVenda FROM vendas v "
            "LEFT JOIN pessoas c ON c.idPessoa = v.idCliente LEFT JOIN plano_vendas pl ON pl.idPlanoVenda = "
            "v.idPlanoVenda JOIN itens_vendas iv ON iv.idVenda = v.idVenda LEFT JOIN produtos pr ON pr.idProduto = "
            "iv.idProduto WHERE v.status = 'F' AND v.vTotal > 0 AND v.dtVenda >= ? AND v.dtVenda < ? "
            "ORDER BY v.idVenda"));
        q.addBindValue(BenchInicio.date());
        q.addBindValue(BenchFim.date().addDays(1));
        if (!q.exec()) {
            state.SkipWithError(qPrintable(q.lastError().text()));
            break;
        }
        const int colunas = q.record().count();
        qsizetype lido = 0;
        qint64 linhas = 0;
        while (q.next()) {
            for (int k = 0; k < colunas; ++k) {
                lido += q.value(k).toString().size();
            }
            ++linhas;
        }
        if (linhas != g_vendasMes * BenchItensPorVenda) {
            state.SkipWithError("the bare SELECT read other rows");
            break;
        }
        benchmark::DoNotOptimize(lido);
    }
    g_conexao->Rollback();
    state.SetItemsProcessed(state.iterations() * g_vendasMes);
}

BENCHMARK(BM_SelectUnico)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_RelatorioDoMes)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_RelatorioUmaConsultaPorVenda)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

// How the server reads the sales of the month.
void Plano()
{
    TSqlRelatorio sql = SqlVendasPeriodo(Filtro());
    QString texto = sql.SQL.join(QLatin1Char('\n'));
    texto.replace(QStringLiteral(":inicio"), QStringLiteral("'2025-06-01 00:00:00'"));
    texto.replace(QStringLiteral(":fim"), QStringLiteral("'2025-06-30 23:59:59'"));
    QSqlQuery q(g_conexao->Db());
    if (!q.exec(QStringLiteral("EXPLAIN ") + texto)) {
        return;
    }
    while (q.next()) {
        const QSqlRecord r = q.record();
        if (r.value(QStringLiteral("table")).toString() == QLatin1String("v")) {
            std::printf("plan of the sales: type=%s key=%s rows=%s\n",
                        qPrintable(r.value(QStringLiteral("type")).toString()),
                        qPrintable(r.value(QStringLiteral("key")).toString()),
                        qPrintable(r.value(QStringLiteral("rows")).toString()));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        Plano();
        const double piso = reporter.TimeOf("BM_SelectUnico");
        const double relatorio = reporter.TimeOf("BM_RelatorioDoMes");
        const double antigo = reporter.TimeOf("BM_RelatorioUmaConsultaPorVenda");
        const char *const linha = "sales of a period, a month detailed / one joined SELECT";
        if (piso <= 0 || relatorio <= 0) {
            std::printf("ratio not available\n");
            LinhaTabela(linha, 0, "<= 2x");
            return 1;
        }
        LinhaTabela(linha, relatorio / piso, "<= 2x", relatorio / piso <= 2.0, relatorio);
        if (antigo > 0) {
            LinhaTabela("the same with one items statement per sale", antigo / piso);
        }
        std::printf("detailed sales of a month (%lld sales) / one joined SELECT (fastest runs): %.2fx (%.1f ms; "
                    "target <= 2x); one items statement per sale: %.2fx\n",
                    g_vendasMes, relatorio / piso, relatorio, antigo > 0 ? antigo / piso : 0.0);
        return relatorio / piso <= 2.0 ? 0 : 1;
    });
}
