// The tables of products, stock and movements created from nothing on the test server and
// checked against the model in the server's catalogue; their initial rows, triggers and
// deletion rules; and the upgrades of older product and price tables.
#include "EsquemaEstoqueTeste.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace Teste_UDefGrupoProdutos {

namespace {

// The tables of the three groups, in the order of work.
QStringList TabelasDosGrupos(bool sincronizar)
{
    TDB db;
    db.Sincronizar = sincronizar;
    db.GeradorTriggers = CriarExtraTriggers;
    DefGrupoProdutos(db);
    DefGrupoEstoque(db);
    DefGrupoMovimentacao(db);
    QStringList nomes;
    for (const TTabela &t : db.Tabelas()) {
        nomes << t.Nome;
    }
    return nomes;
}

QString Acao(TOption o)
{
    switch (o) {
    case Cascade:
        return "CASCADE";
    case NoAction:
        return "NO ACTION";
    case SetNull:
        return "SET NULL";
    default:
        return "RESTRICT";
    }
}

class ProdutosTest : public EsquemaEstoqueTeste::Fixture<::testing::TestWithParam<bool>>
{
};

TEST_P(ProdutosTest, NewDatabaseHasEveryPieceOfTheModel)
{
    esquema->Migrar(GetParam());
    auto db = esquema->Modelo(GetParam());
    const QStringList tabelas = TabelasDosGrupos(GetParam());
    EXPECT_EQ(25, tabelas.size());
    int versoes = 0;
    for (const QString &nome : tabelas) {
        SCOPED_TRACE(nome.toStdString());
        const TTabela &t = *db->Tabela(nome);
        versoes += t.Versao;
        QStringList campos;
        for (const TCampo &c : t.Campos) {
            campos << c.Nome;
        }
        const QString onde = "WHERE TABLE_SCHEMA = ':schema' AND TABLE_NAME = '" + nome + "'";
        EXPECT_EQ(campos.join(','), esquema->Catalogo("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) "
                                                      "FROM information_schema.COLUMNS " +
                                                      onde));
        EXPECT_EQ(t.CamposChave().join(','),
                  esquema->Catalogo("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) "
                                    "FROM information_schema.COLUMNS " +
                                    onde + " AND COLUMN_KEY = 'PRI'"));
        for (const TChaveEstrangeira &fk : t.ChavesEstrangeiras) {
            EXPECT_EQ(fk.TabelaMestre + ' ' + Acao(fk.OnDelete) + ' ' + Acao(fk.OnUpdate),
                      esquema->Catalogo("SELECT CONCAT(REFERENCED_TABLE_NAME, ' ', DELETE_RULE, ' ', UPDATE_RULE) "
                                        "FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = "
                                        "':schema' AND CONSTRAINT_NAME = '" +
                                        fk.Nome + "'"))
                << fk.Nome.toStdString();
        }
        for (const TIndice &i : t.Indices) {
            EXPECT_EQ(i.Campos.join(','),
                      esquema->Catalogo("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                                        "information_schema.STATISTICS " +
                                        onde + " AND INDEX_NAME = '" + i.Nome + "'"))
                << i.Nome.toStdString();
        }
    }
    EXPECT_EQ(81, versoes);
    EXPECT_EQ(10, db->Tabela("produtos")->Versao);

    struct Case
    {
        const char *sql;
        const char *esperado;
    };
    const Case cases[] = {
        {"SELECT GROUP_CONCAT(CONCAT(idCategoria, ' ', descricao)) FROM categorias", "1 GERAL"},
        {"SELECT GROUP_CONCAT(CONCAT_WS(' ', idgrupoProduto, descricao, tipo, SubTipo, idCategoria)) FROM "
         "grupo_produtos",
         "1 GERAL P 00 1"},
        {"SELECT GROUP_CONCAT(CONCAT_WS(' ', idEstoque, status, descricao)) FROM estoque", "1 A GERAL"},
        {"SELECT COUNT(*) FROM produtos", "0"},
        {"SELECT CONCAT(COLUMN_TYPE, ' ', COLUMN_DEFAULT, ' ', COLUMN_COMMENT) FROM information_schema.COLUMNS WHERE "
         "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'produtos' AND COLUMN_NAME = 'tipoExame'",
         "int(4) unsigned 0 Sem, Quantitativo, Qualitativo"},
        {"SELECT COLUMN_COMMENT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
         "'produtos' AND COLUMN_NAME = 'natReceitaPIS'",
         "Natureza da Receita do PIS conforme \"Tabela Auxiliar Natureza da Receita\""},
        {"SELECT CONCAT(COLUMN_TYPE, ' ', IS_NULLABLE, ' ', COLUMN_DEFAULT) FROM information_schema.COLUMNS WHERE "
         "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'produtos_estoque' AND COLUMN_NAME = 'estoque'",
         "decimal(10,3) YES 0.000"},
        {"SELECT CONCAT(COLUMN_TYPE, ' ', IS_NULLABLE, ' ', COLUMN_DEFAULT) FROM information_schema.COLUMNS WHERE "
         "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'produtos_tamanho' AND COLUMN_NAME = 'valor'",
         "decimal(9,3) unsigned YES 0.000"},
        {"SELECT EXTRA FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
         "'movimentacao' AND COLUMN_NAME = 'idMovimentacao'",
         "auto_increment"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.esperado, esquema->Texto(c.sql)) << c.sql;
    }

    // The stock triggers: the tables' own in normal mode; in synchronised mode the journal
    // triggers of the same names, and the stock-difference trigger of produtos_estoque.
    // The key triggers (every keyed table's, in both modes) aside.
    const QString triggers = esquema->Texto("SELECT GROUP_CONCAT(TRIGGER_NAME ORDER BY TRIGGER_NAME) FROM "
                                            "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() AND "
                                            "TRIGGER_NAME NOT LIKE '%\\_before\\_insert\\_tr'");
    const QString comuns = "itens_after_insert_tr,itens_after_update_tr,itens_before_delete_tr,"
                           "itens_composicao_after_insert_tr,itens_composicao_after_update_tr,"
                           "itens_composicao_before_delete_tr,movimentacao_after_update_tr,"
                           "movimentacao_before_delete_tr,produtos_after_insert_tr,produtos_after_update_tr";
    if (GetParam()) {
        for (const QString &nome : comuns.split(',')) {
            EXPECT_TRUE(triggers.split(',').contains(nome)) << nome.toStdString();
        }
        EXPECT_TRUE(triggers.split(',').contains("produtos_estoque_after_update_tr"));
        for (const char *t : {"produtos", "movimentacao", "itens", "itens_composicao"}) {
            for (const TExtras &e : db->Tabela(t)->Extras) {
                EXPECT_FALSE(e.Nome.startsWith("Trigger ")) << t; // left to the journal triggers
            }
        }
    } else {
        EXPECT_EQ(comuns, triggers);
    }
}

TEST_P(ProdutosTest, DeletionRules)
{
    esquema->Migrar(GetParam());
    const QStringList base = {
        "INSERT INTO pessoas (idPessoa, razaoSocial) VALUES (1, 'FORNECEDOR')",
        "INSERT INTO produtos (idProduto, idgrupoProduto, nome) VALUES (1, 1, 'A'), (2, 1, 'B'), (3, 1, 'C')",
        "INSERT INTO produtos_barras (idProduto, codBarras) VALUES (1, '789')",
        "INSERT INTO produtos_imagem (idProduto, nome) VALUES (1, 'foto')",
        "INSERT INTO produtos_opcionais (idProduto, idOpcional) VALUES (1, 2), (2, 1)",
        "INSERT INTO produtos_tamanho (idProduto, idTamanho, valor) VALUES (1, 1, 9.5)",
        "INSERT INTO composicao (idComposto, idComponente, qtde) VALUES (1, 2, 1), (2, 1, 1)",
        "INSERT INTO tabela_precos (idTabelaPreco, nome) VALUES (1, 'VAREJO')",
        "INSERT INTO precos (idTabelaPreco, idProduto, valVenda) VALUES (1, 1, 5), (1, 2, 6)",
        "INSERT INTO num_series (idProduto, numSerie) VALUES (1, 'S1')",
        "INSERT INTO grupo_produtos_imagem (idGrupoProduto, nome) VALUES (1, 'foto')",
        "INSERT INTO solicitacao (idSolicitacao) VALUES (1)",
        "INSERT INTO solicitacao_itens (idSolicitacao, idItem, idProduto, qtde) VALUES (1, 1, 3, 1)",
        "INSERT INTO fornecedor_produtos (idPessoa, idProduto, codFornecedor) VALUES (1, 2, 'X')",
        "INSERT INTO movimentacao (idMovimentacao, dtMovimentacao, dtEmissao) VALUES (1, CURDATE(), CURDATE())",
        "INSERT INTO itens (idMovimentacao, idItem, idProduto) VALUES (1, 1, 3)",
        "INSERT INTO notas_referenciadas (idMovimentacao, tipo) VALUES (1, 1)",
    };
    for (const QString &s : base) {
        ASSERT_TRUE(esquema->Exec(s));
    }
    struct Case
    {
        const char *sql;
        bool aceito;
        const char *verificacao;
        const char *esperado;
    };
    const Case cases[] = {
        {"DELETE FROM produtos WHERE idProduto = 2", false, "SELECT COUNT(*) FROM produtos", "3"}, // supplier code
        {"DELETE FROM produtos WHERE idProduto = 3", false, "SELECT COUNT(*) FROM produtos", "3"}, // items, request
        {"DELETE FROM grupo_produtos WHERE idgrupoProduto = 1", false, "SELECT COUNT(*) FROM grupo_produtos", "1"},
        {"DELETE FROM produtos WHERE idProduto = 1", true,
         "SELECT CONCAT_WS(' ', (SELECT COUNT(*) FROM produtos_barras), (SELECT COUNT(*) FROM produtos_imagem), "
         "(SELECT COUNT(*) FROM composicao), (SELECT COUNT(*) FROM precos), (SELECT COUNT(*) FROM num_series), "
         "(SELECT COUNT(*) FROM produtos_estoque), (SELECT COUNT(*) FROM produtos_opcionais), "
         "(SELECT COUNT(*) FROM produtos_tamanho))",
         "0 0 0 1 0 2 0 0"},
        {"DELETE FROM tabela_precos WHERE idTabelaPreco = 1", true, "SELECT COUNT(*) FROM precos", "0"},
        {"DELETE FROM solicitacao WHERE idSolicitacao = 1", true, "SELECT COUNT(*) FROM solicitacao_itens", "0"},
        {"DELETE FROM movimentacao WHERE idMovimentacao = 1", true,
         "SELECT (SELECT COUNT(*) FROM itens) + (SELECT COUNT(*) FROM notas_referenciadas)", "0"},
        {"DELETE FROM produtos WHERE idProduto = 3", true, "SELECT COUNT(*) FROM produtos", "1"},
        {"UPDATE produtos SET idgrupoProduto = NULL", true, "SELECT COUNT(*) FROM produtos", "1"},
        {"DELETE FROM grupo_produtos WHERE idgrupoProduto = 1", true, "SELECT COUNT(*) FROM grupo_produtos_imagem",
         "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        QSqlQuery q(esquema->Db());
        EXPECT_EQ(c.aceito, q.exec(c.sql)) << q.lastError().text().toStdString();
        EXPECT_EQ(c.esperado, esquema->Texto(c.verificacao));
    }
}

INSTANTIATE_TEST_SUITE_P(Modos, ProdutosTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "Sincronizado" : "Normal"; });

using ProdutosUpgradeTest = EsquemaEstoqueTeste::Fixture<>;

// An older database: prices and supplier codes keyed by their pairs, narrow text columns,
// product groups before categories, products before stock rows.
TEST_F(ProdutosUpgradeTest, OlderShapesKeepEveryRowAndLink)
{
    const QStringList antigo = {
        "CREATE TABLE pessoas (idPessoa INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, nome VARCHAR(50))",
        "CREATE TABLE grupo_produtos (idgrupoProduto INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
        "descricao VARCHAR(25), tipo VARCHAR(1))",
        "CREATE TABLE produtos (idProduto BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
        "idgrupoProduto INT UNSIGNED, nome VARCHAR(50), natReceitaPIS VARCHAR(3), natReceitaCOFINS VARCHAR(3))",
        "CREATE TABLE tabela_precos (idTabelaPreco INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
        "nome VARCHAR(30) NOT NULL)",
        "CREATE TABLE precos (idTabelaPreco INT UNSIGNED NOT NULL, idProduto BIGINT UNSIGNED NOT NULL, "
        "valVenda DECIMAL(9,3) UNSIGNED, PRIMARY KEY (idTabelaPreco, idProduto), "
        "CONSTRAINT FK_precos_produtos FOREIGN KEY FK_precos_produtos (idProduto) REFERENCES produtos (idProduto), "
        "CONSTRAINT FK_precos_tabelaPrecos FOREIGN KEY FK_precos_tabelaPrecos (idTabelaPreco) "
        "REFERENCES tabela_precos (idTabelaPreco))",
        "CREATE TABLE fornecedor_produtos (idPessoa INT UNSIGNED NOT NULL, idProduto BIGINT UNSIGNED NOT NULL, "
        "codFornecedor VARCHAR(20) NOT NULL, PRIMARY KEY (idPessoa, idProduto), "
        "CONSTRAINT FK1_fornecedorProdutos_pessoas FOREIGN KEY (idPessoa) REFERENCES pessoas (idPessoa), "
        "CONSTRAINT FK1_fornecedorProdutos_produtos FOREIGN KEY (idProduto) REFERENCES produtos (idProduto))",
        "INSERT INTO pessoas VALUES (1, 'F1'), (2, 'F2')",
        "INSERT INTO grupo_produtos VALUES (1, 'RACOES', 'P'), (5, 'BANHO', 'S')",
        "INSERT INTO produtos VALUES (1, 1, 'A', '123', '456'), (2, 5, 'B', NULL, NULL), (3, 1, 'C', NULL, NULL)",
        "INSERT INTO tabela_precos VALUES (1, 'VAREJO'), (2, 'ATACADO')",
        "INSERT INTO precos VALUES (1, 1, 5), (1, 2, 6), (2, 1, 4.5)",
        "INSERT INTO fornecedor_produtos VALUES (1, 1, 'A-1'), (2, 1, 'B-1'), (2, 3, 'B-3')",
    };
    for (const QString &s : antigo) {
        ASSERT_TRUE(esquema->Exec(s));
    }
    esquema->Fechar();
    esquema->Migrar(false);

    struct Case
    {
        const char *sql;
        const char *esperado;
    };
    const Case cases[] = {
        {"SELECT GROUP_CONCAT(CONCAT_WS(' ', idPreco, idTabelaPreco, idProduto, valVenda) ORDER BY idTabelaPreco, "
         "idProduto) FROM precos",
         "1 1 1 5.000,2 1 2 6.000,3 2 1 4.500"},
        {"SELECT GROUP_CONCAT(CONCAT_WS(' ', idPessoa, idProduto, codFornecedor) ORDER BY idFornecedorProduto) "
         "FROM fornecedor_produtos",
         "1 1 A-1,2 1 B-1,2 3 B-3"},
        {"SELECT GROUP_CONCAT(DISTINCT idFornecedorProduto ORDER BY idFornecedorProduto) FROM fornecedor_produtos",
         "1,2,3"},
        {"SELECT GROUP_CONCAT(CONCAT(TABLE_NAME, '.', COLUMN_NAME) ORDER BY TABLE_NAME) FROM "
         "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND COLUMN_KEY = 'PRI' AND TABLE_NAME IN "
         "('precos', 'fornecedor_produtos')",
         "fornecedor_produtos.idFornecedorProduto,precos.idPreco"},
        {"SELECT GROUP_CONCAT(CONSTRAINT_NAME ORDER BY CONSTRAINT_NAME) FROM "
         "information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = DATABASE() AND TABLE_NAME IN "
         "('precos', 'fornecedor_produtos')",
         "FK1_fornecedorProdutos_pessoas,FK1_fornecedorProdutos_produtos,FK_precos_produtos,FK_precos_tabelaPrecos"},
        {"SELECT GROUP_CONCAT(CONCAT(COLUMN_NAME, ' ', CHARACTER_MAXIMUM_LENGTH, ' ', COLLATION_NAME) ORDER BY "
         "COLUMN_NAME) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME IN "
         "('produtos', 'fornecedor_produtos') AND COLUMN_NAME IN ('natReceitaPIS', 'natReceitaCOFINS', "
         "'codFornecedor')",
         "codFornecedor 60 utf8mb4_unicode_ci,natReceitaCOFINS 6 utf8mb4_unicode_ci,natReceitaPIS 6 "
         "utf8mb4_unicode_ci"},
        {"SELECT GROUP_CONCAT(CONCAT(natReceitaPIS, natReceitaCOFINS)) FROM produtos", "123456"},
        // Categories from the groups, with the groups' keys; no default rows on a database with rows.
        {"SELECT GROUP_CONCAT(CONCAT(idCategoria, ' ', descricao) ORDER BY idCategoria) FROM categorias",
         "1 RACOES,5 BANHO"},
        {"SELECT GROUP_CONCAT(CONCAT(idgrupoProduto, ' ', idCategoria) ORDER BY idgrupoProduto) FROM grupo_produtos",
         "1 1,5 5"},
        // Products older than their stock rows get them.
        {"SELECT GROUP_CONCAT(CONCAT(idProduto, ' ', estoque) ORDER BY idProduto) FROM produtos_estoque",
         "1 0.000,2 0.000,3 0.000"},
        // The tables of optional add-ons and of prices by size are created beside the older ones.
        {"SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
         "DATABASE() AND TABLE_NAME IN ('produtos_opcionais', 'produtos_tamanho')",
         "produtos_opcionais,produtos_tamanho"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.esperado, esquema->Texto(c.sql)) << c.sql;
    }

    // A product that has its row gets no second one; a new product gets its own at once.
    ASSERT_TRUE(esquema->Exec("INSERT INTO produtos (idProduto, nome) VALUES (4, 'D')"));
    esquema->Migrar(false);
    EXPECT_EQ(QStringList(), esquema->executados);
    EXPECT_EQ("4", esquema->Texto("SELECT COUNT(*) FROM produtos_estoque"));
}

} // namespace

} // namespace Teste_UDefGrupoProdutos
