// Gives each test program a database of its own on the private test server: created when
// the program starts, dropped when it ends. The server's address comes from the variables
// that scripts/test sets (KELMORA_TEST_DB_HOST, _PORT, _USER, _PASSWORD, _SOCKET).
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace TestDb {

struct Params
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString socket;
    QString database; // this program's own database
};

// True when the server answered and the database exists. Tests that need the server
// call REQUIRE_TEST_DB() first: it fails under CI (or when the variables are set) and
// skips only on a developer's machine without a server.
bool Available();
QString UnavailableReason();
const Params &Connection();

// A QSqlDatabase (QMYSQL) connected to the program's database under `name`, opened on
// first use; auto-commit as the server's default.
QSqlDatabase Database(const QString &name = QStringLiteral("kelmora_test"));
// Runs one statement on Database(); fails the test with the server's message on error.
void Exec(const QString &sql);
// Drops a schema on `db`, clearing files the server left behind in its folder; false (with the
// server's message in `error`) when it still cannot.
bool DropDatabase(const QSqlDatabase &db, const QString &name, QString *error);
// A connection of its own named `name` on `schema` (auto-commit: what another workstation sees),
// opened on first use; and a statement run on it that must succeed.
QSqlDatabase SchemaConnection(const QString &name, const QString &schema);
void ExecOn(const QSqlDatabase &db, const QString &sql);
// What a query reads on `db`, amounts at full precision; a failed statement fails the test. The
// first row's first column (empty without a row); every row, '|' between its columns and '-' for
// NULL.
QString Valor(const QSqlDatabase &db, const QString &sql);
QStringList Linhas(const QSqlDatabase &db, const QString &sql);

// The same connection options that the program sets (utf8mb4, sql_mode).
void ConfigureConnection(QSqlDatabase &db);

bool MustHaveServer();

} // namespace TestDb

#define REQUIRE_TEST_DB()                                                                                              \
    do {                                                                                                               \
        if (!TestDb::Available()) {                                                                                    \
            if (TestDb::MustHaveServer()) {                                                                            \
                FAIL() << "test database unavailable: " << TestDb::UnavailableReason().toStdString();                  \
            } else {                                                                                                   \
                GTEST_SKIP() << "test database unavailable: " << TestDb::UnavailableReason().toStdString();            \
            }                                                                                                          \
        }                                                                                                              \
    } while (0)
