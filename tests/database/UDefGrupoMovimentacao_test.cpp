// The stock engine against the test server, in both modes (own triggers, and the lines handed
// to the journal triggers of synchronised mode): movement kinds and state changes step by
// step, compositions of produced products, the suspension by @exec_trigger, and the upgrade of
// items keyed by movement and item number.
#include "EsquemaEstoqueTeste.h"
#include "ProcessosTeste.h"

#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_UDefGrupoMovimentacao {

namespace {

using EsquemaEstoqueTeste::Esquema;

class EstoqueTest : public EsquemaEstoqueTeste::Fixture<::testing::TestWithParam<bool>>
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (!esquema) {
            return;
        }
        esquema->Migrar(GetParam());
        // Two servers: getId hands out odd keys on this one (the synchronised mode's component
        // rows take theirs from it), so that a key taken from the catalogue twice shows up as a
        // duplicate.
        Exec("REPLACE INTO configuracoes VALUES ('MYSQL', 'QTDESERV', '2'), ('MYSQL', 'IDSERV', '1')");
        Exec("INSERT INTO cfops (codCfop, estoque) VALUES ('5102', 0), ('5949', 1)");
        Exec("INSERT INTO grupo_produtos (idgrupoProduto, descricao, tipo) VALUES (2, 'SERVICOS', 'S')");
    }
    void Exec(const QString &sql) { esquema->Exec(sql); }
    QString Estoque(int produto)
    {
        return esquema->Texto(QStringLiteral("SELECT estoque FROM produtos_estoque WHERE idProduto = %1").arg(produto));
    }
    void Produto(int id, const char *manufatura, int grupo = 1)
    {
        Exec(QStringLiteral("INSERT INTO produtos (idProduto, idgrupoProduto, nome, tpManufatura) VALUES (%1, %2, "
                            "'P%1', '%3')")
                 .arg(id)
                 .arg(grupo)
                 .arg(QLatin1String(manufatura)));
    }
    void Configuracao(const char *chave, const char *valor)
    {
        if (*valor) {
            Exec(QStringLiteral("REPLACE INTO configuracoes VALUES ('ESTOQUE', '%1', '%2')")
                     .arg(QLatin1String(chave), QLatin1String(valor)));
        }
    }
};

const char *const MovimentoM =
    "INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, dtMovimentacao, dtEmissao) VALUES (%1, '%2', '%3', "
    "CURDATE(), CURDATE())";

TEST_P(EstoqueTest, StockFollowsTheMovementStepByStep)
{
    Produto(10, "T");
    Produto(20, "T");
    EXPECT_EQ("0.000", Estoque(10)); // a new product has its stock row

    struct Case
    {
        const char *passo;
        QString sql;
        const char *a; // stock of product 10
        const char *b; // stock of product 20
    };
    const QString item = "INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, qtde, codCfop, "
                         "cancelado) VALUES (%1, %2, %3, %4, %5, %6, '%7')";
    const Case cases[] = {
        {"exit note being assembled", QString(MovimentoM).arg(1).arg("M", "S"), "0.000", "0.000"},
        {"items of a note being assembled",
         item.arg(1).arg(1).arg(1).arg(10).arg("2").arg("'5102'", "N") + ", " +
             QString("(2, 1, 2, 20, 1, NULL, 'N'), (3, 1, 3, 10, 5, '5949', 'N'), (4, 1, 4, 20, 7, '', 'S'), "
                     "(5, 1, 5, 20, 9, '9999', 'N')"),
         "0.000", "0.000"},
        {"emitted: live items with a stock code or none",
         "UPDATE movimentacao SET stMov = 'E' WHERE idMovimentacao = 1", "-2.000", "-1.000"},
        {"other change of an emitted note", "UPDATE movimentacao SET chaveNFe = '1234' WHERE idMovimentacao = 1",
         "-2.000", "-1.000"},
        {"quantity 2 to 3", "UPDATE itens SET qtde = 3 WHERE idMovimentacaoItem = 1", "-3.000", "-1.000"},
        {"item cancelled", "UPDATE itens SET cancelado = 'S' WHERE idMovimentacaoItem = 2", "-3.000", "0.000"},
        {"item revived", "UPDATE itens SET cancelado = 'N' WHERE idMovimentacaoItem = 4", "-3.000", "-7.000"},
        {"item moved to another product", "UPDATE itens SET idProduto = 20 WHERE idMovimentacaoItem = 1", "0.000",
         "-10.000"},
        {"code that moves no stock", "UPDATE itens SET codCfop = '5949' WHERE idMovimentacaoItem = 4", "0.000",
         "-3.000"},
        {"direction changed while emitted", "UPDATE movimentacao SET modoMov = 'E' WHERE idMovimentacao = 1", "0.000",
         "3.000"},
        {"cancelled", "UPDATE movimentacao SET stMov = 'C' WHERE idMovimentacao = 1", "0.000", "0.000"},
        {"change of a cancelled note", "UPDATE movimentacao SET modoMov = 'S' WHERE idMovimentacao = 1", "0.000",
         "0.000"},
        {"emitted again", "UPDATE movimentacao SET stMov = 'E' WHERE idMovimentacao = 1", "0.000", "-3.000"},
        {"item added to an emitted note", item.arg(6).arg(1).arg(6).arg(10).arg("4").arg("NULL", "N"), "-4.000",
         "-3.000"},
        {"item deleted", "DELETE FROM itens WHERE idMovimentacaoItem = 6", "0.000", "-3.000"},
        {"entry inserted as emitted", QString(MovimentoM).arg(2).arg("E", "E"), "0.000", "-3.000"},
        {"its items move stock at once", item.arg(7).arg(2).arg(1).arg(10).arg("2.5").arg("NULL", "N"), "2.500",
         "-3.000"},
        {"movement without direction subtracts", QString(MovimentoM).arg(3).arg("E", "-") + "; ", "2.500", "-3.000"},
        {"its item", item.arg(8).arg(3).arg(1).arg(20).arg("1").arg("NULL", "N"), "2.500", "-4.000"},
        {"emitted note deleted", "DELETE FROM movimentacao WHERE idMovimentacao = 1", "2.500", "-1.000"},
        {"note being assembled deleted", QString(MovimentoM).arg(4).arg("M", "S"), "2.500", "-1.000"},
        {"its items", item.arg(9).arg(4).arg(1).arg(10).arg("1").arg("NULL", "N"), "2.500", "-1.000"},
        {"and the note", "DELETE FROM movimentacao WHERE idMovimentacao = 4", "2.500", "-1.000"},
        {"suspended", "SET @exec_trigger = 0", "2.500", "-1.000"},
        {"no status change moves stock", "UPDATE movimentacao SET stMov = 'C' WHERE idMovimentacao = 2", "2.500",
         "-1.000"},
        {"no item", item.arg(10).arg(3).arg(2).arg(20).arg("1").arg("NULL", "N"), "2.500", "-1.000"},
        {"no delete", "DELETE FROM movimentacao WHERE idMovimentacao = 3", "2.500", "-1.000"},
        {"resumed", "SET @exec_trigger = NULL", "2.500", "-1.000"},
        {"back to emitted", "UPDATE movimentacao SET stMov = 'E' WHERE idMovimentacao = 2", "5.000", "-1.000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.passo);
        QString sql = c.sql;
        if (sql.endsWith(QLatin1String("; "))) {
            sql.chop(2);
        }
        Exec(sql);
        EXPECT_EQ(c.a, Estoque(10));
        EXPECT_EQ(c.b, Estoque(20));
    }
    // In synchronised mode the same triggers journal the rows and the stock differences.
    const QString journal = "SELECT COUNT(*) > 0 FROM sql_sync WHERE tabela = '%1' AND transacao = %2";
    const char *esperado = GetParam() ? "1" : "0";
    EXPECT_EQ(esperado, esquema->Texto(journal.arg("itens").arg(0)));
    EXPECT_EQ(esperado, esquema->Texto(journal.arg("movimentacao").arg(1)));
    EXPECT_EQ(esperado, esquema->Texto(journal.arg("produtos_estoque").arg(3)));
}

// One composed product K of own manufacture (2 of X, 0.5 of Y and a service S), one bought-in
// product Z with a composition of its own (1 of X), sold or bought in one movement with a
// cancelled K item beside the live one; built either as a note emitted afterwards or as a
// movement inserted emitted.
TEST_P(EstoqueTest, CompositionsOfProducedProducts)
{
    struct Case
    {
        const char *calcularPropria;
        const char *moduloProducao;
        const char *modoMov;
        const char *k, *x, *y, *z;
        int linhas; // component rows recorded
    };
    const Case cases[] = {
        {"", "", "S", "0.000", "-4.000", "-1.000", "-1.000", 2},
        {"N", "N", "E", "0.000", "0.000", "0.000", "1.000", 0},
        {"S", "", "S", "-2.000", "-4.000", "-1.000", "-1.000", 2},
        {"S", "", "E", "2.000", "0.000", "0.000", "1.000", 0},
        {"", "S", "E", "0.000", "-4.000", "-1.000", "1.000", 2},
        {"", "S", "S", "0.000", "0.000", "0.000", "-1.000", 0},
    };
    const int K = 30, X = 31, Y = 32, S = 33, Z = 34;
    Produto(K, "P");
    Produto(X, "T");
    Produto(Y, "T");
    Produto(S, "T", 2);
    Produto(Z, "T");
    Exec(QStringLiteral("INSERT INTO composicao (idComposto, idComponente, qtde) VALUES (%1, %2, 2), (%1, %3, 0.5), "
                        "(%1, %4, 1), (%5, %2, 1)")
             .arg(K)
             .arg(X)
             .arg(Y)
             .arg(S)
             .arg(Z));
    int mov = 100;
    for (const Case &c : cases) {
        Exec("DELETE FROM configuracoes WHERE grupo = 'ESTOQUE'");
        Configuracao("CALCULAR_PRODUCAO_PROPRIA", c.calcularPropria);
        Configuracao("MODULO_PRODUCAO", c.moduloProducao);
        for (bool emitidaDepois : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1/%2/%3 %4")
                             .arg(c.calcularPropria, c.moduloProducao, c.modoMov,
                                  emitidaDepois ? "emitted afterwards" : "inserted emitted")
                             .toStdString());
            ++mov;
            Exec(QString(MovimentoM).arg(mov).arg(emitidaDepois ? "M" : "E", c.modoMov));
            Exec(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, cancelado) VALUES "
                                "(%1, 1, %2, 2, 'N'), (%1, 2, %2, 5, 'S'), (%1, 3, %3, 1, 'N')")
                     .arg(mov)
                     .arg(K)
                     .arg(Z));
            if (emitidaDepois) {
                Exec(QStringLiteral("UPDATE movimentacao SET stMov = 'E' WHERE idMovimentacao = %1").arg(mov));
            }
            EXPECT_EQ(c.k, Estoque(K));
            EXPECT_EQ(c.x, Estoque(X));
            EXPECT_EQ(c.y, Estoque(Y));
            EXPECT_EQ("0.000", Estoque(S)); // a service is never a component
            EXPECT_EQ(c.z, Estoque(Z));
            const QString linhas = QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT idItemComposicao), "
                                                  "SUM(MOD(idItemComposicao, 2)) FROM itens_composicao "
                                                  "WHERE idMovimentacao = %1")
                                       .arg(mov);
            EXPECT_EQ(QString::number(c.linhas), esquema->Texto(linhas));
            EXPECT_EQ(QString::number(c.linhas),
                      esquema->Texto(QStringLiteral("SELECT COUNT(DISTINCT idItemComposicao) FROM itens_composicao "
                                                    "WHERE idMovimentacao = %1")
                                         .arg(mov)));
            // Synchronised, the keys follow this server's number (odd); on one server they are the
            // table's own auto-increment.
            if (GetParam()) {
                EXPECT_EQ(QString::number(c.linhas),
                          esquema->Texto(QStringLiteral("SELECT COUNT(*) FROM itens_composicao WHERE idMovimentacao "
                                                        "= %1 AND MOD(idItemComposicao, 2) = 1")
                                             .arg(mov)));
            }

            // Cancelling the movement gives everything back and removes the component rows.
            Exec(QStringLiteral("UPDATE movimentacao SET stMov = 'C' WHERE idMovimentacao = %1").arg(mov));
            for (int p : {K, X, Y, S, Z}) {
                EXPECT_EQ("0.000", Estoque(p)) << p;
            }
            EXPECT_EQ("0", esquema->Texto(QStringLiteral("SELECT COUNT(*) FROM itens_composicao WHERE "
                                                         "idMovimentacao = %1")
                                              .arg(mov)));
        }
    }
}

TEST_P(EstoqueTest, ComponentRowsOfAnEmittedSale)
{
    const int K = 40, X = 41, Y = 42;
    Produto(K, "P");
    Produto(X, "T");
    Produto(Y, "T");
    Exec(QStringLiteral("INSERT INTO composicao (idComposto, idComponente, qtde) VALUES (%1, %2, 2), (%1, %3, 0.5)")
             .arg(K)
             .arg(X)
             .arg(Y));
    Exec(QString(MovimentoM).arg(1).arg("E", "S"));
    Exec(QStringLiteral("INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, qtde) VALUES "
                        "(1, 1, 1, %1, 1), (2, 1, 2, %1, 1)")
             .arg(K));

    struct Case
    {
        const char *passo;
        QString sql;
        const char *x, *y;
        const char *linhas;
    };
    const Case cases[] = {
        {"two items of one unit", "", "-4.000", "-1.000", "4"},
        {"component row from 2 to 3",
         QStringLiteral("UPDATE itens_composicao SET qtde = 3 WHERE idMovimentacaoItem = 1 AND idProduto = %1").arg(X),
         "-5.000", "-1.000", "4"},
        {"item deleted", "DELETE FROM itens WHERE idMovimentacaoItem = 1", "-2.000", "-0.500", "2"},
        {"item quantity 1 to 4", "UPDATE itens SET qtde = 4 WHERE idMovimentacaoItem = 2", "-8.000", "-2.000", "2"},
        {"emitted sale deleted", "DELETE FROM movimentacao WHERE idMovimentacao = 1", "0.000", "0.000", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.passo);
        if (!c.sql.isEmpty()) {
            Exec(c.sql);
        }
        EXPECT_EQ(c.x, Estoque(X));
        EXPECT_EQ(c.y, Estoque(Y));
        EXPECT_EQ(c.linhas, esquema->Texto("SELECT COUNT(*) FROM itens_composicao"));
    }
    EXPECT_EQ("0.000", Estoque(K));
}

// Every close takes back the earlier movements of its sale by the sale's key: an index finds
// them, the table is not read whole.
TEST_P(EstoqueTest, TheMovementsOfASaleAreFoundByIndex)
{
    for (int i = 1; i <= 30; ++i) {
        Exec(QString::fromLatin1(MovimentoM).arg(i).arg(QStringLiteral("E"), QStringLiteral("S")));
        Exec(QStringLiteral("UPDATE movimentacao SET idVenda = %1 WHERE idMovimentacao = %1").arg(i));
    }
    QSqlQuery q(esquema->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("EXPLAIN UPDATE movimentacao SET stMov = 'C' WHERE idVenda = 7")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(QStringLiteral("IDX_Movimentacao_venda"), q.value(QStringLiteral("key")).toString());
    EXPECT_EQ(QStringLiteral("range"), q.value(QStringLiteral("type")).toString());
}

// A database of the time when unit values had three decimals is widened with its values, and
// then holds a supplier's four.
TEST_P(EstoqueTest, UnitValuesOfAnOlderDatabaseGetFourDecimals)
{
    Produto(10, "T");
    Exec("ALTER TABLE itens MODIFY COLUMN valUn DECIMAL(9,3) UNSIGNED DEFAULT '0.000'");
    Exec(QString::fromLatin1(MovimentoM).arg(1).arg(QStringLiteral("M"), QStringLiteral("E")));
    Exec("INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, qtde, valUn) VALUES "
         "(1, 1, 1, 10, 3, 33.333)");
    esquema->Migrar(GetParam());
    EXPECT_EQ("decimal(10,4) unsigned", esquema->Texto("SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE "
                                                       "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'itens' AND "
                                                       "COLUMN_NAME = 'valUn'"));
    EXPECT_EQ("33.3330", esquema->Texto("SELECT valUn FROM itens WHERE idMovimentacaoItem = 1"));
    Exec("UPDATE itens SET valUn = 33.3333 WHERE idMovimentacaoItem = 1");
    EXPECT_EQ("33.3333", esquema->Texto("SELECT valUn FROM itens WHERE idMovimentacaoItem = 1"));
    esquema->Migrar(GetParam());
    EXPECT_EQ(QStringList(), esquema->executados);
}

TEST_P(EstoqueTest, SecondMigrationRunsNothing)
{
    esquema->Migrar(GetParam());
    EXPECT_EQ(QStringList(), esquema->executados);
}

// A database whose items were keyed by movement and item number, with component rows linked
// by that pair and an update trigger on them that would show if the rewrite fired it.
TEST(EstoqueUpgradeTest, ItemsKeyedByMovementAndNumberGetKeysOfTheirOwn)
{
    REQUIRE_TEST_DB();
    Esquema esquema;
    const QStringList antigo = {
        "CREATE TABLE produtos (idProduto BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, nome VARCHAR(50), "
        "tpManufatura VARCHAR(1) DEFAULT 'T')",
        "CREATE TABLE produtos_estoque (idProduto BIGINT UNSIGNED NOT NULL PRIMARY KEY, estoque DECIMAL(10,3))",
        "CREATE TABLE movimentacao (idMovimentacao BIGINT UNSIGNED NOT NULL PRIMARY KEY, stMov VARCHAR(1), "
        "modoMov VARCHAR(1), dtMovimentacao DATE NOT NULL, dtEmissao DATE NOT NULL, aidf VARCHAR(10), "
        "complemento VARCHAR(15), tpNota VARCHAR(3))",
        "CREATE TABLE itens (idMovimentacao BIGINT UNSIGNED NOT NULL, idItem INT(4) UNSIGNED NOT NULL, "
        "idProduto BIGINT UNSIGNED NOT NULL, qtde DECIMAL(9,3) UNSIGNED, cancelado VARCHAR(1) DEFAULT 'N', "
        "PRIMARY KEY (idMovimentacao, idItem), CONSTRAINT FK_itens_movimentacao FOREIGN KEY (idMovimentacao) "
        "REFERENCES movimentacao (idMovimentacao) ON DELETE CASCADE ON UPDATE CASCADE)",
        "CREATE TABLE itens_composicao (idItemComposicao BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
        "idMovimentacao BIGINT UNSIGNED NOT NULL, idItem INT(4) UNSIGNED NOT NULL, idEstoque INT UNSIGNED, "
        "idProduto BIGINT UNSIGNED NOT NULL, qtde DECIMAL(9,3) UNSIGNED, CONSTRAINT FK_itens_composicao_itens "
        "FOREIGN KEY FK_itens_composicao_itens (idMovimentacao, idItem) REFERENCES itens (idMovimentacao, idItem) "
        "ON DELETE CASCADE ON UPDATE CASCADE)",
        "CREATE TRIGGER itens_composicao_after_update_tr AFTER UPDATE ON itens_composicao FOR EACH ROW BEGIN "
        "IF @exec_trigger IS NULL THEN UPDATE produtos_estoque SET estoque = estoque - 1000; END IF; END",
        "INSERT INTO produtos VALUES (1, 'K', 'P'), (2, 'X', 'T'), (3, 'Y', 'T')",
        "INSERT INTO produtos_estoque VALUES (1, 0), (2, -7), (3, -1)",
        "INSERT INTO movimentacao VALUES (1, 'E', 'S', CURDATE(), CURDATE(), NULL, NULL, 'NFe'), "
        "(2, 'E', 'S', CURDATE(), CURDATE(), NULL, NULL, 'CF')",
        "INSERT INTO itens VALUES (2, 1, 1, 1, 'N'), (1, 2, 2, 1, 'N'), (1, 1, 1, 2, 'N')",
        "INSERT INTO itens_composicao VALUES (1, 1, 1, 1, 2, 4), (2, 1, 1, 1, 3, 1), (3, 2, 1, 1, 2, 2)",
    };
    for (const QString &s : antigo) {
        ASSERT_TRUE(esquema.Exec(s));
    }
    esquema.Migrar(false);

    struct Case
    {
        const char *sql;
        const char *esperado;
    };
    const Case cases[] = {
        {"SELECT GROUP_CONCAT(CONCAT_WS(' ', idMovimentacaoItem, idMovimentacao, idItem, idProduto, qtde) ORDER BY "
         "idMovimentacaoItem) FROM itens",
         "1 1 1 1 2.000,2 1 2 2 1.000,3 2 1 1 1.000"},
        {"SELECT GROUP_CONCAT(CONCAT_WS(' ', ic.idItemComposicao, ic.idMovimentacaoItem, ic.idProduto, ic.qtde) "
         "ORDER BY ic.idItemComposicao) FROM itens_composicao ic JOIN itens i ON i.idMovimentacaoItem = "
         "ic.idMovimentacaoItem AND i.idMovimentacao = ic.idMovimentacao AND i.idItem = ic.idItem",
         "1 1 2 4.000,2 1 3 1.000,3 3 2 2.000"},
        {"SELECT GROUP_CONCAT(CONCAT(idProduto, ' ', estoque) ORDER BY idProduto) FROM produtos_estoque",
         "1 0.000,2 -7.000,3 -1.000"},
        {"SELECT GROUP_CONCAT(CONCAT(TABLE_NAME, '.', COLUMN_NAME) ORDER BY TABLE_NAME) FROM "
         "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND COLUMN_KEY = 'PRI' AND TABLE_NAME IN "
         "('itens', 'itens_composicao')",
         "itens.idMovimentacaoItem,itens_composicao.idItemComposicao"},
        {"SELECT GROUP_CONCAT(CONCAT(k.CONSTRAINT_NAME, ' ', k.COLUMN_NAME, ' ', k.REFERENCED_TABLE_NAME) ORDER BY "
         "k.CONSTRAINT_NAME) FROM information_schema.KEY_COLUMN_USAGE k WHERE k.TABLE_SCHEMA = DATABASE() AND "
         "k.CONSTRAINT_NAME IN ('FK_itens_composicao_itens', 'FK_itens_movimentacao')",
         "FK_itens_composicao_itens idMovimentacaoItem itens,FK_itens_movimentacao idMovimentacao movimentacao"},
        {"SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND INDEX_NAME LIKE "
         "'Index_%temp'",
         "0"},
        {"SELECT GROUP_CONCAT(CONCAT(COLUMN_NAME, ' ', COALESCE(CHARACTER_MAXIMUM_LENGTH, EXTRA)) ORDER BY "
         "COLUMN_NAME) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
         "'movimentacao' AND COLUMN_NAME IN ('idMovimentacao', 'aidf', 'complemento', 'tpNota')",
         "aidf 25,complemento 100,idMovimentacao auto_increment,tpNota 4"},
        // The new links carry the stock engine: deleting the first note gives back its
        // components (4 X and 1 Y) and its bought-in item (1 X), and leaves the second note's.
        {"DELETE FROM movimentacao WHERE idMovimentacao = 1", ""},
        {"SELECT GROUP_CONCAT(CONCAT(idProduto, ' ', estoque) ORDER BY idProduto) FROM produtos_estoque",
         "1 0.000,2 -2.000,3 0.000"},
        {"SELECT GROUP_CONCAT(idItemComposicao) FROM itens_composicao", "3"},
        // The sale's key column arrives with its index.
        {"SELECT GROUP_CONCAT(INDEX_NAME) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
         "TABLE_NAME = 'movimentacao' AND COLUMN_NAME = 'idVenda'",
         "IDX_Movimentacao_venda"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.esperado, esquema.Texto(c.sql)) << c.sql;
    }
}

// The sum of the session's counters `nomes` on the schema's connection.
qint64 UDefGrupoMovimentacao_Contador(Esquema &esquema, const QStringList &nomes)
{
    QSqlQuery q(esquema.Db());
    if (!q.exec(QStringLiteral("SHOW SESSION STATUS WHERE Variable_name IN ('%1')").arg(nomes.join("', '")))) {
        return -1;
    }
    qint64 soma = 0;
    while (q.next()) {
        soma += q.value(1).toLongLong();
    }
    return soma;
}

// How much the counters `nomes` grow while `sql` runs, beyond what reading them adds.
qint64 UDefGrupoMovimentacao_Durante(Esquema &esquema, const QStringList &nomes, const QString &sql)
{
    const qint64 a = UDefGrupoMovimentacao_Contador(esquema, nomes);
    const qint64 b = UDefGrupoMovimentacao_Contador(esquema, nomes);
    EXPECT_TRUE(esquema.Exec(sql));
    const qint64 c = UDefGrupoMovimentacao_Contador(esquema, nomes);
    return c - b - (b - a);
}

// While a movement is being assembled its items move nothing and read nothing for it but their
// movement's row, one index read an item more than with the triggers suspended (the settings, the
// product and the operation code are not read; synchronised, the journal reads the database's
// version for each row besides); put in effect, the movement changes the stock of all its products
// in one statement.
TEST_P(EstoqueTest, ItemsOfAMovementBeingAssembledReadOnlyTheirMovement)
{
    for (int p = 1; p <= 5; ++p) {
        Produto(p, "T");
    }
    const auto itens = [](int movimento) {
        QStringList linhas;
        for (int i = 1; i <= 20; ++i) {
            linhas << QStringLiteral("(%1, %2, %3, %4, 2, '5102', 'N')")
                          .arg(movimento * 100 + i)
                          .arg(movimento)
                          .arg(i)
                          .arg(1 + i % 5);
        }
        return QStringLiteral(
                   "INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, qtde, codCfop, "
                   "cancelado) VALUES ") +
               linhas.join(QStringLiteral(", "));
    };
    for (int m = 1; m <= 3; ++m) {
        Exec(QString(MovimentoM).arg(m).arg("M", "S"));
    }
    // The session's first insert loads the triggers and the key function.
    Exec(itens(3));
    const QStringList leituras{QStringLiteral("Handler_read_key")};
    Exec("SET @exec_trigger = 0");
    const qint64 suspensos = UDefGrupoMovimentacao_Durante(*esquema, leituras, itens(2));
    Exec("SET @exec_trigger = NULL");
    // One read of its movement per row (two with the journal); the server may add a read or two of
    // its own to a session's counter, in either measure, never the five per row of a trigger that
    // reads the product and the settings too.
    const qint64 porLinha = GetParam() ? 40 : 20;
    const qint64 lidas = UDefGrupoMovimentacao_Durante(*esquema, leituras, itens(1)) - suspensos;
    EXPECT_GE(lidas, porLinha - 4);
    EXPECT_LE(lidas, porLinha + 4);
    for (int p = 1; p <= 5; ++p) {
        EXPECT_EQ("0.000", Estoque(p)) << p;
    }

    // The statement itself and the trigger's one for the five products.
    const QStringList atualizacoes{QStringLiteral("Com_update"), QStringLiteral("Com_update_multi")};
    EXPECT_EQ(2, UDefGrupoMovimentacao_Durante(*esquema, atualizacoes,
                                               "UPDATE movimentacao SET stMov = 'E' WHERE idMovimentacao = 1"));
    for (int p = 1; p <= 5; ++p) {
        EXPECT_EQ("-8.000", Estoque(p)) << p;
    }
    // Cancelled, the same way back.
    EXPECT_EQ(2, UDefGrupoMovimentacao_Durante(*esquema, atualizacoes,
                                               "UPDATE movimentacao SET stMov = 'C' WHERE idMovimentacao = 1"));
    for (int p = 1; p <= 5; ++p) {
        EXPECT_EQ("0.000", Estoque(p)) << p;
    }
}

// A workstation's movements: each being assembled, its items in an order of their own, then put in
// effect; every fourth cancelled afterwards in a transaction of its own.
constexpr int UDefGrupoMovimentacao_Movimentos = 40;

// Two workstations selling the same products at once, each movement put in effect as the close
// does it: the stock of every product is what the movements in effect took, to the unit.
TEST_P(EstoqueTest, TwoWorkstationsSellingTheSameProductsKeepTheStockExact)
{
    for (int p = 1; p <= 6; ++p) {
        Produto(p, "T");
    }
    const QList<ProcessosTeste::Filho> filhos =
        ProcessosTeste::Rodar(QStringLiteral("EstoqueFilho.DISABLED_Vende"), 2,
                              {{QStringLiteral("KELMORA_ESTOQUE_SCHEMA"), esquema->schema}}, QStringLiteral("tirou="));
    QMap<int, int> tirado;
    for (const ProcessosTeste::Filho &f : filhos) {
        ASSERT_EQ(0, f.codigo) << f.saida.toStdString();
        for (const QString &l : f.linhas) {
            tirado[l.section(QLatin1Char(':'), 0, 0).toInt()] += l.section(QLatin1Char(':'), 1, 1).toInt();
        }
    }
    int total = 0;
    for (int p = 1; p <= 6; ++p) {
        EXPECT_EQ(QStringLiteral("%1.000").arg(-tirado.value(p)), Estoque(p)) << p;
        total += tirado.value(p);
    }
    EXPECT_GT(total, 0);
    EXPECT_EQ(QString::number(2 * UDefGrupoMovimentacao_Movimentos),
              esquema->Texto(QStringLiteral("SELECT COUNT(*) FROM movimentacao")));
}

// The child part of the test above: what each movement left in effect took, per product.
TEST(EstoqueFilho, DISABLED_Vende)
{
    REQUIRE_TEST_DB();
    const QString schema = ProcessosTeste::Variavel("KELMORA_ESTOQUE_SCHEMA");
    ASSERT_FALSE(schema.isEmpty());
    const int filho = ProcessosTeste::Variavel("KELMORA_FILHO_NUMERO").toInt();
    QSqlDatabase db = TestDb::SchemaConnection(QStringLiteral("filho_estoque"), schema);
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED")));
    int esperas = 0;
    for (int m = 0; m < UDefGrupoMovimentacao_Movimentos; ++m) {
        const int id = 1000 * (filho + 1) + m;
        // Four of the six products, in an order of this movement's own, one to three units each.
        QList<QPair<int, int>> itens;
        for (int k = 0; k < 4; ++k) {
            itens << qMakePair(1 + (m * (filho + 2) + k * (filho + 1) + filho) % 6, 1 + (m + k) % 3);
        }
        QMap<int, int> porProduto;
        for (const auto &[produto, qtde] : itens) {
            porProduto[produto] += qtde;
        }
        const QStringList passos{
            QStringLiteral("INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, dtMovimentacao, dtEmissao) "
                           "VALUES (%1, 'M', 'S', CURDATE(), CURDATE())")
                .arg(id),
            [&] {
                QStringList v;
                for (qsizetype k = 0; k < itens.size(); ++k) {
                    v << QStringLiteral("(%1, %2, %3, %4, %5, 'N')")
                             .arg(id * 10 + k)
                             .arg(id)
                             .arg(k + 1)
                             .arg(itens[k].first)
                             .arg(itens[k].second);
                }
                return QStringLiteral("INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, "
                                      "qtde, cancelado) VALUES ") +
                       v.join(QStringLiteral(", "));
            }(),
            QStringLiteral("UPDATE movimentacao SET stMov = 'E' WHERE idMovimentacao = %1").arg(id),
        };
        const bool cancelar = m % 4 == 3;
        const auto transacao = [&](const QStringList &sqls) {
            for (int tentativa = 0; tentativa < 20; ++tentativa) {
                EXPECT_TRUE(db.transaction());
                bool ok = true;
                for (const QString &sql : sqls) {
                    if (!q.exec(sql)) {
                        ok = false;
                        const QString codigo = q.lastError().nativeErrorCode();
                        EXPECT_TRUE(codigo == QLatin1String("1213") || codigo == QLatin1String("1205"))
                            << sql.toStdString() << ": " << q.lastError().text().toStdString();
                        ++esperas;
                        break;
                    }
                }
                if (ok && db.commit()) {
                    return true;
                }
                db.rollback();
            }
            return false;
        };
        ASSERT_TRUE(transacao(passos));
        if (cancelar) {
            ASSERT_TRUE(
                transacao({QStringLiteral("UPDATE movimentacao SET stMov = 'C' WHERE idMovimentacao = %1").arg(id)}));
        } else {
            for (auto it = porProduto.cbegin(); it != porProduto.cend(); ++it) {
                std::printf("tirou=%d:%d\n", it.key(), it.value());
            }
        }
    }
    std::printf("esperas=%d\n", esperas);
    std::fflush(stdout);
}

INSTANTIATE_TEST_SUITE_P(Modos, EstoqueTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "Sincronizado" : "Normal"; });

} // namespace

} // namespace Teste_UDefGrupoMovimentacao
