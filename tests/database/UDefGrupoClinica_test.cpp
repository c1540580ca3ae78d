// The pets and clinic tables against the test server: created from nothing with their keys
// and foreign keys, the cascades and refusals that keep pets, plans, products and sale items
// consistent, and the journal triggers of synchronised mode.
#include "UDefServicosClinicaTeste.h"

namespace Teste_UDefGrupoClinica {

namespace {

const QStringList UDefGrupoClinicaTeste_Tabelas = {
    "pets",         "pets_proprietarios", "agenda_serv", "planos_vacinacao", "planos_vacinacao_itens",
    "exames_itens", "sinais_vitais",      "leitos",      "acompanhamento",   "receituario_pet",
    "amostras"};

class UDefGrupoClinicaTest : public TDefServicosClinicaTeste
{
};

TEST_F(UDefGrupoClinicaTest, CreatesEveryTableWithItsKeysAndForeignKeys)
{
    REQUIRE_TEST_DB();
    auto db = ModeloCompleto();
    Migrar(*db);

    QStringList esperadas = UDefGrupoClinicaTeste_Tabelas;
    esperadas.sort();
    EXPECT_EQ(esperadas, TabelasCriadas(UDefGrupoClinicaTeste_Tabelas));

    const TCasoTabela tabelas[] = {
        {"pets", "idPet", "idPet,nome,especie,raca,sexo,pelagem,dtNascimento,dtObito,chip"},
        {"pets_proprietarios", "idPet,idPessoa", "idPet,idPessoa"},
        {"agenda_serv", "idAgenda", "idAgenda,idVendaItem,dataHora,obs"},
        {"planos_vacinacao", "idPlano", "idPlano,Nome,descricao"},
        {"planos_vacinacao_itens", "idPlanoItem", "idPlanoItem,idPlano,idProduto,dosagem,intervalo"},
        {"exames_itens", "idExameItem", "idExameItem,idProduto,idItem,nome,intervaloRef"},
        {"sinais_vitais", "idSinalVital", "idSinalVital,idPet,dataHora,peso,temp,pressaoSis,pressaoDia,fc"},
        {"leitos", "idLeito", "idLeito,identificacao"},
        {"acompanhamento", "idAcompanhamento",
         "idAcompanhamento,idVendaItem,idSinalVital,idResponsavel,dataHora,nivelDor,obs"},
        {"receituario_pet", "idReceituarioPet",
         "idReceituarioPet,idVendaItem,idPrescritor,idProduto,modoAdministracao,IntervaloHoras,dosagem,duracaoDias,"
         "dhInicio"},
        {"amostras", "idAmostra", "idAmostra,idVenda,idVendaItem,refExterna,dtColeta,dtAnalise,obs"},
    };
    ConferirTabelas(tabelas);

    EXPECT_EQ(
        QStringList({
            "acompanhamento fk_acompanhamento_itensVendas itens_vendas NO ACTION CASCADE (idVendaItem=idVendaItem)",
            "acompanhamento fk_acompanhamento_pessoas pessoas NO ACTION CASCADE (idResponsavel=idPessoa)",
            "acompanhamento fk_acompanhamento_sinaisVitais sinais_vitais NO ACTION CASCADE (idSinalVital=idSinalVital)",
            "agenda_serv fk_agendaServ_itensVenda itens_vendas CASCADE CASCADE (idVendaItem=idVendaItem)",
            "amostras fk_amostras_itensVendas itens_vendas CASCADE CASCADE (idVendaItem=idVendaItem)",
            "exames_itens fk_examesItens_produtos produtos CASCADE CASCADE (idProduto=idProduto)",
            "pets_proprietarios fk_petsProprietarios_pessoas pessoas CASCADE CASCADE (idPessoa=idPessoa)",
            "pets_proprietarios fk_petsProprietarios_pets pets CASCADE CASCADE (idPet=idPet)",
            "planos_vacinacao_itens fk_planosVacinacaoItens_planosVacinacao planos_vacinacao CASCADE CASCADE "
            "(idPlano=idPlano)",
            "planos_vacinacao_itens fk_planosVacinacaoItens_produtos produtos NO ACTION CASCADE (idProduto=idProduto)",
            "receituario_pet fk_receituarioPet_itens_vendas itens_vendas CASCADE CASCADE (idVendaItem=idVendaItem)",
            "receituario_pet fk_receituarioPet_pessoas pessoas NO ACTION CASCADE (idPrescritor=idPessoa)",
            "receituario_pet fk_receituarioPet_produtos produtos NO ACTION CASCADE (idProduto=idProduto)",
            "sinais_vitais fk_pets_sinaisVitais pets NO ACTION CASCADE (idPet=idPet)",
        }),
        ChavesEstrangeiras(UDefGrupoClinicaTeste_Tabelas));

    // Columns whose type, default or comment the screens rely on.
    const TCasoColuna colunas[] = {
        {"pets", "idPet", "int(10) unsigned NO NULL auto_increment"},
        {"pets", "pelagem", "varchar(300) YES NULL"},
        {"sinais_vitais", "temp", "decimal(3,1) YES 0.0"},
        {"sinais_vitais", "peso", "decimal(7,3) YES 0.000"},
        {"acompanhamento", "nivelDor", "int(4) unsigned YES NULL  Sem, Sem Dor, Leve, Moderada, Intensa"},
        {"receituario_pet", "modoAdministracao",
         "int(4) unsigned YES 0  Sem, Auricular, Endovenosa, Intradérmica, Intramuscular, Intranasal, Ocular, Oral, "
         "Parenteral, Respiratória, Retal, Subcutânea, Sublingual"},
        {"receituario_pet", "idVendaItem", "bigint(20) unsigned NO NULL  Pode ser uma consulta ou uma internação"},
        {"planos_vacinacao_itens", "dosagem", "decimal(6,2) unsigned YES NULL"},
    };
    ConferirColunas(colunas);
}

TEST_F(UDefGrupoClinicaTest, DeletesCascadeToDependentRowsAndRefuseRowsInUse)
{
    REQUIRE_TEST_DB();
    auto db = ModeloCompleto();
    Migrar(*db);
    ASSERT_NO_FATAL_FAILURE(Executar({
        "INSERT INTO pessoas (idPessoa, razaoSocial) VALUES (1, 'ANA'), (2, 'BETO')",
        "INSERT INTO produtos (idProduto) VALUES (10), (11), (12), (13)",
        "INSERT INTO vendas (idVenda) VALUES (1)",
        "INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto) VALUES (100, 1, 1, 13), (101, 1, 2, 13), "
        "(102, 1, 3, 13)",
        "INSERT INTO pets (idPet, nome) VALUES (1, 'REX'), (2, 'MIA'), (3, 'TOM')",
        "INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, idPet) VALUES (103, 1, 4, 13, 3)",
        "INSERT INTO pets_proprietarios (idPet, idPessoa) VALUES (1, 1), (2, 1), (2, 2)",
        "INSERT INTO sinais_vitais (idSinalVital, idPet) VALUES (5, 1)",
        "INSERT INTO planos_vacinacao (idPlano, Nome, descricao) VALUES (1, 'V10', 'ANUAL')",
        "INSERT INTO planos_vacinacao_itens (idPlano, idProduto) VALUES (1, 10), (1, 10)",
        "INSERT INTO exames_itens (idProduto, idItem, nome) VALUES (11, 1, 'HEMACIAS'), (11, 2, 'PLAQUETAS')",
        "INSERT INTO agenda_serv (idVendaItem) VALUES (100)",
        "INSERT INTO receituario_pet (idReceituarioPet, idVendaItem, idPrescritor, idProduto) VALUES (1, 100, 2, 12)",
        "INSERT INTO amostras (idAmostra, idVendaItem) VALUES (1, 100)",
        // A dose application of that prescription and an exam of that sample.
        "INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, idReceituarioPet, idAmostra) "
        "VALUES (104, 1, 5, 13, 1, NULL), (105, 1, 6, 13, NULL, 1)",
        "INSERT INTO acompanhamento (idVendaItem, idSinalVital, idResponsavel) VALUES (101, 5, 2)",
    }));

    const TCasoExclusao casos[] = {
        {"pet without vital signs", "DELETE FROM pets WHERE idPet = 2", false,
         "SELECT COUNT(*) FROM pets_proprietarios WHERE idPet = 2", "0"},
        {"pet with vital signs", "DELETE FROM pets WHERE idPet = 1", true,
         "SELECT COUNT(*) FROM pets_proprietarios WHERE idPet = 1", "1"},
        {"pet of a sale item", "DELETE FROM pets WHERE idPet = 3", true, "SELECT COUNT(*) FROM pets", "3"},
        {"owner", "DELETE FROM pessoas WHERE idPessoa = 1", false, "SELECT COUNT(*) FROM pets_proprietarios", "1"},
        {"person who prescribed", "DELETE FROM pessoas WHERE idPessoa = 2", true,
         "SELECT COUNT(*) FROM pets_proprietarios", "3"},
        {"vaccination plan", "DELETE FROM planos_vacinacao WHERE idPlano = 1", false,
         "SELECT COUNT(*) FROM planos_vacinacao_itens", "0"},
        {"product used as a dose", "DELETE FROM produtos WHERE idProduto = 10", true,
         "SELECT COUNT(*) FROM planos_vacinacao_itens", "2"},
        {"prescribed product", "DELETE FROM produtos WHERE idProduto = 12", true,
         "SELECT COUNT(*) FROM receituario_pet", "1"},
        {"exam product", "DELETE FROM produtos WHERE idProduto = 11", false, "SELECT COUNT(*) FROM exames_itens", "0"},
        {"consultation item", "DELETE FROM itens_vendas WHERE idVendaItem = 100", false,
         "SELECT (SELECT COUNT(*) FROM agenda_serv) + (SELECT COUNT(*) FROM receituario_pet) + "
         "(SELECT COUNT(*) FROM amostras), (SELECT GROUP_CONCAT(idVendaItem ORDER BY idVendaItem) FROM itens_vendas)",
         "0 101,102,103"},
        {"hospitalisation with follow-up", "DELETE FROM itens_vendas WHERE idVendaItem = 101", true,
         "SELECT COUNT(*) FROM acompanhamento", "1"},
        {"vital signs of a follow-up", "DELETE FROM sinais_vitais WHERE idSinalVital = 5", true,
         "SELECT COUNT(*) FROM sinais_vitais", "1"},
        {"item nothing points to", "DELETE FROM itens_vendas WHERE idVendaItem = 102", false,
         "SELECT COUNT(*) FROM itens_vendas", "5"},
    };
    ConferirExclusoes(casos);
}

TEST_F(UDefGrupoClinicaTest, JournalledTablesGetTriggersThatWriteTheirPriority)
{
    REQUIRE_TEST_DB();
    const TCasoPrioridade casos[] = {
        {"pets", 3, "INSERT INTO pets (nome) VALUES ('REX')"},
        {"pets_proprietarios", 4, nullptr},
        {"agenda_serv", 5, "INSERT INTO agenda_serv (obs) VALUES ('BANHO')"},
        {"planos_vacinacao", 1, "INSERT INTO planos_vacinacao (Nome, descricao) VALUES ('V10', 'ANUAL')"},
        {"planos_vacinacao_itens", 4, nullptr},
        // The clinical record travels: every table of a consultation and a stay is journalled.
        {"exames_itens", 4, nullptr},
        {"sinais_vitais", 4, nullptr},
        {"leitos", 1, "INSERT INTO leitos (identificacao) VALUES ('BAIA 1')"},
        {"acompanhamento", 5, nullptr},
        {"receituario_pet", 5, nullptr},
        {"amostras", 5, "INSERT INTO amostras (refExterna) VALUES ('LAB-1')"},
    };
    ConferirPrioridades(casos);
}

// A database whose blood pressures were whole numbers keeps its readings, now with a decimal.
TEST_F(UDefGrupoClinicaTest, WholeBloodPressuresBecomeDecimalsKeepingTheStoredReadings)
{
    REQUIRE_TEST_DB();
    const TCasoAtualizacao casos[] = {
        {"sinais_vitais",
         {
             "CREATE TABLE pets (idPet INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY)",
             "CREATE TABLE sinais_vitais (idSinalVital INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
             "idPet INT UNSIGNED DEFAULT NULL, dataHora DATETIME DEFAULT NULL, peso DECIMAL(7,3) DEFAULT 0, "
             "temp DECIMAL(3,1) DEFAULT 0, pressaoSis SMALLINT DEFAULT NULL, pressaoDia SMALLINT DEFAULT NULL, "
             "fc SMALLINT DEFAULT NULL, CONSTRAINT fk_pets_sinaisVitais FOREIGN KEY (idPet) REFERENCES pets (idPet) "
             "ON UPDATE CASCADE)",
             "INSERT INTO pets VALUES (1)",
             "INSERT INTO sinais_vitais (idSinalVital, idPet, pressaoSis, pressaoDia, fc) VALUES (1, 1, 120, 80, 90), "
             "(2, 1, NULL, NULL, NULL)",
         },
         "SELECT GROUP_CONCAT(CONCAT_WS('/', idSinalVital, pressaoSis, pressaoDia, fc) ORDER BY idSinalVital) "
         "FROM sinais_vitais",
         "1/120.0/80.0/90,2",
         "sinais_vitais",
         "idSinalVital",
         "pressaoSis",
         "decimal(4,1) YES NULL",
         {"fk_pets_sinaisVitais"}},
    };
    ConferirAtualizacoes(casos);
}

} // namespace

} // namespace Teste_UDefGrupoClinica
