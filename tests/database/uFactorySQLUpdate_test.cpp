// The statements generated from the column catalogue, checked line by line, and a dataset
// posting through them on the real server.
#include "ConexaoTeste.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "database/uFactorySQLUpdate.h"

#include <gtest/gtest.h>

namespace Teste_uFactorySQLUpdate {

namespace {

class FactorySQLUpdateTest : public ConexaoFixture
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS k12_itens"));
        TestDb::Exec(QStringLiteral("CREATE TABLE k12_itens (idVenda INT NOT NULL, idItem INT NOT NULL, "
                                    "nome VARCHAR(20), valor DECIMAL(10,2), "
                                    "alterado TIMESTAMP DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, "
                                    "PRIMARY KEY (idVenda, idItem)) ENGINE=InnoDB"));
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS k12_contas"));
        TestDb::Exec(QStringLiteral("CREATE TABLE k12_contas (idConta INT NOT NULL AUTO_INCREMENT, valor "
                                    "DECIMAL(10,2), PRIMARY KEY (idConta)) ENGINE=InnoDB"));
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS k12_semchave"));
        TestDb::Exec(QStringLiteral("CREATE TABLE k12_semchave (a INT, b INT) ENGINE=InnoDB"));
    }
    std::unique_ptr<TDataSet> prepared(const QString &sql)
    {
        auto ds = std::make_unique<TDataSet>(conexao.get());
        ds->setObjectName(QStringLiteral("zqTeste"));
        ds->SetSQL(sql);
        TFactorySQLUpdate::Create(ds.get());
        return ds;
    }
};

TEST_F(FactorySQLUpdateTest, TwoColumnKeyWithoutAlterado)
{
    REQUIRE_TEST_DB();
    auto ds = prepared(QStringLiteral("SELECT i.*, 'x' AS extra\n\nFROM k12_itens i"));
    const TUpdateSQL *u = ds->UpdateObject();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->DeleteSQL,
              (QStringList{QStringLiteral("DELETE FROM k12_itens"), QStringLiteral("WHERE"),
                           QStringLiteral("  idItem = :old_idItem"), QStringLiteral("  AND idVenda = :old_idVenda")}));
    EXPECT_EQ(
        u->InsertSQL,
        (QStringList{QStringLiteral("INSERT INTO k12_itens ("), QStringLiteral("  idItem,"),
                     QStringLiteral("  idVenda,"), QStringLiteral("  nome,"), QStringLiteral("  valor"),
                     QStringLiteral(") VALUES ("), QStringLiteral("  :new_idItem,"), QStringLiteral("  :new_idVenda,"),
                     QStringLiteral("  :new_nome,"), QStringLiteral("  :new_valor"), QStringLiteral(")")}));
    EXPECT_EQ(u->ModifySQL,
              (QStringList{QStringLiteral("UPDATE k12_itens"), QStringLiteral("SET"),
                           QStringLiteral("  idItem = :new_idItem,"), QStringLiteral("  idVenda = :new_idVenda,"),
                           QStringLiteral("  nome = :new_nome,"), QStringLiteral("  valor = :new_valor"),
                           QStringLiteral("WHERE"), QStringLiteral("  idItem = :old_idItem"),
                           QStringLiteral("  AND idVenda = :old_idVenda")}));
}

TEST_F(FactorySQLUpdateTest, SingleAutoIncrementKey)
{
    REQUIRE_TEST_DB();
    auto ds = prepared(QStringLiteral("SELECT *\n\nFROM k12_contas"));
    const TUpdateSQL *u = ds->UpdateObject();
    EXPECT_EQ(u->DeleteSQL, (QStringList{QStringLiteral("DELETE FROM k12_contas"), QStringLiteral("WHERE"),
                                         QStringLiteral("  idConta = :old_idConta")}));
    EXPECT_EQ(u->InsertSQL.mid(u->InsertSQL.size() - 2),
              (QStringList{QStringLiteral("  :new_valor"), QStringLiteral(")")}));
}

// Without a key a bare WHERE would touch every row: such a table gets no delete or modify.
TEST_F(FactorySQLUpdateTest, TableWithoutKeyCannotDeleteOrModify)
{
    REQUIRE_TEST_DB();
    auto ds = prepared(QStringLiteral("SELECT *\n\nFROM k12_semchave"));
    EXPECT_TRUE(ds->UpdateObject()->DeleteSQL.isEmpty());
    EXPECT_TRUE(ds->UpdateObject()->ModifySQL.isEmpty());
    TestDb::Exec(QStringLiteral("INSERT INTO k12_semchave VALUES (1, 1), (2, 2)"));
    ds->Open();
    ds->Edit();
    ds->FieldByName(QStringLiteral("b"))->SetAsInteger(9);
    EXPECT_THROW(ds->Post(), Exception);
    ds->Cancel();
    EXPECT_THROW(ds->Delete(), Exception);
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT COUNT(*) FROM k12_semchave WHERE b IN (1, 2)")).toInt(), 2);
}

TEST_F(FactorySQLUpdateTest, NoQueryIsRefused)
{
    try {
        TFactorySQLUpdate::Create(nullptr);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Informe o objeto query"));
    }
}

// A dataset that joins another table posts its own table's row through the statements,
// the key found by its value as read.
TEST_F(FactorySQLUpdateTest, PostsInsertModifyAndDeleteThroughTheStatements)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO k12_contas (idConta, valor) VALUES (7, 1.00)"));
    auto ds = prepared(QStringLiteral("SELECT i.*,\n  c.valor AS valorConta\nFROM k12_itens i\n"
                                      "LEFT JOIN k12_contas c ON c.idConta = i.idVenda\n\n\nORDER BY i.idItem\n"));
    ds->Open();
    ds->Append();
    ds->FieldByName(QStringLiteral("idVenda"))->SetAsInteger(7);
    ds->FieldByName(QStringLiteral("idItem"))->SetAsInteger(1);
    ds->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("RACAO"));
    ds->Post();
    ds->Edit();
    ds->FieldByName(QStringLiteral("idItem"))->SetAsInteger(2);
    ds->Post();
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT COUNT(*) FROM k12_itens")).toInt(), 0); // not committed
    QSqlQuery q(conexao->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT idItem, nome FROM k12_itens")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("RACAO"));
    ds->Delete();
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM k12_itens")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

} // namespace

} // namespace Teste_uFactorySQLUpdate
