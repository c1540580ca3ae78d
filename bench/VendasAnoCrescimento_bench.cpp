// The detailed "sales of a period" report of a whole year at two sizes of generated data: a
// tenth of a grown shop (20,000 sales a year, three items each, 30,000 products, 10,000
// persons) and the grown shop (ten times that), each in its own database. The report's two
// statements (the sales, then the items of the period) are opened as the report opens them and
// walked by sale, every printed field read, beside one joined SELECT of the same rows read bare
// in the same run. Prints each size's ratio and the growth of both sides from 1x to 10x.
// KELMORA_BENCH_FRACAO=N divides every size by N (a quick run while developing).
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

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int BenchVendasAno = 20000;
constexpr int BenchItensPorVenda = 3;
constexpr int BenchProdutos = 30000;
constexpr int BenchPessoas = 10000;
constexpr std::array<int, 2> BenchFatores{1, 10};
const QDateTime BenchInicio(QDate(2025, 1, 1), QTime(0, 0));
const QDateTime BenchFim(QDate(2025, 12, 31), QTime(23, 59, 59));

struct TBase
{
    std::unique_ptr<TConexao> conexao;
    QString database;
    qint64 vendas = 0;
};

std::array<TBase, 2> g_bases;
std::unique_ptr<QTemporaryDir> g_dir;
int g_fracao = 1;

int Escala(int n, int fator)
{
    return std::max(1, n * fator / g_fracao);
}

using BenchSupport::Exec;

// A year of sales from 2025-01-01 on, evenly spread, one in twenty cancelled.
bool Gerar(TBase &b, int fator)
{
    TConexao &c = *b.conexao;
    const int vendas = Escala(BenchVendasAno, fator);
    const int produtos = Escala(BenchProdutos, fator);
    const int pessoas = Escala(BenchPessoas, fator);
    const int passo = std::max(1, 365 * 86400 / vendas);
    const bool ok =
        Exec(c, QStringLiteral("INSERT IGNORE INTO pessoas (idPessoa, razaoSocial, tel, cel) SELECT seq, "
                               "CONCAT('CLIENTE ', seq), '1133334444', '11999998888' FROM seq_1_to_%1")
                    .arg(pessoas)) &&
        Exec(c, QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao) VALUES ('01', 'DINHEIRO')")) &&
        Exec(c, QStringLiteral("INSERT IGNORE INTO plano_vendas (idPlanoVenda, nome, entradaMin, codTipoPgEnt, "
                               "codTipoPgPar) VALUES (1, 'A VISTA', 100, '01', '01')")) &&
        Exec(c, QStringLiteral("INSERT IGNORE INTO grupo_produtos (idgrupoProduto, descricao) VALUES (1, 'RACOES')")) &&
        Exec(c, QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, pImpVenda) SELECT seq, "
                               "1, CONCAT('PRODUTO ', seq), 'UN', 8 FROM seq_1_to_%1")
                    .arg(produtos)) &&
        Exec(c, QStringLiteral("INSERT INTO vendas (idVenda, status, dtVenda, hrVenda, idCliente, idVendedor, "
                               "idPlanoVenda, subtotal, vDesconto, pDesconto, vTotal, comissao, vEntrada, "
                               "qtdeParcelas, vParcela) SELECT seq, IF(seq % 20 = 0, 'C', 'F'), "
                               "DATE(TIMESTAMP('2025-01-01') + INTERVAL seq * %2 SECOND), "
                               "TIME(TIMESTAMP('2025-01-01') + INTERVAL seq * %2 SECOND), 1 + seq % %3, "
                               "1 + seq % 7, 1, 31.5, 1.5, 4.76, 30, 1.5, 30, 1, 30 FROM seq_1_to_%1")
                    .arg(vendas)
                    .arg(passo)
                    .arg(pessoas)) &&
        Exec(c, QStringLiteral("INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, qtde, valUn, "
                               "vDesconto, vTotal, cancelado, vAquisicao, custoUn) SELECT v.seq, i.seq, "
                               "1 + (v.seq * 7 + i.seq) % %3, 'PRODUTO', 1, 10.5, 0.5, 10, "
                               "IF(i.seq = 3 AND v.seq % 11 = 0, 'S', 'N'), 4.25, 0.75 FROM seq_1_to_%1 v "
                               "JOIN seq_1_to_%2 i")
                    .arg(vendas)
                    .arg(BenchItensPorVenda)
                    .arg(produtos)) &&
        Exec(c, QStringLiteral("ANALYZE TABLE vendas, itens_vendas, produtos, pessoas"));
    if (!ok || !BenchSupport::Confirmar(c)) {
        return false;
    }
    QSqlQuery q(c.Db());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE status = 'F' AND vTotal > 0 AND dtVenda "
                               "BETWEEN '2025-01-01' AND '2025-12-31'")) ||
        !q.next()) {
        return false;
    }
    b.vendas = q.value(0).toLongLong();
    std::printf("%lld finished sales in the year measured (x%d)\n", static_cast<long long>(b.vendas), fator);
    return b.vendas > 0;
}

bool Prepare()
{
    g_fracao = std::max(1, BenchSupport::Env("KELMORA_BENCH_FRACAO", QStringLiteral("1")).toInt());
    g_dir = std::make_unique<QTemporaryDir>();
    qputenv("KELMORA_HOME", g_dir->path().toUtf8());
    for (size_t k = 0; k < g_bases.size(); ++k) {
        TBase &b = g_bases[k];
        b.database = QStringLiteral("kb_vendasano%1_%2").arg(BenchFatores[k]).arg(QCoreApplication::applicationPid());
        if (!BenchSupport::CriarBase(b.conexao, b.database) || !Gerar(b, BenchFatores[k])) {
            return false;
        }
    }
    return true;
}

void Cleanup()
{
    for (TBase &b : g_bases) {
        BenchSupport::DescartarBase(b.conexao, b.database);
    }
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
void BM_Relatorio(benchmark::State &state, int base)
{
    TBase &b = g_bases[base];
    const TFiltroVendasPeriodo f = Filtro();
    for (auto _ : state) {
        qsizetype lido = 0;
        qint64 vendas = 0;
        qint64 itensLidos = 0;
        try {
            // Read once, forward, as the report reads them.
            TDataSet v(b.conexao.get());
            v.UniDirectional = true;
            AbrirSqlRelatorio(v, SqlVendasPeriodo(f));
            TDataSet i(b.conexao.get());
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
        if (vendas != b.vendas || itensLidos != vendas * BenchItensPorVenda) {
            state.SkipWithError("the report read other rows");
            break;
        }
        benchmark::DoNotOptimize(lido);
    }
    b.conexao->Rollback();
}

// The floor: the year's sales with their items in one joined SELECT by sale, every column read
// bare, the items left in the order the server gives them.
void BM_Direto(benchmark::State &state, int base)
{
    TBase &b = g_bases[base];
    for (auto _ : state) {
        QSqlQuery q(b.conexao->Db());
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
        if (linhas != b.vendas * BenchItensPorVenda) {
            state.SkipWithError("the bare SELECT read other rows");
            break;
        }
        benchmark::DoNotOptimize(lido);
    }
    b.conexao->Rollback();
}

BENCHMARK_CAPTURE(BM_Direto, x1, 0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Relatorio, x1, 0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Direto, x10, 1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Relatorio, x10, 1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        // The map is ordered: "x1" comes before "x10", so each prefix finds its own.
        const double rel1 = reporter.TimeOf("BM_Relatorio/x1");
        const double rel10 = reporter.TimeOf("BM_Relatorio/x10");
        const double direto1 = reporter.TimeOf("BM_Direto/x1");
        const double direto10 = reporter.TimeOf("BM_Direto/x10");
        const bool medido = rel1 > 0 && rel10 > 0 && direto1 > 0 && direto10 > 0;
        const double razao1 = medido ? rel1 / direto1 : 0;
        const double razao10 = medido ? rel10 / direto10 : 0;
        const double vendas = g_bases[0].vendas > 0 ? double(g_bases[1].vendas) / double(g_bases[0].vendas) : 0;
        const double crescimento = medido ? rel10 / rel1 : 0;
        const double limite = vendas * 1.1;
        bool ok =
            LinhaTabela("detailed sales of a year, 1x shop / one joined SELECT", razao1, "<= 2x", razao1 <= 2.0, rel1);
        ok = LinhaTabela("detailed sales of a year, 10x shop / one joined SELECT", razao10, "<= 2x", razao10 <= 2.0,
                         rel10) &&
             ok;
        char alvo[48];
        std::snprintf(alvo, sizeof alvo, "<= %.1fx (sales x1.1)", limite);
        ok = LinhaTabela("detailed sales of a year, growth from 1x to 10x", crescimento, alvo, crescimento <= limite) &&
             ok;
        if (!medido) {
            return 1;
        }
        std::printf("detailed sales of 2025: %lld sales at 1x, %lld at 10x: %.1f ms and %.1f ms (growth %.2fx); bare "
                    "%.1f ms and %.1f ms (growth %.2fx); sales grew %.2fx\n",
                    static_cast<long long>(g_bases[0].vendas), static_cast<long long>(g_bases[1].vendas), rel1, rel10,
                    crescimento, direto1, direto10, direto10 / direto1, vendas);
        return ok ? 0 : 1;
    });
}
