// The company and fiscal catalogue tables against the test server: created from nothing with
// their seed rows and left alone by a second migration, the foreign key of the operation
// codes, and the upgrades of older shapes that keep every row.
#include "UDefGrupoTeste.h"
#include "database/UDefGrupoEmpresa.h"

namespace Teste_UDefGrupoEmpresa {

namespace {

class UDefGrupoEmpresaTest : public UDefGrupoTeste
{
protected:
    std::unique_ptr<TDB> Empresa() { return Modelo({DefGrupoEmpresa}); }
};

TEST_F(UDefGrupoEmpresaTest, CreatesTheTablesWithTheirSeedRowsAndASecondRunExecutesNothing)
{
    REQUIRE_TEST_DB();
    auto db = Empresa();
    Migrar(*db);

    EXPECT_EQ(QStringLiteral("aidfs,cest,cfops,cidades,cnaes,empresa,impostos,nat_op,nat_receita,ncm,paises,simp"),
              Texto("SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM information_schema.TABLES "
                    "WHERE TABLE_SCHEMA = '%1'"));
    for (const TTabela &t : db->Tabelas()) {
        ConfereColunasEChave(t);
    }
    EXPECT_EQ(16, db->VersaoBD());

    struct Case
    {
        const char *tabela;
        const char *coluna;
        const char *esperado; // type, null, default, comment
    };
    const Case cases[] = {
        {"empresa", "perfil", "varchar(1)|YES|'A'|A-Perfil A; B-Perfil B; C-Perfil C"},
        {"empresa", "crt", "int(4)|YES|NULL|1-SN; 2-SN excesso; 3-Regime Normal"},
        {"empresa", "ambiente", "int(4)|YES|NULL|1-Produção; 2-Homologação"},
        {"empresa", "multa", "decimal(5,2)|YES|0.00|"},
        {"empresa", "csc", "varchar(36)|YES|NULL|"},
        {"aidfs", "numFinal", "int(10) unsigned|NO|99999999|"},
        {"aidfs", "dtInicio", "date|YES|NULL|Inicio da Validade"},
        {"cfops", "idNatOp", "int(10) unsigned|YES|NULL|"},
        {"nat_op", "obs", "text|YES|NULL|Observação que será incluida na nota"},
        {"nat_op", "transferencia", "varchar(1)|NO|'N'|S: sim; N: não"},
        {"nat_receita", "natReceita",
         "varchar(6)|YES|NULL|Natureza  da  Receita  do  PIS/COFINS  conforme  \"Tabela  Auxiliar Natureza da "
         "Receita\""},
        {"ncm", "pMunicipal", "decimal(5,2) unsigned|YES|0.00|"},
        {"cest", "descricao", "varchar(600)|YES|NULL|"},
        {"impostos", "natCreditoEstCOFINS",
         "varchar(3)|YES|NULL|Natureza do Crédito do Estorno COFINS. conforme tabela 4.3.6 do SPED"},
        {"simp", "comb_cProdANP", "varchar(9)|NO||"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QString::fromUtf8(c.esperado),
                  Texto(QStringLiteral("SELECT CONCAT_WS('|', COLUMN_TYPE, IS_NULLABLE, COALESCE(COLUMN_DEFAULT, ''), "
                                       "COLUMN_COMMENT) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
                                       "AND TABLE_NAME = '") +
                        c.tabela + "' AND COLUMN_NAME = '" + c.coluna + "'"))
            << c.tabela << "." << c.coluna;
    }
    EXPECT_EQ(QStringList({"cfops|FK_cfops_NatOp|nat_op|NO ACTION|CASCADE"}),
              Linhas("SELECT TABLE_NAME, CONSTRAINT_NAME, REFERENCED_TABLE_NAME, DELETE_RULE, UPDATE_RULE "
                     "FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '%1'"));

    EXPECT_EQ(QStringList({"1|NFE|1|NFE|1|99999999|NULL", "2|NFCE|1|NFCE|1|99999999|NULL"}),
              Linhas("SELECT idAidf, especie, serie, aidf, numInicial, numFinal, ultimoNumero FROM `%1`.aidfs "
                     "ORDER BY idAidf"));
    EXPECT_EQ(QStringList({"1|COMPRA|E|S|N", "2|VENDA|S|S|N"}),
              Linhas("SELECT idNatOp, descricao, tipo, alteraProduto, transferencia FROM `%1`.nat_op "
                     "ORDER BY idNatOp"));
    EXPECT_EQ(QStringList({"9999999|EX|EXTERIOR"}), Linhas("SELECT * FROM `%1`.cidades"));

    Migrar(*Empresa());
    EXPECT_EQ(QStringList(), executados);
    EXPECT_EQ(QStringLiteral("2|2|1"),
              Texto("SELECT CONCAT_WS('|', (SELECT COUNT(*) FROM `%1`.aidfs), "
                    "(SELECT COUNT(*) FROM `%1`.nat_op), (SELECT COUNT(*) FROM `%1`.cidades))"));
}

TEST_F(UDefGrupoEmpresaTest, OperationCodesFollowTheirNatureOfOperation)
{
    REQUIRE_TEST_DB();
    Migrar(*Empresa());
    Exec("INSERT INTO `%1`.cfops (codCfop, descricao) VALUES ('5102', 'VENDA')");
    EXPECT_EQ(QStringLiteral("NULL"), Texto("SELECT COALESCE(idNatOp, 'NULL') FROM `%1`.cfops"));
    Exec("INSERT INTO `%1`.cfops (codCfop, idNatOp, descricao) VALUES ('1102', 1, 'COMPRA')");

    Exec("UPDATE `%1`.nat_op SET idNatOp = 10 WHERE idNatOp = 1");
    EXPECT_EQ(QStringLiteral("10"), Texto("SELECT idNatOp FROM `%1`.cfops WHERE codCfop = '1102'"));
    QSqlQuery q(TestDb::Database());
    EXPECT_FALSE(q.exec(comSchema("DELETE FROM `%1`.nat_op WHERE idNatOp = 10")));
    EXPECT_EQ(QStringLiteral("2"), Texto("SELECT COUNT(*) FROM `%1`.nat_op"));
}

TEST_F(UDefGrupoEmpresaTest, OlderShapesAreUpgradedWithTheirRows)
{
    REQUIRE_TEST_DB();
    Exec("CREATE DATABASE `%1` CHARACTER SET utf8");
    // Ranges with a narrow authorisation, a nature of its own and operation codes whose
    // nature defaults to 0.
    Exec("CREATE TABLE `%1`.aidfs (idAidf INT UNSIGNED NOT NULL AUTO_INCREMENT, especie VARCHAR(5), "
         "serie VARCHAR(5), aidf VARCHAR(10), numInicial INT UNSIGNED NOT NULL DEFAULT '1', "
         "numFinal INT UNSIGNED NOT NULL DEFAULT '99999999', PRIMARY KEY (idAidf))");
    Exec("INSERT INTO `%1`.aidfs (especie, serie, aidf, numInicial, numFinal) VALUES ('NF1', '2', 'AUT123', 1, 500)");
    Exec("CREATE TABLE `%1`.nat_op (idNatOp INT UNSIGNED NOT NULL AUTO_INCREMENT, descricao VARCHAR(60) NOT NULL, "
         "tipo VARCHAR(1) NOT NULL, PRIMARY KEY (idNatOp))");
    Exec("INSERT INTO `%1`.nat_op (idNatOp, descricao, tipo) VALUES (7, 'DEVOLUCAO', 'E')");
    Exec("CREATE TABLE `%1`.cfops (codCfop VARCHAR(4) NOT NULL, idNatOp INT(10) UNSIGNED DEFAULT '0', "
         "descricao VARCHAR(255), PRIMARY KEY (codCfop))");
    Exec("INSERT INTO `%1`.cfops VALUES ('1202', 7, 'DEVOLUCAO')");

    Migrar(*Empresa());
    EXPECT_EQ(QStringList({"1|NF1|2|AUT123|1|500"}),
              Linhas("SELECT idAidf, especie, serie, aidf, numInicial, numFinal FROM `%1`.aidfs"));
    EXPECT_EQ(QStringList({"7|DEVOLUCAO|E|S|N"}),
              Linhas("SELECT idNatOp, descricao, tipo, alteraProduto, transferencia FROM `%1`.nat_op"));
    EXPECT_EQ(QStringList({"1202|7|DEVOLUCAO|0"}), Linhas("SELECT * FROM `%1`.cfops"));
    EXPECT_EQ(QStringLiteral("varchar(25)|NULL"),
              Texto("SELECT CONCAT_WS('|', COLUMN_TYPE, COLUMN_DEFAULT) FROM information_schema.COLUMNS "
                    "WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'aidfs' AND COLUMN_NAME = 'aidf'"));
    Exec("INSERT INTO `%1`.aidfs (especie, serie, aidf) VALUES ('NFE', '3', 'AUTORIZACAO-25-CARACTERES')");
    Exec("INSERT INTO `%1`.cfops (codCfop) VALUES ('5405')");
    EXPECT_EQ(QStringLiteral("NULL"), Texto("SELECT COALESCE(idNatOp, 'NULL') FROM `%1`.cfops WHERE codCfop = '5405'"));

    Migrar(*Empresa());
    EXPECT_EQ(QStringList(), executados);
}

} // namespace

} // namespace Teste_UDefGrupoEmpresa
