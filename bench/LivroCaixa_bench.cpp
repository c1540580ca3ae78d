// Opening the cash book over 500,000 entries of five registers: the shared cash-book query
// filtered on the keyless "Geral" for one month (RegrasLivroCaixa::AplicarFiltro) plus the four
// balances (RegrasLivroCaixa::Saldos), against the same five SELECTs run bare on the same
// connection (the month's rows read into a buffer, the period's credits and debits, the credits
// and debits before it). Prints the ratio of the fastest runs and the plans of the four sums.
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "database/UDM1.h"
#include "finance/RegrasLivroCaixa.h"

#include "BenchSupport.h"
#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTime>
#include <QVector>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int BenchLancamentos = 500000;

std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<TDM1> g_dm;
QString g_database;
// Two years of entries, one every 2 minutes or so; the month measured is in the middle.
const QDateTime BenchInicio(QDate(2025, 6, 1), QTime(0, 0));
const QDateTime BenchFim(QDate(2025, 6, 30), QTime(23, 59, 59));

using BenchSupport::Exec;

bool Prepare()
{
    g_dir = std::make_unique<QTemporaryDir>();
    qputenv("KELMORA_HOME", g_dir->path().toUtf8());
    g_database = QStringLiteral("kb_livrocaixa_%1").arg(QCoreApplication::applicationPid());
    g_dm = BenchSupport::CriarModuloDados(g_database);
    if (!g_dm) {
        return false;
    }
    TConexao &c = *g_dm->ZConnection;
    const bool ok =
        Exec(c, QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao) VALUES ('01', 'DINHEIRO'), "
                               "('02', 'CHEQUE'), ('03', 'CARTAO')")) &&
        Exec(c, QStringLiteral("INSERT IGNORE INTO caixas (idCaixa, tipo, descricao) SELECT seq, 'C', "
                               "CONCAT('CAIXA ', seq) FROM seq_1_to_5")) &&
        Exec(c, QStringLiteral("INSERT IGNORE INTO acesso_operadores (idOperador, nomeExibicao, login) VALUES "
                               "(1, 'Operador', 'op')")) &&
        Exec(c, QStringLiteral("INSERT IGNORE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) "
                               "VALUES ('1.01', 'VENDAS', 'L', 'C'), ('2.01', 'DESPESAS', 'L', 'D')")) &&
        Exec(c, QStringLiteral("INSERT INTO livro_caixa (idLivroCaixa, dtLancamento, dtCadastro, tipo, valor, "
                               "historico, codContasCaixa, caixa, idCaixa, codTipoPg) SELECT seq, "
                               "'2024-07-01 00:00:00' + INTERVAL (seq * 126) SECOND, NOW(), "
                               "IF(seq % 3 = 0, 'D', 'C'), 1 + seq % 97, CONCAT('Lancamento ', seq), "
                               "IF(seq % 3 = 0, '2.01', '1.01'), 1, 1 + seq % 5, LPAD(1 + seq % 3, 2, '0') "
                               "FROM seq_1_to_%1")
                    .arg(BenchLancamentos));
    if (ok) {
        c.Commit();
        Exec(c, QStringLiteral("ANALYZE TABLE livro_caixa"));
    }
    return ok;
}

void Cleanup()
{
    if (g_dm && g_dm->ZConnection->Connected()) {
        g_dm->ZConnection->Rollback();
        if (g_dm->zqLivroCaixa) {
            g_dm->zqLivroCaixa->Close();
        }
        Exec(*g_dm->ZConnection, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(g_database));
    }
    g_dm.reset();
    g_dir.reset();
}

RegrasLivroCaixa::TFiltro BenchFiltro()
{
    RegrasLivroCaixa::TFiltro f;
    f.Inicio = BenchInicio;
    f.Fim = BenchFim;
    return f;
}

void BM_AbrirLivroCaixa(benchmark::State &state)
{
    const RegrasLivroCaixa::TFiltro f = BenchFiltro();
    int linhas = 0;
    for (auto _ : state) {
        try {
            if (!RegrasLivroCaixa::AplicarFiltro(*g_dm->zqLivroCaixa, f)) {
                state.SkipWithError("filter failed");
                break;
            }
            linhas = g_dm->zqLivroCaixa->RecordCount();
            const RegrasLivroCaixa::TSaldos s = RegrasLivroCaixa::Saldos(f);
            benchmark::DoNotOptimize(s.Geral);
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["rows"] = linhas;
}

const char *const BenchSomas[] = {
    "SELECT SUM(valor) FROM livro_caixa WHERE tipo = 'C' AND dtLancamento BETWEEN ? AND ?",
    "SELECT SUM(valor) FROM livro_caixa WHERE tipo = 'D' AND dtLancamento BETWEEN ? AND ?",
    "SELECT SUM(valor) FROM livro_caixa WHERE tipo = 'C' AND dtLancamento < ?",
    "SELECT SUM(valor) FROM livro_caixa WHERE tipo = 'D' AND dtLancamento < ?",
};

// The month's rows read into a buffer and the four sums, written by hand.
void BM_SelectESomas(benchmark::State &state)
{
    QSqlDatabase db = g_dm->ZConnection->Db();
    const QString ini = BenchInicio.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString fim = BenchFim.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    int linhas = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(QStringLiteral(
            "SELECT l.*, cc.descricao AS contaCaixa, o.login AS Operador, cx.descricao AS nomeCaixa, c.idPessoa, "
            "p.razaoSocial FROM livro_caixa l LEFT JOIN contas_caixa cc ON cc.codContasCaixa = l.codContasCaixa "
            "LEFT JOIN acesso_operadores o ON o.idOperador = l.caixa LEFT JOIN caixas cx ON cx.idCaixa = l.idCaixa "
            "LEFT JOIN contas c ON c.idConta = l.docGerador LEFT JOIN pessoas p ON p.idPessoa = c.idPessoa "
            "WHERE l.dtLancamento BETWEEN ? AND ? ORDER BY l.idLivroCaixa"));
        q.addBindValue(ini);
        q.addBindValue(fim);
        if (!q.exec()) {
            state.SkipWithError(q.lastError().text().toUtf8().constData());
            break;
        }
        QList<QVector<QVariant>> buffer;
        const int n = q.record().count();
        while (q.next()) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i) {
                row[i] = q.value(i);
            }
            buffer.append(std::move(row));
        }
        linhas = int(buffer.size());
        for (int i = 0; i < 4; ++i) {
            QSqlQuery s(db);
            s.setNumericalPrecisionPolicy(QSql::HighPrecision);
            s.prepare(QString::fromLatin1(BenchSomas[i]));
            s.addBindValue(ini);
            if (i < 2) {
                s.addBindValue(fim);
            }
            if (!s.exec() || !s.next()) {
                state.SkipWithError("sum failed");
                break;
            }
            benchmark::DoNotOptimize(s.value(0));
        }
    }
    state.counters["rows"] = linhas;
}

// The plan of each sum and of the month's select, to see whether an index serves them.
void Planos()
{
    QSqlDatabase db = g_dm->ZConnection->Db();
    QStringList sqls{QStringLiteral("SELECT * FROM livro_caixa l WHERE l.dtLancamento BETWEEN '2025-06-01 00:00:00' "
                                    "AND '2025-06-30 23:59:59'")};
    for (const char *s : BenchSomas) {
        sqls << QString::fromLatin1(s)
                    .replace(QStringLiteral("BETWEEN ? AND ?"),
                             QStringLiteral("BETWEEN '2025-06-01 00:00:00' AND '2025-06-30 23:59:59'"))
                    .replace(QStringLiteral("< ?"), QStringLiteral("< '2025-06-01 00:00:00'"));
    }
    for (const QString &sql : sqls) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("EXPLAIN ") + sql)) {
            continue;
        }
        while (q.next()) {
            std::printf("plan: %s | type=%s key=%s rows=%s extra=%s\n", qPrintable(sql.left(70)),
                        qPrintable(q.value(QStringLiteral("type")).toString()),
                        qPrintable(q.value(QStringLiteral("key")).toString()),
                        qPrintable(q.value(QStringLiteral("rows")).toString()),
                        qPrintable(q.value(QStringLiteral("Extra")).toString()));
        }
    }
}

BENCHMARK(BM_AbrirLivroCaixa)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SelectESomas)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        Planos();
        const double aMao = reporter.TimeOf("BM_SelectESomas");
        const double lista = reporter.TimeOf("BM_AbrirLivroCaixa");
        const char *const linha = "Cash book filter and four balances / its five SELECTs bare";
        if (aMao > 0 && lista > 0) {
            std::printf("Cash book on \"- Geral\" for a month plus its four balances / the same five SELECTs bare, "
                        "%d entries (fastest runs): %.2fx (%.1f ms; target <= 1.5x)\n",
                        BenchLancamentos, lista / aMao, lista);
            LinhaTabela(linha, lista / aMao, "<= 1.5x", lista / aMao <= 1.5, lista);
            return lista / aMao <= 1.5 ? 0 : 1;
        }
        std::printf("ratio not available\n");
        LinhaTabela(linha, 0, "<= 1.5x");
        return 1;
    });
}
