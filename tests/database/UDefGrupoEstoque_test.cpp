// Stock rows and requests against the test server: the stock differences that synchronised
// mode journals, and the upgrade of requests keyed by request and item number.
#include "EsquemaEstoqueTeste.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_UDefGrupoEstoque {

namespace {


using EstoqueGrupoTest = EsquemaEstoqueTeste::Fixture<>;

TEST_F(EstoqueGrupoTest, SynchronisedModeJournalsStockDifferences)
{
    esquema->Migrar(true);
    ASSERT_TRUE(esquema->Exec("REPLACE INTO configuracoes VALUES ('MYSQL', 'VERSAO_BD', '187')"));
    ASSERT_TRUE(esquema->Exec("INSERT INTO produtos (idProduto, nome) VALUES (42, 'A')"));
    struct Case
    {
        const char *sql;
        const char *journal; // rows of kind 3 so far
    };
    const Case cases[] = {
        {"UPDATE produtos_estoque SET estoque = 10 WHERE idProduto = 42", "{\"Qtde\" : 10.000,\"idProduto\" : 42}"},
        {"UPDATE produtos_estoque SET estoque = 7.5 WHERE idProduto = 42",
         "{\"Qtde\" : 10.000,\"idProduto\" : 42}|{\"Qtde\" : -2.500,\"idProduto\" : 42}"},
        {"SET @exec_trigger = 0", nullptr},
        {"UPDATE produtos_estoque SET estoque = 1 WHERE idProduto = 42", nullptr},
        {"SET @exec_trigger = NULL", nullptr},
        {"DELETE FROM produtos_estoque WHERE idProduto = 42", nullptr},
        {"INSERT INTO produtos_estoque (idProduto, estoque) VALUES (42, 3)", nullptr},
    };
    QString esperado;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_TRUE(esquema->Exec(c.sql));
        if (c.journal) {
            esperado = c.journal;
        }
        EXPECT_EQ(esperado, esquema->Texto("SELECT GROUP_CONCAT(`sql` ORDER BY idSqlSync SEPARATOR '|') FROM sql_sync "
                                           "WHERE ordem = 7 AND tabela = 'produtos_estoque' AND transacao = 3 AND "
                                           "versao = 187"));
        EXPECT_EQ("0", esquema->Texto("SELECT COUNT(*) FROM sql_sync WHERE tabela = 'produtos_estoque' AND "
                                      "transacao <> 3"));
    }
}

TEST_F(EstoqueGrupoTest, NormalModeHasNoStockRowTrigger)
{
    esquema->Migrar(false);
    ASSERT_TRUE(esquema->Exec("INSERT INTO produtos (idProduto, nome) VALUES (42, 'A')"));
    ASSERT_TRUE(esquema->Exec("UPDATE produtos_estoque SET estoque = 10 WHERE idProduto = 42"));
    EXPECT_EQ("0", esquema->Texto("SELECT COUNT(*) FROM sql_sync"));
}

TEST_F(EstoqueGrupoTest, OlderRequestsKeepTheirItems)
{
    const QStringList antigo = {
        "CREATE TABLE produtos (idProduto BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, nome VARCHAR(50))",
        "CREATE TABLE solicitacao (idSolicitacao BIGINT UNSIGNED NOT NULL PRIMARY KEY, status VARCHAR(1))",
        "CREATE TABLE solicitacao_itens (idSolicitacao BIGINT UNSIGNED NOT NULL, idItem INT(4) UNSIGNED NOT NULL, "
        "idProduto BIGINT UNSIGNED NOT NULL, qtde DECIMAL(9,3) UNSIGNED, PRIMARY KEY (idSolicitacao, idItem), "
        "CONSTRAINT FK_itensSolicitacao_solicitacao FOREIGN KEY (idSolicitacao) REFERENCES solicitacao "
        "(idSolicitacao) ON DELETE CASCADE)",
        "INSERT INTO produtos VALUES (1, 'A'), (2, 'B')",
        "INSERT INTO solicitacao VALUES (7, '1'), (9, '3')",
        "INSERT INTO solicitacao_itens VALUES (7, 1, 1, 2), (7, 2, 2, 1), (9, 1, 2, 4)",
    };
    for (const QString &s : antigo) {
        ASSERT_TRUE(esquema->Exec(s));
    }
    esquema->Migrar(false);
    struct Case
    {
        const char *sql;
        const char *esperado;
    };
    const Case cases[] = {
        {"SELECT GROUP_CONCAT(CONCAT_WS(' ', idSolicitacaoItem, idSolicitacao, idItem, idProduto, qtde) ORDER BY "
         "idSolicitacaoItem) FROM solicitacao_itens",
         "1 7 1 1 2.000,2 7 2 2 1.000,3 9 1 2 4.000"},
        {"SELECT COLUMN_KEY FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
         "'solicitacao_itens' AND COLUMN_NAME = 'idSolicitacaoItem'",
         "PRI"},
        {"SELECT EXTRA FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
         "'solicitacao' AND COLUMN_NAME = 'idSolicitacao'",
         "auto_increment"},
        {"SELECT GROUP_CONCAT(CONSTRAINT_NAME ORDER BY CONSTRAINT_NAME) FROM "
         "information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = DATABASE() AND TABLE_NAME = "
         "'solicitacao_itens'",
         "FK_itensSolicitacao_produtos,FK_itensSolicitacao_solicitacao"},
        {"SELECT COUNT(*) FROM solicitacao", "2"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.esperado, esquema->Texto(c.sql)) << c.sql;
    }
    esquema->Migrar(false);
    EXPECT_EQ(QStringList(), esquema->executados);
}

} // namespace

} // namespace Teste_UDefGrupoEstoque
