// The first page of a list screen of a grown shop, at 1x and 10x (LojaCrescida.h): the screen
// made, shown and its first page read, against the bare SQL of the same rows (the statement the
// screen ran, every column read) on the same connection in the same run. Prints each size's
// ratio, the first page's time at 10x (target under 100 ms) and its growth from 1x to 10x (target
// under 2x). Included by a benchmark's file after its ListaCrescida_Lista: the screen class
// (Tela), its dataset, the rows' generator and size, and the names printed.
#pragma once

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "database/UDM1.h"

#include "BenchSupport.h"
#include "LojaCrescida.h"
#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string ListaCrescida_Rotulo(const char *resto)
{
    return std::string(ListaCrescida_Lista::Rotulo) + resto;
}

QString g_bases[2];
std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<TDM1> g_dm;
int g_dmBase = -1;
QString g_sql[2]; // the statement each size's screen ran
int g_linhas[2] = {0, 0};

bool Prepare()
{
    g_dir = std::make_unique<QTemporaryDir>();
    qputenv("KELMORA_HOME", g_dir->path().toUtf8());
    for (int i = 0; i < 2; ++i) {
        g_bases[i] = QStringLiteral("%1_%2_%3")
                         .arg(QLatin1String(ListaCrescida_Lista::Base))
                         .arg(QCoreApplication::applicationPid())
                         .arg(i);
        std::unique_ptr<TConexao> c;
        const bool ok = BenchSupport::CriarBase(c, g_bases[i]) &&
                        ListaCrescida_Lista::Gerar(*c, ListaCrescida_Lista::Tamanho() * LojaCrescida::Fatores[i]) &&
                        BenchSupport::Confirmar(*c);
        if (!ok) {
            BenchSupport::DescartarBase(c, g_bases[i]);
            return false;
        }
    }
    return true;
}

void Cleanup()
{
    g_dm.reset();
    for (const QString &base : g_bases) {
        if (base.isEmpty()) {
            continue;
        }
        std::unique_ptr<TConexao> c = BenchSupport::NovaConexao(QString());
        try {
            c->Connect();
        } catch (const Exception &) {
            continue;
        }
        BenchSupport::DescartarBase(c, base);
    }
    g_dir.reset();
}

// The data module on the size's database (one at a time: the screens find it as DM1).
TDM1 *Modulo(int i)
{
    if (g_dmBase != i) {
        g_dm.reset();
        g_dm = BenchSupport::CriarModuloDados(g_bases[i]);
        g_dmBase = g_dm ? i : -1;
        DM1 = g_dm.get();
    }
    return g_dm.get();
}

void Tela(benchmark::State &state, int i)
{
    TDM1 *dm = Modulo(i);
    if (!dm) {
        state.SkipWithError("no data module");
        return;
    }
    int linhas = 0;
    for (auto _ : state) {
        ListaCrescida_Lista::Tela lista;
        lista.show();
        TDataSet *q = ListaCrescida_Lista::Dataset(*dm);
        linhas = q->Active() ? q->RecordCount() : -1;
        g_sql[i] = q->SQLText();
        lista.close();
    }
    if (linhas <= 0) {
        state.SkipWithError("the list showed no rows");
    }
    g_linhas[i] = linhas;
    state.counters["linhas"] = linhas;
}

// The statement the screen ran, bare: every column of every row read.
void Direto(benchmark::State &state, int i)
{
    TDM1 *dm = Modulo(i);
    if (!dm || g_sql[i].isEmpty()) {
        state.SkipWithError("the screen's statement is not known yet");
        return;
    }
    int linhas = 0;
    for (auto _ : state) {
        QSqlQuery q(dm->ZConnection->Db());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.exec(g_sql[i])) {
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
    if (linhas != g_linhas[i]) {
        state.SkipWithError("the bare statement's rows differ from the screen's");
    }
    state.counters["linhas"] = linhas;
}

void BM_Tela_1x(benchmark::State &s)
{
    Tela(s, 0);
}
void BM_Direto_1x(benchmark::State &s)
{
    Direto(s, 0);
}
void BM_Tela_10x(benchmark::State &s)
{
    Tela(s, 1);
}
void BM_Direto_10x(benchmark::State &s)
{
    Direto(s, 1);
}

BENCHMARK(BM_Tela_1x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Direto_1x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Tela_10x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Direto_10x)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main<QApplication>(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const double tela[2] = {reporter.TimeOf("BM_Tela_1x"), reporter.TimeOf("BM_Tela_10x")};
        const double direto[2] = {reporter.TimeOf("BM_Direto_1x"), reporter.TimeOf("BM_Direto_10x")};
        if (tela[0] <= 0 || tela[1] <= 0 || direto[0] <= 0 || direto[1] <= 0) {
            LinhaTabela(ListaCrescida_Rotulo(" first page 10x / bare").c_str(), 0, "<= 2x");
            LinhaTabela(ListaCrescida_Rotulo(" growth 1x to 10x").c_str(), 0, "< 2x");
            return 1;
        }
        for (int i = 0; i < 2; ++i) {
            std::printf("%s first page over %d %s: %.1f ms (%d rows), bare statement %.1f ms: %.2fx\n",
                        ListaCrescida_Lista::Classe, ListaCrescida_Lista::Tamanho() * LojaCrescida::Fatores[i],
                        ListaCrescida_Lista::Unidades, tela[i], g_linhas[i], direto[i], tela[i] / direto[i]);
        }
        const double crescimento = tela[1] / tela[0];
        std::printf("growth from 1x to 10x: %.2fx (bare statement %.2fx)\n", crescimento, direto[1] / direto[0]);
        const bool ok10 = tela[1] < 100.0;
        const bool okCresc = crescimento < 2.0;
        LinhaTabela(ListaCrescida_Rotulo(" first page 1x / bare").c_str(), tela[0] / direto[0], "", true, tela[0]);
        LinhaTabela(ListaCrescida_Rotulo(" first page 10x / bare").c_str(), tela[1] / direto[1], "< 100 ms", ok10,
                    tela[1]);
        LinhaTabela(ListaCrescida_Rotulo(" growth 1x to 10x").c_str(), crescimento, "< 2x", okCresc);
        return ok10 && okCresc ? 0 : 1;
    });
}
