// Shared by the benchmarks: the connection to the bench's server (from the KELMORA_TEST_DB_*
// variables that scripts/bench sets), statements run on it, the throwaway database with the
// program's schema, and the main that prepares, runs, reports and cleans up.
#pragma once

#include "BenchRatio.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UReservaChaves.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace BenchSupport {

inline QString Env(const char *name, const QString &def = QString())
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? def : QString::fromLocal8Bit(v);
}

// Points `c` at the bench's server, on `database` (none: the server alone).
inline void Configurar(TConexao &c, const QString &database)
{
    c.HostName = Env("KELMORA_TEST_DB_HOST", QStringLiteral("127.0.0.1"));
    c.Port = Env("KELMORA_TEST_DB_PORT", QStringLiteral("3306")).toInt();
    c.User = Env("KELMORA_TEST_DB_USER");
    c.Password = Env("KELMORA_TEST_DB_PASSWORD");
    c.Socket = Env("KELMORA_TEST_DB_SOCKET");
    c.Database = database;
}

// A connection to the bench's server, on `database` (none: the server alone); not yet open.
inline std::unique_ptr<TConexao> NovaConexao(const QString &database)
{
    auto c = std::make_unique<TConexao>();
    Configurar(*c, database);
    return c;
}

// Runs `sql` on `db`; a failure is written to stderr with the statement's beginning.
inline bool Exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "bench: %s: %s\n", qPrintable(sql.left(200)), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

inline bool Exec(TConexao &c, const QString &sql)
{
    return Exec(c.Db(), sql);
}

// The keys of a counter sale of `itens` items in one exchange, as "step,sale,sale items,movement,
// movement items,receivable,cash-book row" (each the first of its table's): each table's own key
// function with the server's settings read once.
inline std::string SqlChavesVenda(int itens)
{
    const std::string n = std::to_string(itens);
    return "SELECT CONCAT_WS(',', getIdPasso(s.servidores), getId_vendas(1, s.servidor, s.servidores), "
           "getId_itens_vendas(" +
           n + ", s.servidor, s.servidores), getId_movimentacao(1, s.servidor, s.servidores), getId_itens(" + n +
           ", s.servidor, s.servidores), getId_contas(1, s.servidor, s.servidores), getId_livro_caixa(1, s.servidor, "
           "s.servidores))" +
           DeServidorChaves().toStdString();
}

// The keys of a few tables taken in one exchange, as a job that writes rows into them takes them:
// each table's own key function, which opens its sequence and table alone (the program's way);
// `pedidos` gives each table and how many of its keys; the answer each table's keys in order.
// Throws Exception with the server's message.
inline std::map<QString, QList<qint64>> ChavesLote(QSqlQuery &q, const QList<std::pair<QString, int>> &pedidos)
{
    QStringList colunas{QStringLiteral("getIdPasso(s.servidores)")};
    for (const auto &[tabela, quantos] : pedidos) {
        colunas << QStringLiteral("`getId_%1`(%2, s.servidor, s.servidores)").arg(tabela).arg(quantos);
    }
    if (!q.exec(QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + DeServidorChaves()) || !q.next()) {
        throw Exception(q.lastError().text());
    }
    // The step and each table's first key, the others following it by the step.
    const qint64 passo = q.value(0).toLongLong();
    if (passo < 1) {
        throw Exception(QStringLiteral("getIdPasso: ") + q.value(0).toString());
    }
    std::map<QString, QList<qint64>> chaves;
    for (qsizetype i = 0; i < pedidos.size(); ++i) {
        QList<qint64> &lista = chaves[pedidos[i].first];
        for (int k = 0; k < pedidos[i].second; ++k) {
            lista << q.value(int(i) + 1).toLongLong() + k * passo;
        }
    }
    return chaves;
}

// The values part of a multi-row insert: `linhas` rows of `colunas` placeholders.
inline QString Marcas(int linhas, int colunas)
{
    QStringList uma;
    for (int c = 0; c < colunas; ++c) {
        uma << QStringLiteral("?");
    }
    const QString linha = QLatin1Char('(') + uma.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList todas;
    for (int l = 0; l < linhas; ++l) {
        todas << linha;
    }
    return todas.join(QLatin1Char(','));
}

// Runs the prepared `q` with `valores` bound in order. Throws Exception with the server's message.
inline void Executar(QSqlQuery &q, const QVariantList &valores)
{
    for (qsizetype i = 0; i < valores.size(); ++i) {
        q.bindValue(int(i), valores.at(i));
    }
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
}

// Commits the work of `c`; a failure is written to stderr.
inline bool Confirmar(TConexao &c)
{
    try {
        c.Commit();
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return false;
    }
    return true;
}

// Brings the database of `c` to the program's schema, creating it when missing, without the
// per-build backup. Throws Exception.
inline void MigrarEsquema(TConexao &c)
{
    TDefZUVO def(c, false);
    def.Eventos().Backup = nullptr;
    def.CriarBD();
}

// Creates `database` on the bench's server with the program's schema and leaves `conexao` open
// on it. On a failure (written to stderr) `conexao` is left on the server alone, when it got
// there, so that DescartarBase drops what was made.
inline bool CriarBase(std::unique_ptr<TConexao> &conexao, const QString &database)
{
    try {
        conexao = NovaConexao(QString());
        conexao->Connect();
        if (!Exec(*conexao, QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARACTER SET utf8mb4 COLLATE "
                                           "utf8mb4_unicode_ci")
                                .arg(database))) {
            return false;
        }
        {
            std::unique_ptr<TConexao> c = NovaConexao(database);
            MigrarEsquema(*c);
        }
        conexao = NovaConexao(database);
        conexao->Connect();
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return false;
    }
    return true;
}

// The data module connected to `database`, which is brought to the program's schema first, with
// the statements of its shared datasets; null on a failure (written to stderr).
inline std::unique_ptr<TDM1> CriarModuloDados(const QString &database)
{
    try {
        {
            TConexao migracao;
            Configurar(migracao, database);
            MigrarEsquema(migracao);
        }
        auto dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        Configurar(*dm->ZConnection, database);
        dm->ZConnection->Connect();
        dm->CriaUpdateSQL();
        return dm;
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return nullptr;
    }
}

// Rolls back what the data module left, drops `database` through its connection when it is
// open, and frees the module.
inline void DescartarModuloDados(std::unique_ptr<TDM1> &dm, const QString &database)
{
    if (dm && dm->ZConnection->Connected()) {
        dm->ZConnection->Rollback();
        Exec(*dm->ZConnection, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(database));
    }
    dm.reset();
}

// Drops `database` through `conexao` when it is open, and closes it.
inline void DescartarBase(std::unique_ptr<TConexao> &conexao, const QString &database)
{
    if (conexao && conexao->Connected()) {
        Exec(*conexao, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(database));
    }
    conexao.reset();
}

// The main of a benchmark: prepares (cleaning up and answering 1 when that fails), runs the
// benchmarks through a RatioReporter, lets `reportar` print the result and choose the exit code,
// and cleans up. `App` is the application object the measured code needs.
template <class App = QCoreApplication>
int Main(int argc, char **argv, const std::function<bool()> &preparar, const std::function<void()> &limpar,
         const std::function<int(RatioReporter &)> &reportar)
{
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!preparar()) {
        limpar();
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const int rc = reportar(reporter);
    benchmark::Shutdown();
    limpar();
    return rc;
}

} // namespace BenchSupport
