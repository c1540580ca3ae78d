// The test-database helper itself: every later database test stands on it.
#include "TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace Teste_TestDatabase {

TEST(TestDatabase, CreateInsertReadBackAndRollback)
{
    REQUIRE_TEST_DB();
    QSqlDatabase db = TestDb::Database();
    TestDb::Exec(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, nome VARCHAR(40)) ENGINE=InnoDB"));
    TestDb::Exec(QStringLiteral("INSERT INTO t VALUES (1, 'Ração ç')"));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT nome FROM t WHERE id = 1"))) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Ração ç"));

    ASSERT_TRUE(db.transaction());
    TestDb::Exec(QStringLiteral("INSERT INTO t VALUES (2, 'x')"));
    ASSERT_TRUE(db.rollback());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM t")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

} // namespace Teste_TestDatabase
