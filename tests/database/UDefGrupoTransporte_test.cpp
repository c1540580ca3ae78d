// The transport and cargo-manifest tables against the test server: created from nothing with
// their keys and foreign keys, the defaults of new rows, the cascades from a manifest and the
// refusals that protect transport units, numbering ranges, persons and movements, the older
// shapes that the migration brings up to date, and the journal triggers of synchronised mode.
#include "UDefServicosClinicaTeste.h"

namespace Teste_UDefGrupoTransporte {

namespace {

const QStringList UDefGrupoTransporteTeste_Tabelas = {
    "manifesto", "cidade_manifesto", "nfe_manifesto", "unidades_transporte", "lacres",
    "percuso",   "motorista",        "veiculos",      "vales_ped",           "conhecimento_transporte"};

class UDefGrupoTransporteTest : public TDefServicosClinicaTeste
{
};

TEST_F(UDefGrupoTransporteTest, CreatesEveryTableWithItsKeysAndForeignKeys)
{
    REQUIRE_TEST_DB();
    auto db = ModeloCompleto();
    Migrar(*db);

    QStringList esperadas = UDefGrupoTransporteTeste_Tabelas;
    esperadas.sort();
    EXPECT_EQ(esperadas, TabelasCriadas(UDefGrupoTransporteTeste_Tabelas));
    const TCasoTabela tabelas[] = {
        {"manifesto", "idManifesto",
         "idManifesto,situacao,chaveMDFe,dtEmissao,hrEmissao,dtIniViagem,hrIniViagem,numMDF,tpEmit,UFIni,UFFim,RNTRC,"
         "CIOT,idAidf,aidf,serie,vCarga,cUnid,pesoCarga,codAgPorto,motivoCancelamento,infAdFisco,infCpl,idOperador"},
        {"cidade_manifesto", "idCidadeManifesto", "idCidadeManifesto,idManifesto,codCidade,tipo"},
        {"nfe_manifesto", "idNfeManifesto",
         "idNfeManifesto,idCidadeManifesto,idMovimentacao,chaveNFe,totalNFe,pesoNFe"},
        {"unidades_transporte", "idUnidTransp", "idUnidTransp,idNfeManifesto,tpUnidTransp,identiUnidTransp"},
        {"lacres", "idLacre", "idLacre,idManifesto,idUnidTransp,nLacre"},
        {"percuso", "idPercuso", "idPercuso,idManifesto,idItem,UFPer"},
        {"motorista", "idMotorista", "idMotorista,idManifesto,idPessoa"},
        {"veiculos", "idVeiculo",
         "idVeiculo,idManifesto,idPessoa,tipo,tipoProp,cInt,UF,placaVeiculo,RENAVAM,tara,capKG,capM3,tpRod,tpCar"},
        {"vales_ped", "idValesPed", "idValesPed,idManifesto,CNPJForn,CNPJPg,nCompra,vValePed"},
        {"conhecimento_transporte", "idConhecimentoTransporte",
         "idConhecimentoTransporte,operacao,especie,serie,subserie,numero,dtEmissao,dtEntrada,frete,remetente,cfop,"
         "valorTotal,cstICMS,bCalcICMS,pAliquICMS,vICMS,vIsentas,vOutras,ufColeta,codCidadeColeta,difAliquotas,"
         "bCalcDifAliq,aliqOrigem,aliqInterna,obs,fatura,chaveAcesso,codInfComplementar,bCalcCOFINSPISNCum,cstPIS,"
         "idNatReceitaPIS,natReceitaPIS,cstCOFINS,idNatReceitaCOFINS,natReceitaCOFINS,cstCredCOFINSPIS,natFrete,"
         "natCredito,codIndContPrev"},
    };
    ConferirTabelas(tabelas);
    EXPECT_EQ(
        QStringList({
            "cidade_manifesto FK_cidade_manifesto_cidades cidades NO ACTION CASCADE (codCidade=codCidade)",
            "cidade_manifesto FK_cidade_manifesto_manifesto manifesto CASCADE CASCADE (idManifesto=idManifesto)",
            "conhecimento_transporte FK_conhecimento_transporte_cidades cidades NO ACTION CASCADE "
            "(codCidadeColeta=codCidade)",
            "lacres FK_lacres_manifesto manifesto CASCADE CASCADE (idManifesto=idManifesto)",
            "lacres FK_lacres_unidades_transporte unidades_transporte CASCADE CASCADE (idUnidTransp=idUnidTransp)",
            "manifesto FK_manifesto_aidfs aidfs NO ACTION CASCADE (idAidf=idAidf)",
            "motorista FK_motorista_manifesto manifesto CASCADE CASCADE (idManifesto=idManifesto)",
            "motorista FK_motorista_pessoas pessoas NO ACTION CASCADE (idPessoa=idPessoa)",
            "nfe_manifesto FK_nfe_manifesto_cidade_manifesto cidade_manifesto CASCADE CASCADE "
            "(idCidadeManifesto=idCidadeManifesto)",
            "nfe_manifesto FK_nfe_manifesto_movimentacao movimentacao NO ACTION CASCADE "
            "(idMovimentacao=idMovimentacao)",
            "percuso FK_percuso_manifesto manifesto CASCADE CASCADE (idManifesto=idManifesto)",
            "unidades_transporte FK_unidades_transporte_nfe_manifesto nfe_manifesto NO ACTION CASCADE "
            "(idNfeManifesto=idNfeManifesto)",
            "vales_ped FK_vales_ped_manifesto manifesto CASCADE CASCADE (idManifesto=idManifesto)",
            "veiculos FK_veiculos_manifesto manifesto CASCADE CASCADE (idManifesto=idManifesto)",
            "veiculos FK_veiculos_pessoas pessoas NO ACTION CASCADE (idPessoa=idPessoa)",
        }),
        ChavesEstrangeiras(UDefGrupoTransporteTeste_Tabelas));

    const TCasoColuna colunas[] = {
        {"manifesto", "idManifesto", "bigint(20) unsigned NO NULL auto_increment"},
        {"manifesto", "tpEmit",
         "int(11) NO NULL  Tipo do Emitente: 1 - Prestador de serviço de transporte; 2 - Transportador de Carga "
         "Própria"},
        {"manifesto", "infCpl", "varchar(5000) YES NULL"},
        {"manifesto", "vCarga", "decimal(10,2) YES 0.00"},
        {"nfe_manifesto", "idMovimentacao", "bigint(20) unsigned YES NULL"},
        {"unidades_transporte", "tpUnidTransp",
         "int(11) NO 1  1 - Rodoviário Tração; 2 - Rodoviário Reboque; 3 - Navio; 4 - Balsa; 5 - Aeronave; "
         "6 - Vagão; 7 – Outros"},
        {"percuso", "idItem", "int(4) unsigned NO NULL"},
        {"veiculos", "tipoProp", "int(11) YES NULL  0-TAC – Agregado; 1-TAC Independente; 2 – Outros"},
        {"vales_ped", "nCompra", "bigint(20) YES NULL  Número de ordem do comprovante de compra do Vale-Pedágio"},
        {"conhecimento_transporte", "natReceitaPIS",
         "varchar(3) YES NULL  Natureza  da  Receita  do  PIS  conforme  \"Tabela  Auxiliar Natureza da Receita\""},
        {"conhecimento_transporte", "pAliquICMS", "decimal(5,2) unsigned YES 0.00  Aliquota do ICMS"},
    };
    ConferirColunas(colunas);
}

TEST_F(UDefGrupoTransporteTest, NewRowsTakeTheirDefaults)
{
    REQUIRE_TEST_DB();
    auto db = ModeloCompleto();
    Migrar(*db);
    ASSERT_NO_FATAL_FAILURE(Executar({
        "INSERT INTO aidfs (idAidf) VALUES (901)",
        "INSERT INTO cidades (codCidade) VALUES ('2704302')",
        "INSERT INTO manifesto (idManifesto, dtEmissao, hrEmissao, tpEmit, idAidf) "
        "VALUES (1, '2024-05-02', '10:00:00', 2, 901)",
        "INSERT INTO cidade_manifesto (idCidadeManifesto, idManifesto, codCidade) VALUES (1, 1, '2704302')",
        "INSERT INTO nfe_manifesto (idNfeManifesto, idCidadeManifesto) VALUES (1, 1)",
        "INSERT INTO unidades_transporte (idNfeManifesto, identiUnidTransp) VALUES (1, 'ABC1D23')",
        "INSERT INTO veiculos (idManifesto, placaVeiculo, tara, tpCar) VALUES (1, 'ABC1D23', 1000, '02')",
        "INSERT INTO conhecimento_transporte (dtEmissao, dtEntrada) VALUES ('2024-05-02', '2024-05-03')",
    }));
    const TCasoConsulta consultas[] = {
        {"SELECT situacao, RNTRC, CIOT, cUnid, vCarga, pesoCarga FROM manifesto",
         "M 00000000 000000000000 01 0.00 0.000"},
        {"SELECT tipo FROM cidade_manifesto", "C"},
        {"SELECT COALESCE(idMovimentacao, 'NULL'), totalNFe FROM nfe_manifesto", "NULL 0.00"},
        {"SELECT tpUnidTransp FROM unidades_transporte", "1"},
        {"SELECT tipo, capKG, capM3 FROM veiculos", "T 0 0"},
        {"SELECT operacao, frete, fatura, difAliquotas, valorTotal FROM conhecimento_transporte", "E C N N 0.00"},
    };
    ConferirConsultas(consultas);
}

TEST_F(UDefGrupoTransporteTest, ManifestTakesItsPartsAlongUnlessTransportUnitsRemain)
{
    REQUIRE_TEST_DB();
    auto db = ModeloCompleto();
    Migrar(*db);
    ASSERT_NO_FATAL_FAILURE(Executar({
        "INSERT INTO aidfs (idAidf) VALUES (901), (902)",
        "INSERT INTO cidades (codCidade) VALUES ('2704302'), ('2611606')",
        "INSERT INTO pessoas (idPessoa, razaoSocial) VALUES (1, 'ANA'), (2, 'BETO'), (3, 'CAIO')",
        "INSERT INTO movimentacao (idMovimentacao, dtMovimentacao, dtEmissao) "
        "VALUES (50, '2024-05-01', '2024-05-01'), (51, '2024-05-01', '2024-05-01')",
        "INSERT INTO manifesto (idManifesto, dtEmissao, hrEmissao, tpEmit, idAidf) "
        "VALUES (1, '2024-05-02', '10:00:00', 2, 901), (2, '2024-05-02', '11:00:00', 2, 901)",
        // Manifest 1: no transport units.
        "INSERT INTO cidade_manifesto (idCidadeManifesto, idManifesto, codCidade, tipo) "
        "VALUES (1, 1, '2704302', 'C'), (2, 1, '2611606', 'D')",
        "INSERT INTO nfe_manifesto (idNfeManifesto, idCidadeManifesto, idMovimentacao) VALUES (1, 2, 50), (2, 2, NULL)",
        "INSERT INTO lacres (idManifesto, nLacre) VALUES (1, 'L1')",
        "INSERT INTO percuso (idManifesto, idItem, UFPer) VALUES (1, 1, 'AL'), (1, 2, 'PE')",
        "INSERT INTO motorista (idManifesto, idPessoa) VALUES (1, 1)",
        "INSERT INTO veiculos (idManifesto, idPessoa, placaVeiculo, tara, tpCar) VALUES (1, 2, 'ABC1D23', 1000, '02')",
        "INSERT INTO vales_ped (idManifesto, CNPJForn) VALUES (1, '00000000000191')",
        // Manifest 2: one NF-e carried by a transport unit with a seal.
        "INSERT INTO cidade_manifesto (idCidadeManifesto, idManifesto, codCidade, tipo) VALUES (3, 2, '2611606', 'D')",
        "INSERT INTO nfe_manifesto (idNfeManifesto, idCidadeManifesto, idMovimentacao) VALUES (3, 3, 51)",
        "INSERT INTO unidades_transporte (idUnidTransp, idNfeManifesto, identiUnidTransp) VALUES (1, 3, 'XYZ9A87')",
        "INSERT INTO lacres (idManifesto, idUnidTransp, nLacre) VALUES (2, 1, 'L2'), (NULL, 1, 'L3')",
    }));
    const char *const partes =
        "SELECT CONCAT_WS(' ', (SELECT COUNT(*) FROM cidade_manifesto), (SELECT COUNT(*) FROM nfe_manifesto), "
        "(SELECT COUNT(*) FROM lacres), (SELECT COUNT(*) FROM percuso), (SELECT COUNT(*) FROM motorista), "
        "(SELECT COUNT(*) FROM veiculos), (SELECT COUNT(*) FROM vales_ped), "
        "(SELECT COUNT(*) FROM unidades_transporte))";
    const TCasoExclusao casos[] = {
        {"manifest without transport units", "DELETE FROM manifesto WHERE idManifesto = 1", false, partes,
         "1 1 2 0 0 0 0 1"},
        {"manifest with a transport unit", "DELETE FROM manifesto WHERE idManifesto = 2", true, partes,
         "3 3 3 2 1 1 1 1"},
        {"unloading city", "DELETE FROM cidade_manifesto WHERE idCidadeManifesto = 2", false, partes,
         "2 1 3 2 1 1 1 1"},
        {"NF-e with a transport unit", "DELETE FROM nfe_manifesto WHERE idNfeManifesto = 3", true, partes,
         "3 3 3 2 1 1 1 1"},
        {"transport unit", "DELETE FROM unidades_transporte WHERE idUnidTransp = 1", false, partes, "3 3 1 2 1 1 1 0"},
        {"numbering range in use", "DELETE FROM aidfs WHERE idAidf = 901", true,
         "SELECT COUNT(*) FROM aidfs WHERE idAidf > 900", "2"},
        {"numbering range not in use", "DELETE FROM aidfs WHERE idAidf = 902", false,
         "SELECT COUNT(*) FROM aidfs WHERE idAidf > 900", "1"},
        {"driver", "DELETE FROM pessoas WHERE idPessoa = 1", true, "SELECT COUNT(*) FROM pessoas", "3"},
        {"vehicle owner", "DELETE FROM pessoas WHERE idPessoa = 2", true, "SELECT COUNT(*) FROM pessoas", "3"},
        {"movement of an NF-e entry", "DELETE FROM movimentacao WHERE idMovimentacao = 50", true,
         "SELECT COUNT(*) FROM movimentacao", "2"},
        {"city of a manifest", "DELETE FROM cidades WHERE codCidade = '2704302'", true,
         "SELECT COUNT(*) FROM cidades WHERE codCidade IN ('2704302', '2611606')", "2"},
    };
    ConferirExclusoes(casos);
}

TEST_F(UDefGrupoTransporteTest, OlderShapesAreBroughtUpToDateKeepingTheirRows)
{
    REQUIRE_TEST_DB();
    const QStringList mestres = {
        "CREATE TABLE aidfs (idAidf INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY)",
        "CREATE TABLE pessoas (idPessoa INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY)",
        "CREATE TABLE movimentacao (idMovimentacao BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY)",
        "CREATE TABLE cidades (codCidade VARCHAR(7) NOT NULL PRIMARY KEY)",
        "CREATE TABLE manifesto (idManifesto BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
        "dtEmissao DATE NOT NULL, hrEmissao TIME NOT NULL, tpEmit INT NOT NULL, idAidf INT UNSIGNED NOT NULL)",
        "INSERT INTO aidfs VALUES (1)",
        "INSERT INTO pessoas VALUES (7), (8)",
        "INSERT INTO movimentacao VALUES (50)",
        "INSERT INTO cidades VALUES ('2704302')",
        "INSERT INTO manifesto VALUES (1, '2024-05-02', '10:00:00', 2, 1), (2, '2024-05-02', '11:00:00', 2, 1)",
    };
    const TCasoAtualizacao casos[] = {
        {"percuso keyed by manifest and item",
         mestres +
             QStringList{
                 "CREATE TABLE percuso (idManifesto BIGINT UNSIGNED NOT NULL, idItem INT(4) UNSIGNED NOT NULL, "
                 "UFPer VARCHAR(2) NOT NULL, PRIMARY KEY (idManifesto, idItem), "
                 "CONSTRAINT FK_percuso_manifesto FOREIGN KEY (idManifesto) REFERENCES manifesto (idManifesto) "
                 "ON DELETE CASCADE ON UPDATE CASCADE)",
                 "INSERT INTO percuso VALUES (1, 1, 'AL'), (1, 2, 'PE'), (2, 1, 'BA')",
             },
         "SELECT GROUP_CONCAT(CONCAT(idPercuso, ':', idManifesto, '/', idItem, '/', UFPer) ORDER BY idPercuso) "
         "FROM percuso",
         "1:1/1/AL,2:1/2/PE,3:2/1/BA",
         "percuso",
         "idPercuso",
         "idPercuso",
         "bigint(20) unsigned NO NULL auto_increment",
         {"FK_percuso_manifesto"}},
        {"motorista keyed by manifest and person",
         mestres +
             QStringList{
                 "CREATE TABLE motorista (idManifesto BIGINT UNSIGNED NOT NULL, idPessoa INT UNSIGNED NOT NULL, "
                 "PRIMARY KEY (idManifesto, idPessoa), "
                 "CONSTRAINT FK_motorista_manifesto FOREIGN KEY (idManifesto) REFERENCES manifesto "
                 "(idManifesto) ON DELETE CASCADE ON UPDATE CASCADE, "
                 "CONSTRAINT FK_motorista_pessoas FOREIGN KEY (idPessoa) REFERENCES pessoas (idPessoa))",
                 "INSERT INTO motorista VALUES (1, 7), (1, 8), (2, 7)",
             },
         "SELECT GROUP_CONCAT(CONCAT(idMotorista, ':', idManifesto, '/', idPessoa) ORDER BY idMotorista) "
         "FROM motorista",
         "1:1/7,2:1/8,3:2/7",
         "motorista",
         "idMotorista",
         "idMotorista",
         "bigint(20) unsigned NO NULL auto_increment",
         {"FK_motorista_manifesto", "FK_motorista_pessoas"}},
        {"nfe_manifesto that needed a movement",
         mestres +
             QStringList{
                 "CREATE TABLE cidade_manifesto (idCidadeManifesto BIGINT UNSIGNED NOT NULL AUTO_INCREMENT "
                 "PRIMARY KEY, idManifesto BIGINT UNSIGNED NOT NULL, codCidade VARCHAR(7) NOT NULL, "
                 "tipo VARCHAR(1) NOT NULL DEFAULT 'C')",
                 "CREATE TABLE nfe_manifesto (idNfeManifesto BIGINT UNSIGNED NOT NULL AUTO_INCREMENT "
                 "PRIMARY KEY, idCidadeManifesto BIGINT UNSIGNED NOT NULL, "
                 "idMovimentacao BIGINT UNSIGNED NOT NULL, chaveNFe VARCHAR(44), "
                 "CONSTRAINT FK_nfe_manifesto_movimentacao FOREIGN KEY (idMovimentacao) REFERENCES "
                 "movimentacao (idMovimentacao) ON UPDATE CASCADE)",
                 "INSERT INTO cidade_manifesto VALUES (1, 1, '2704302', 'D')",
                 "INSERT INTO nfe_manifesto VALUES (1, 1, 50, '27240500000000000000550010000000011000000010')",
             },
         "SELECT GROUP_CONCAT(CONCAT(idNfeManifesto, ':', idMovimentacao, '/', chaveNFe, '/', totalNFe)) "
         "FROM nfe_manifesto",
         "1:50/27240500000000000000550010000000011000000010/0.00",
         "nfe_manifesto",
         "idNfeManifesto",
         "idMovimentacao",
         "bigint(20) unsigned YES NULL",
         {"FK_nfe_manifesto_cidade_manifesto", "FK_nfe_manifesto_movimentacao"}},
    };
    ConferirAtualizacoes(casos);
}

TEST_F(UDefGrupoTransporteTest, JournalledTablesGetTriggersThatWriteTheirPriority)
{
    REQUIRE_TEST_DB();
    const TCasoPrioridade casos[] = {
        {"manifesto", 3, nullptr},
        {"cidade_manifesto", 4, nullptr},
        {"nfe_manifesto", 5, nullptr},
        {"unidades_transporte", 6, nullptr},
        {"lacres", 4, nullptr},
        {"percuso", 4, nullptr},
        {"motorista", 4, nullptr},
        {"veiculos", 4, nullptr},
        {"vales_ped", 4, nullptr},
        {"conhecimento_transporte", 2,
         "INSERT INTO conhecimento_transporte (dtEmissao, dtEntrada) VALUES ('2024-05-02', '2024-05-03')"},
    };
    ConferirPrioridades(casos);
}

} // namespace

} // namespace Teste_UDefGrupoTransporte
