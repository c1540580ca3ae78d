// Two servers of one company in synchronised mode, as the outside synchronisation service sees
// them: each server's journal (sql_sync) replayed on the other by a replayer written from the
// row format alone, parsing every row with a standard JSON parser (QJsonDocument). A migration
// killed at every statement leaves a journal that brings the secondary server to the same
// schema and versions; a mixed day on both servers at once ends with every table equal.
#include "CatalogoTeste.h"
#include "ConexaoTeste.h"
#include "ReplicacaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "database/UDB.h"
#include "database/UDefZUVO.h"

#include "ImpressaoQt.h"
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Teste_ReplicacaoServidores {

namespace {

// The replayer of the journal and the servers' migrations are tests/support/ReplicacaoTeste.h.
using ReplicacaoTeste::Migrar;
using ReplicacaoTeste::Replay;
using ReplicacaoTeste::UltimaLinha;

// The rows of every base table but the journal and the key function's counter, every column but
// those the server stamps with the time of the change, blobs as hexadecimal digits.
QStringList ReplicacaoServidores_Dados(const QSqlDatabase &db, const QString &schema)
{
    QStringList out;
    QSqlQuery q(db);
    EXPECT_TRUE(
        q.exec(QStringLiteral(
                   "SELECT TABLE_NAME, GROUP_CONCAT(IF(DATA_TYPE LIKE '%%blob', CONCAT('COALESCE(HEX(`', COLUMN_NAME, "
                   "'`), ''NULL'')'), CONCAT('COALESCE(CAST(`', COLUMN_NAME, '` AS CHAR), ''NULL'')')) ORDER BY "
                   "ORDINAL_POSITION SEPARATOR ', ') FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND "
                   "DATA_TYPE <> 'timestamp' AND TABLE_NAME <> 'sql_sync' AND TABLE_NAME IN (SELECT TABLE_NAME FROM "
                   "information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND TABLE_TYPE = 'BASE TABLE') GROUP BY "
                   "TABLE_NAME ORDER BY TABLE_NAME")
                   .arg(schema)))
        << q.lastError().text().toStdString();
    QList<QPair<QString, QString>> tabelas;
    while (q.next()) {
        tabelas << qMakePair(q.value(0).toString(), q.value(1).toString());
    }
    for (const auto &[tabela, lista] : std::as_const(tabelas)) {
        // The key function's counter of the keys this server handed out is its own.
        if (tabela == QLatin1String("chaves_geradas")) {
            continue;
        }
        out << QStringLiteral("## ") + tabela;
        // Each server's own number is written with the journal suspended: it is not carried.
        const QString filtro = tabela == QLatin1String("configuracoes")
                                   ? QStringLiteral(" WHERE NOT (grupo = 'MYSQL' AND chave = 'IDSERV')")
                                   : QString();
        out << CatalogoTeste::Linhas(db, schema,
                                     QStringLiteral("SELECT CONCAT_WS('|', %2) AS l FROM `%1`.`%3`%4 ORDER BY l")
                                         .arg(QStringLiteral("%1"), lista, tabela, filtro));
    }
    return out;
}

// What a migration stopped at a statement raises from the statement hook: the process or its
// connection gone at that point.
struct ReplicacaoServidores_Interrupcao : std::exception
{
    const char *what() const noexcept override { return "migracao interrompida"; }
};

class ReplicacaoServidoresTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        ScriptedPresenter::Install();
        const QString base = TestDb::Connection().database.toLower();
        principal = base + QStringLiteral("_srv1");
        secundario = base + QStringLiteral("_srv2");
        Apagar();
    }
    void TearDown() override
    {
        if (TestDb::Available()) {
            Apagar();
        }
    }
    void Apagar() { ReplicacaoTeste::ApagarBancos({principal, secundario}); }

    static QString Texto(const QString &sql) { return ReplicacaoTeste::Texto(sql); }
    // The server's number and count, written with the journal suspended as the settings screen does.
    static void Servidor(const QString &nome, int id, int qtde)
    {
        ReplicacaoTeste::NoServidor(nome, {QStringLiteral("REPLACE INTO configuracoes VALUES ('MYSQL', 'IDSERV', "
                                                          "'%1'), ('MYSQL', 'QTDESERV', '%2')")
                                               .arg(id)
                                               .arg(qtde)});
    }

    QTemporaryDir home;
    QString principal;
    QString secundario;
};

// The program of the previous version on both servers: `itens` without its last column, its
// version and the database's one lower, as a stored database of that version records them.
void ReplicacaoServidores_VersaoAnterior(const QString &nome, int versaoItens, int versaoBD)
{
    QSqlDatabase db = TestDb::SchemaConnection(nome, nome);
    TestDb::ExecOn(db, QStringLiteral("SET @exec_trigger = 0"));
    TestDb::ExecOn(db, QStringLiteral("ALTER TABLE itens DROP COLUMN qtdeDevolvida"));
    TestDb::ExecOn(db, QStringLiteral("UPDATE configuracoes SET valor = '%1' WHERE grupo = 'MYSQL' AND chave = "
                                      "'VERSAO_BD_ITENS'")
                           .arg(versaoItens - 1));
    TestDb::ExecOn(db, QStringLiteral("UPDATE configuracoes SET valor = '%1' WHERE grupo = 'MYSQL' AND chave = "
                                      "'VERSAO_BD'")
                           .arg(versaoBD - 1));
    TestDb::ExecOn(db, QStringLiteral("SET @exec_trigger = NULL"));
}

// The upgrade of the main server, stopped at each of its statements (its journal rows counted)
// and started again, journals everything the secondary server needs: replayed there, the
// secondary has the main server's schema and versions, and its start check no longer waits.
// The kill points are shared among a few parts of the same test, so that the ctest shards of this
// file run them side by side instead of one after another.
constexpr int ReplicacaoServidores_Partes = 4;

class ReplicacaoServidoresMigracao : public ReplicacaoServidoresTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(ReplicacaoServidoresMigracao, AnUpgradeKilledAtEveryStatementJournalsWhatTheSecondaryNeeds)
{
    Migrar(principal);
    Migrar(secundario);
    Servidor(principal, 1, 2);
    Servidor(secundario, 2, 2);
    int versaoItens = 0;
    int versaoBD = 0;
    {
        auto c = MakeTestConexao();
        c->Database = principal;
        TDefZUVO def(*c, true);
        versaoBD = def.VersaoBDPrograma();
        versaoItens = def.DadosTabela()->Tabela(QStringLiteral("itens"))->Versao;
    }
    const QStringList esperado = CatalogoTeste::Estrutura(TestDb::Database(), principal);
    const auto versoes = [](const QString &nome) {
        return CatalogoTeste::Linhas(TestDb::Database(), nome,
                                     QStringLiteral("SELECT chave, valor FROM `%1`.configuracoes WHERE grupo = "
                                                    "'MYSQL' AND chave LIKE 'VERSAO%' ORDER BY chave"));
    };
    const QStringList versoesEsperadas = versoes(principal);

    // The statements of the whole upgrade, the journal's rows among them.
    ReplicacaoServidores_VersaoAnterior(principal, versaoItens, versaoBD);
    int total = 0;
    Migrar(principal, [&total](TTipoComando tipo, const QString &) { total += tipo == tcExecucao ? 1 : 0; });
    ASSERT_GT(total, 10);
    ASSERT_EQ(CatalogoTeste::Diferenca(esperado, CatalogoTeste::Estrutura(TestDb::Database(), principal)),
              QStringList());

    QSqlDatabase destino = TestDb::SchemaConnection(secundario, secundario);
    for (int ponto = 1; ponto <= total; ++ponto) {
        if (ponto % ReplicacaoServidores_Partes != GetParam()) {
            continue;
        }
        SCOPED_TRACE(ponto);
        ReplicacaoServidores_VersaoAnterior(principal, versaoItens, versaoBD);
        ReplicacaoServidores_VersaoAnterior(secundario, versaoItens, versaoBD);
        const qint64 desde = UltimaLinha(principal);
        bool parou = false;
        int n = 0;
        try {
            Migrar(principal, [&n, ponto](TTipoComando tipo, const QString &) {
                if (tipo == tcExecucao && ++n == ponto) {
                    throw ReplicacaoServidores_Interrupcao();
                }
            });
        } catch (const Exception &e) {
            parou = e.message().contains(QLatin1String("migracao interrompida"));
            ASSERT_TRUE(parou) << e.message().toStdString();
        }
        ASSERT_TRUE(parou);
        Migrar(principal);
        EXPECT_EQ(CatalogoTeste::Diferenca(esperado, CatalogoTeste::Estrutura(TestDb::Database(), principal)),
                  QStringList());

        const Replay r = ReplicacaoTeste::Aplicar(TestDb::Database(), principal, destino, desde);
        EXPECT_EQ(r.falhas, QStringList());
        // At most the one statement the kill caught between its row and itself comes twice.
        EXPECT_LE(r.jaFeitas, 1);
        EXPECT_EQ(CatalogoTeste::Diferenca(esperado, CatalogoTeste::Estrutura(TestDb::Database(), secundario)),
                  QStringList());
        EXPECT_EQ(versoesEsperadas, versoes(secundario));
        if (HasFailure()) {
            break; // the first kill point that loses a statement says enough
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Partes, ReplicacaoServidoresMigracao, ::testing::Range(0, ReplicacaoServidores_Partes));

// A synchronised database of the program before, whose journal triggers still escape texts the
// old way (CR folded into \n, LF dropped, tabs and other control characters raw), gets them made
// again by the next migration, on the secondary server too through the journal, and then keeps
// them.
TEST_F(ReplicacaoServidoresTest, StoredJournalTriggersOfTheOldEscapingAreMadeAgain)
{
    Migrar(principal);
    Migrar(secundario);
    const QString antigo = QStringLiteral(
        R"(CREATE TRIGGER `pessoas_after_insert_tr` AFTER INSERT ON `pessoas` FOR EACH ROW BEGIN )"
        R"(IF @exec_trigger IS NULL THEN INSERT INTO `sql_sync` (`ordem`, `tabela`, `transacao`, `versao`, `sql`) )"
        R"(VALUES ('2', 'pessoas', 0, 0, CONCAT('{', '"idPessoa" : ', COALESCE(NEW.`idPessoa`, 'null'), ',', )"
        R"('"obs" : ', COALESCE(CONCAT('"', REPLACE(REPLACE(REPLACE(REPLACE(NEW.`obs`, '\\', '\\\\'), '"', )"
        R"('\\"'), '\r', '\\n'), '\n', ''), '"'), 'null'), '}')); END IF; END)");
    // A database of the program before: no record of the journal's generation.
    for (const QString &nome : {principal, secundario}) {
        QSqlDatabase db = TestDb::SchemaConnection(nome, nome);
        TestDb::ExecOn(db, QStringLiteral("DROP TRIGGER `pessoas_after_insert_tr`"));
        TestDb::ExecOn(db, antigo);
        TestDb::ExecOn(db, QStringLiteral("SET @exec_trigger = 0"));
        TestDb::ExecOn(db, QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'MYSQL' AND chave = "
                                          "'VERSAO_JOURNAL'"));
        TestDb::ExecOn(db, QStringLiteral("SET @exec_trigger = NULL"));
    }
    const qint64 desde = UltimaLinha(principal);

    QStringList executados;
    const auto anotar = [&executados](TTipoComando tipo, const QString &sql) {
        if (tipo == tcExecucao && !sql.startsWith(QLatin1String("SET @exec_trigger"))) {
            executados << sql.section(QLatin1Char('\n'), 0, 0);
        }
    };
    Migrar(principal, anotar);
    EXPECT_TRUE(executados.contains(QStringLiteral("CREATE TRIGGER `pessoas_after_insert_tr`")))
        << executados.join('\n').toStdString();
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1' AND "
                                   "ACTION_STATEMENT LIKE '%%REPLACE(REPLACE(REPLACE(REPLACE(%%'")
                        .arg(principal)),
              QStringLiteral("0"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT valor FROM `%1`.configuracoes WHERE grupo = 'MYSQL' AND chave = "
                                   "'VERSAO_JOURNAL'")
                        .arg(principal)),
              QStringLiteral("2"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT valor FROM `%1`.configuracoes WHERE grupo = 'MYSQL' AND chave = "
                                   "'VERSAO_BD_PESSOAS'")
                        .arg(principal)),
              QString::number([&] {
                  auto c = MakeTestConexao();
                  c->Database = principal;
                  TDefZUVO def(*c, true);
                  return def.DadosTabela()->Tabela(QStringLiteral("pessoas"))->Versao;
              }()));
    executados.clear();
    Migrar(principal, anotar);
    EXPECT_EQ(executados, QStringList());

    const Replay r = ReplicacaoTeste::Aplicar(TestDb::Database(), principal,
                                              TestDb::SchemaConnection(secundario, secundario), desde);
    EXPECT_EQ(r.falhas, QStringList());
    EXPECT_EQ(CatalogoTeste::Diferenca(CatalogoTeste::Estrutura(TestDb::Database(), principal),
                                       CatalogoTeste::Estrutura(TestDb::Database(), secundario)),
              QStringList());

    // A text with a tab and a line break now reaches the journal as a JSON string.
    QSqlDatabase db = TestDb::SchemaConnection(principal, principal);
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO pessoas (razaoSocial, obs) VALUES ('A', ?)")));
    q.addBindValue(QStringLiteral("a\tb\r\nc"));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    const QString json =
        Texto(QStringLiteral("SELECT `sql` FROM `%1`.sql_sync WHERE tabela = 'pessoas' ORDER BY idSqlSync DESC LIMIT 1")
                  .arg(principal));
    EXPECT_EQ(QStringLiteral("a\tb\r\nc"),
              QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("obs")).toString())
        << json.toStdString();
}

// ---- the second server ----

// A free TCP port on 127.0.0.1, as the system hands one out.
int ReplicacaoServidores_PortaLivre()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) {
        return 0;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t n = sizeof(a);
    int porta = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &n) == 0) {
        porta = ntohs(a.sin_port);
    }
    ::close(s);
    return porta;
}

// The company's second database server: a private mariadbd of the test's own, with its data
// folder, socket and port under the test program's folder, and the same kind of user as the
// test server's. Stopped (by its own process) and removed when the object goes, also when the
// test fails.
class ReplicacaoServidores_SegundoServidor
{
public:
    ~ReplicacaoServidores_SegundoServidor()
    {
        if (m_processo.state() != QProcess::NotRunning) {
            m_processo.terminate();
            if (!m_processo.waitForFinished(120000)) {
                m_processo.kill();
                m_processo.waitForFinished(30000);
            }
        }
        if (QSqlDatabase::contains(m_conexaoRoot)) {
            QSqlDatabase::removeDatabase(m_conexaoRoot);
        }
        if (!m_pasta.isEmpty()) {
            QDir(m_pasta).removeRecursively();
        }
    }

    // Empty when the server answers; else what went wrong.
    QString Iniciar()
    {
        m_pasta = QCoreApplication::applicationDirPath() +
                  QStringLiteral("/replicacao_%1").arg(QCoreApplication::applicationPid());
        QDir(m_pasta).removeRecursively();
        if (!QDir().mkpath(m_pasta + QStringLiteral("/tmp"))) {
            return QStringLiteral("could not make ") + m_pasta;
        }
        QStringList comoRoot;
        if (::geteuid() == 0) {
            comoRoot << QStringLiteral("--user=root");
        }
        QProcess instalar;
        instalar.setProcessChannelMode(QProcess::MergedChannels);
        instalar.start(QStringLiteral("mariadb-install-db"),
                       QStringList{QStringLiteral("--no-defaults"),
                                   QStringLiteral("--datadir=") + m_pasta + QStringLiteral("/data"),
                                   QStringLiteral("--auth-root-authentication-method=normal"),
                                   QStringLiteral("--skip-test-db")} +
                           comoRoot);
        if (!instalar.waitForFinished(300000) || instalar.exitCode() != 0) {
            return QStringLiteral("mariadb-install-db: ") + QString::fromLocal8Bit(instalar.readAll());
        }
        const int porta = ReplicacaoServidores_PortaLivre();
        if (porta <= 0) {
            return QStringLiteral("no free port");
        }
        const QString socket = m_pasta + QStringLiteral("/mysqld.sock");
        m_processo.setProcessChannelMode(QProcess::MergedChannels);
        m_processo.start(QStringLiteral("mariadbd"),
                         QStringList{QStringLiteral("--no-defaults"),
                                     QStringLiteral("--datadir=") + m_pasta + QStringLiteral("/data"),
                                     QStringLiteral("--socket=") + socket, QStringLiteral("--port=%1").arg(porta),
                                     QStringLiteral("--bind-address=127.0.0.1"),
                                     QStringLiteral("--tmpdir=") + m_pasta + QStringLiteral("/tmp"),
                                     QStringLiteral("--pid-file=") + m_pasta + QStringLiteral("/mysqld.pid"),
                                     QStringLiteral("--log-error=") + m_pasta + QStringLiteral("/mysqld.err"),
                                     QStringLiteral("--skip-name-resolve"), QStringLiteral("--skip-log-bin"),
                                     QStringLiteral("--character-set-server=utf8mb4"),
                                     QStringLiteral("--collation-server=utf8mb4_unicode_ci"),
                                     QStringLiteral("--innodb-buffer-pool-size=64M"),
                                     QStringLiteral("--innodb-flush-log-at-trx-commit=2"),
                                     QStringLiteral("--lower-case-table-names=0")} +
                             comoRoot);
        if (!m_processo.waitForStarted(60000)) {
            return QStringLiteral("mariadbd did not start: ") + m_processo.errorString();
        }
        // Until it answers on its socket, or has stopped.
        m_conexaoRoot = QStringLiteral("replicacao_root_%1").arg(QCoreApplication::applicationPid());
        QSqlDatabase root = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_conexaoRoot);
        root.setUserName(QStringLiteral("root"));
        root.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socket);
        QDeadlineTimer limite(120000);
        while (!root.open()) {
            if (m_processo.state() == QProcess::NotRunning || limite.hasExpired()) {
                QFile log(m_pasta + QStringLiteral("/mysqld.err"));
                log.open(QIODevice::ReadOnly);
                return QStringLiteral("mariadbd does not answer: ") + QString::fromLocal8Bit(log.readAll().right(2000));
            }
            m_processo.waitForFinished(200); // lets the server's start go on; returns at once when it stops
        }
        const TestDb::Params &teste = TestDb::Connection();
        params.host = QStringLiteral("127.0.0.1");
        params.port = porta;
        params.user = teste.user;
        params.password = teste.password;
        QSqlQuery q(root);
        const QString senha = QString(params.password).replace(QLatin1Char('\''), QStringLiteral("''"));
        for (const QString &sql :
             {QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'").arg(params.user, senha),
              QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO '%1'@'127.0.0.1' WITH GRANT OPTION").arg(params.user)}) {
            if (!q.exec(sql)) {
                return q.lastError().text();
            }
        }
        root.close();
        return QString();
    }

    TestDb::Params params; // as the test server's: host, port, user and password

private:
    QString m_pasta;
    QString m_conexaoRoot;
    QProcess m_processo;
};

// A connection named `nome` to `schema` of the server `p`, opened at once.
QSqlDatabase ReplicacaoServidores_Abrir(const TestDb::Params &p, const QString &nome, const QString &schema)
{
    if (QSqlDatabase::contains(nome)) {
        return QSqlDatabase::database(nome);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nome);
    db.setHostName(p.host);
    db.setPort(p.port);
    db.setUserName(p.user);
    db.setPassword(p.password);
    if (!p.socket.isEmpty()) {
        db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + p.socket);
    }
    db.setDatabaseName(schema);
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    TestDb::ConfigureConnection(db);
    return db;
}

QString ReplicacaoServidores_Texto(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.next() ? q.value(0).toString() : QString();
}

// ---- a mixed day on both servers at once ----

// One server's workstation: its own connection, opened on the thread that uses it.
class ReplicacaoServidores_Estacao
{
public:
    ReplicacaoServidores_Estacao(const TestDb::Params &p, const QString &schema, int servidor)
        : m_nome(QStringLiteral("dia_%1_%2").arg(schema).arg(servidor)), m_servidor(servidor)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_nome);
        db.setHostName(p.host);
        db.setPort(p.port);
        db.setUserName(p.user);
        db.setPassword(p.password);
        if (!p.socket.isEmpty()) {
            db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + p.socket);
        }
        db.setDatabaseName(schema);
        if (!db.open()) {
            falhas << db.lastError().text();
        }
        TestDb::ConfigureConnection(db);
    }
    ~ReplicacaoServidores_Estacao() { QSqlDatabase::removeDatabase(m_nome); }

    QSqlDatabase Db() const { return QSqlDatabase::database(m_nome, false); }

    // One statement with its values; the first column of the first row, or an empty text.
    QString Exec(const QString &sql, const QVariantList &valores = {})
    {
        QSqlQuery q(Db());
        q.prepare(sql);
        for (const QVariant &v : valores) {
            q.addBindValue(v);
        }
        if (!q.exec()) {
            falhas << QStringLiteral("servidor %1: %2 in %3").arg(m_servidor).arg(q.lastError().text(), sql);
            return QString();
        }
        return q.next() ? q.value(0).toString() : QString();
    }
    // A new key of `tabela` from the key function, as the program takes them.
    qint64 Id(const QString &tabela) { return Exec(QStringLiteral("SELECT getId(?)"), {tabela}).toLongLong(); }
    void Inicio() { Exec(QStringLiteral("START TRANSACTION")); }
    void Fim() { Exec(QStringLiteral("COMMIT")); }

    QStringList falhas;

private:
    QString m_nome;
    int m_servidor;
};

// The catalogue rows the day uses, registered on the main server and replayed on the second one:
// a product group, a payment type, a cash account, a bed, and one NFC-e series per server.
void ReplicacaoServidores_Cadastros(ReplicacaoServidores_Estacao &e)
{
    e.Inicio();
    e.Exec(QStringLiteral("INSERT INTO grupo_produtos (idgrupoProduto, descricao) VALUES (?, 'RAÇÕES')"),
           {e.Id(QStringLiteral("grupo_produtos"))});
    e.Exec(QStringLiteral("INSERT INTO tipo_pg (idTipoPg, codTipoPg, descricao, tPag) VALUES (?, 'DI', "
                          "'DINHEIRO', 1)"),
           {e.Id(QStringLiteral("tipo_pg"))});
    e.Exec(QStringLiteral("INSERT INTO contas_caixa (codContasCaixa, descricao, tipo) VALUES ('1.01', 'VENDAS', "
                          "'C')"));
    e.Exec(QStringLiteral("INSERT INTO leitos (idLeito, identificacao) VALUES (?, 'BAIA\t1 \"A\"')"),
           {e.Id(QStringLiteral("leitos"))});
    e.Exec(QStringLiteral("DELETE FROM aidfs"));
    e.Exec(QStringLiteral("INSERT INTO aidfs (idAidf, especie, serie, aidf) VALUES (?, 'NFCE', '1', 'NFCE-1')"),
           {e.Id(QStringLiteral("aidfs"))});
    e.Exec(QStringLiteral("INSERT INTO aidfs (idAidf, especie, serie, aidf) VALUES (?, 'NFCE', '2', 'NFCE-2')"),
           {e.Id(QStringLiteral("aidfs"))});
    e.Fim();
}

// The day of one server: persons, products with tabs in their names, texts with quotes,
// backslashes, CR, LF and multi-byte letters, a stock adjustment, counter sales with their
// note numbered on the server's own series, a consultation with vital signs, exam and
// prescription, a hospitalisation with a follow-up, a receivable and its write-off, a changed and
// a deleted row.
void ReplicacaoServidores_Dia(ReplicacaoServidores_Estacao &e, int servidor, int rodadas)
{
    const QString obs = QStringLiteral("Linha A\r\nLinha B\nLinha C\rTab\tAspas \"x\" 'y' C:\\pasta\\n Ração ñ 🐶 %1");
    const QString grupo = e.Exec(QStringLiteral("SELECT MIN(idgrupoProduto) FROM grupo_produtos"));
    const QString leito = e.Exec(QStringLiteral("SELECT MIN(idLeito) FROM leitos"));
    const QString serie = QString::number(servidor);
    for (int r = 0; r < rodadas; ++r) {
        const QString marca = QStringLiteral("S%1R%2").arg(servidor).arg(r);
        const QString texto = obs.arg(marca);
        e.Inicio();
        const qint64 pessoa = e.Id(QStringLiteral("pessoas"));
        e.Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, tpCliente, razaoSocial, nomeFantasia, obs) VALUES "
                              "(?, 'S', ?, ?, ?)"),
               {pessoa, QStringLiteral("JOSÉ D'ÁVILA\t") + marca, QStringLiteral("Pet \"Feliz\" \\ ") + marca, texto});
        const qint64 racao = e.Id(QStringLiteral("produtos"));
        e.Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, descricao, un, tpManufatura) "
                              "VALUES (?, ?, ?, ?, 'KG', 'T')"),
               {racao, grupo, QStringLiteral("RAÇÃO\tPREMIUM ") + marca, texto});
        const qint64 exame = e.Id(QStringLiteral("produtos"));
        e.Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, tpManufatura) VALUES "
                              "(?, ?, ?, 'UN', 'S')"),
               {exame, grupo, QStringLiteral("HEMOGRAMA ") + marca});
        const qint64 itemExame = e.Id(QStringLiteral("exames_itens"));
        e.Exec(QStringLiteral("INSERT INTO exames_itens (idExameItem, idProduto, idItem, nome, intervaloRef) VALUES "
                              "(?, ?, 1, 'HEMÁCIAS', ?)"),
               {itemExame, exame, QStringLiteral("5,5 a 8,5\r\nmilhões/µL")});
        e.Fim();

        // The stock adjustment: 10 in.
        e.Inicio();
        const qint64 ajuste = e.Id(QStringLiteral("movimentacao"));
        e.Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, stMov, tpNota, modoMov, dtMovimentacao, "
                              "dtEmissao, infCpl) VALUES (?, 'E', 'AJU', 'E', '2026-03-10', '2026-03-10', ?)"),
               {ajuste, QStringLiteral("Ajuste\r") + marca});
        e.Exec(QStringLiteral("INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, qtde, valUn) "
                              "VALUES (?, ?, 1, ?, 10, 12.5)"),
               {e.Id(QStringLiteral("itens")), ajuste, racao});
        e.Fim();

        // The counter sale of 2.5 kg with its NFC-e, numbered on this server's series.
        e.Inicio();
        const qint64 venda = e.Id(QStringLiteral("vendas"));
        e.Exec(QStringLiteral("INSERT INTO vendas (idVenda, idCliente, razaoSocial, status, dtVenda, hrVenda, vTotal, "
                              "obs) VALUES (?, ?, ?, 'F', '2026-03-10', '10:00:00', 31.25, ?)"),
               {venda, pessoa, QStringLiteral("JOSÉ\t") + marca, QStringLiteral("Venda balcão\r")});
        const qint64 itemVenda = e.Id(QStringLiteral("itens_vendas"));
        e.Exec(QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, nome, qtde, valUn, "
                              "vTotal, obs) VALUES (?, ?, 1, ?, ?, 2.5, 12.5, 31.25, ?)"),
               {itemVenda, venda, racao, QStringLiteral("RAÇÃO\tPREMIUM ") + marca, texto});
        const QString idAidf =
            e.Exec(QStringLiteral("SELECT idAidf FROM aidfs WHERE especie = 'NFCE' AND serie = ? FOR UPDATE"), {serie});
        const int numero =
            e.Exec(QStringLiteral("SELECT COALESCE(ultimoNumero, 0) + 1 FROM aidfs WHERE idAidf = ?"), {idAidf})
                .toInt();
        e.Exec(QStringLiteral("UPDATE aidfs SET ultimoNumero = ? WHERE idAidf = ?"), {numero, idAidf});
        const qint64 mov = e.Id(QStringLiteral("movimentacao"));
        e.Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, idVenda, stMov, tpNota, modoMov, "
                              "dtMovimentacao, dtEmissao, numNF, idAidf, serie, idPessoa, nomePessoa, infCpl) VALUES "
                              "(?, ?, 'E', 'NFCe', 'S', '2026-03-10', '2026-03-10', ?, ?, ?, ?, ?, ?)"),
               {mov, venda, numero, idAidf, serie, pessoa, QStringLiteral("JOSÉ\t") + marca,
                QStringLiteral("Venda balcão\r")});
        e.Exec(QStringLiteral("INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, qtde, valUn) "
                              "VALUES (?, ?, 1, ?, 2.5, 12.5)"),
               {e.Id(QStringLiteral("itens")), mov, racao});
        // The receivable and its write-off, with the cash book's entry.
        const qint64 conta = e.Id(QStringLiteral("contas"));
        e.Exec(QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idPessoa, parcela, "
                              "qtdeParcelas, historico, codContasCaixa, idCaixa, dtLancamento, dtVencimento, valor, "
                              "codTipoPg, obs) VALUES (?, 'DNF', 'R', 'A', ?, ?, 1, 1, ?, '1.01', 1, "
                              "'2026-03-10 10:00:00', '2026-04-10', 31.25, 'DI', ?)"),
               {conta, venda, pessoa, QStringLiteral("VENDA\t") + marca, texto});
        e.Fim();
        e.Inicio();
        e.Exec(QStringLiteral("UPDATE contas SET status = 'B', valBaixa = 31.25, dtBaixa = '2026-04-09 09:00:00', "
                              "caixaBaixa = 1 WHERE idConta = ?"),
               {conta});
        e.Exec(QStringLiteral("INSERT INTO livro_caixa (idLivroCaixa, dtLancamento, tipo, valor, historico, "
                              "codContasCaixa, idCaixa, codTipoPg) VALUES (?, '2026-04-09 09:00:00', 'C', 31.25, ?, "
                              "'1.01', 1, 'DI')"),
               {e.Id(QStringLiteral("livro_caixa")), QStringLiteral("BAIXA \"") + marca + QStringLiteral("\"\r\n")});
        e.Fim();

        // The consultation: vital signs, anamnesis, an exam with its sample and a prescription.
        e.Inicio();
        const qint64 pet = e.Id(QStringLiteral("pets"));
        e.Exec(QStringLiteral("INSERT INTO pets (idPet, nome, especie, raca) VALUES (?, ?, 'CANINA', 'SRD')"),
               {pet, QStringLiteral("TOBIAS 🐶 ") + marca});
        const qint64 sinais = e.Id(QStringLiteral("sinais_vitais"));
        e.Exec(QStringLiteral("INSERT INTO sinais_vitais (idSinalVital, idPet, dataHora, peso, temp, pressaoSis, "
                              "pressaoDia, fc) VALUES (?, ?, '2026-03-10 11:00:00', 12.35, 38.5, 12.9, 8.1, 90)"),
               {sinais, pet});
        const qint64 atendimento = e.Id(QStringLiteral("vendas"));
        e.Exec(QStringLiteral("INSERT INTO vendas (idVenda, idCliente, status, dtVenda, hrVenda, obs) VALUES "
                              "(?, ?, 'A', '2026-03-10', '11:00:00', ?)"),
               {atendimento, pessoa, texto});
        const qint64 consulta = e.Id(QStringLiteral("itens_vendas"));
        e.Exec(QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, nome, qtde, idPet, "
                              "dataHora, idSinalVital, queixa, anamnese, diagnostico) VALUES (?, ?, 1, ?, "
                              "'CONSULTA', 1, ?, '2026-03-10 11:00:00', ?, ?, ?, ?)"),
               {consulta, atendimento, exame, pet, sinais, QStringLiteral("Vômito\r\nhá 2 dias"), texto,
                QStringLiteral("Gastrite \"leve\"\tgrau 1")});
        const qint64 amostra = e.Id(QStringLiteral("amostras"));
        e.Exec(QStringLiteral("INSERT INTO amostras (idAmostra, idVendaItem, refExterna, dtColeta, obs) VALUES "
                              "(?, ?, ?, '2026-03-10', ?)"),
               {amostra, consulta, QStringLiteral("LAB\\") + marca, texto});
        const qint64 itemAmostra = e.Id(QStringLiteral("itens_vendas"));
        e.Exec(QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, nome, qtde, idPet, "
                              "idAmostra) VALUES (?, ?, 2, ?, 'HEMOGRAMA', 1, ?, ?)"),
               {itemAmostra, atendimento, exame, pet, amostra});
        const qint64 receita = e.Id(QStringLiteral("receituario_pet"));
        e.Exec(QStringLiteral("INSERT INTO receituario_pet (idReceituarioPet, idVendaItem, idProduto, "
                              "modoAdministracao, IntervaloHoras, dosagem, duracaoDias, dhInicio) VALUES (?, ?, ?, 7, "
                              "12, 2.5, 5, '2026-03-10 12:00:00')"),
               {receita, consulta, racao});
        e.Exec(QStringLiteral("UPDATE itens_vendas SET idReceituarioPet = ?, status = 2 WHERE idVendaItem = ?"),
               {receita, consulta});
        // The hospitalisation in the bed, with a follow-up.
        const qint64 internacao = e.Id(QStringLiteral("itens_vendas"));
        e.Exec(QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, nome, qtde, idPet, "
                              "idLeito, dataHora, estado) VALUES (?, ?, 3, ?, 'INTERNAÇÃO', 1, ?, ?, "
                              "'2026-03-10 13:00:00', 2)"),
               {internacao, atendimento, exame, pet, leito});
        e.Exec(QStringLiteral("INSERT INTO acompanhamento (idAcompanhamento, idVendaItem, idSinalVital, dataHora, "
                              "nivelDor, obs) VALUES (?, ?, ?, '2026-03-10 18:00:00', 2, ?)"),
               {e.Id(QStringLiteral("acompanhamento")), internacao, sinais, texto});
        // A changed and a deleted row.
        e.Exec(QStringLiteral("UPDATE pessoas SET obs = CONCAT(obs, '\\r\\nRetorno em 7 dias\\t✓') WHERE idPessoa = ?"),
               {pessoa});
        e.Exec(QStringLiteral("DELETE FROM exames_itens WHERE idExameItem = ?"), {itemExame});
        e.Fim();
    }
}

// The stock of every product against its movements in effect: entries in, everything else out.
QStringList ReplicacaoServidores_EstoqueContraMovimentos(const QSqlDatabase &db, const QString &schema)
{
    return CatalogoTeste::Linhas(
        db, schema,
        QStringLiteral("SELECT p.idProduto, pe.estoque, COALESCE((SELECT SUM(IF(m.modoMov = 'E', 1, -1) * i.qtde) "
                       "FROM `%1`.itens i JOIN `%1`.movimentacao m ON m.idMovimentacao = i.idMovimentacao WHERE "
                       "m.stMov = 'E' AND i.idProduto = p.idProduto), 0) AS movimentos FROM `%1`.produtos p LEFT JOIN "
                       "`%1`.produtos_estoque pe ON pe.idProduto = p.idProduto HAVING COALESCE(pe.estoque, -1) <> "
                       "movimentos"));
}

// The keys of the rows a server inserted, by its journal: every one from the server's residue.
QStringList ReplicacaoServidores_ChavesForaDoResto(const QSqlDatabase &db, const QString &schema, int servidor,
                                                   int qtde, qint64 desde)
{
    QStringList fora;
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT tabela, `sql` FROM `%1`.sql_sync WHERE transacao = 0 AND idSqlSync > "
                                      "%2 AND tabela <> 'configuracoes'")
                           .arg(schema)
                           .arg(desde)));
    int vistas = 0;
    while (q.next()) {
        ++vistas;
        // The key is the first member of the object, as the row format puts the first column first.
        const QJsonObject o = QJsonDocument::fromJson(q.value(1).toString().toUtf8()).object();
        const QString texto = q.value(1).toString();
        const QString primeira = texto.mid(2, texto.indexOf(QLatin1Char('"'), 2) - 2);
        const qint64 chave = qint64(o.value(primeira).toDouble());
        if (chave <= 0 || (chave - servidor) % qtde != 0) {
            fora << q.value(0).toString() + QLatin1Char('.') + primeira + QLatin1Char('=') + QString::number(chave);
        }
    }
    EXPECT_GT(vistas, 30);
    return fora;
}

// Two servers in synchronised mode (1 and 2 of 2), the second a server process of its own, run a
// day at once; each journal replayed on the other leaves every table equal on both, every key from
// its server's residue and the stock equal to the movements.
TEST_F(ReplicacaoServidoresTest, AMixedDayOnTwoServersReplayedOnEachOtherLeavesThemEqual)
{
    ReplicacaoServidores_SegundoServidor segundo;
    const QString erro = segundo.Iniciar();
    ASSERT_EQ(erro, QString());
    const TestDb::Params &um = TestDb::Connection();
    const TestDb::Params &dois = segundo.params;

    // Both servers migrated by the program in synchronised mode.
    const auto migrar = [](const TestDb::Params &p, const QString &nome) {
        TConexao c;
        c.HostName = p.host;
        c.Port = p.port;
        c.User = p.user;
        c.Password = p.password;
        c.Socket = p.socket;
        c.Database = nome;
        TDefZUVO def(c, true);
        def.Eventos().Backup = nullptr;
        def.CriarBD();
    };
    migrar(um, principal);
    migrar(dois, secundario);
    QSqlDatabase dbPrincipal = ReplicacaoServidores_Abrir(um, QStringLiteral("rep_um"), principal);
    QSqlDatabase dbSecundario = ReplicacaoServidores_Abrir(dois, QStringLiteral("rep_dois"), secundario);
    const auto servidor = [](QSqlDatabase &db, int id) {
        TestDb::ExecOn(db, QStringLiteral("SET @exec_trigger = 0"));
        TestDb::ExecOn(db, QStringLiteral("REPLACE INTO configuracoes VALUES ('MYSQL', 'IDSERV', '%1'), "
                                          "('MYSQL', 'QTDESERV', '2')")
                               .arg(id));
        TestDb::ExecOn(db, QStringLiteral("SET @exec_trigger = NULL"));
    };
    servidor(dbPrincipal, 1);
    servidor(dbSecundario, 2);
    const auto ultima = [](const QSqlDatabase &db, const QString &nome) {
        return ReplicacaoServidores_Texto(
                   db, QStringLiteral("SELECT COALESCE(MAX(idSqlSync), 0) FROM `%1`.sql_sync").arg(nome))
            .toLongLong();
    };

    // The catalogues, registered on the main server, reach the second one.
    qint64 marcaPrincipal = ultima(dbPrincipal, principal);
    {
        ReplicacaoServidores_Estacao e(um, principal, 1);
        ReplicacaoServidores_Cadastros(e);
        ASSERT_EQ(e.falhas, QStringList());
    }
    const Replay inicial = ReplicacaoTeste::Aplicar(dbPrincipal, principal, dbSecundario, marcaPrincipal);
    ASSERT_EQ(inicial.falhas, QStringList());
    marcaPrincipal = ultima(dbPrincipal, principal);
    const qint64 marcaSecundario = ultima(dbSecundario, secundario);

    QStringList falhas[2];
    {
        std::thread a([&] {
            ReplicacaoServidores_Estacao e(um, principal, 1);
            ReplicacaoServidores_Dia(e, 1, 3);
            falhas[0] = e.falhas;
        });
        std::thread b([&] {
            ReplicacaoServidores_Estacao e(dois, secundario, 2);
            ReplicacaoServidores_Dia(e, 2, 3);
            falhas[1] = e.falhas;
        });
        a.join();
        b.join();
    }
    ASSERT_EQ(falhas[0], QStringList());
    ASSERT_EQ(falhas[1], QStringList());
    EXPECT_EQ(ReplicacaoServidores_ChavesForaDoResto(dbPrincipal, principal, 1, 2, marcaPrincipal), QStringList());
    EXPECT_EQ(ReplicacaoServidores_ChavesForaDoResto(dbSecundario, secundario, 2, 2, marcaSecundario), QStringList());

    // Every row of the day is strict JSON a standard parser reads (checked by the replay itself).
    const qint64 fimPrincipal = ultima(dbPrincipal, principal);
    const qint64 fimSecundario = ultima(dbSecundario, secundario);
    const Replay a = ReplicacaoTeste::Aplicar(dbPrincipal, principal, dbSecundario, marcaPrincipal);
    const Replay b = ReplicacaoTeste::Aplicar(dbSecundario, secundario, dbPrincipal, marcaSecundario);
    EXPECT_EQ(a.falhas, QStringList());
    EXPECT_EQ(b.falhas, QStringList());
    EXPECT_EQ(a.ultimo, fimPrincipal);
    EXPECT_EQ(b.ultimo, fimSecundario);
    EXPECT_GT(a.aplicadas, 50);
    EXPECT_GT(b.aplicadas, 50);
    // The replays wrote no journal rows of their own.
    EXPECT_EQ(fimPrincipal, ultima(dbPrincipal, principal));
    EXPECT_EQ(fimSecundario, ultima(dbSecundario, secundario));

    QStringList dados[2] = {ReplicacaoServidores_Dados(dbPrincipal, principal),
                            ReplicacaoServidores_Dados(dbSecundario, secundario)};
    EXPECT_EQ(CatalogoTeste::Diferenca(dados[0], dados[1]), QStringList());
    EXPECT_GT(dados[0].size(), 150);
    for (const auto &[db, s] : {std::pair{dbPrincipal, principal}, std::pair{dbSecundario, secundario}}) {
        SCOPED_TRACE(s.toStdString());
        EXPECT_EQ(ReplicacaoServidores_EstoqueContraMovimentos(db, s), QStringList());
        EXPECT_EQ(ReplicacaoServidores_Texto(
                      db, QStringLiteral("SELECT GROUP_CONCAT(estoque ORDER BY idProduto) FROM `%1`.produtos_estoque "
                                         "WHERE estoque <> 0")
                              .arg(s)),
                  QStringLiteral("7.500,7.500,7.500,7.500,7.500,7.500"));
        // The texts arrived byte for byte: CR LF, a bare CR, tabs and multi-byte letters.
        EXPECT_EQ(ReplicacaoServidores_Texto(
                      db, QStringLiteral("SELECT COUNT(*) FROM `%1`.vendas WHERE obs = 'Venda balcão\\r'").arg(s)),
                  QStringLiteral("6"));
        EXPECT_EQ(ReplicacaoServidores_Texto(
                      db, QStringLiteral("SELECT COUNT(*) FROM `%1`.pessoas WHERE obs LIKE 'Linha A\\r\\nLinha "
                                         "B\\nLinha C\\rTab\\tAspas \"x\" ''y'' C:\\\\\\\\pasta\\\\\\\\n Ração ñ 🐶 %%"
                                         "\\r\\nRetorno em 7 dias\\t✓'")
                              .arg(s)),
                  QStringLiteral("6"));
        // Each server numbered its own series: three notes each.
        EXPECT_EQ(ReplicacaoServidores_Texto(db, QStringLiteral("SELECT GROUP_CONCAT(CONCAT(serie, ':', ultimoNumero) "
                                                                "ORDER BY serie) FROM `%1`.aidfs")
                                                     .arg(s)),
                  QStringLiteral("1:3,2:3"));
        EXPECT_EQ(ReplicacaoServidores_Texto(db, QStringLiteral("SELECT COUNT(*) FROM `%1`.sinais_vitais").arg(s)),
                  QStringLiteral("6"));
        EXPECT_EQ(ReplicacaoServidores_Texto(db, QStringLiteral("SELECT COUNT(*) FROM `%1`.amostras").arg(s)),
                  QStringLiteral("6"));
        EXPECT_EQ(ReplicacaoServidores_Texto(db, QStringLiteral("SELECT COUNT(*) FROM `%1`.receituario_pet").arg(s)),
                  QStringLiteral("6"));
    }
    dbPrincipal = QSqlDatabase();
    dbSecundario = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("rep_um"));
    QSqlDatabase::removeDatabase(QStringLiteral("rep_dois"));
}

} // namespace

} // namespace Teste_ReplicacaoServidores
