// The counter's product search window on a grown shop, at 1x and 10x (LojaCrescida.h, with one
// price table holding every tenth product): its search for a three-letter term, for a two-word
// pattern and for a term found only inside words of names late in their order, as the window runs it (statement, bound
// pattern, its first page into its list and grid), against the same statement with the same page run bare through
// QSqlQuery with every column read, on the same connection in the same run. Prints each ratio, the first page's time at
// 10x (target under 100 ms) and its growth from 1x to 10x (target under 2x).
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

const QString BenchTermos[3] = {QStringLiteral("GAT"), QStringLiteral("RACAO CAO"), QStringLiteral("IFUGO")};

std::unique_ptr<TConexao> g_conexoes[2];
QString g_bases[2];
int g_linhas[2][3] = {{0, 0, 0}, {0, 0, 0}}; // [size][term]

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

void BM_Janela_Termo_1x(benchmark::State &s)
{
    Janela(s, 0, 0);
}
void BM_Direto_Termo_1x(benchmark::State &s)
{
    Direto(s, 0, 0);
}
void BM_Janela_Palavras_1x(benchmark::State &s)
{
    Janela(s, 0, 1);
}
void BM_Direto_Palavras_1x(benchmark::State &s)
{
    Direto(s, 0, 1);
}
void BM_Janela_MeioPalavra_1x(benchmark::State &s)
{
    Janela(s, 0, 2);
}
void BM_Direto_MeioPalavra_1x(benchmark::State &s)
{
    Direto(s, 0, 2);
}
void BM_Janela_Termo_10x(benchmark::State &s)
{
    Janela(s, 1, 0);
}
void BM_Direto_Termo_10x(benchmark::State &s)
{
    Direto(s, 1, 0);
}
void BM_Janela_Palavras_10x(benchmark::State &s)
{
    Janela(s, 1, 1);
}
void BM_Direto_Palavras_10x(benchmark::State &s)
{
    Direto(s, 1, 1);
}
void BM_Janela_MeioPalavra_10x(benchmark::State &s)
{
    Janela(s, 1, 2);
}
void BM_Direto_MeioPalavra_10x(benchmark::State &s)
{
    Direto(s, 1, 2);
}

void BM_Plano_1x(benchmark::State &s, int termo)
{
    Direto(s, 0, termo, true);
}
void BM_Plano_10x(benchmark::State &s, int termo)
{
    Direto(s, 1, termo, true);
}
BENCHMARK(BM_Janela_Termo_1x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Direto_Termo_1x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Janela_Palavras_1x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Direto_Palavras_1x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Janela_MeioPalavra_1x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Direto_MeioPalavra_1x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Janela_Termo_10x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Direto_Termo_10x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Janela_Palavras_10x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Direto_Palavras_10x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Janela_MeioPalavra_10x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Direto_MeioPalavra_10x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
// Last: each compares its rows with the window's.
BENCHMARK_CAPTURE(BM_Plano_1x, Termo, 0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Plano_1x, Palavras, 1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Plano_1x, MeioPalavra, 2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Plano_10x, Termo, 0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Plano_10x, Palavras, 1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Plano_10x, MeioPalavra, 2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main<QApplication>(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        int rc = 0;
        const struct
        {
            const char *nome;  // the benchmarks' middle part
            const char *linha; // the table's words
        } casos[] = {{"Termo", "search of one term"},
                     {"Palavras", "search of several words"},
                     {"MeioPalavra", "search of a term inside words"}};
        for (int t = 0; t < 3; ++t) {
            const auto tempo = [&](const char *lado, const char *tamanho) {
                return reporter.TimeOf(std::string("BM_") + lado + "_" + casos[t].nome + "_" + tamanho);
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
            const double plano[2] = {reporter.TimeOf(std::string("BM_Plano_1x/") + casos[t].nome),
                                     reporter.TimeOf(std::string("BM_Plano_10x/") + casos[t].nome)};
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
