#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

namespace TestDb {
namespace {

Params g_params;
bool g_available = false;
bool g_tried = false;
QString g_reason;
const char *const AdminConnection = "kelmora_test_admin";

QString env(const char *name, const QString &def = QString())
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? def : QString::fromLocal8Bit(v);
}

QSqlDatabase open(const QString &name, const QString &database)
{
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setHostName(g_params.host);
    db.setPort(g_params.port);
    db.setUserName(g_params.user);
    db.setPassword(g_params.password);
    db.setDatabaseName(database);
    if (!g_params.socket.isEmpty()) {
        db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + g_params.socket);
    }
    if (!db.isOpen() && db.open()) {
        ConfigureConnection(db);
    }
    return db;
}

// Creates the database at the start of the program and drops it at the end.
class Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_tried = true;
        g_params.host = env("KELMORA_TEST_DB_HOST", QStringLiteral("127.0.0.1"));
        g_params.port = env("KELMORA_TEST_DB_PORT", QStringLiteral("0")).toInt();
        g_params.user = env("KELMORA_TEST_DB_USER");
        g_params.password = env("KELMORA_TEST_DB_PASSWORD");
        g_params.socket = env("KELMORA_TEST_DB_SOCKET");
        if (g_params.user.isEmpty()) {
            g_reason = QStringLiteral("KELMORA_TEST_DB_USER is not set (run the tests through scripts/test)");
            return;
        }
        QString program = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
        program.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
        g_params.database = QStringLiteral("kt_%1_%2").arg(program.left(40)).arg(QCoreApplication::applicationPid());
        QSqlDatabase admin = open(QLatin1String(AdminConnection), QString());
        if (!admin.isOpen()) {
            g_reason = admin.lastError().text();
            return;
        }
        QSqlQuery q(admin);
        if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(g_params.database)) ||
            !q.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                        .arg(g_params.database))) {
            g_reason = q.lastError().text();
            return;
        }
        g_available = true;
    }

    void TearDown() override
    {
        const QStringList names = QSqlDatabase::connectionNames();
        for (const QString &n : names) {
            if (n != QLatin1String(AdminConnection)) {
                QSqlDatabase::database(n, false).close();
            }
        }
        if (g_available) {
            QSqlDatabase admin = open(QLatin1String(AdminConnection), QString());
            TestDb::DropDatabase(admin, g_params.database, nullptr);
        }
        QSqlDatabase::database(QLatin1String(AdminConnection), false).close();
    }
};

} // namespace

void RegisterEnvironment()
{
    ::testing::AddGlobalTestEnvironment(new Environment);
}

bool Available()
{
    return g_available;
}

QString UnavailableReason()
{
    return g_tried ? g_reason : QStringLiteral("the test environment was not set up");
}

const Params &Connection()
{
    return g_params;
}

bool MustHaveServer()
{
    return !qEnvironmentVariableIsEmpty("CI") || !qEnvironmentVariableIsEmpty("KELMORA_TEST_DB_USER");
}

void ConfigureConnection(QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci"));
    q.exec(QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION'"));
}

QSqlDatabase Database(const QString &name)
{
    return open(name, g_params.database);
}

bool DropDatabase(const QSqlDatabase &db, const QString &name, QString *error)
{
    QSqlQuery q(db);
    const QString drop = QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name);
    bool ok = q.exec(drop);
    // Now and then the server leaves a trigger file's backup ("<table>.TRG-") in the folder of a
    // schema whose triggers were just rebuilt, and then refuses to remove the folder ("Directory
    // not empty", errno 39), for good. The tables are gone by then: what is left are orphans of a
    // throwaway test schema, removed here before the drop is tried again.
    for (int i = 0; !ok && i < 20 && q.lastError().text().contains(QLatin1String("errno: 39")); ++i) {
        QSqlQuery d(db);
        if (d.exec(QStringLiteral("SELECT @@datadir")) && d.next()) {
            QDir folder(QDir(d.value(0).toString()).filePath(name));
            if (folder.exists() && !name.isEmpty() && !name.contains(QLatin1Char('/'))) {
                for (const QString &f : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                    folder.remove(f);
                }
            }
        }
        QThread::msleep(250);
        ok = q.exec(drop);
    }
    if (!ok && error) {
        *error = q.lastError().text();
    }
    return ok;
}

void Exec(const QString &sql)
{
    static const QRegularExpression dropDatabase(
        QStringLiteral("^\\s*DROP\\s+DATABASE\\s+(?:IF\\s+EXISTS\\s+)?`?([A-Za-z0-9_$]+)`?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = dropDatabase.match(sql);
    if (m.hasMatch()) {
        QString error;
        if (!DropDatabase(Database(), m.captured(1), &error)) {
            ADD_FAILURE() << "SQL failed: " << sql.toStdString() << ": " << error.toStdString();
        }
        return;
    }
    QSqlQuery q(Database());
    if (!q.exec(sql)) {
        ADD_FAILURE() << "SQL failed: " << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
}

QSqlDatabase SchemaConnection(const QString &name, const QString &schema)
{
    if (!QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(Database(), name);
        db.setDatabaseName(schema);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    return QSqlDatabase::database(name);
}

void ExecOn(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

QString Valor(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.next() ? q.value(0).toString() : QString();
}

QStringList Linhas(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    QStringList l;
    while (q.next()) {
        QStringList c;
        for (int i = 0; i < q.record().count(); ++i) {
            c << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
        }
        l << c.join(QLatin1Char('|'));
    }
    return l;
}

} // namespace TestDb
