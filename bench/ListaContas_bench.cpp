// The accounts list's filter and totals over 200,000 receivables: the shared accounts query
// filtered on "Todos" for a year (AplicarFiltroContas) plus the four totals
// (CalcularTotaisContas), against the bare SELECT of the same rows read into a buffer and the
// bare SUMs of the three totals (the fourth is their sum), on the same connection. Prints the ratio of the two.
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "database/UDM1.h"
#include "finance/ListaContas.h"

#include "BenchSupport.h"
#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <QVector>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

constexpr int BenchContas = 200000;

std::unique_ptr<QTemporaryDir> g_dir;
std::unique_ptr<TDM1> g_dm;
QString g_database;
const QDate BenchInicio(QDate::currentDate().year(), 1, 1);
const QDate BenchFim(QDate::currentDate().year(), 12, 31);

using BenchSupport::Configurar;
using BenchSupport::Exec;

bool Prepare()
{
    g_dir = std::make_unique<QTemporaryDir>();
    qputenv("KELMORA_HOME", g_dir->path().toUtf8());
    g_database = QStringLiteral("kb_listacontas_%1").arg(QCoreApplication::applicationPid());
    g_dm = BenchSupport::CriarModuloDados(g_database);
    if (!g_dm) {
        return false;
    }
    TConexao &c = *g_dm->ZConnection;
    // A year of accounts: open, paid and cancelled, due and paid on every day of the year.
    const QString digitos = QStringLiteral("(SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 "
                                           "UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL "
                                           "SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9)");
    const bool ok =
        Exec(c, QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente) VALUES (1, 'CLIENTE', 'S')")) &&
        Exec(c, QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao, parcelado) VALUES ('01', 'DINHEIRO', 'N')")) &&
        Exec(c, QStringLiteral("INSERT IGNORE INTO caixas (idCaixa, tipo, descricao) VALUES (1, 'C', 'CAIXA')")) &&
        Exec(c, QStringLiteral("INSERT IGNORE INTO contas_caixa (codContasCaixa, descricao, tipo) VALUES ('1.01', 'VENDAS', 'L')")) &&
        Exec(c, QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idPessoa, parcela, qtdeParcelas, "
                               "historico, dtLancamento, dtVencimento, dtBaixa, valor, valBaixa, codTipoPg, idCaixa, codContasCaixa) "
                               "SELECT n + 1, '-', 'C', ELT(n % 3 + 1, 'A', 'P', 'C'), 1, 1, 1, CONCAT('Conta ', n), "
                               "'%1', DATE_ADD('%1', INTERVAL n % 365 DAY), "
                               "IF(n % 3 = 1, DATE_ADD('%1 10:00:00', INTERVAL n % 365 DAY), NULL), 10 + n % 90, "
                               "IF(n % 3 = 1, 10 + n % 90, 0), '01', 1, '1.01' FROM (SELECT a.d + 10 * b.d + 100 * c.d + 1000 * "
                               "e.d + 10000 * f.d + 100000 * g.d AS n FROM %2 a, %2 b, %2 c, %2 e, %2 f, %2 g) s "
                               "WHERE n < %3")
                        .arg(BenchInicio.toString(Qt::ISODate), digitos)
                        .arg(BenchContas));
    if (ok) {
        c.Commit();
    }
    return ok;
}

void Cleanup()
{
    if (g_dm && g_dm->ZConnection->Connected()) {
        g_dm->ZConnection->Rollback();
        if (g_dm->zqContas) {
            g_dm->zqContas->Close();
        }
        Exec(*g_dm->ZConnection, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(g_database));
    }
    g_dm.reset();
    g_dir.reset();
}

TFiltroContas BenchFiltro()
{
    TFiltroContas f;
    f.Tipo = QStringLiteral("C");
    f.Situacao = TSituacaoFiltroContas::Todos;
    f.Inicio = QDateTime(BenchInicio, QTime(0, 0, 0));
    f.Fim = QDateTime(BenchFim, QTime(23, 59, 59));
    return f;
}

void BM_FiltrarECalcular(benchmark::State &state)
{
    const TFiltroContas f = BenchFiltro();
    int linhas = 0;
    for (auto _ : state) {
        try {
            if (!AplicarFiltroContas(*g_dm->zqContas, f)) {
                state.SkipWithError("filter failed");
                break;
            }
            linhas = g_dm->zqContas->RecordCount();
            const TTotaisContas t = CalcularTotaisContas(f);
            benchmark::DoNotOptimize(t.Geral);
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["rows"] = linhas;
}

// The same rows read into a buffer and the four sums, written by hand.
void BM_SelectESomas(benchmark::State &state)
{
    QSqlDatabase db = g_dm->ZConnection->Db();
    const QString ini = BenchInicio.toString(Qt::ISODate);
    const QString fim = BenchFim.toString(Qt::ISODate);
    int linhas = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.prepare(QStringLiteral(
            "SELECT c.*, p.razaoSocial, cc.descricao, cu.descricao, cx.descricao, p.razaoSocial, p.nomeFantasia, "
            "CONCAT_WS(' / ', NULLIF(p.tel, ''), NULLIF(p.cel, '')) FROM contas c LEFT JOIN pessoas p ON p.idPessoa = "
            "c.idPessoa LEFT JOIN contas_caixa cc ON cc.codContasCaixa = c.codContasCaixa LEFT JOIN centro_custo cu "
            "ON cu.idCentroCusto = c.idCentroCusto LEFT JOIN caixas cx ON cx.idCaixa = c.idCaixa WHERE c.tipo = 'C' "
            "AND ((c.status = 'A' AND (c.dtVencimento BETWEEN ? AND ? OR c.dtVencimento < CURDATE())) OR (c.status = "
            "'C' AND c.dtVencimento BETWEEN ? AND ?) OR (c.status = 'P' AND c.dtBaixa BETWEEN ? AND ?)) ORDER BY "
            "c.dtVencimento, c.idConta"));
        for (const QString &v : {ini, fim, ini, fim, ini + QStringLiteral(" 00:00:00"), fim + QStringLiteral(" 23:59:59")}) {
            q.addBindValue(v);
        }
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
        const QString iniHora = ini + QStringLiteral(" 00:00:00");
        const QString fimHora = fim + QStringLiteral(" 23:59:59");
        const std::pair<const char *, QStringList> somas[] = {
            {"SELECT SUM(valBaixa) FROM contas WHERE tipo = 'C' AND status = 'P' AND dtBaixa BETWEEN ? AND ?",
             {iniHora, fimHora}},
            {"SELECT SUM(valor) FROM contas WHERE tipo = 'C' AND status = 'A' AND dtVencimento <= ? AND "
             "dtVencimento >= GREATEST(?, CURDATE())",
             {fim, ini}},
            {"SELECT SUM(valor) FROM contas WHERE tipo = 'C' AND status = 'A' AND dtVencimento < CURDATE()", {}},
        };
        for (const auto &[sql, valores] : somas) {
            QSqlQuery s(db);
            s.setNumericalPrecisionPolicy(QSql::HighPrecision);
            s.prepare(QString::fromLatin1(sql));
            for (const QString &v : valores) {
                s.addBindValue(v);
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

BENCHMARK(BM_FiltrarECalcular)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SelectESomas)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const double aMao = reporter.TimeOf("BM_SelectESomas");
        const double lista = reporter.TimeOf("BM_FiltrarECalcular");
        if (aMao > 0 && lista > 0) {
            std::printf("Filtrar on \"Todos\" for a year plus CalcularContas / bare SELECT into a buffer and the sums, "
                        "%d accounts (fastest runs): %.2fx (target <= 2x)\n",
                        BenchContas, lista / aMao);
            LinhaTabela("Filtrar and CalcularContas / SELECT and sums", lista / aMao, "<= 2x", lista / aMao <= 2.0);
            return 0;
        }
        std::printf("ratio not available\n");
        LinhaTabela("Filtrar and CalcularContas / SELECT and sums", 0, "<= 2x");
        return 1;
    });
}
