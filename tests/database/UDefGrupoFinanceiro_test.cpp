// The finance group against the test server: created from nothing with every column and key,
// a second migration that executes nothing, the keys that cascade or refuse, and the upgrade of
// payment types, accounts, the cash book and cash accounts from their older shapes.
#include "UDefVendasFinanceiroTeste.h"

namespace Teste_UDefGrupoFinanceiro {

namespace {

const QStringList UDefGrupoFinanceiro_Tabelas = {
    "contas",         "descriminacao", "livro_caixa", "diferenca",       "caixas",
    "contas_caixa",   "cheques",       "tipo_pg",     "centro_custo",    "entrada_operadores",
    "operador_caixa", "bancos",        "banco_horas", "remessas_boleto", "retornos_bancarios",
};

class UDefGrupoFinanceiroTest : public UDefVendasFinanceiroTest
{
};

TEST_F(UDefGrupoFinanceiroTest, CreatesEveryColumnAndKeyFromNothing)
{
    REQUIRE_TEST_DB();
    Migrar();
    auto modelo = Modelo();
    const int versoes = ConfereTabelas(*modelo, UDefGrupoFinanceiro_Tabelas);
    EXPECT_EQ(9 + 1 + 4 + 1 + 2 + 1 + 1 + 2 + 1 + 2 + 1 + 1 + 1 + 1 + 1, versoes);

    ConfereTipos({
        {"contas", "idConta", "bigint(20) unsigned NO - auto_increment"},
        {"contas", "tpOrigem", "varchar(10) NO '-'"},
        {"contas", "historico", "varchar(1000) YES '0'"},
        {"contas", "valMulta", "decimal(8,2) unsigned YES 0.00"},
        {"contas", "valBaixa", "decimal(8,2) YES 0.00"},
        {"contas", "dtUltimaAlteracao", "timestamp NO current_timestamp() on update current_timestamp()"},
        {"descriminacao", "idItem", "int(4) unsigned NO -"},
        {"livro_caixa", "leitura", "decimal(12,3) unsigned YES 0.000"},
        {"caixas", "carteira", "varchar(3) YES NULL"},
        {"remessas_boleto", "dia", "date NO -"},
        {"retornos_bancarios", "digest", "varchar(64) NO -"},
        {"contas_caixa", "codContasCaixa", "varchar(12) NO -"},
        {"cheques", "status", "varchar(1) NO 'A'"},
        {"tipo_pg", "tPag", "int(10) unsigned NO 1"},
        {"entrada_operadores", "dtHrEntrada", "datetime NO -"},
        {"banco_horas", "horas", "decimal(8,1) unsigned YES 0.0"},
    });
    EXPECT_EQ(QStringLiteral("codTipoPg0"),
              Texto("SELECT CONCAT(GROUP_CONCAT(COLUMN_NAME), MIN(NON_UNIQUE)) FROM information_schema.STATISTICS "
                    "WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'tipo_pg' AND INDEX_NAME = 'IDX_CodTipoPg'"));

    ConfereChaves({
        {"contas", "FK_contas_tipoPg", "tipo_pg codTipoPg>codTipoPg NO ACTION CASCADE"},
        {"contas", "FK_contas_contasCaixa", "contas_caixa codContasCaixa>codContasCaixa NO ACTION CASCADE"},
        {"descriminacao", "FK1_descriminacao_contas", "contas idConta>idConta CASCADE CASCADE"},
        {"livro_caixa", "FK_livro_caixa_1", "contas_caixa codContasCaixa>codContasCaixa NO ACTION CASCADE"},
        {"livro_caixa", "FK_livro_caixa_4", "tipo_pg codTipoPg>codTipoPg NO ACTION CASCADE"},
        {"diferenca", "FK_diferenca_pessoas", "pessoas idPessoa>idPessoa CASCADE CASCADE"},
        {"cheques", "FK_cheques_1", "contas idConta>idConta NO ACTION NO ACTION"},
        {"cheques", "FK_cheques_2", "bancos codBanco>codBanco NO ACTION NO ACTION"},
        {"entrada_operadores", "fk_entrada_operadores_acesso_operadores1",
         "acesso_operadores idOprAbertura>idOperador NO ACTION CASCADE"},
        {"entrada_operadores", "fk_entrada_operadores_acesso_operadores2",
         "acesso_operadores idOprFechamento>idOperador NO ACTION CASCADE"},
        {"entrada_operadores", "fk_entrada_operadores_caixas", "caixas idCaixa>idCaixa NO ACTION CASCADE"},
        {"operador_caixa", "FK_operadorCaixa_operadores", "acesso_operadores idOperador>idOperador CASCADE CASCADE"},
        {"operador_caixa", "FK_operadorCaixa_caixa", "caixas idCaixa>idCaixa CASCADE CASCADE"},
        {"banco_horas", "FK_banco_horas_1", "pessoas idFuncionario>idPessoa NO ACTION CASCADE"},
        {"banco_horas", "FK_banco_horas_2", "acesso_operadores idOperador>idOperador NO ACTION CASCADE"},
    });
    EXPECT_EQ(QStringLiteral("15"),
              Texto("SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '%1' "
                    "AND TABLE_NAME IN ('contas', 'descriminacao', 'livro_caixa', 'diferenca', 'caixas', "
                    "'contas_caixa', 'cheques', 'tipo_pg', 'centro_custo', 'entrada_operadores', 'operador_caixa', "
                    "'bancos', 'banco_horas')"));
}

TEST_F(UDefGrupoFinanceiroTest, KeysCascadeOrRefuse)
{
    REQUIRE_TEST_DB();
    Migrar();
    ExecTodos({
        "INSERT INTO `%1`.pessoas (idPessoa, razaoSocial) VALUES (1, 'A'), (2, 'B')",
        "INSERT INTO `%1`.acesso_operadores (idOperador) VALUES (1), (2)",
        "INSERT INTO `%1`.tipo_pg (codTipoPg, descricao) VALUES ('01', 'DINHEIRO'), ('02', 'CHEQUE'), ('03', "
        "'CARTAO')",
        "INSERT INTO `%1`.contas_caixa (codContasCaixa) VALUES ('1.01'), ('1.02')",
        "INSERT INTO `%1`.caixas (idCaixa, tipo) VALUES (1, 'C'), (2, 'C')",
        "INSERT INTO `%1`.bancos VALUES ('001', 'BANCO DO BRASIL')",
        "INSERT INTO `%1`.contas (idConta, idCaixa, codTipoPg, codContasCaixa) VALUES (1, 1, '01', '1.01'), (2, 1, "
        "'01', NULL)",
        "INSERT INTO `%1`.descriminacao (idConta, idItem) VALUES (1, 1), (1, 2), (2, 1)",
        "INSERT INTO `%1`.cheques (idConta, codBanco) VALUES (2, '001')",
        "INSERT INTO `%1`.livro_caixa (idCaixa, codTipoPg, codContasCaixa) VALUES (1, '02', '1.02')",
        "INSERT INTO `%1`.plano_vendas (nome, codTipoPgEnt, codTipoPgPar) VALUES ('PLANO', '03', '01')",
        "INSERT INTO `%1`.entrada_operadores (idCaixa, idOprAbertura, dtHrEntrada) VALUES (1, 1, '2024-05-06 "
        "08:00:00')",
        "INSERT INTO `%1`.operador_caixa VALUES (1, 1), (2, 1), (2, 2)",
        "INSERT INTO `%1`.diferenca (idPessoa, vValor) VALUES (2, 10), (2, 5)",
        "INSERT INTO `%1`.banco_horas (idFuncionario, idOperador) VALUES (1, 1)",
    });

    ConferePassos({
        {"INSERT INTO `%1`.tipo_pg (codTipoPg, descricao) VALUES ('01', 'OUTRO')", false,
         "SELECT COUNT(*) FROM `%1`.tipo_pg", "3"},
        {"DELETE FROM `%1`.tipo_pg WHERE codTipoPg = '01'", false, "SELECT COUNT(*) FROM `%1`.tipo_pg", "3"},
        {"DELETE FROM `%1`.tipo_pg WHERE codTipoPg = '02'", false, "SELECT COUNT(*) FROM `%1`.tipo_pg", "3"},
        {"DELETE FROM `%1`.tipo_pg WHERE codTipoPg = '03'", false, "SELECT COUNT(*) FROM `%1`.tipo_pg", "3"},
        {"UPDATE `%1`.tipo_pg SET codTipoPg = '11' WHERE codTipoPg = '01'", true,
         "SELECT CONCAT((SELECT GROUP_CONCAT(codTipoPg) FROM `%1`.contas), ';', (SELECT "
         "CONCAT(codTipoPgEnt, ',', codTipoPgPar) FROM `%1`.plano_vendas))",
         "11,11;03,11"},
        {"UPDATE `%1`.tipo_pg SET codTipoPg = '12' WHERE codTipoPg = '02'", true,
         "SELECT codTipoPg FROM `%1`.livro_caixa", "12"},
        {"DELETE FROM `%1`.contas_caixa WHERE codContasCaixa = '1.01'", false, "SELECT COUNT(*) FROM `%1`.contas_caixa",
         "2"},
        {"UPDATE `%1`.contas_caixa SET codContasCaixa = '2.02' WHERE codContasCaixa = '1.02'", true,
         "SELECT codContasCaixa FROM `%1`.livro_caixa", "2.02"},
        {"DELETE FROM `%1`.contas WHERE idConta = 2", false, "SELECT COUNT(*) FROM `%1`.descriminacao", "3"},
        {"UPDATE `%1`.contas SET idConta = 20 WHERE idConta = 2", false,
         "SELECT COUNT(*) FROM `%1`.contas "
         "WHERE idConta = 2",
         "1"},
        {"DELETE FROM `%1`.bancos", false, "SELECT COUNT(*) FROM `%1`.bancos", "1"},
        {"DELETE FROM `%1`.contas WHERE idConta = 1", true,
         "SELECT GROUP_CONCAT(CONCAT(idConta, '.', idItem)) FROM `%1`.descriminacao", "2.1"},
        {"UPDATE `%1`.contas SET idConta = 30 WHERE idConta = 99", true, "SELECT COUNT(*) FROM `%1`.contas", "1"},
        {"DELETE FROM `%1`.acesso_operadores WHERE idOperador = 1", false, "SELECT COUNT(*) FROM `%1`.operador_caixa",
         "3"},
        {"DELETE FROM `%1`.caixas WHERE idCaixa = 1", false, "SELECT COUNT(*) FROM `%1`.caixas", "2"},
        {"DELETE FROM `%1`.acesso_operadores WHERE idOperador = 2", true,
         "SELECT GROUP_CONCAT(CONCAT(idOperador, '.', idCaixa)) FROM `%1`.operador_caixa", "1.1"},
        {"UPDATE `%1`.caixas SET idCaixa = 5 WHERE idCaixa = 1", true,
         "SELECT CONCAT((SELECT idCaixa FROM `%1`.entrada_operadores), ';', (SELECT GROUP_CONCAT(idCaixa) FROM "
         "`%1`.operador_caixa))",
         "5;5"},
        {"DELETE FROM `%1`.pessoas WHERE idPessoa = 1", false, "SELECT COUNT(*) FROM `%1`.banco_horas", "1"},
        {"DELETE FROM `%1`.pessoas WHERE idPessoa = 2", true, "SELECT COUNT(*) FROM `%1`.diferenca", "0"},
    });
}

// Payment types keyed by their code, accounts without auto-increment, with percentages of two
// digits, a short history, dates without time, no last-change time and no forecast; a cash book
// with dates without time; cash accounts with a two-character portfolio.
TEST_F(UDefGrupoFinanceiroTest, OlderShapesAreUpgradedWithEveryRow)
{
    REQUIRE_TEST_DB();
    ExecTodos({
        "CREATE DATABASE `%1`",
        "CREATE TABLE `%1`.tipo_pg (codTipoPg VARCHAR(2) NOT NULL PRIMARY KEY, descricao VARCHAR(20) NOT NULL)",
        "CREATE TABLE `%1`.contas (idConta BIGINT UNSIGNED NOT NULL PRIMARY KEY, tipo VARCHAR(1), status VARCHAR(1), "
        "historico VARCHAR(100), codContasCaixa VARCHAR(12), idCaixa INT UNSIGNED NOT NULL, dtLancamento DATE, "
        "dtVencimento DATE, dtPrevisao DATE, "
        "valMulta DECIMAL(5,2) UNSIGNED, valJuros DECIMAL(5,2) UNSIGNED, dtBaixa DATE, codTipoPg VARCHAR(2) NOT NULL, "
        "dtExtorno DATE, dtCancelamento DATETIME, dtUltimaAlteracao TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON "
        "UPDATE CURRENT_TIMESTAMP, CONSTRAINT FK_contas_tipoPg FOREIGN KEY (codTipoPg) REFERENCES tipo_pg (codTipoPg) "
        "ON UPDATE CASCADE)",
        "CREATE TABLE `%1`.livro_caixa (idLivroCaixa INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, dtLancamento "
        "DATE, dtCadastro DATE, idCaixa INT UNSIGNED NOT NULL, codTipoPg VARCHAR(2), CONSTRAINT FK_livro_caixa_4 "
        "FOREIGN KEY (codTipoPg) REFERENCES tipo_pg (codTipoPg) ON UPDATE CASCADE)",
        "CREATE TABLE `%1`.plano_vendas (idPlanoVenda INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, nome "
        "VARCHAR(50) NOT NULL, codTipoPgEnt VARCHAR(2) NOT NULL, codTipoPgPar VARCHAR(2) NOT NULL, CONSTRAINT "
        "FK_PlanoVendas_tipoPg_1 FOREIGN KEY (codTipoPgEnt) REFERENCES tipo_pg (codTipoPg), CONSTRAINT "
        "FK_PlanoVendas_tipoPg_2 FOREIGN KEY (codTipoPgPar) REFERENCES tipo_pg (codTipoPg))",
        "CREATE TABLE `%1`.caixas (idCaixa INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, carteira VARCHAR(2))",
        "INSERT INTO `%1`.tipo_pg VALUES ('01', 'DINHEIRO'), ('03', 'CARTAO')",
        "INSERT INTO `%1`.contas VALUES "
        "(1, 'C', 'P', 'PAGA', NULL, 1, '2023-01-10', '2023-02-10', NULL, 2.5, 0.33, '2023-02-11', '01', NULL, NULL, "
        "0), "
        "(2, 'C', 'P', 'PAGA SEM DATA', NULL, 1, '2023-01-10', '2023-02-10', '2023-03-01', 0, 0, NULL, '01', NULL, "
        "NULL, 0), "
        "(3, 'D', 'A', 'ABERTA', NULL, 1, '2023-04-01', '2023-05-01', '0000-00-00', 0, 0, NULL, '03', NULL, NULL, 0), "
        "(4, 'D', 'A', 'ESTORNADA', NULL, 1, '2023-04-01', '2023-05-01', NULL, 0, 0, NULL, '03', '2023-04-20', NULL, "
        "0), "
        "(5, 'C', 'C', 'CANCELADA', NULL, 1, '2023-06-01', '2023-07-01', NULL, 0, 0, NULL, '01', NULL, '2023-06-15 "
        "10:20:30', 0), "
        "(6, 'C', 'C', 'CANCELADA SEM DATA', NULL, 1, '2023-06-02', NULL, NULL, 0, 0, NULL, '01', NULL, NULL, 0), "
        "(7, 'C', 'A', 'RECENTE', NULL, 1, '2024-01-01', '2024-02-01', '2024-02-05', 0, 0, NULL, '01', NULL, NULL, "
        "'2024-01-01 12:00:00')",
        "INSERT INTO `%1`.livro_caixa VALUES (1, '2023-02-11', '2023-02-12', 1, '01')",
        "INSERT INTO `%1`.plano_vendas VALUES (1, 'A PRAZO', '01', '03')",
        "INSERT INTO `%1`.caixas VALUES (1, '17')",
    });

    Migrar();

    ConfereConsultas({
        {"SELECT GROUP_CONCAT(CONCAT(idTipoPg, ':', codTipoPg, ':', descricao) ORDER BY codTipoPg) FROM "
         "`%1`.tipo_pg",
         "1:01:DINHEIRO,2:03:CARTAO"},
        {"SELECT GROUP_CONCAT(CONCAT_WS(':', idConta, historico, valMulta, valJuros, dtLancamento) ORDER BY idConta) "
         "FROM `%1`.contas WHERE idConta < 3",
         "1:PAGA:2.50:0.33:2023-01-10 00:00:00,2:PAGA SEM DATA:0.00:0.00:2023-01-10 00:00:00"},
        // The last-change time from the last event of each row; a row that had one keeps it.
        // A row without a date to take gets the first moment the column holds on or after 1970-01-01.
        {"SELECT GROUP_CONCAT(CONCAT(idConta, ' ', IF(idConta = 2, dtUltimaAlteracao BETWEEN '1970-01-01' AND "
         "'1970-01-01 23:59:59', dtUltimaAlteracao)) ORDER BY idConta) FROM `%1`.contas",
         "1 2023-02-11 00:00:00,2 1,3 2023-04-01 00:00:00,4 2023-04-20 00:00:00,"
         "5 2023-06-15 10:20:30,6 2023-06-02 00:00:00,7 2024-01-01 12:00:00"},
        // The forecast from the due date where it was missing.
        {"SELECT GROUP_CONCAT(CONCAT_WS(' ', idConta, IFNULL(dtPrevisao, '-')) ORDER BY idConta) FROM `%1`.contas",
         "1 2023-02-10,2 2023-03-01,3 2023-05-01,4 2023-05-01,5 2023-07-01,6 -,7 2024-02-05"},
        {"SELECT CONCAT(dtLancamento, ';', dtCadastro, ';', codTipoPg) FROM `%1`.livro_caixa",
         "2023-02-11 00:00:00;2023-02-12 00:00:00;01"},
        {"SELECT carteira FROM `%1`.caixas", "17"},
        {"SELECT CONCAT(codTipoPgEnt, ',', codTipoPgPar) FROM `%1`.plano_vendas", "01,03"},
        {"SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '%1' AND "
         "CONSTRAINT_NAME IN ('FK_contas_tipoPg', 'FK_livro_caixa_4', 'FK_PlanoVendas_tipoPg_1', "
         "'FK_PlanoVendas_tipoPg_2')",
         "4"},
    });
    EXPECT_EQ(QStringLiteral("idTipoPg"), ChavePrimaria("tipo_pg"));
    EXPECT_EQ(QStringLiteral("int(10) unsigned NO - auto_increment"), Coluna("tipo_pg", "idTipoPg"));
    EXPECT_EQ(QStringLiteral("bigint(20) unsigned NO - auto_increment"), Coluna("contas", "idConta"));
    EXPECT_EQ(QStringLiteral("decimal(8,2) unsigned YES 0.00"), Coluna("contas", "valJuros"));
    EXPECT_EQ(QStringLiteral("varchar(1000) YES NULL"), Coluna("contas", "historico"));
    EXPECT_EQ(QStringLiteral("datetime YES NULL"), Coluna("contas", "dtBaixa"));
    EXPECT_EQ(QStringLiteral("datetime YES NULL"), Coluna("contas", "dtExtorno"));
    EXPECT_EQ(QStringLiteral("datetime YES NULL"), Coluna("livro_caixa", "dtCadastro"));
    EXPECT_EQ(QStringLiteral("varchar(3) YES NULL"), Coluna("caixas", "carteira"));

    // The payment type's code still reaches every table that uses it, and stays unique.
    Exec("UPDATE `%1`.tipo_pg SET codTipoPg = '04' WHERE codTipoPg = '03'");
    EXPECT_EQ(QStringLiteral("04,04"),
              Texto("SELECT GROUP_CONCAT(codTipoPg) FROM `%1`.contas WHERE idConta IN (3, 4)"));
    EXPECT_EQ(QStringLiteral("01,04"), Texto("SELECT CONCAT(codTipoPgEnt, ',', codTipoPgPar) FROM `%1`.plano_vendas"));
    EXPECT_FALSE(Executa("INSERT INTO `%1`.tipo_pg (codTipoPg, descricao) VALUES ('01', 'OUTRO')"));

    Migrar();
    EXPECT_EQ(QStringList(), executados);
}

} // namespace

} // namespace Teste_UDefGrupoFinanceiro
