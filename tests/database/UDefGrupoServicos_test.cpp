// The service tables against the test server: created from nothing with their keys and
// foreign keys, a second migration of the whole model that executes nothing, the defaults of
// new rows, the cascade from a document to its items, the items once keyed by document and
// number, and the journal triggers of synchronised mode.
#include "UDefServicosClinicaTeste.h"

namespace Teste_UDefGrupoServicos {

namespace {

const QStringList UDefGrupoServicosTeste_Tabelas = {"servicos", "servicos_itens", "rps", "cps"};

class UDefGrupoServicosTest : public TDefServicosClinicaTeste
{
};

TEST_F(UDefGrupoServicosTest, CreatesEveryTableWithItsKeysAndForeignKeys)
{
    REQUIRE_TEST_DB();
    auto db = ModeloCompleto();
    Migrar(*db);

    EXPECT_EQ(QStringList({"cps", "rps", "servicos", "servicos_itens"}),
              TabelasCriadas(UDefGrupoServicosTeste_Tabelas));
    const TCasoTabela tabelas[] = {
        {"servicos", "idServico",
         "idServico,idVenda,idPessoa,bairro,logradouro,numero,codcidade,modoServ,dtEmissao,dtPrestacao,especie,serie,"
         "chaveNFe,fContinuo,statusRps,cancelado,motivoCancelamento,vTotal,codServio,vRecTribCofins,vRecTribPis,"
         "vRecTribCsl,vRecTribIrpj,vCofinsRetFonte,vPisRetFonte,vCslRetFonte,vIrpjRetFonte,vInssRetFonte,"
         "vIrrfRetFonte,AMIDF,obs,vSus,issRetido"},
        {"servicos_itens", "idServicoItem",
         "idServicoItem,idServico,idItem,cancelado,motivoCancelamento,idProduto,valUn,qtde,vSubTotal,codigoISS,"
         "atividade,bcISS,aliquotaISS,vISS,cstPIS,bcPIS,pPIS,vPIS,cstCOFINS,bcCOFINS,pCOFINS,vCOFINS,obs,vIRRF,vINSS,"
         "vCSLL,numRps,codVerRps,numNfse,codVerNfse,deducoes,descCondicional,descIncondicional,retencoesFederais,"
         "outrasRetencoes,vTotal,rpsPendente"},
        {"rps", "numero", "numero,codVer,disponivel"},
        {"cps", "codServico", "codServico,descricao"},
    };
    ConferirTabelas(tabelas);
    EXPECT_EQ(QStringList({
                  "servicos_itens FK_servicosItens_produtos produtos NO ACTION CASCADE (idProduto=idProduto)",
                  "servicos_itens FK_servicosItens_servicos servicos CASCADE CASCADE (idServico=idServico)",
              }),
              ChavesEstrangeiras(UDefGrupoServicosTeste_Tabelas));

    const TCasoColuna colunas[] = {
        {"servicos", "idServico", "int(10) unsigned NO NULL auto_increment"},
        {"servicos", "idVenda", "bigint(20) YES NULL"},
        {"servicos", "modoServ", "varchar(1) YES 'S'  E: Entrada / S: Saida"},
        {"servicos", "vTotal", "decimal(10,2) unsigned YES 0.00"},
        {"servicos", "codServio",
         "varchar(2) YES NULL  Utilizado para estabelecimentos do município de Maceió estado de Alagoas"},
        {"servicos_itens", "idServicoItem", "int(10) unsigned NO NULL auto_increment"},
        {"servicos_itens", "valUn", "decimal(9,3) unsigned YES 0.000"},
        {"servicos_itens", "pCOFINS", "decimal(5,2) unsigned YES 0.00  Aliquota do COFINS"},
        {"rps", "disponivel", "varchar(1) YES 'S'  Indica se o PRS já foi utilizado"},
        {"cps", "descricao", "varchar(500) NO NULL"},
    };
    ConferirColunas(colunas);
}

// The whole model, which every group test migrates: once is enough for all of them.
TEST_F(UDefGrupoServicosTest, SecondMigrationExecutesNothing)
{
    REQUIRE_TEST_DB();
    MigrarDuasVezes();
}

TEST_F(UDefGrupoServicosTest, NewRowsTakeTheirDefaults)
{
    REQUIRE_TEST_DB();
    auto db = ModeloCompleto();
    Migrar(*db);
    Executar({"INSERT INTO servicos () VALUES ()", "INSERT INTO rps (numero, codVer) VALUES (1, 'ABCD1234')"});
    EXPECT_EQ(QString("S A N N N 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00"),
              Linha("SELECT modoServ, statusRps, cancelado, issRetido, fContinuo, vTotal, vRecTribCofins, "
                    "vRecTribPis, vRecTribCsl, vRecTribIrpj, vCofinsRetFonte, vPisRetFonte, vCslRetFonte, "
                    "vIrpjRetFonte, vInssRetFonte, vIrrfRetFonte FROM servicos"));
    EXPECT_EQ(QString("S"), Linha("SELECT disponivel FROM rps"));
}

TEST_F(UDefGrupoServicosTest, DocumentTakesItsItemsAlongAndAProductInUseStays)
{
    REQUIRE_TEST_DB();
    auto db = ModeloCompleto();
    Migrar(*db);
    ASSERT_NO_FATAL_FAILURE(Executar({
        "INSERT INTO produtos (idProduto) VALUES (10), (11)",
        "INSERT INTO servicos (idServico) VALUES (1), (2)",
        "INSERT INTO servicos_itens (idServico, idItem, idProduto) VALUES (1, 1, 10), (1, 2, 10), (2, 1, 10)",
    }));
    const TCasoExclusao casos[] = {
        {"document", "DELETE FROM servicos WHERE idServico = 1", false, "SELECT COUNT(*) FROM servicos_itens", "1"},
        {"product of an item", "DELETE FROM produtos WHERE idProduto = 10", true, "SELECT COUNT(*) FROM servicos_itens",
         "3"},
        {"product without items", "DELETE FROM produtos WHERE idProduto = 11", false, "SELECT COUNT(*) FROM produtos",
         "1"},
    };
    ConferirExclusoes(casos);
}

TEST_F(UDefGrupoServicosTest, ItemsKeyedByDocumentAndNumberGetTheirOwnKey)
{
    REQUIRE_TEST_DB();
    const TCasoAtualizacao casos[] = {
        {"servicos_itens",
         {
             "CREATE TABLE produtos (idProduto BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY)",
             "CREATE TABLE servicos (idServico INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY)",
             "CREATE TABLE servicos_itens (idServico INT UNSIGNED NOT NULL, idItem INT UNSIGNED NOT NULL, "
             "idProduto BIGINT UNSIGNED NOT NULL, qtde DECIMAL(10,3) UNSIGNED DEFAULT 0, "
             "PRIMARY KEY (idServico, idItem), "
             "CONSTRAINT FK_servicosItens_servicos FOREIGN KEY (idServico) REFERENCES servicos (idServico) "
             "ON DELETE CASCADE ON UPDATE CASCADE, "
             "CONSTRAINT FK_servicosItens_produtos FOREIGN KEY (idProduto) REFERENCES produtos (idProduto))",
             "INSERT INTO produtos VALUES (10)",
             "INSERT INTO servicos VALUES (1), (2)",
             "INSERT INTO servicos_itens VALUES (1, 1, 10, 2), (1, 2, 10, 1.5), (2, 1, 10, 1)",
         },
         "SELECT GROUP_CONCAT(CONCAT(idServicoItem, ':', idServico, '/', idItem, '/', qtde, '/', cancelado) "
         "ORDER BY idServicoItem) FROM servicos_itens",
         "1:1/1/2.000/N,2:1/2/1.500/N,3:2/1/1.000/N",
         "servicos_itens",
         "idServicoItem",
         "idServicoItem",
         // Such a database keeps the wider key column.
         "bigint(20) unsigned NO NULL auto_increment",
         {"FK_servicosItens_produtos", "FK_servicosItens_servicos"}},
    };
    ConferirAtualizacoes(casos);
}

TEST_F(UDefGrupoServicosTest, JournalledTablesGetTriggersThatWriteTheirPriority)
{
    REQUIRE_TEST_DB();
    const TCasoPrioridade casos[] = {
        {"servicos", 3, "INSERT INTO servicos () VALUES ()"},
        {"servicos_itens", 4, nullptr},
        {"rps", 1, "INSERT INTO rps (numero, codVer) VALUES (1, 'ABCD1234')"},
        {"cps", 1, "INSERT INTO cps VALUES ('0101', 'ANALISE E DESENVOLVIMENTO DE SISTEMAS')"},
    };
    ConferirPrioridades(casos);
}

} // namespace

} // namespace Teste_UDefGrupoServicos
