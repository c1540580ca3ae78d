// The price-check terminal file (PRICETAB.TXT) and the label scales' load file (CADASTRO.TXT)
// for 300,000 products, each against a bare SELECT of the same columns whose rows are written
// line by line to a file in the same run. Prints both ratios; the target is at most 2x.
#include "core/Exception.h"
#include "core/UConexao.h"
#include "stock/UArqProdutos.h"
#include "stock/uTerminalConsulta.h"

#include "BenchSupport.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int BenchProdutos = 300000;

std::unique_ptr<TConexao> g_conexao;
QString g_database;
std::unique_ptr<QTemporaryDir> g_pasta;

bool Exec(const QString &sql)
{
    return BenchSupport::Exec(*g_conexao, sql);
}

bool Prepare()
{
    g_pasta = std::make_unique<QTemporaryDir>();
    g_database = QStringLiteral("kb_carga_%1").arg(QCoreApplication::applicationPid());
    if (!g_pasta->isValid() || !BenchSupport::CriarBase(g_conexao, g_database)) {
        return false;
    }
    // One product in twenty inactive; every active one has a barcode and goes to the scale.
    const bool ok =
        Exec(QStringLiteral("SET @exec_trigger = 1")) &&
        Exec(QStringLiteral(
                 "INSERT INTO produtos (idProduto, status, nome, un, codBarras, valVenda, qtdeDiasVenc, cargaBalanca) "
                 "SELECT seq, IF(seq % 20 = 0, 'I', 'A'), CONCAT(ELT(1 + seq % 6, 'QUEIJO', 'PRESUNTO', 'SALAME', "
                 "'MORTADELA', 'RACAO', 'PETISCO'), ' ', ELT(1 + (seq DIV 6) % 4, 'MINAS', 'COZIDO', 'ITALIANO', "
                 "'GRANEL'), ' ', seq), IF(seq % 3 = 0, 'KG', 'UN'), CONCAT('789', LPAD(seq, 10, '0')), "
                 "1 + (seq % 5000) + 0.25, seq % 30, 'S' FROM seq_1_to_%1")
                 .arg(BenchProdutos)) &&
        Exec(QStringLiteral("SET @exec_trigger = NULL")) && Exec(QStringLiteral("ANALYZE TABLE produtos"));
    return BenchSupport::Confirmar(*g_conexao) && ok;
}

void Cleanup()
{
    BenchSupport::DescartarBase(g_conexao, g_database);
    g_pasta.reset();
}

// The bare form: the statement's rows written line by line to a file.
bool Direto(benchmark::State &state, const QString &sql, const QString &arquivo, int colunas)
{
    QSqlQuery q(g_conexao->Db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(sql)) {
        state.SkipWithError(qPrintable(q.lastError().text()));
        return false;
    }
    QFile f(QDir(g_pasta->path()).filePath(arquivo));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        state.SkipWithError("cannot write the file");
        return false;
    }
    while (q.next()) {
        QByteArray linha;
        for (int i = 0; i < colunas; ++i) {
            linha += q.value(i).toString().toLatin1();
            linha += '|';
        }
        linha += "\r\n";
        f.write(linha);
    }
    return true;
}

void BM_Pricetab(benchmark::State &state)
{
    for (auto _ : state) {
        TReturnBoolean r;
        try {
            TTerminalGertec(*g_conexao).Salvar(g_pasta->path(), r);
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        if (r.HasError) {
            state.SkipWithError(qPrintable(r.Mensage));
            break;
        }
    }
}

void BM_PricetabDireto(benchmark::State &state)
{
    for (auto _ : state) {
        if (!Direto(state,
                    QStringLiteral("SELECT codBarras, nome, valVenda FROM produtos WHERE codBarras IS NOT NULL AND "
                                   "codBarras <> '' AND status = 'A' ORDER BY codBarras"),
                    QStringLiteral("direto-pricetab.txt"), 3)) {
            break;
        }
    }
}

void BM_Cadastro(benchmark::State &state)
{
    for (auto _ : state) {
        try {
            UArqProdutos::TListaProdutos lista;
            UArqProdutos::LerProdutosBalanca(*g_conexao, lista);
            UArqProdutos::TArqProdutosToledo t;
            t.SetListaProdutos(lista);
            t.Salvar(g_pasta->path());
            if (t.Linhas().size() < BenchProdutos * 9 / 10) {
                state.SkipWithError("the file lacks products");
                break;
            }
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

void BM_CadastroDireto(benchmark::State &state)
{
    for (auto _ : state) {
        if (!Direto(
                state,
                QStringLiteral("SELECT idProduto, nome, un, valVenda, qtdeDiasVenc FROM produtos WHERE status = 'A' "
                               "AND cargaBalanca = 'S' ORDER BY idProduto"),
                QStringLiteral("direto-cadastro.txt"), 5)) {
            break;
        }
    }
}

BENCHMARK(BM_Pricetab)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_PricetabDireto)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Cadastro)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_CadastroDireto)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        int rc = 0;
        const struct
        {
            const char *arquivo;
            const char *medido;
            const char *direto;
            const char *linha;
        } pares[] = {{"PRICETAB.TXT", "BM_Pricetab", "BM_PricetabDireto", "PRICETAB.TXT / bare SELECT written"},
                     {"CADASTRO.TXT", "BM_Cadastro", "BM_CadastroDireto", "CADASTRO.TXT / bare SELECT written"}};
        for (const auto &p : pares) {
            // Exact names: "BM_Pricetab" is also the beginning of "BM_PricetabDireto".
            const auto it = reporter.times.find(p.medido);
            const double medido = it == reporter.times.end() ? 0.0 : it->second;
            const double direto = reporter.TimeOf(p.direto);
            if (medido <= 0 || direto <= 0) {
                LinhaTabela(p.linha, 0, "<= 2x");
                rc = 1;
                continue;
            }
            LinhaTabela(p.linha, medido / direto, "<= 2x", medido / direto <= 2.0);
            std::printf("%s of %d products / bare SELECT written line by line (fastest runs): %.2fx (%.0f ms)\n",
                        p.arquivo, BenchProdutos, medido / direto, medido);
            if (medido / direto > 2.0) {
                std::printf("above the target (2x)\n");
                rc = 1;
            }
        }
        return rc;
    });
}
