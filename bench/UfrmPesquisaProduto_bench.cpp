// The product search window over 300,000 generated products (groups, brands, stock rows and one
// price table): its search for a three-letter term and for a two-word pattern as the window runs
// it (statement, bound pattern, rows into its list and grid), against the same statement run bare
// through QSqlQuery with every row read. Prints both ratios and the time to the rows shown.
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "registries/UPesquisaProduto.h"
#include "registries/ui/UfrmPesquisaProduto.h"

#include "BenchSupport.h"
#include <QApplication>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int BenchProdutos = 300000;
const QString BenchTermo = QStringLiteral("GAT");
const QString BenchPalavras = QStringLiteral("RACAO FILHOTE");

std::unique_ptr<TConexao> g_conexao;
QString g_database;
int g_linhas[2] = {0, 0};

bool Exec(const QString &sql)
{
    return BenchSupport::Exec(*g_conexao, sql);
}

bool Prepare()
{
    g_database = QStringLiteral("kb_pesqprod_%1").arg(QCoreApplication::applicationPid());
    if (!BenchSupport::CriarBase(g_conexao, g_database)) {
        return false;
    }
    // The insert trigger of the products adds their stock rows; every tenth product has a row
    // in the price table.
    const bool ok =
        Exec(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo, SubTipo) VALUES "
                            "(2, 'RACOES', 'P', '00'), (3, 'ACESSORIOS', 'P', '00'), (4, 'HIGIENE', 'P', '00'), "
                            "(5, 'BANHO E TOSA', 'S', '09')")) &&
        Exec(QStringLiteral("INSERT INTO marcas (idMarca, descricao) VALUES (1, 'PURINA'), (2, 'PEDIGREE'), "
                            "(3, 'WHISKAS'), (4, 'GOLDEN'), (5, 'PREMIER')")) &&
        Exec(QStringLiteral(
                 "INSERT INTO produtos (idProduto, idgrupoProduto, idMarca, status, nome, referencia, un, codBarras,"
                 " localizacao, valVenda, valAquisicao, custo) "
                 "SELECT seq, 1 + seq % 5, 1 + seq % 5, IF(seq % 17 = 0, 'I', 'A'), "
                 "CONCAT(ELT(1 + seq % 8, 'RACAO', 'COLEIRA', 'SHAMPOO', 'AREIA', 'PETISCO', 'BRINQUEDO', "
                 "'VERMIFUGO', 'ANTIPULGAS'), ' ', ELT(1 + (seq DIV 8) % 5, 'GATO', 'CAO', 'PASSARO', 'PEIXE', "
                 "'ROEDOR'), ' ', ELT(1 + (seq DIV 40) % 6, 'PREMIUM', 'NATURAL', 'FORTE', 'MIX', 'FILHOTE', "
                 "'ADULTO'), ' ', 1 + seq % 20, 'KG'), "
                 "CONCAT('REF-', LPAD(seq * 7 % 1000003, 7, '0')), 'UN', CONCAT('789', LPAD(seq, 10, '0')), "
                 "CONCAT('P', seq % 40), 10 + seq % 300, 5 + seq % 150, 6 + seq % 160 "
                 "FROM seq_1_to_%1")
                 .arg(BenchProdutos)) &&
        Exec(QStringLiteral("UPDATE produtos_estoque SET estoque = idProduto % 50")) &&
        Exec(QStringLiteral("INSERT INTO tabela_precos (idTabelaPreco, nome, status) VALUES (1, 'ATACADO', 'A')")) &&
        Exec(QStringLiteral("INSERT INTO precos (idTabelaPreco, idProduto, valVenda, qtde) "
                            "SELECT 1, seq, 9 + seq % 280, 1 FROM seq_1_to_%1 WHERE seq % 10 = 0")
                 .arg(BenchProdutos)) &&
        Exec(QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('01', 'DINHEIRO', 1)")) &&
        Exec(QStringLiteral(
            "INSERT INTO plano_vendas (idPlanoVenda, nome, entradaMin, descontoMax, acrescimoMax,"
            " intervalo, codTipoPgEnt, codTipoPgPar) VALUES (1, 'PRAZO', 20, 10, 5, '30', '01', '01')")) &&
        Exec(QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES "
                            "('INFOGERAL', 'IDPRECOPADRAOVENDA', '1')"));
    return BenchSupport::Confirmar(*g_conexao) && ok;
}

void Cleanup()
{
    BenchSupport::DescartarBase(g_conexao, g_database);
}

// The window's search for the text as typed into its grid and searched at once.
void Janela(benchmark::State &state, const QString &texto, int caso)
{
    TfrmPesquisaProduto janela;
    janela.fConector = g_conexao.get();
    janela.Execute();
    for (auto _ : state) {
        janela.edtConsulta->setText(texto);
        janela.Timer1Timer();
    }
    if (janela.zqPesquisa->RecordCount() != g_linhas[caso]) {
        state.SkipWithError("the window's rows differ from the bare statement's");
    }
    state.counters["linhas"] = janela.zqPesquisa->RecordCount();
}

// The same statement bare: the pattern and the table bound, every column of every row read.
void Direto(benchmark::State &state, const QString &texto, int caso)
{
    QStringList nomes;
    const QString sql = SQLNamedToPositional(MontarSQLPesquisaProduto().join(QLatin1Char('\n')), &nomes);
    const QString padrao = PadraoPesquisa(texto, false).Padrao;
    for (auto _ : state) {
        QSqlQuery q(g_conexao->Db());
        q.setForwardOnly(true);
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
        int linhas = 0;
        qsizetype chars = 0;
        while (q.next()) {
            ++linhas;
            for (int c = 0; c < 15; ++c) {
                chars += q.value(c).toString().size();
            }
        }
        g_linhas[caso] = linhas;
        benchmark::DoNotOptimize(chars);
    }
}

void BM_Direto_Termo(benchmark::State &s)
{
    Direto(s, BenchTermo, 0);
}
void BM_Janela_Termo(benchmark::State &s)
{
    Janela(s, BenchTermo, 0);
}
void BM_Direto_Palavras(benchmark::State &s)
{
    Direto(s, BenchPalavras, 1);
}
void BM_Janela_Palavras(benchmark::State &s)
{
    Janela(s, BenchPalavras, 1);
}

BENCHMARK(BM_Direto_Termo)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Janela_Termo)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Direto_Palavras)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Janela_Palavras)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main<QApplication>(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        int rc = 0;
        const struct
        {
            const char *direto, *janela;
            const QString &texto;
            const char *linha;
        } casos[] = {{"BM_Direto_Termo", "BM_Janela_Termo", BenchTermo, "search of one term / bare statement"},
                     {"BM_Direto_Palavras", "BM_Janela_Palavras", BenchPalavras,
                      "search of several words / bare statement"}};
        for (const auto &c : casos) {
            const double direto = reporter.TimeOf(c.direto);
            const double janela = reporter.TimeOf(c.janela);
            if (direto <= 0 || janela <= 0) {
                LinhaTabela(c.linha, 0, "<= 2x");
                rc = 1;
                continue;
            }
            LinhaTabela(c.linha, janela / direto, "<= 2x", janela / direto <= 2.0);
            std::printf("TfrmPesquisaProduto search \"%s\" / bare statement over %d products (fastest runs): "
                        "%.2fx; rows shown in %.1f ms, bare statement %.1f ms\n",
                        qPrintable(c.texto), BenchProdutos, janela / direto, janela, direto);
            if (janela / direto > 2.0) {
                std::printf("above the target (2x)\n");
                rc = 1;
            }
        }
        return rc;
    });
}
