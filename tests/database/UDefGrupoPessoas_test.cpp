// The person tables against the test server: created from nothing with the pet-shop kinds and
// left alone by a second migration, the defaults of a new person, the foreign keys, the journal
// of the extended table, and the upgrade of the older person register that keeps every row and
// leaves the triggers of the migration suspended.
#include "UDefGrupoTeste.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoSistema.h"

namespace Teste_UDefGrupoPessoas {

namespace {

class UDefGrupoPessoasTest : public UDefGrupoTeste
{
protected:
    std::unique_ptr<TDB> Pessoas() { return Modelo({DefGrupoEmpresa, DefGrupoPessoas}); }
    std::unique_ptr<TDB> Sincronizado()
    {
        return Modelo({DefGrupoSistema, DefProcessosHistoricoMinima, DefGrupoEmpresa, DefGrupoPessoas}, true);
    }

    // The older register: one group letter per person, a birthday column, a short complement
    // and an unsigned sale plan; the kinds of customer and supplier had already been added.
    void RegistroAntigo()
    {
        Exec("CREATE DATABASE `%1` CHARACTER SET utf8");
        Exec("CREATE TABLE `%1`.cidades (codCidade VARCHAR(7) NOT NULL, uf VARCHAR(2), cidade VARCHAR(30), "
             "PRIMARY KEY (codCidade))");
        Exec("CREATE TABLE `%1`.pessoas (idPessoa INT UNSIGNED NOT NULL AUTO_INCREMENT, "
             "tpCliente VARCHAR(1) DEFAULT 'N', tpFornecedor VARCHAR(1) DEFAULT 'N', grupo VARCHAR(1), "
             "razaoSocial VARCHAR(45) NOT NULL, complemento VARCHAR(15), idPlanoVenda INT UNSIGNED, "
             "dtNascimento DATE, dtAniversario DATE, PRIMARY KEY (idPessoa))");
        Exec("INSERT INTO `%1`.pessoas (idPessoa, tpCliente, tpFornecedor, grupo, razaoSocial, complemento, "
             "idPlanoVenda, dtNascimento, dtAniversario) VALUES "
             "(1, 'N', 'N', 'C', 'CLIENTE', 'APTO 1', 3, NULL, '1980-05-01'), "
             "(2, 'N', 'N', 'F', 'FORNECEDOR', NULL, NULL, '1970-01-01', '1971-02-02'), "
             "(3, 'N', 'N', 'T', 'TRANSPORTADOR', NULL, NULL, NULL, NULL), "
             "(4, 'S', 'S', 'X', 'OUTRO', NULL, NULL, NULL, NULL)");
    }
};

TEST_F(UDefGrupoPessoasTest, CreatesTheTablesAndASecondRunExecutesNothing)
{
    REQUIRE_TEST_DB();
    auto db = Pessoas();
    Migrar(*db);

    for (const char *nome : {"pessoas", "classificacao", "setores", "setores_por_operador"}) {
        const TTabela *t = db->Tabela(nome);
        ASSERT_TRUE(t) << nome;
        ConfereColunasEChave(*t);
    }
    const TTabela *pessoas = db->Tabela("pessoas");
    EXPECT_EQ(68, pessoas->Campos.size());
    EXPECT_EQ(QStringLiteral("tpAnalista"), pessoas->Campos.last().Nome);
    EXPECT_EQ(8, int(pessoas->Versao));
    EXPECT_EQ(16 + 8 + 1 + 1 + 2, db->VersaoBD()); // the company group and this one, extension included

    EXPECT_EQ(QStringList({"pessoas|fk_Clientes_Cidades1|cidades|NO ACTION|CASCADE",
                           "setores_por_operador|fk_operadores_setores1|setores|NO ACTION|CASCADE"}),
              Linhas("SELECT TABLE_NAME, CONSTRAINT_NAME, REFERENCED_TABLE_NAME, DELETE_RULE, UPDATE_RULE "
                     "FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '%1' "
                     "AND TABLE_NAME IN ('pessoas', 'setores_por_operador') ORDER BY TABLE_NAME"));
    EXPECT_EQ(QStringLiteral("int(11)|varchar(100)|A: Ativo; I: Inativo; B: Baixada; D: Desvinculada"),
              Texto("SELECT CONCAT_WS('|', "
                    "(SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
                    "AND TABLE_NAME = 'pessoas' AND COLUMN_NAME = 'idPlanoVenda'), "
                    "(SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
                    "AND TABLE_NAME = 'pessoas' AND COLUMN_NAME = 'complemento'), "
                    "(SELECT COLUMN_COMMENT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
                    "AND TABLE_NAME = 'pessoas' AND COLUMN_NAME = 'status'))"));

    Migrar(*Pessoas());
    EXPECT_EQ(QStringList(), executados);
}

TEST_F(UDefGrupoPessoasTest, ANewPersonTakesTheDefaults)
{
    REQUIRE_TEST_DB();
    Migrar(*Pessoas());
    Exec("INSERT INTO `%1`.pessoas (razaoSocial) VALUES ('FULANO')");
    EXPECT_EQ(QStringList({"A|1058|N|N|N|N|N|N|N|N|N|N|N|N|N|M|So|S|0|0.00|0.00|0.00|0.00|0.00|0|0|1"}),
              Linhas("SELECT status, codPais, tpCliente, tpFornecedor, tpTransportador, tpFuncionario, "
                     "tpCredenciada, tpBeneficiario, tpFinanceira, tpRevendedor, tpVendedor, tpGerente, "
                     "tpBanhador, tpVeterinario, tpAnalista, tipoMensalidade, estadoCivil, adicional, "
                     "idClassificacao, comissaoGerente, salarioFixo, comissaoVenda, comissaoServico, "
                     "limiteCredito, PontosPorValorPago, diaVencimento, mensalista = 'N' FROM `%1`.pessoas"));
}

TEST_F(UDefGrupoPessoasTest, CitiesAndSectorsInUseCannotBeDeleted)
{
    REQUIRE_TEST_DB();
    Migrar(*Pessoas());
    Exec("INSERT INTO `%1`.cidades VALUES ('3550308', 'SP', 'SAO PAULO')");
    Exec("INSERT INTO `%1`.pessoas (idPessoa, razaoSocial, codCidade) VALUES (1, 'FULANO', '3550308')");
    Exec("INSERT INTO `%1`.setores (idSetor, nome) VALUES (1, 'BANHO')");
    Exec("INSERT INTO `%1`.setores_por_operador (idOperador, idSetor) VALUES (1, 1)");

    QSqlQuery q(TestDb::Database());
    EXPECT_FALSE(q.exec(comSchema("DELETE FROM `%1`.cidades WHERE codCidade = '3550308'")));
    EXPECT_FALSE(q.exec(comSchema("DELETE FROM `%1`.setores WHERE idSetor = 1")));
    Exec("UPDATE `%1`.cidades SET codCidade = '3550309' WHERE codCidade = '3550308'");
    Exec("UPDATE `%1`.setores SET idSetor = 2 WHERE idSetor = 1");
    EXPECT_EQ(QStringLiteral("3550309|2"), Texto("SELECT CONCAT_WS('|', (SELECT codCidade FROM `%1`.pessoas), "
                                                 "(SELECT idSetor FROM `%1`.setores_por_operador))"));
}

TEST_F(UDefGrupoPessoasTest, TheJournalOfPersonsCarriesThePetShopKinds)
{
    REQUIRE_TEST_DB();
    auto db = Sincronizado();
    Migrar(*db);
    GravarVersoes(*db);
    Exec("DELETE FROM `%1`.sql_sync");

    Exec("INSERT INTO `%1`.pessoas (idPessoa, razaoSocial, tpVeterinario) VALUES (7, 'DRA. ANA', 'S')");
    const QString json = Texto("SELECT `sql` FROM `%1`.sql_sync WHERE tabela = 'pessoas' AND transacao = 0");
    EXPECT_TRUE(json.startsWith(R"({"idPessoa" : 7,"tpCliente" : "N",)")) << json.toStdString();
    EXPECT_TRUE(json.endsWith(R"("tpBanhador" : "N","tpVeterinario" : "S","tpAnalista" : "N"})")) << json.toStdString();
    EXPECT_EQ(QStringLiteral("2"), Texto("SELECT ordem FROM `%1`.sql_sync WHERE tabela = 'pessoas'"));

    // The versions recorded for the extended table let a second migration pass its triggers.
    EXPECT_EQ(QStringLiteral("8"), Texto("SELECT valor FROM `%1`.configuracoes WHERE chave = 'VERSAO_BD_PESSOAS'"));
    Migrar(*Sincronizado());
    EXPECT_EQ(QStringList(), executados);
}

TEST_F(UDefGrupoPessoasTest, TheOlderRegisterIsUpgradedWithItsRows)
{
    REQUIRE_TEST_DB();
    RegistroAntigo();
    Migrar(*Pessoas());

    EXPECT_EQ(QStringList({"1|CLIENTE|S|N|N|APTO 1|3|1980-05-01", "2|FORNECEDOR|N|S|N|NULL|NULL|1970-01-01",
                           "3|TRANSPORTADOR|N|N|S|NULL|NULL|NULL", "4|OUTRO|S|S|N|NULL|NULL|NULL"}),
              Linhas("SELECT idPessoa, razaoSocial, tpCliente, tpFornecedor, tpTransportador, complemento, "
                     "idPlanoVenda, dtNascimento FROM `%1`.pessoas ORDER BY idPessoa"));
    EXPECT_EQ(QStringLiteral("0|1|varchar(100)|int(10)"),
              Texto("SELECT CONCAT_WS('|', "
                    "(SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
                    "AND TABLE_NAME = 'pessoas' AND COLUMN_NAME = 'grupo'), "
                    "(SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
                    "AND TABLE_NAME = 'pessoas' AND COLUMN_NAME = 'dtAniversario'), "
                    "(SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
                    "AND TABLE_NAME = 'pessoas' AND COLUMN_NAME = 'complemento'), "
                    "(SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
                    "AND TABLE_NAME = 'pessoas' AND COLUMN_NAME = 'idPlanoVenda'))"));
    Exec("UPDATE `%1`.pessoas SET complemento = 'BLOCO B, APARTAMENTO 1203, FUNDOS' WHERE idPessoa = 1");
    Exec("UPDATE `%1`.pessoas SET idPlanoVenda = -1 WHERE idPessoa = 2");

    // The former birthday column goes with the clean-up of the table's new version, which the
    // definition driver runs; after it nothing is left to do.
    auto db = Pessoas();
    db->Tabela("pessoas")->AddExtra(
        TExtras{.Nome = "EXECUTANDO LIMPEZA DA TABELA PESSOAS",
                .OrdemExecucao = oeAntesDasFK,
                .SQLsExecucao = {{"ALTER TABLE `:schema`.`pessoas` DROP COLUMN `dtAniversario`"}}});
    Migrar(*db);
    EXPECT_EQ(QStringLiteral("1980-05-01"), Texto("SELECT dtNascimento FROM `%1`.pessoas WHERE idPessoa = 1"));
    Migrar(*Pessoas());
    EXPECT_EQ(QStringList(), executados);
}

TEST_F(UDefGrupoPessoasTest, TheUpgradeWidensTheNamesAndTheNumberToWhatANoteGives)
{
    REQUIRE_TEST_DB();
    // A register of the time when names held 45 characters and the number 5.
    Exec("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    Exec("CREATE TABLE `%1`.cidades (codCidade VARCHAR(7) NOT NULL, uf VARCHAR(2), cidade VARCHAR(30), "
         "PRIMARY KEY (codCidade))");
    Exec("CREATE TABLE `%1`.pessoas (idPessoa INT UNSIGNED NOT NULL AUTO_INCREMENT, "
         "razaoSocial VARCHAR(45) NOT NULL, nomeFantasia VARCHAR(45), numero VARCHAR(5), PRIMARY KEY (idPessoa))");
    Exec("INSERT INTO `%1`.pessoas (idPessoa, razaoSocial, nomeFantasia, numero) VALUES (1, 'ANTIGA', 'FANTASIA', "
         "'12')");
    Migrar(*Pessoas());

    EXPECT_EQ(QStringList({"nomeFantasia|varchar(60)|YES", "numero|varchar(60)|YES", "razaoSocial|varchar(60)|NO"}),
              Linhas("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE FROM information_schema.COLUMNS "
                     "WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'pessoas' "
                     "AND COLUMN_NAME IN ('razaoSocial', 'nomeFantasia', 'numero') ORDER BY COLUMN_NAME"));
    EXPECT_EQ(QStringList({"1|ANTIGA|FANTASIA|12"}),
              Linhas("SELECT idPessoa, razaoSocial, nomeFantasia, numero FROM `%1`.pessoas"));
    const QString nome60 = QStringLiteral("COOPERATIVA AGROPECUARIA DOS PRODUTORES DO VALE DO PARAIBA S");
    ASSERT_EQ(60, nome60.size());
    Exec(QStringLiteral("UPDATE `%1`.pessoas SET razaoSocial = '%2', nomeFantasia = '%2', numero = '1500 BLOCO B' "
                        "WHERE idPessoa = 1")
             .arg(QStringLiteral("%1"), nome60));
    EXPECT_EQ(QStringList({nome60 + QLatin1Char('|') + nome60 + QStringLiteral("|1500 BLOCO B")}),
              Linhas("SELECT razaoSocial, nomeFantasia, numero FROM `%1`.pessoas"));

    Migrar(*Pessoas());
    EXPECT_EQ(QStringList(), executados);
}

TEST_F(UDefGrupoPessoasTest, TheUpgradeLeavesTheTriggersOfTheMigrationSuspended)
{
    REQUIRE_TEST_DB();
    // A journal and an older person register with the journal trigger of its time.
    Exec("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    Exec("CREATE TABLE `%1`.sql_sync (idSqlSync BIGINT UNSIGNED NOT NULL AUTO_INCREMENT, ordem INT UNSIGNED NOT NULL, "
         "alterado TIMESTAMP, tabela VARCHAR(100) NOT NULL, transacao INT UNSIGNED NOT NULL, "
         "versao INT UNSIGNED NOT NULL, `sql` MEDIUMTEXT NOT NULL, PRIMARY KEY (idSqlSync))");
    Exec("CREATE TABLE `%1`.pessoas (idPessoa INT UNSIGNED NOT NULL AUTO_INCREMENT, tpCliente VARCHAR(1), "
         "grupo VARCHAR(1), razaoSocial VARCHAR(45) NOT NULL, PRIMARY KEY (idPessoa))");
    Exec("CREATE TRIGGER `%1`.pessoas_after_update_tr AFTER UPDATE ON `%1`.pessoas FOR EACH ROW "
         "BEGIN IF @exec_trigger IS NULL THEN INSERT INTO sql_sync (ordem, tabela, transacao, versao, `sql`) "
         "VALUES (2, 'pessoas', 1, 0, 'antiga'); END IF; END");
    Exec("INSERT INTO `%1`.pessoas (idPessoa, tpCliente, grupo, razaoSocial) VALUES (1, 'N', 'C', 'CLIENTE')");

    // As the definition driver runs a migration: it opens by suspending the triggers, drops the
    // old triggers of a table whose version changed, and a change of a journalled table follows
    // the data fix.
    auto db = Sincronizado();
    db->AddExtra(TExtras{.Nome = "VERIFICANDO VERSAO DO BANCO",
                         .SQLConsulta = {"SELECT 0 AS Qtde"},
                         .CampoRetConsulta = "qtde",
                         .Igualdade = "0",
                         .SQLsExecucao = {{"SET @exec_trigger = 0"}}});
    db->Tabela("pessoas")->AddExtra(
        TExtras{.Nome = "EXECUTANDO LIMPEZA DA TABELA PESSOAS",
                .OrdemExecucao = oeAntesDasFK,
                .SQLsExecucao = {{"DROP TRIGGER IF EXISTS `:schema`.`pessoas_after_update_tr`"}}});
    db->AddExtra(TExtras{.Nome = "DEPOIS",
                         .OrdemExecucao = oePorUltimo,
                         .SQLsExecucao = {{"INSERT INTO `:schema`.setores (idSetor, nome) VALUES (9, 'CAIXA')"}}});
    Migrar(*db);

    EXPECT_EQ(QStringLiteral("S"), Texto("SELECT tpCliente FROM `%1`.pessoas"));
    EXPECT_EQ(QStringLiteral("1"), Texto("SELECT COUNT(*) FROM `%1`.setores"));
    EXPECT_EQ(QStringList(), Linhas("SELECT tabela, `sql` FROM `%1`.sql_sync WHERE transacao <> 4"));
    EXPECT_EQ(QStringLiteral("0"), Texto("SELECT COUNT(*) FROM `%1`.sql_sync WHERE `sql` LIKE '%SET @exec_trigger%'"));
}

} // namespace

} // namespace Teste_UDefGrupoPessoas
