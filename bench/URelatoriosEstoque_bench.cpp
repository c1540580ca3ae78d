// The stock ABC curve over 100,000 products and 1,000,000 movement items of one month (the
// ranking and its total, as the window computes them) against a bare GROUP BY of the same net
// quantities per product read in full. Prints the ratio.
#include "core/Exception.h"
#include "core/UConexao.h"
#include "stock/URelatoriosEstoque.h"

#include "BenchSupport.h"
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int BenchProdutos = 100000;
constexpr int BenchMovimentos = 100000;
constexpr int BenchItens = 1000000;

std::unique_ptr<TConexao> g_conexao;
QString g_database;

bool Exec(const QString &sql)
{
    return BenchSupport::Exec(*g_conexao, sql);
}

bool Prepare()
{
    g_database = QStringLiteral("kb_curvaabc_%1").arg(QCoreApplication::applicationPid());
    if (!BenchSupport::CriarBase(g_conexao, g_database)) {
        return false;
    }
    // Products in two groups of goods; movements of January 2026, most of them effective, two in
    // three entries; items spread over the products. The generated rows skip the stock
    // triggers: the curve reads the items themselves.
    const bool ok =
        Exec(QStringLiteral("SET @exec_trigger = 1")) &&
        Exec(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo) VALUES "
                            "(2, 'RACOES', 'P', '00'), (3, 'ACESSORIOS', 'P', '00')")) &&
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, status, nome, un, valVenda, "
                            "valAquisicao, tpManufatura) SELECT seq, 2 + seq % 2, 'A', CONCAT('PRODUTO ', seq), 'UN', "
                            "10 + seq % 300, 5 + seq % 100, 'T' FROM seq_1_to_%1")
                 .arg(BenchProdutos)) &&
        Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, tpNota, dtMovimentacao, "
                            "hrMovimentacao, dtEmissao) SELECT seq, IF(seq % 10 = 0, 'C', 'E'), IF(seq % 3 = 0, 'S', "
                            "'E'), 'NFe', '2026-01-01' + INTERVAL (seq % 31) DAY, '10:00:00', '2026-01-01' FROM "
                            "seq_1_to_%1")
                 .arg(BenchMovimentos)) &&
        Exec(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, idEstoque, cancelado) "
                            "SELECT 1 + seq % %1, 1 + seq DIV %1, 1 + (seq * 7919) % %2, 1 + seq % 5, 1, "
                            "IF(seq % 50 = 0, 'S', 'N') FROM seq_0_to_%3")
                 .arg(BenchMovimentos)
                 .arg(BenchProdutos)
                 .arg(BenchItens - 1)) &&
        Exec(QStringLiteral("SET @exec_trigger = NULL")) &&
        Exec(QStringLiteral("ANALYZE TABLE produtos, itens, movimentacao"));
    return BenchSupport::Confirmar(*g_conexao) && ok;
}

void Cleanup()
{
    BenchSupport::DescartarBase(g_conexao, g_database);
}

TFiltroCurvaAbc Filtro()
{
    TFiltroCurvaAbc f;
    f.Inicio = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    f.Fim = QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59));
    f.Exibidos = 10;
    return f;
}

void BM_Curva(benchmark::State &state)
{
    for (auto _ : state) {
        try {
            const QList<TLinhaCurvaAbc> linhas = CalcularCurvaAbc(*g_conexao, Filtro());
            if (linhas.size() != 11) {
                state.SkipWithError("the curve has not 10 products and Outros");
                break;
            }
            benchmark::DoNotOptimize(linhas);
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

// The same net quantities per product from one aggregate, every row read.
void BM_Direto(benchmark::State &state)
{
    const QString sql = QStringLiteral(
        "SELECT i.idProduto, SUM(IF(m.modoMov = 'E', 1, -1) * i.qtde) FROM itens i JOIN movimentacao m ON "
        "m.idMovimentacao = i.idMovimentacao WHERE m.stMov = 'E' AND i.cancelado = 'N' AND m.dtMovimentacao "
        "BETWEEN '2026-01-01' AND '2026-01-31' GROUP BY i.idProduto");
    for (auto _ : state) {
        QSqlQuery q(g_conexao->Db());
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            state.SkipWithError(qPrintable(q.lastError().text()));
            break;
        }
        int n = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(1));
            ++n;
        }
        if (n == 0) {
            state.SkipWithError("no rows");
            break;
        }
    }
}

BENCHMARK(BM_Curva)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Direto)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const double curva = reporter.TimeOf("BM_Curva");
        const double direto = reporter.TimeOf("BM_Direto");
        const char *const linha = "stock ABC curve / bare GROUP BY";
        if (curva <= 0 || direto <= 0) {
            LinhaTabela(linha, 0, "<= 2x");
            return 1;
        }
        LinhaTabela(linha, curva / direto, "<= 2x", curva / direto <= 2.0);
        std::printf("stock ABC curve (10 products and Outros, %d products, %d items) / bare GROUP BY of the net "
                    "quantities (fastest runs): %.2fx\n",
                    BenchProdutos, BenchItens, curva / direto);
        if (curva / direto > 2.0) {
            std::printf("above the target (2x)\n");
            return 1;
        }
        return 0;
    });
}
