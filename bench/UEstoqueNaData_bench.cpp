// The inventory at an instant for 5,000 products over 300,000 movement items with consumed
// components (the statement the window runs, every row read) against a bare GROUP BY that sums
// the same items per product. Prints the ratio.
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "reports/UEstoqueNaData.h"

#include "BenchSupport.h"
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int BenchProdutos = 5000;
constexpr int BenchMovimentos = 30000;
constexpr int BenchItens = 300000;

std::unique_ptr<TConexao> g_conexao;
QString g_database;

bool Exec(const QString &sql)
{
    return BenchSupport::Exec(*g_conexao, sql);
}

bool Prepare()
{
    g_database = QStringLiteral("kb_estoquedata_%1").arg(QCoreApplication::applicationPid());
    if (!BenchSupport::CriarBase(g_conexao, g_database)) {
        return false;
    }
    // Products in two groups; a year of movements, most of them emitted, two in three entries;
    // one item in ten consumes a component. The generated rows skip the stock triggers: the
    // report reads the items themselves.
    const bool ok =
        Exec(QStringLiteral("SET @exec_trigger = 1")) &&
        Exec(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo) VALUES "
                            "(2, 'RACOES', 'P', '00'), (3, 'ACESSORIOS', 'P', '00')")) &&
        Exec(QStringLiteral("INSERT INTO cfops (codCfop, descricao, estoque) VALUES ('5102', 'VENDA', 0), "
                            "('5949', 'OUTRA', 1)")) &&
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, status, nome, un, valCompra, "
                            "tpManufatura) SELECT seq, 2 + seq % 2, 'A', CONCAT('PRODUTO ', seq), 'UN', "
                            "5 + seq % 100, IF(seq % 20 = 0, 'P', 'T') FROM seq_1_to_%1")
                 .arg(BenchProdutos)) &&
        Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, tpNota, dtMovimentacao, "
                            "hrMovimentacao, dtEmissao) SELECT seq, IF(seq % 10 = 0, 'C', 'E'), IF(seq % 3 = 0, 'S', "
                            "'E'), 'NFe', '2026-01-01' + INTERVAL (seq % 365) DAY, IF(seq % 7 = 0, NULL, '10:00:00'), "
                            "'2026-01-01' FROM seq_1_to_%1")
                 .arg(BenchMovimentos)) &&
        Exec(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, idEstoque, codCfop, "
                            "cancelado) SELECT 1 + seq % %1, 1 + seq DIV %1, 1 + (seq * 7919) % %2, 1 + seq % 5, 1, "
                            "ELT(1 + seq % 3, NULL, '5102', '5949'), IF(seq % 50 = 0, 'S', 'N') FROM seq_0_to_%3")
                 .arg(BenchMovimentos)
                 .arg(BenchProdutos)
                 .arg(BenchItens - 1)) &&
        Exec(QStringLiteral("INSERT INTO itens_composicao (idItemComposicao, idMovimentacao, idMovimentacaoItem, "
                            "idEstoque, idProduto, qtde) SELECT i.idMovimentacaoItem, i.idMovimentacao, "
                            "i.idMovimentacaoItem, 1, 1 + (i.idProduto * 13) % %1, 2 FROM itens i WHERE "
                            "i.idMovimentacaoItem % 10 = 0")
                 .arg(BenchProdutos)) &&
        Exec(QStringLiteral("SET @exec_trigger = NULL")) &&
        Exec(QStringLiteral("ANALYZE TABLE produtos, itens, movimentacao, itens_composicao"));
    return BenchSupport::Confirmar(*g_conexao) && ok;
}

void Cleanup()
{
    BenchSupport::DescartarBase(g_conexao, g_database);
}

void BM_Inventario(benchmark::State &state)
{
    TFiltroSaldo f;
    f.Instante = QDateTime(QDate(2026, 9, 30), QTime(0, 0));
    const TSqlRelatorio sql = SqlInventario(f);
    for (auto _ : state) {
        try {
            TDataSet q(g_conexao.get());
            q.ReadOnly = true;
            q.SetSQL(sql.SQL);
            for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
                q.SetParam(it.key(), it.value());
            }
            q.Open();
            if (q.RecordCount() == 0) {
                state.SkipWithError("no rows");
                break;
            }
            benchmark::DoNotOptimize(q.RecordCount());
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

// The same items summed per product by one aggregate, every row read.
void BM_Direto(benchmark::State &state)
{
    const QString sql = QStringLiteral(
        "SELECT i.idProduto, SUM(IF(m.modoMov = 'E', 1, -1) * i.qtde) FROM itens i JOIN movimentacao m ON "
        "m.idMovimentacao = i.idMovimentacao WHERE m.stMov = 'E' AND i.cancelado = 'N' AND m.dtMovimentacao "
        "<= '2026-09-30' GROUP BY i.idProduto");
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

BENCHMARK(BM_Inventario)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Direto)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const double inventario = reporter.TimeOf("BM_Inventario");
        const double direto = reporter.TimeOf("BM_Direto");
        const char *const linha = "inventory at an instant / bare GROUP BY";
        if (inventario <= 0 || direto <= 0) {
            LinhaTabela(linha, 0, "<= 2x");
            return 1;
        }
        LinhaTabela(linha, inventario / direto, "<= 2x", inventario / direto <= 2.0);
        std::printf("inventory at an instant (%d products, %d items with components) / bare GROUP BY of the "
                    "items (fastest runs): %.2fx\n",
                    BenchProdutos, BenchItens, inventario / direto);
        return inventario / direto > 2.0 ? 1 : 0;
    });
}
