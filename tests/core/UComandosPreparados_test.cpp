// Statements kept prepared on a connection's session: one query per text, values never carried
// from one run to the next, and a session that ends takes its statements with it.
#include "ConexaoTeste.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UComandosPreparados.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

class ComandosPreparadosTest : public ConexaoFixture
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS cp_linhas (id INT PRIMARY KEY, nome VARCHAR(10) NULL, "
                                    "valor DECIMAL(12,4) NULL)"));
        TestDb::Exec(QStringLiteral("DELETE FROM cp_linhas"));
    }
    static const QString &insere()
    {
        static const QString sql = QStringLiteral("INSERT INTO cp_linhas (id, nome, valor) VALUES (:id, :nome, :valor)");
        return sql;
    }
    // The stored row as "nome|valor" ("-" for NULL), read on this connection.
    QString linha(int id)
    {
        QSqlQuery &q = ComandoPreparado(*conexao, QStringLiteral("SELECT nome, valor FROM cp_linhas WHERE id = ?"));
        q.bindValue(0, id);
        EXPECT_TRUE(q.exec());
        if (!q.next()) {
            return QStringLiteral("none");
        }
        const auto texto = [&q](int i) { return q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString(); };
        return texto(0) + QLatin1Char('|') + texto(1);
    }
};

TEST_F(ComandosPreparadosTest, OneQueryPerTextAndNoValueLeftFromTheLastRun)
{
    REQUIRE_TEST_DB();
    QSqlQuery &primeira = ComandoPreparado(*conexao, insere());
    primeira.bindValue(QStringLiteral(":id"), 1);
    primeira.bindValue(QStringLiteral(":nome"), QStringLiteral("um"));
    primeira.bindValue(QStringLiteral(":valor"), QStringLiteral("12.3400"));
    ASSERT_TRUE(primeira.exec());
    // The same statement again, with only the key bound: the rest goes as NULL, as on a fresh one.
    QSqlQuery &segunda = ComandoPreparado(*conexao, insere());
    EXPECT_EQ(&primeira, &segunda);
    segunda.bindValue(QStringLiteral(":id"), 2);
    ASSERT_TRUE(segunda.exec());
    EXPECT_EQ(linha(1), QStringLiteral("um|12.3400")); // decimals as their exact text
    EXPECT_EQ(linha(2), QStringLiteral("-|-"));
    EXPECT_EQ(linha(3), QStringLiteral("none"));
}

TEST_F(ComandosPreparadosTest, AReconnectedOrReopenedSessionPreparesAgain)
{
    REQUIRE_TEST_DB();
    const struct Case
    {
        const char *nome;
        void (*fim)(TConexao &);
    } casos[] = {
        {"reconnect", [](TConexao &c) { ASSERT_TRUE(c.Reconnect()); }},
        {"disconnect and connect", [](TConexao &c) {
             c.Disconnect();
             c.Connect();
         }},
    };
    int id = 10;
    for (const Case &c : casos) {
        SCOPED_TRACE(c.nome);
        QSqlQuery &antes = ComandoPreparado(*conexao, insere());
        antes.bindValue(QStringLiteral(":id"), ++id);
        ASSERT_TRUE(antes.exec());
        conexao->Rollback();
        c.fim(*conexao);
        // The old session's statement is gone with it: the one handed out now runs on the new one.
        QSqlQuery &depois = ComandoPreparado(*conexao, insere());
        depois.bindValue(QStringLiteral(":id"), ++id);
        depois.bindValue(QStringLiteral(":nome"), QStringLiteral("novo"));
        ASSERT_TRUE(depois.exec()) << depois.lastError().text().toStdString();
        EXPECT_EQ(linha(id), QStringLiteral("novo|-"));
    }
}

TEST_F(ComandosPreparadosTest, ATextTheServerRefusesRaisesItsMessage)
{
    REQUIRE_TEST_DB();
    try {
        ComandoPreparado(*conexao, QStringLiteral("SELECT nada FROM cp_tabela_que_nao_existe"));
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("cp_tabela_que_nao_existe"))) << e.what();
    }
    // The connection's other statements are unharmed.
    EXPECT_EQ(linha(1), QStringLiteral("none"));
}
