// The schema model without a server: versions, the journal-trigger extra of AddTabela, the
// names that tables hand to their indexes and keys, and the column DDL text.
#include "core/Exception.h"
#include "database/UDB.h"
#include "database/USGDB.h"

#include <gtest/gtest.h>

namespace Teste_UDB {

TEST(UDB, AssigningVersaoSetsItAndAddingRaisesIt)
{
    TTabela t{.Nome = "marcas", .Versao = 4};
    t.Versao = 1;
    EXPECT_EQ(1, int(t.Versao));
    t.Versao = 4;
    t.Versao += 1; // an extension of the table raises its base definition's version
    EXPECT_EQ(5, int(t.Versao));
    TTabela outra{.Nome = "outra", .Versao = 2};
    outra.Versao = t.Versao;
    EXPECT_EQ(5, int(outra.Versao));
}

TEST(UDB, VersaoBDIsTheSumOfTheTablesAdded)
{
    TDB db;
    db.AddTabela(TTabela{.Nome = "a", .Versao = 1});
    db.AddTabela(TTabela{.Nome = "b", .Versao = 3});
    db.AddTabela(TTabela{.Nome = "c", .Versao = 5});
    EXPECT_EQ(9, db.VersaoBD());
    EXPECT_EQ(3, db.CountTabela());
}

TEST(UDB, TriggerExtraOnlyInSynchronisedModeWithAPriority)
{
    struct Case
    {
        bool sincronizar;
        int prioridade;
        int extras;
    };
    const Case cases[] = {{false, 0, 0}, {false, 3, 0}, {true, 0, 0}, {true, 3, 1}};
    for (const Case &c : cases) {
        TDB db;
        db.Sincronizar = c.sincronizar;
        int prioridadeVista = -1;
        db.GeradorTriggers = [&](const TTabela &t, int prioridade, TSincronizacao s, const TSQL *) {
            prioridadeVista = prioridade;
            EXPECT_TRUE(s.contains(tsDelete));
            return TExtras{.Nome = "Triggers da tabela " + t.Nome, .OrdemExecucao = oeDepoisDasFK};
        };
        const TTabela &t = db.AddTabela(TTabela{.Nome = "marcas", .Versao = 1}, c.prioridade);
        ASSERT_EQ(c.extras, t.Extras.size()) << c.sincronizar << " " << c.prioridade;
        if (c.extras) {
            EXPECT_EQ(3, prioridadeVista);
            EXPECT_EQ(QStringLiteral("Triggers da tabela marcas"), t.Extras[0].Nome);
        }
    }
}

TEST(UDB, JournalledTableWithoutGeneratorIsRefused)
{
    TDB db;
    db.Sincronizar = true;
    EXPECT_THROW(db.AddTabela(TTabela{.Nome = "marcas", .Versao = 1}, 1), Exception);
    EXPECT_EQ(0, db.CountTabela());
}

TEST(UDB, IndexesAndKeysWithoutTableTakeTheirTablesName)
{
    TDB db;
    TTabela t{
        .Nome = "produtos_barras",
        .Indices = {{"IDX_Barras", ikUnique, {"barras"}}, {"IDX_Outro", ikIndex, {"x"}, "outra"}},
        .ChavesEstrangeiras = {{"FK1", "produtos", {{"idProduto", "idProduto"}}, Cascade, Cascade}},
    };
    const TTabela &added = db.AddTabela(t);
    EXPECT_EQ(QStringLiteral("produtos_barras"), added.Indices[0].Tabela);
    EXPECT_EQ(QStringLiteral("outra"), added.Indices[1].Tabela);
    EXPECT_EQ(QStringLiteral("produtos_barras"), added.ChavesEstrangeiras[0].TabelaDetalhe);
    EXPECT_EQ(QStringLiteral("idProduto"), added.ChavesEstrangeiras[0].Pares[0].CampoMestre);
}

TEST(UDB, AddCampoTakesTheDefaultBeforeSignNullAndKey)
{
    TTabela t{.Nome = "itens"};
    t.AddCampo("qtde", tpDecimal, 9, 3, "0", true, Nulo, false, "quantidade");
    const TCampo &c = t.Campos[0];
    EXPECT_EQ(tpDecimal, c.Tipo);
    EXPECT_EQ(9, c.Tamanho);
    EXPECT_EQ(3, c.Decimais);
    EXPECT_TRUE(c.SemSinal);
    EXPECT_FALSE(c.ChavePrimaria);
    EXPECT_EQ(QStringLiteral("0"), c.ValorPadrao);
    EXPECT_EQ(QStringLiteral("quantidade"), c.Comentario);
}

TEST(UDB, ExtraStatementsAppendToTheLastOne)
{
    TExtras e;
    EXPECT_EQ(oeAntesDasTabelas, e.OrdemExecucao);
    e.AddSQLExecucao() << "ALTER TABLE x"
                       << "  DROP COLUMN y";
    e.AddSQLExecucao({"DO 1"});
    e.SQLExecucao() << "";
    ASSERT_EQ(2, e.SQLsExecucao.size());
    EXPECT_EQ(QStringList({"ALTER TABLE x", "  DROP COLUMN y"}), e.SQLsExecucao[0]);
    EXPECT_EQ(QStringList({"DO 1", ""}), e.SQLsExecucao[1]);
}

TEST(UDB, ColumnDefinitionPerType)
{
    struct Case
    {
        TCampo campo;
        const char *sql;
    };
    const Case cases[] = {
        {{"idMarca", tpInteger, 0, 0, AutoInc, Unsigned, "", PK}, "`idMarca` INT UNSIGNED NOT NULL AUTO_INCREMENT,"},
        {{"descricao", tpString, 50, 0, NaoNulo}, "`descricao` VARCHAR(50) NOT NULL,"},
        {{"id", tpBigInt, 0, 0, Nulo}, "`id` BIGINT,"},
        {{"peso", tpFloat, 0, 0, Nulo}, "`peso` FLOAT,"},
        {{"qtde", tpDecimal, 9, 3, Nulo, Unsigned, "0"}, "`qtde` DECIMAL(9, 3) UNSIGNED DEFAULT '0',"},
        {{"ativo", tpBool, 1, 0, Nulo, Signed, "1"}, "`ativo` BOOLEAN DEFAULT '1',"},
        {{"dia", tpDate, 0, 0, Nulo}, "`dia` DATE,"},
        {{"hora", tpTime, 0, 0, Nulo}, "`hora` TIME,"},
        {{"obs", tpText, 0, 0, Nulo}, "`obs` TEXT,"},
        {{"xml", tpMediumText, 0, 0, Nulo}, "`xml` MEDIUMTEXT,"},
        {{"ordem", tpSmallInt, 0, 0, Nulo}, "`ordem` INT(4),"},
        {{"tipo", tpTinyInt, 0, 0, Nulo}, "`tipo` TINYINT,"},
        {{"quando", tpDateTime, 0, 0, Nulo}, "`quando` DATETIME,"},
        {{"alterado", tpTimeStampUp, 0, 0, Nulo, Signed, "2020-01-01"},
         "`alterado` TIMESTAMP DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,"},
        {{"conteudo", tpLogBlob, 0, 0, Nulo}, "`conteudo` LONGBLOB,"},
        {{"n", tpInteger, 0, 0, NaoNulo, Signed, "0"}, "`n` INT NOT NULL DEFAULT '0',"},
        {{"uf", tpString, 2, 0, Nulo, Signed, "D'Oeste", NoKey, "sigla da UF"},
         "`uf` VARCHAR(2) DEFAULT 'D''Oeste' COMMENT 'sigla da UF',"},
        {{"we`ird", tpInteger, 0, 0, Nulo}, "`we``ird` INT,"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QString::fromUtf8(c.sql), TMysql::GetSqlCampo(c.campo));
    }
}

TEST(UDB, PrimaryKeyClauseKeepsColumnOrder)
{
    TTabela t{.Nome = "precos",
              .Campos = {
                  {"idProduto", tpInteger, 0, 0, NaoNulo, Unsigned, "", PK},
                  {"valor", tpDecimal, 9, 3, Nulo},
                  {"idTabela", tpInteger, 0, 0, NaoNulo, Unsigned, "", PK},
              }};
    EXPECT_EQ(QStringLiteral("PRIMARY KEY (`idProduto`, `idTabela`)"), TMysql::GetSqlChavePrimaria(t));
    EXPECT_EQ(QString(), TMysql::GetSqlChavePrimaria(TTabela{.Nome = "x"}));
}

} // namespace Teste_UDB
