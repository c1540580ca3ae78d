// The sales group against the test server: created from nothing with every column and key,
// a second migration that executes nothing, the keys that cascade or refuse, the defaults of a
// new sale item, and the upgrade of sales, sale items and purchase items from their older shapes.
#include "UDefVendasFinanceiroTeste.h"

namespace Teste_UDefGrupoVendas {

namespace {

const QStringList UDefGrupoVendas_Tabelas = {"vendas",    "itens_vendas",  "plano_vendas", "pontuacao_fidelidade",
                                             "comissoes", "maquineta_pos", "compras",      "itens_compras"};

class UDefGrupoVendasTest : public UDefVendasFinanceiroTest
{
};

TEST_F(UDefGrupoVendasTest, CreatesEveryColumnAndKeyFromNothing)
{
    REQUIRE_TEST_DB();
    Migrar();
    auto modelo = Modelo();
    const int versoes = ConfereTabelas(*modelo, UDefGrupoVendas_Tabelas);
    EXPECT_EQ(55, modelo->Tabela("itens_vendas")->Campos.size());
    EXPECT_EQ(8 + 7 + 2 + 1 + 1 + 2 + 1 + 4, versoes);

    ConfereTipos({
        {"vendas", "idVenda", "bigint(20) unsigned NO - auto_increment"},
        {"vendas", "tipo", "varchar(3) YES 'NOR'"},
        {"vendas", "pAcrescimo", "decimal(6,3) unsigned YES 0.000"},
        {"vendas", "tipoFrete", "int(11) YES 1"},
        {"vendas", "chaveCFe", "varchar(47) YES NULL"},
        {"vendas", "versao", "int(10) unsigned YES 0"},
        {"itens_vendas", "idItem", "int(4) unsigned NO -"},
        {"itens_vendas", "un", "varchar(3) YES 'UN'"},
        {"itens_vendas", "dataHora", "datetime YES NULL"},
        {"plano_vendas", "codTipoPgEnt", "varchar(2) NO -"},
        {"pontuacao_fidelidade", "pontos", "int(10) unsigned NO 1"},
        {"maquineta_pos", "tpMaquineta", "int(10) unsigned NO 0"},
        {"compras", "vTotal", "decimal(10,2) YES 0.00"},
        {"itens_compras", "subTotal", "decimal(10,3) unsigned YES 0.000"},
    });
    EXPECT_EQ(QStringLiteral("percentual pago ao garçom \"10%\""),
              Texto("SELECT COLUMN_COMMENT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
                    "AND TABLE_NAME = 'itens_vendas' AND COLUMN_NAME = 'pComissaoVendedor'"));

    ConfereChaves({
        {"vendas", "FK_vendas_pessoas_1", "pessoas idCliente>idPessoa NO ACTION CASCADE"},
        {"vendas", "FK_vendas_pessoas_2", "pessoas idVendedor>idPessoa NO ACTION CASCADE"},
        {"vendas", "FK_vendas_planoVendas", "plano_vendas idPlanoVenda>idPlanoVenda NO ACTION CASCADE"},
        {"itens_vendas", "FK_itensVendas_vendas", "vendas idVenda>idVenda CASCADE CASCADE"},
        {"itens_vendas", "FK_itensVendas_produtos", "produtos idProduto>idProduto NO ACTION CASCADE"},
        {"itens_vendas", "fk_itensVendas_pets", "pets idPet>idPet NO ACTION CASCADE"},
        {"itens_vendas", "fk_itensVendas_receituarioPet",
         "receituario_pet idReceituarioPet>idReceituarioPet CASCADE CASCADE"},
        {"itens_vendas", "fk_itensVendas_sinaisVitais_1", "sinais_vitais idSinalVital>idSinalVital NO ACTION CASCADE"},
        {"itens_vendas", "fk_consultas_sinaisVitais_2", "sinais_vitais idSinalVitalRet>idSinalVital NO ACTION CASCADE"},
        {"itens_vendas", "fk_itensVendas_leitos", "leitos idLeito>idLeito NO ACTION CASCADE"},
        {"itens_vendas", "fk_itensVendas_amostras", "amostras idAmostra>idAmostra CASCADE CASCADE"},
        {"plano_vendas", "FK_PlanoVendas_tipoPg_1", "tipo_pg codTipoPgEnt>codTipoPg NO ACTION CASCADE"},
        {"plano_vendas", "FK_PlanoVendas_tipoPg_2", "tipo_pg codTipoPgPar>codTipoPg NO ACTION CASCADE"},
        {"compras", "FK_compras_fornecedores", "pessoas idPessoa>idPessoa NO ACTION CASCADE"},
        {"itens_compras", "FK_itensCompras_compras", "compras idCompra>idCompra CASCADE CASCADE"},
        {"itens_compras", "FK_itensCompras_produtos", "produtos idProduto>idProduto NO ACTION CASCADE"},
    });
    EXPECT_EQ(QStringLiteral("16"),
              Texto("SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '%1' "
                    "AND TABLE_NAME IN ('vendas', 'itens_vendas', 'plano_vendas', 'pontuacao_fidelidade', "
                    "'comissoes', 'maquineta_pos', 'compras', 'itens_compras')"));
}

// The period filters read a range of days of the sales by an index of their own.
TEST_F(UDefGrupoVendasTest, SalesAreIndexedByTheirDay)
{
    REQUIRE_TEST_DB();
    Migrar();
    EXPECT_EQ(QStringLiteral("8"), QString::number(Modelo()->Tabela("vendas")->Versao));
    EXPECT_EQ(QStringLiteral("IDX_vendas_dtVenda 1 dtVenda"),
              Texto("SELECT CONCAT(INDEX_NAME, ' ', NON_UNIQUE, ' ', GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX)) "
                    "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'vendas' AND "
                    "INDEX_NAME = 'IDX_vendas_dtVenda' GROUP BY INDEX_NAME, NON_UNIQUE"));
}

// Both groups: the model holds them together.
TEST_F(UDefGrupoVendasTest, SecondMigrationExecutesNothing)
{
    REQUIRE_TEST_DB();
    Migrar();
    ASSERT_FALSE(executados.isEmpty());
    Migrar();
    EXPECT_EQ(QStringList(), executados);
}

// Every table of both groups is journalled, and the journal of a sale item carries the
// clinical columns that the pet-shop extension adds.
TEST_F(UDefGrupoVendasTest, SynchronisedModeJournalsEveryTableWithItsExtensions)
{
    REQUIRE_TEST_DB();
    Migrar(*Modelo(true));
    EXPECT_EQ(QStringLiteral("63"),
              Texto("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1' AND "
                    "EVENT_OBJECT_TABLE IN ('vendas', 'itens_vendas', 'plano_vendas', 'pontuacao_fidelidade', "
                    "'comissoes', 'maquineta_pos', 'compras', 'itens_compras', 'contas', 'descriminacao', "
                    "'livro_caixa', 'diferenca', 'caixas', 'contas_caixa', 'cheques', 'tipo_pg', 'centro_custo', "
                    "'entrada_operadores', 'operador_caixa', 'bancos', 'banco_horas') AND TRIGGER_NAME NOT LIKE "
                    "'%\\_before\\_insert\\_tr'")); // the key triggers aside
    Exec("INSERT INTO `%1`.produtos (idProduto) VALUES (1)");
    Exec("INSERT INTO `%1`.pets (idPet) VALUES (3)");
    Exec("INSERT INTO `%1`.vendas (idVenda) VALUES (1)");
    Exec("DELETE FROM `%1`.sql_sync");
    Exec("INSERT INTO `%1`.itens_vendas (idVenda, idItem, idProduto, idPet) VALUES (1, 1, 1, 3)");
    const QString json = Texto("SELECT `sql` FROM `%1`.sql_sync WHERE tabela = 'itens_vendas' AND transacao = 0");
    EXPECT_TRUE(json.contains(QLatin1String("\"idPet\" : 3"))) << json.toStdString();
    EXPECT_TRUE(json.contains(QLatin1String("\"pComissaoAnalisador\" : 0.000"))) << json.toStdString();
    EXPECT_EQ(QStringLiteral("4"), Texto("SELECT ordem FROM `%1`.sql_sync WHERE tabela = 'itens_vendas'"));
}

TEST_F(UDefGrupoVendasTest, KeysCascadeOrRefuse)
{
    REQUIRE_TEST_DB();
    Migrar();
    ExecTodos({
        "INSERT INTO `%1`.pessoas (idPessoa, razaoSocial) VALUES (1, 'A'), (2, 'B'), (3, 'C')",
        "INSERT INTO `%1`.produtos (idProduto) VALUES (1), (2)",
        "INSERT INTO `%1`.pets (idPet) VALUES (1)",
        "INSERT INTO `%1`.sinais_vitais (idSinalVital) VALUES (1), (2)",
        "INSERT INTO `%1`.leitos (idLeito) VALUES (1)",
        "INSERT INTO `%1`.receituario_pet (idReceituarioPet) VALUES (1)",
        "INSERT INTO `%1`.amostras (idAmostra) VALUES (1)",
        "INSERT INTO `%1`.tipo_pg (codTipoPg, descricao) VALUES ('01', 'DINHEIRO')",
        "INSERT INTO `%1`.plano_vendas (idPlanoVenda, nome, codTipoPgEnt, codTipoPgPar) VALUES (1, 'A VISTA', '01', "
        "'01')",
        "INSERT INTO `%1`.vendas (idVenda, idCliente, idVendedor, idPlanoVenda) VALUES (1, 1, 2, 1), (2, NULL, NULL, "
        "NULL)",
        "INSERT INTO `%1`.itens_vendas (idVendaItem, idVenda, idItem, idProduto, idPet, idSinalVital, idSinalVitalRet, "
        "idLeito) VALUES (1, 1, 1, 1, 1, 1, 2, 1)",
        "INSERT INTO `%1`.itens_vendas (idVendaItem, idVenda, idItem, idProduto, idReceituarioPet) VALUES (2, 1, 2, 1, "
        "1)",
        "INSERT INTO `%1`.itens_vendas (idVendaItem, idVenda, idItem, idProduto, idAmostra) VALUES (3, 2, 1, 2, 1)",
        "INSERT INTO `%1`.itens_vendas (idVendaItem, idVenda, idItem, idProduto) VALUES (4, 2, 2, 2)",
        "INSERT INTO `%1`.compras (idCompra, idPessoa, dtEmissao) VALUES (1, 3, '2024-01-02')",
        "INSERT INTO `%1`.itens_compras (idCompra, idItem, idProduto) VALUES (1, 1, 2), (1, 2, 2)",
    });

    ConferePassos({
        {"DELETE FROM `%1`.pessoas WHERE idPessoa = 1", false, "SELECT COUNT(*) FROM `%1`.vendas", "2"},
        {"DELETE FROM `%1`.pessoas WHERE idPessoa = 2", false, "SELECT COUNT(*) FROM `%1`.pessoas", "3"},
        {"DELETE FROM `%1`.pessoas WHERE idPessoa = 3", false, "SELECT COUNT(*) FROM `%1`.compras", "1"},
        {"DELETE FROM `%1`.plano_vendas WHERE idPlanoVenda = 1", false, "SELECT COUNT(*) FROM `%1`.plano_vendas", "1"},
        {"DELETE FROM `%1`.pets WHERE idPet = 1", false, "SELECT COUNT(*) FROM `%1`.itens_vendas", "4"},
        {"DELETE FROM `%1`.leitos WHERE idLeito = 1", false, "SELECT COUNT(*) FROM `%1`.itens_vendas", "4"},
        {"DELETE FROM `%1`.sinais_vitais WHERE idSinalVital = 1", false, "SELECT COUNT(*) FROM `%1`.itens_vendas", "4"},
        {"DELETE FROM `%1`.sinais_vitais WHERE idSinalVital = 2", false, "SELECT COUNT(*) FROM `%1`.itens_vendas", "4"},
        {"DELETE FROM `%1`.produtos WHERE idProduto = 1", false, "SELECT COUNT(*) FROM `%1`.produtos", "2"},
        {"DELETE FROM `%1`.itens_compras WHERE idItem = 2", true, "SELECT COUNT(*) FROM `%1`.itens_compras", "1"},
        {"DELETE FROM `%1`.produtos WHERE idProduto = 2", false, "SELECT COUNT(*) FROM `%1`.produtos", "2"},
        {"UPDATE `%1`.pessoas SET idPessoa = 12 WHERE idPessoa = 2", true,
         "SELECT CONCAT(idCliente, ',', idVendedor) FROM `%1`.vendas WHERE idVenda = 1", "1,12"},
        {"UPDATE `%1`.plano_vendas SET idPlanoVenda = 9", true,
         "SELECT idPlanoVenda FROM `%1`.vendas WHERE idVenda = 1", "9"},
        {"UPDATE `%1`.sinais_vitais SET idSinalVital = 22 WHERE idSinalVital = 2", true,
         "SELECT idSinalVitalRet FROM `%1`.itens_vendas WHERE idVendaItem = 1", "22"},
        {"DELETE FROM `%1`.receituario_pet", true,
         "SELECT GROUP_CONCAT(idVendaItem ORDER BY idVendaItem) FROM `%1`.itens_vendas", "1,3,4"},
        {"DELETE FROM `%1`.amostras", true,
         "SELECT GROUP_CONCAT(idVendaItem ORDER BY idVendaItem) FROM `%1`.itens_vendas", "1,4"},
        {"DELETE FROM `%1`.vendas WHERE idVenda = 1", true,
         "SELECT GROUP_CONCAT(idVendaItem ORDER BY idVendaItem) FROM `%1`.itens_vendas", "4"},
        {"DELETE FROM `%1`.compras WHERE idCompra = 1", true, "SELECT COUNT(*) FROM `%1`.itens_compras", "0"},
        {"DELETE FROM `%1`.pets WHERE idPet = 1", true, "SELECT COUNT(*) FROM `%1`.pets", "0"},
    });
}

TEST_F(UDefGrupoVendasTest, ANewSaleItemHasTheDefaults)
{
    REQUIRE_TEST_DB();
    Migrar();
    Exec("INSERT INTO `%1`.produtos (idProduto) VALUES (1)");
    Exec("INSERT INTO `%1`.vendas (idVenda) VALUES (1)");
    Exec("INSERT INTO `%1`.itens_vendas (idVenda, idItem, idProduto) VALUES (1, 1, 1)");
    EXPECT_EQ(QStringLiteral("UN,0,0,0.00,N"),
              Texto("SELECT CONCAT_WS(',', un, status, estado, dosagem, cancelado) FROM `%1`.itens_vendas"));
    EXPECT_EQ(QStringLiteral("NOR,A,1,N"), Texto("SELECT CONCAT_WS(',', tipo, status, tipoFrete, entrada) FROM "
                                                 "`%1`.vendas"));
}

// Items keyed by sale (or order) and item number, a log table that points at that key, and
// percentages with two decimals: the shapes that older databases still have.
TEST_F(UDefGrupoVendasTest, OlderShapesAreUpgradedWithEveryRow)
{
    REQUIRE_TEST_DB();
    ExecTodos({
        "CREATE DATABASE `%1`",
        "CREATE TABLE `%1`.vendas (idVenda BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
        "pDesconto DECIMAL(5,2) UNSIGNED DEFAULT '0', pAcrescimo DECIMAL(5,2) UNSIGNED DEFAULT '0', vTotal "
        "DECIMAL(10,3))",
        "CREATE TABLE `%1`.itens_vendas (idVenda BIGINT UNSIGNED NOT NULL, idItem INT(4) UNSIGNED NOT NULL, "
        "idProduto BIGINT UNSIGNED NOT NULL, pDesconto DECIMAL(5,2) UNSIGNED DEFAULT '0', pAcrescimo DECIMAL(5,2) "
        "UNSIGNED DEFAULT '0', PRIMARY KEY (idVenda, idItem), CONSTRAINT FK_itensVendas_vendas FOREIGN KEY (idVenda) "
        "REFERENCES vendas (idVenda) ON DELETE CASCADE ON UPDATE CASCADE)",
        "CREATE TABLE `%1`.itens_vendas_log (id INT PRIMARY KEY, idVenda BIGINT UNSIGNED NOT NULL, idItem INT(4) "
        "UNSIGNED NOT NULL, KEY FK_itensVendasLog_itensVendas (idVenda, idItem), CONSTRAINT "
        "FK_itensVendasLog_itensVendas FOREIGN KEY (idVenda, idItem) REFERENCES itens_vendas (idVenda, idItem))",
        "CREATE TABLE `%1`.compras (idCompra BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, dtEmissao DATE NOT "
        "NULL)",
        "CREATE TABLE `%1`.itens_compras (idCompra BIGINT UNSIGNED NOT NULL, idItem INT(4) UNSIGNED NOT NULL, "
        "idProduto BIGINT UNSIGNED NOT NULL, qtde DECIMAL(9,3), PRIMARY KEY (idCompra, idItem), CONSTRAINT "
        "FK_itensCompras_compras FOREIGN KEY (idCompra) REFERENCES compras (idCompra) ON DELETE CASCADE)",
        "INSERT INTO `%1`.vendas VALUES (1, 2.5, 10.25, 100), (2, 0, 99.99, 50)",
        "INSERT INTO `%1`.itens_vendas VALUES (1, 1, 7, 1.5, 0), (1, 2, 8, 0, 3.25), (2, 1, 7, 99.99, 0)",
        "INSERT INTO `%1`.itens_vendas_log VALUES (1, 1, 2)",
        "INSERT INTO `%1`.compras VALUES (5, '2020-03-04')",
        "INSERT INTO `%1`.itens_compras VALUES (5, 1, 7, 2), (5, 2, 8, 3)",
    });
    // The products the old rows point to, so that the keys can be created on them.
    Exec("CREATE TABLE `%1`.produtos (idProduto BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, nome "
         "VARCHAR(20))");
    Exec("INSERT INTO `%1`.produtos (idProduto) VALUES (7), (8)");

    Migrar();

    ConfereConsultas({
        {"SELECT GROUP_CONCAT(CONCAT_WS(':', idVenda, pDesconto, pAcrescimo, vTotal) ORDER BY idVenda) FROM "
         "`%1`.vendas",
         "1:2.500:10.250:100.000,2:0.000:99.990:50.000"},
        {"SELECT GROUP_CONCAT(CONCAT_WS(':', idVendaItem, idVenda, idItem, idProduto, pDesconto, pAcrescimo) ORDER BY "
         "idVenda, idItem) FROM `%1`.itens_vendas",
         "1:1:1:7:1.500:0.000,2:1:2:8:0.000:3.250,3:2:1:7:99.990:0.000"},
        {"SELECT GROUP_CONCAT(CONCAT_WS(':', idCompraItem, idCompra, idItem, qtde) ORDER BY idItem) FROM "
         "`%1`.itens_compras",
         "1:5:1:2.000,2:5:2:3.000"},
        {"SELECT COUNT(*) FROM `%1`.itens_vendas_log", "1"},
        {"SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '%1' AND "
         "CONSTRAINT_NAME IN ('FK_itensVendas_vendas', 'FK_itensCompras_compras', 'FK_itensCompras_produtos', "
         "'FK_itensVendas_produtos')",
         "4"},
        {"SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '%1' AND "
         "TABLE_NAME = 'itens_vendas_log'",
         "0"},
    });
    EXPECT_EQ(QStringLiteral("idVendaItem"), ChavePrimaria("itens_vendas"));
    EXPECT_EQ(QStringLiteral("idCompraItem"), ChavePrimaria("itens_compras"));
    EXPECT_EQ(QStringLiteral("bigint(20) unsigned NO - auto_increment"), Coluna("itens_vendas", "idVendaItem"));
    EXPECT_EQ(QStringLiteral("decimal(6,3) unsigned YES 0.000"), Coluna("vendas", "pAcrescimo"));
    EXPECT_EQ(QStringLiteral("varchar(47) YES NULL"), Coluna("vendas", "chaveCFe"));
    EXPECT_EQ(QStringLiteral("int(10) unsigned YES 0"), Coluna("vendas", "versao"));
    EXPECT_EQ(QStringLiteral("int(10) unsigned YES NULL"), Coluna("vendas", "sessaoCFe"));
    EXPECT_EQ(QStringLiteral("int(10) unsigned YES NULL"), Coluna("vendas", "numCFe"));
    EXPECT_EQ(QStringLiteral("decimal(6,3) YES 0.000"), Coluna("vendas", "pDesconto"));
    EXPECT_EQ(QStringLiteral("decimal(6,3) unsigned YES 0.000"), Coluna("itens_vendas", "pAcrescimo"));
    EXPECT_EQ(QStringLiteral("decimal(6,3) YES 0.000"), Coluna("itens_vendas", "pDesconto"));
    // A new item continues after the numbered old ones, and deleting a sale still takes its items.
    Exec("INSERT INTO `%1`.itens_vendas (idVenda, idItem, idProduto) VALUES (2, 2, 8)");
    EXPECT_EQ(QStringLiteral("4"), Texto("SELECT MAX(idVendaItem) FROM `%1`.itens_vendas"));
    Exec("DELETE FROM `%1`.vendas WHERE idVenda = 2");
    EXPECT_EQ(QStringLiteral("2"), Texto("SELECT COUNT(*) FROM `%1`.itens_vendas"));

    // Nothing is left to change; only the log table's release is tried again and finds nothing.
    Migrar();
    for (const QString &sql : std::as_const(executados)) {
        EXPECT_TRUE(sql.contains(QLatin1String("`itens_vendas_log`"))) << sql.toStdString();
    }
    EXPECT_EQ(QStringLiteral("1"), Texto("SELECT COUNT(*) FROM `%1`.itens_vendas_log"));
}

} // namespace

} // namespace Teste_UDefGrupoVendas
