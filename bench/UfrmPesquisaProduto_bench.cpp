// The counter's product search window on a grown shop, at 1x and 10x (LojaCrescida.h, with one
// price table holding every tenth product): its search for a three-letter term, for a two-word
// pattern, for a term found only inside words of names late in their order and for two common
// words whose products meet late in the name order (each word in one product in eight or five,
// both in one in forty), as the window runs it (statement, bound pattern, its first page into its
// list and grid), against the same statement with the same page run bare through QSqlQuery with
// every column read, on the same connection in the same run. Prints each ratio, the first page's
// time at 10x (target under 100 ms) and its growth from 1x to 10x (target under 2x).
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "registries/UPesquisaProduto.h"
#include "registries/ui/UfrmPesquisaProduto.h"

#include "BenchSupport.h"
#include "LojaCrescida.h"
#include <QApplication>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int BenchNTermos = 5;
const QString BenchTermos[BenchNTermos] = {QStringLiteral("GAT"), QStringLiteral("RACAO CAO"), QStringLiteral("IFUGO"),
                                           QStringLiteral("SHAMPOO GATO"), QStringLiteral("SHAMPOO ROEDOR")};

std::unique_ptr<TConexao> g_conexoes[2];
QString g_bases[2];
int g_linhas[2][BenchNTermos] = {}; // [size][term]

bool Prepare()
{
    for (int i = 0; i < 2; ++i) {
        g_bases[i] = QStringLiteral("kb_pesqprod_%1_%2").arg(QCoreApplication::applicationPid()).arg(i);
        if (!BenchSupport::CriarBase(g_conexoes[i], g_bases[i])) {
            return false;
        }
        TConexao &c = *g_conexoes[i];
        const int produtos = LojaCrescida::Produtos() * LojaCrescida::Fatores[i];
        using BenchSupport::Exec;
        const bool ok =
            LojaCrescida::GerarProdutos(c, produtos) &&
            Exec(c, QStringLiteral("INSERT INTO tabela_precos (idTabelaPreco, nome, status) VALUES (1, 'ATACADO', "
                                   "'A')")) &&
            Exec(c, QStringLiteral("INSERT INTO precos (idTabelaPreco, idProduto, valVenda, qtde) "
                                   "SELECT 1, seq, 9 + seq % 280, 1 FROM seq_1_to_%1 WHERE seq % 10 = 0")
                        .arg(produtos)) &&
            Exec(c, QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('01', "
                                   "'DINHEIRO', 1)")) &&
            Exec(c, QStringLiteral("INSERT INTO plano_vendas (idPlanoVenda, nome, entradaMin, descontoMax, "
                                   "acrescimoMax, intervalo, codTipoPgEnt, codTipoPgPar) VALUES (1, 'PRAZO', 20, "
                                   "10, 5, '30', '01', '01')")) &&
            Exec(c, QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES "
                                   "('INFOGERAL', 'IDPRECOPADRAOVENDA', '1')")) &&
            Exec(c, QStringLiteral("ANALYZE TABLE produtos, produtos_estoque, precos"));
        if (!BenchSupport::Confirmar(c) || !ok) {
            return false;
        }
    }
    return true;
}

void Cleanup()
{
    for (int i = 0; i < 2; ++i) {
        BenchSupport::DescartarBase(g_conexoes[i], g_bases[i]);
    }
}

// The window's search for the text as typed into its grid and searched at once.
void Janela(benchmark::State &state, int tamanho, int termo)
{
    TfrmPesquisaProduto janela;
    janela.fConector = g_conexoes[tamanho].get();
    janela.Execute();
    for (auto _ : state) {
        janela.edtConsulta->setText(BenchTermos[termo]);
        janela.Timer1Timer();
    }
    g_linhas[tamanho][termo] = janela.zqPesquisa->RecordCount();
    if (g_linhas[tamanho][termo] <= 0) {
        state.SkipWithError("the window showed no rows");
    }
    state.counters["linhas"] = janela.zqPesquisa->RecordCount();
}

// The same statements and page bare: the candidates, then the page's statement with the pattern
// and the table bound, every column read.
void Direto(benchmark::State &state, int tamanho, int termo, bool plano = false)
{
    const QString padrao = PadraoPesquisa(BenchTermos[termo], false).Padrao;
    int linhas = 0;
    for (auto _ : state) {
        // The candidates' statements are already bare; then the page's statement over them.
        // `plano`: the whole pattern over every product, the search before the suffixes.
        const TCandidatosPesquisa candidatos =
            plano ? TCandidatosPesquisa{}
                  : CandidatosPesquisaProduto(*g_conexoes[tamanho], BenchTermos[termo], false,
                                              TfrmPesquisaProduto::LinhasPorPagina);
        QStringList nomes;
        const QString sql =
            SQLNamedToPositional((MontarSQLPesquisaProduto(&candidatos)
                                  << QStringLiteral("LIMIT %1").arg(TfrmPesquisaProduto::LinhasPorPagina))
                                     .join(QLatin1Char('\n')),
                                 &nomes);
        QSqlQuery q(g_conexoes[tamanho]->Db());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(sql);
        // The price table and the search switch are both 1; every other name is the pattern.
        for (const QString &n : nomes) {
            q.addBindValue(n.compare(QLatin1String("padrao"), Qt::CaseInsensitive) == 0 ? QVariant(padrao)
                                                                                        : QVariant(1));
        }
        if (!q.exec()) {
            state.SkipWithError(qPrintable(q.lastError().text()));
            break;
        }
        linhas = 0;
        qsizetype chars = 0;
        const int colunas = q.record().count();
        while (q.next()) {
            ++linhas;
            for (int c = 0; c < colunas; ++c) {
                chars += q.value(c).toString().size();
            }
        }
        benchmark::DoNotOptimize(chars);
    }
    if (linhas != g_linhas[tamanho][termo]) {
        state.SkipWithError("the bare statement's rows differ from the window's");
    }
    state.counters["linhas"] = linhas;
}

void BM_Janela(benchmark::State &s, int tamanho, int termo)
{
    Janela(s, tamanho, termo);
}
void BM_Direto(benchmark::State &s, int tamanho, int termo)
{
    Direto(s, tamanho, termo);
}
void BM_Plano(benchmark::State &s, int tamanho, int termo)
{
    Direto(s, tamanho, termo, true);
}
// Each term's window before its bare side, which compares its rows with the window's.
#define UfrmPesquisaProduto_BENCH_LADOS(nome, tamanho, termo)                                                          \
    BENCHMARK_CAPTURE(BM_Janela, nome, tamanho, termo)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);  \
    BENCHMARK_CAPTURE(BM_Direto, nome, tamanho, termo)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)
UfrmPesquisaProduto_BENCH_LADOS(Termo_1x, 0, 0);
UfrmPesquisaProduto_BENCH_LADOS(Palavras_1x, 0, 1);
UfrmPesquisaProduto_BENCH_LADOS(MeioPalavra_1x, 0, 2);
UfrmPesquisaProduto_BENCH_LADOS(ComunsGato_1x, 0, 3);
UfrmPesquisaProduto_BENCH_LADOS(ComunsRoedor_1x, 0, 4);
UfrmPesquisaProduto_BENCH_LADOS(Termo_10x, 1, 0);
UfrmPesquisaProduto_BENCH_LADOS(Palavras_10x, 1, 1);
UfrmPesquisaProduto_BENCH_LADOS(MeioPalavra_10x, 1, 2);
UfrmPesquisaProduto_BENCH_LADOS(ComunsGato_10x, 1, 3);
UfrmPesquisaProduto_BENCH_LADOS(ComunsRoedor_10x, 1, 4);
#undef UfrmPesquisaProduto_BENCH_LADOS
// Last: each compares its rows with the window's.
BENCHMARK_CAPTURE(BM_Plano, Termo_1x, 0, 0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Plano, Palavras_1x, 0, 1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Plano, MeioPalavra_1x, 0, 2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Plano, ComunsGato_1x, 0, 3)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Plano, ComunsRoedor_1x, 0, 4)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Plano, Termo_10x, 1, 0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Plano, Palavras_10x, 1, 1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Plano, MeioPalavra_10x, 1, 2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Plano, ComunsGato_10x, 1, 3)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Plano, ComunsRoedor_10x, 1, 4)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main<QApplication>(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        int rc = 0;
        const struct
        {
            const char *nome;  // the benchmarks' middle part
            const char *linha; // the table's words
        } casos[BenchNTermos] = {{"Termo", "search of one term"},
                                 {"Palavras", "search of several words"},
                                 {"MeioPalavra", "search of a term inside words"},
                                 {"ComunsGato", "search of two common words (SHAMPOO GATO)"},
                                 {"ComunsRoedor", "search of two common words (SHAMPOO ROEDOR)"}};
        for (int t = 0; t < BenchNTermos; ++t) {
            const auto tempo = [&](const char *lado, const char *tamanho) {
                return reporter.TimeOf(std::string("BM_") + lado + "/" + casos[t].nome + "_" + tamanho);
            };
            const double janela[2] = {tempo("Janela", "1x"), tempo("Janela", "10x")};
            const double direto[2] = {tempo("Direto", "1x"), tempo("Direto", "10x")};
            const std::string primeira = std::string(casos[t].linha) + " first page 10x / bare";
            const std::string crescimento = std::string(casos[t].linha) + " growth 1x to 10x";
            if (janela[0] <= 0 || janela[1] <= 0 || direto[0] <= 0 || direto[1] <= 0) {
                LinhaTabela(primeira.c_str(), 0, "< 100 ms");
                LinhaTabela(crescimento.c_str(), 0, "< 2x");
                rc = 1;
                continue;
            }
            for (int i = 0; i < 2; ++i) {
                std::printf("TfrmPesquisaProduto search \"%s\" over %d products: first page %.1f ms (%d rows), "
                            "bare statement %.1f ms: %.2fx\n",
                            qPrintable(BenchTermos[t]), LojaCrescida::Produtos() * LojaCrescida::Fatores[i], janela[i],
                            g_linhas[i][t], direto[i], janela[i] / direto[i]);
            }
            const double plano[2] = {tempo("Plano", "1x"), tempo("Plano", "10x")};
            std::printf("the whole pattern over every product (before the suffixes): %.1f ms at 1x, %.1f ms at 10x\n",
                        plano[0], plano[1]);
            const double cresce = janela[1] / janela[0];
            std::printf("growth from 1x to 10x: %.2fx (bare statement %.2fx)\n", cresce, direto[1] / direto[0]);
            const bool ok = janela[1] < 100.0 && cresce < 2.0;
            LinhaTabela(primeira.c_str(), janela[1] / direto[1], "< 100 ms", janela[1] < 100.0, janela[1]);
            LinhaTabela(crescimento.c_str(), cresce, "< 2x", cresce < 2.0);
            if (!ok) {
                rc = 1;
            }
        }
        return rc;
    });
}
