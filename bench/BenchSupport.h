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

// The first of `quantos` values of `tabela`'s key sequence taken at once, as an SQL expression:
// 0 when another caller's values fall among them or a row of the table (`coluna` its key) is not
// below them (the key functions are then the way: PelasFuncoes). The program's reserve takes its
// keys so; a bare side that called the key functions would do more than it.
inline QString SqlChavesSeguidas(const QString &tabela, const QString &coluna, int quantos)
{
    const QString valores =
        quantos == 1
            ? QStringLiteral("SELECT NEXTVAL(`%1_seq`) AS v").arg(tabela)
            : QStringLiteral("SELECT NEXTVAL(`%1_seq`) AS v FROM seq_1_to_%2 LIMIT %2").arg(tabela).arg(quantos);
    return QStringLiteral("(SELECT IF(MAX(v) - MIN(v) = COUNT(*) - 1 AND MIN(v) > COALESCE((SELECT MAX(`%2`) FROM "
                          "`%1`), 0), MIN(v), 0) FROM (%3) AS valores)")
        .arg(tabela, coluna, valores);
}

// The keys of a counter sale of `itens` items in one exchange, as "step,sale,sale items,movement,
// movement items,receivable,cash-book row" (each the first of its table's, the others following it
// by the step): straight from the tables' sequences, a key 0 when they did not give it; or
// (`pelasFuncoes`) each table's own key function with the server's settings read once.
inline std::string SqlChavesVenda(int itens, bool pelasFuncoes = false)
{
    if (!pelasFuncoes) {
        return QStringLiteral("SELECT CONCAT_WS(',', 1, %1, %2, %3, %4, %5, %6)")
            .arg(SqlChavesSeguidas(QStringLiteral("vendas"), QStringLiteral("idVenda"), 1),
                 SqlChavesSeguidas(QStringLiteral("itens_vendas"), QStringLiteral("idVendaItem"), itens),
                 SqlChavesSeguidas(QStringLiteral("movimentacao"), QStringLiteral("idMovimentacao"), 1),
                 SqlChavesSeguidas(QStringLiteral("itens"), QStringLiteral("idMovimentacaoItem"), itens),
                 SqlChavesSeguidas(QStringLiteral("contas"), QStringLiteral("idConta"), 1),
                 SqlChavesSeguidas(QStringLiteral("livro_caixa"), QStringLiteral("idLivroCaixa"), 1))
            .toStdString();
    }
    const std::string n = std::to_string(itens);
    return "SELECT CONCAT_WS(',', getIdPasso(s.servidores), getId_vendas(1, s.servidor, s.servidores), "
           "getId_itens_vendas(" +
           n + ", s.servidor, s.servidores), getId_movimentacao(1, s.servidor, s.servidores), getId_itens(" + n +
           ", s.servidor, s.servidores), getId_contas(1, s.servidor, s.servidores), getId_livro_caixa(1, s.servidor, "
           "s.servidores))" +
           DeServidorChaves().toStdString();
}

// The keys answered by SqlChavesVenda: all seven numbers there, none 0.
inline bool ChavesVendaDadas(const QStringList &k)
{
    bool ok = k.size() == 7;
    for (const QString &v : k) {
        ok = ok && v.toLongLong() > 0;
    }
    return ok;
}

// The keys of a few tables taken in one exchange, as a job that writes rows into them takes them:
// straight from each table's sequence (the program's reserve), or from its key function where the
// sequence did not give them; `pedidos` gives each table and how many of its keys; the answer each
// table's keys in order. Throws Exception with the server's message.
inline std::map<QString, QList<qint64>> ChavesLote(QSqlQuery &q, const QList<std::pair<QString, int>> &pedidos)
{
    // Each table's key column, read from the catalogue once.
    static std::map<QString, QString> colunas;
    QStringList campos;
    for (const auto &[tabela, quantos] : pedidos) {
        if (colunas.find(tabela) == colunas.end()) {
            if (!q.exec(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                       "DATABASE() AND TABLE_NAME = '%1' AND EXTRA LIKE '%auto_increment%'")
                            .arg(tabela)) ||
                !q.next()) {
                throw Exception(QStringLiteral("ChavesLote: ") + tabela + QLatin1Char(' ') + q.lastError().text());
            }
            colunas[tabela] = q.value(0).toString();
        }
        campos << SqlChavesSeguidas(tabela, colunas[tabela], quantos);
    }
    if (!q.exec(QStringLiteral("SELECT ") + campos.join(QStringLiteral(", "))) || !q.next()) {
        throw Exception(q.lastError().text());
    }
    std::map<QString, QList<qint64>> chaves;
    QStringList funcoes;
    QList<std::pair<QString, int>> faltam;
    for (qsizetype i = 0; i < pedidos.size(); ++i) {
        const qint64 primeira = q.value(int(i)).toLongLong();
        if (primeira <= 0) {
            faltam << pedidos[i];
            funcoes << QStringLiteral("`getId_%1`(%2, s.servidor, s.servidores)")
                           .arg(pedidos[i].first)
                           .arg(pedidos[i].second);
            continue;
        }
        QList<qint64> &lista = chaves[pedidos[i].first];
        for (int k = 0; k < pedidos[i].second; ++k) {
            lista << primeira + k;
        }
    }
    if (faltam.isEmpty()) {
        return chaves;
    }
    if (!q.exec(QStringLiteral("SELECT getIdPasso(s.servidores), ") + funcoes.join(QStringLiteral(", ")) +
                DeServidorChaves()) ||
        !q.next()) {
        throw Exception(q.lastError().text());
    }
    // The step and each table's first key, the others following it by the step.
    const qint64 passo = q.value(0).toLongLong();
    if (passo < 1) {
        throw Exception(QStringLiteral("getIdPasso: ") + q.value(0).toString());
    }
    for (qsizetype i = 0; i < faltam.size(); ++i) {
        QList<qint64> &lista = chaves[faltam[i].first];
        for (int k = 0; k < faltam[i].second; ++k) {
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
