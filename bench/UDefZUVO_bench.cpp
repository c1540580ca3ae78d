// The migration of the whole schema: a fresh database brought to the model, against the statements
// of a dump of the same schema (mariadb-dump --no-data of what the migration made) replayed over
// one kept connection, as the mariadb client sends them; and the check of an up-to-date database,
// against the same catalogue rows read over that connection. No process is started in the timed
// part. Prints both ratios. The per-build backup is left out: it runs once per build.
#include "core/Exception.h"
#include "core/UConexao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

std::unique_ptr<TConexao> g_admin;
std::unique_ptr<QTemporaryDir> g_dir;
QString g_base;         // database names start with it
QString g_opcoes;       // option file of the client tools
QStringList g_comandos; // the dump's statements, in order, as the client splits them

bool Exec(const QString &sql)
{
    return BenchSupport::Exec(*g_admin, sql);
}

bool Migrar(const QString &database)
{
    std::unique_ptr<TConexao> c = BenchSupport::NovaConexao(database);
    try {
        BenchSupport::MigrarEsquema(*c);
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return false;
    }
    return true;
}

bool Cliente(const QString &programa, const QStringList &args, const QString &entrada, QByteArray *saida = nullptr)
{
    QProcess p;
    if (!entrada.isEmpty()) {
        p.setStandardInputFile(entrada);
    }
    p.start(programa, QStringList{QStringLiteral("--defaults-extra-file=") + g_opcoes} + args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "bench: %s: %s\n", qPrintable(programa), p.readAllStandardError().constData());
        return false;
    }
    if (saida) {
        *saida = p.readAllStandardOutput();
    }
    return true;
}

// The statements of a dump as the mariadb client sends them: each ends at the delimiter at the end
// of a line, which a "DELIMITER" line changes; comment lines are not sent.
QStringList Comandos(const QString &dump)
{
    QStringList comandos;
    QString delimitador = QStringLiteral(";");
    QString atual;
    for (const QString &linha : dump.split(QLatin1Char('\n'))) {
        const QString t = linha.trimmed();
        if (atual.isEmpty() && (t.isEmpty() || t.startsWith(QLatin1String("-- ")))) {
            continue;
        }
        if (atual.isEmpty() && t.startsWith(QLatin1String("DELIMITER "), Qt::CaseInsensitive)) {
            delimitador = t.mid(10).trimmed();
            continue;
        }
        atual += linha + QLatin1Char('\n');
        if (t.endsWith(delimitador)) {
            atual = atual.trimmed();
            atual.chop(delimitador.size());
            comandos << atual;
            atual.clear();
        }
    }
    return comandos;
}

// Runs `sql` on the kept connection and reads every value of every row it answers.
bool Ler(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql)) {
        std::fprintf(stderr, "bench: %s: %s\n", qPrintable(sql.left(200)), qPrintable(q.lastError().text()));
        return false;
    }
    const int colunas = q.record().count();
    while (q.next()) {
        for (int i = 0; i < colunas; ++i) {
            benchmark::DoNotOptimize(q.value(i));
        }
    }
    return true;
}

bool Prepare()
{
    g_dir = std::make_unique<QTemporaryDir>();
    qputenv("KELMORA_HOME", g_dir->path().toUtf8());
    g_base = QStringLiteral("kb_zuvo_%1").arg(QCoreApplication::applicationPid());
    g_admin = BenchSupport::NovaConexao(QStringLiteral("information_schema"));
    try {
        g_admin->Connect();
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return false;
    }
    g_opcoes = g_dir->filePath(QStringLiteral("cliente.cnf"));
    QFile f(g_opcoes);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(QStringLiteral("[client]\nhost=%1\nport=%2\nuser=%3\npassword=\"%4\"\nprotocol=tcp\n")
                .arg(g_admin->HostName)
                .arg(g_admin->Port)
                .arg(g_admin->User, g_admin->Password)
                .toUtf8());
    f.close();

    // The schema as the migration makes it, dumped once for the client to replay.
    const QString modelo = g_base + QStringLiteral("_modelo");
    QByteArray dump;
    if (!Migrar(modelo) || !Cliente(QStringLiteral("mariadb-dump"),
                                    {QStringLiteral("--no-data"), QStringLiteral("--routines"),
                                     QStringLiteral("--triggers"), QStringLiteral("--skip-comments"), modelo},
                                    QString(), &dump)) {
        return false;
    }
    g_comandos = Comandos(QString::fromUtf8(dump));
    return !g_comandos.isEmpty() && Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(modelo));
}

void Cleanup()
{
    if (g_admin && g_admin->Connected()) {
        QSqlQuery q(g_admin->Db());
        q.exec(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE '%1%'")
                   .arg(g_base));
        QStringList nomes;
        while (q.next()) {
            nomes << q.value(0).toString();
        }
        for (const QString &n : nomes) {
            Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(n));
        }
    }
    g_admin.reset();
    g_dir.reset();
}

void BM_MigracaoNova(benchmark::State &state)
{
    const QString nome = g_base + QStringLiteral("_nova");
    for (auto _ : state) {
        state.PauseTiming();
        Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(nome));
        state.ResumeTiming();
        if (!Migrar(nome)) {
            state.SkipWithError("migration failed");
            break;
        }
    }
}

void BM_ClienteReplay(benchmark::State &state)
{
    const QString nome = g_base + QStringLiteral("_replay");
    QSqlQuery q(g_admin->Db());
    for (auto _ : state) {
        state.PauseTiming();
        Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(nome));
        Exec(QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(nome));
        Exec(QStringLiteral("USE `%1`").arg(nome));
        state.ResumeTiming();
        for (const QString &comando : g_comandos) {
            if (!q.exec(comando)) {
                state.SkipWithError(qPrintable(QStringLiteral("replay failed: ") + q.lastError().text()));
                return;
            }
        }
        state.PauseTiming();
        Exec(QStringLiteral("USE information_schema"));
        state.ResumeTiming();
    }
}

void BM_ChecagemAtualizado(benchmark::State &state)
{
    const QString nome = g_base + QStringLiteral("_atual");
    if (!Migrar(nome)) {
        state.SkipWithError("migration failed");
        return;
    }
    for (auto _ : state) {
        if (!Migrar(nome)) {
            state.SkipWithError("check failed");
            break;
        }
    }
}

// The catalogue rows that the check reads, as it reads them: the version records, the database,
// tables and columns with the attributes the checks compare, indexes, foreign keys, the key
// function with the counts of the base rows the migration would insert, and triggers, over the
// kept connection.
void BM_ClienteCatalogo(benchmark::State &state)
{
    const QString nome = g_base + QStringLiteral("_atual");
    const QStringList sqls = {
        QStringLiteral("SELECT chave, valor FROM `%1`.configuracoes WHERE grupo = 'MYSQL'"),
        QStringLiteral("SELECT COUNT(*) AS qtde FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'"),
        QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, COLUMN_KEY, EXTRA, IS_NULLABLE, DATA_TYPE, COLUMN_TYPE, "
                       "COLUMN_DEFAULT, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE "
                       "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1'"),
        QStringLiteral("SELECT DISTINCT INDEX_NAME, TABLE_NAME FROM information_schema.STATISTICS "
                       "WHERE TABLE_SCHEMA = '%1' ORDER BY TABLE_NAME, INDEX_NAME"),
        QStringLiteral("SELECT TABLE_NAME, CONSTRAINT_NAME FROM information_schema.REFERENTIAL_CONSTRAINTS "
                       "WHERE CONSTRAINT_SCHEMA = '%1' ORDER BY TABLE_NAME, CONSTRAINT_NAME"),
        // The key function and the base rows the migration checks, in one statement as it asks them.
        QStringLiteral("SELECT (SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1' "
                       "AND SPECIFIC_NAME = 'getId'), (SELECT COUNT(*) FROM `%1`.aidfs), "
                       "(SELECT COUNT(*) FROM `%1`.nat_op), "
                       "(SELECT COUNT(*) FROM `%1`.cidades WHERE codCidade = '9999999'), "
                       "(SELECT COUNT(*) FROM `%1`.categorias), (SELECT COUNT(*) FROM `%1`.grupo_produtos), "
                       "(SELECT COUNT(*) FROM `%1`.estoque)"),
        QStringLiteral("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS "
                       "WHERE EVENT_OBJECT_SCHEMA = '%1'"),
    };
    QSqlQuery q(g_admin->Db());
    q.setForwardOnly(true);
    for (auto _ : state) {
        for (const QString &sql : sqls) {
            if (!Ler(q, sql.arg(nome))) {
                state.SkipWithError("catalogue read failed");
                return;
            }
        }
    }
}

BENCHMARK(BM_ClienteReplay)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_MigracaoNova)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ChecagemAtualizado)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_ClienteCatalogo)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main(argc, argv, Prepare, Cleanup, [](RatioReporter &reporter) {
        const auto ratio = [&reporter](const char *a, const char *b) {
            return reporter.times.count(a) && reporter.times.count(b) && reporter.times[b] > 0
                       ? reporter.times[a] / reporter.times[b]
                       : -1.0;
        };
        std::printf("fresh migration / mariadb replay of the schema dump: %.2fx (target <= 1.5x)\n",
                    ratio("BM_MigracaoNova", "BM_ClienteReplay"));
        std::printf("up-to-date check / mariadb reading the same catalogue rows: %.2fx (target <= 1.5x)\n",
                    ratio("BM_ChecagemAtualizado", "BM_ClienteCatalogo"));
        const double nova = ratio("BM_MigracaoNova", "BM_ClienteReplay");
        const double checagem = ratio("BM_ChecagemAtualizado", "BM_ClienteCatalogo");
        LinhaTabela("fresh migration / replay of the schema dump", nova, "<= 1.5x", nova <= 1.5);
        LinhaTabela("up-to-date check / the catalogue rows read", checagem, "<= 1.5x", checagem <= 1.5);
        return 0;
    });
}
