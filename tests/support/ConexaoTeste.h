// A TConexao on the test program's own database, for the tests of the connection layer.
#pragma once

#include "TestDatabase.h"
#include "core/UConexao.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

// The test server's address on a connection (the data module's, say), pointed at `database`,
// the program's own database when empty.
inline void ConfigureTestConexao(TConexao &c, const QString &database = QString())
{
    const TestDb::Params &p = TestDb::Connection();
    c.HostName = p.host;
    c.Port = p.port;
    c.User = p.user;
    c.Password = p.password;
    c.Database = database.isEmpty() ? p.database : database;
    c.Socket = p.socket;
}

inline std::unique_ptr<TConexao> MakeTestConexao()
{
    auto c = std::make_unique<TConexao>();
    ConfigureTestConexao(*c);
    return c;
}

// One value read on the test helper's own (auto-commit) connection: what another
// workstation would see.
inline QVariant ScalarOnSecond(const QString &sql)
{
    QSqlQuery q(TestDb::Database());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    return q.next() ? q.value(0) : QVariant();
}

// A fixture with a connected TConexao whose open transaction is rolled back after each test,
// so that no lock outlives it. Subclasses create their tables in prepare().
class ConexaoFixture : public ::testing::Test
{
protected:
    virtual void prepare() {}
    void SetUp() override
    {
        if (!TestDb::Available()) {
            return;
        }
        prepare();
        conexao = MakeTestConexao();
        conexao->Connect();
    }
    void TearDown() override
    {
        if (conexao && conexao->Connected()) {
            conexao->Rollback();
        }
    }
    std::unique_ptr<TConexao> conexao;
};

// A fixture with a TConexao of the program's kind on a schema of the test program, whose work
// each test rolls back. Subclasses name the schema and build it (with the rows each test starts
// from) in prepare().
class SchemaFixture : public ::testing::Test
{
protected:
    virtual QString schema() const = 0;
    virtual void prepare() {}
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        prepare();
        conexao = MakeTestConexao();
        conexao->Database = schema();
        conexao->Connect();
    }
    void TearDown() override
    {
        if (conexao && conexao->Connected()) {
            conexao->Rollback();
        }
    }

    // On the test's own connection, inside the transaction that TearDown rolls back.
    void Exec(const QString &sql)
    {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    std::unique_ptr<TConexao> conexao;
};
