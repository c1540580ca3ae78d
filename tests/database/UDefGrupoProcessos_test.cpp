// The tables of processes, routes, deliveries, prospecting and mailing against the test
// server: created from nothing with their keys and foreign keys, the defaults of new rows, the
// cascades and the refusals that protect the users, the steps and delivery items once keyed by
// their master and a number, and the journal triggers of synchronised mode.
#include "UDefServicosClinicaTeste.h"

namespace Teste_UDefGrupoProcessos {

namespace {

const QStringList UDefGrupoProcessosTeste_Tabelas = {"processos",           "processos_base", "processos_itens",
                                                     "processos_historico", "rotas",          "entrega",
                                                     "entrega_itens",       "prospeccao",     "mala_direta"};

class UDefGrupoProcessosTest : public TDefServicosClinicaTeste
{
};

TEST_F(UDefGrupoProcessosTest, CreatesEveryTableWithItsKeysAndForeignKeys)
{
    REQUIRE_TEST_DB();
    auto db = ModeloCompleto();
    Migrar(*db);

    QStringList esperadas = UDefGrupoProcessosTeste_Tabelas;
    esperadas.sort();
    EXPECT_EQ(esperadas, TabelasCriadas(UDefGrupoProcessosTeste_Tabelas));
    const TCasoTabela tabelas[] = {
        {"processos", "idProcesso", "idProcesso,idCriador,idCliente,idProprietario,descricao"},
        {"processos_base", "idProcessoBase", "idProcessoBase,descricao,praso"},
        {"processos_itens", "idProcessoItem",
         "idProcessoItem,idProcesso,idItem,idProcessoBase,descricao,praso,conclusao"},
        {"processos_historico", "idProcessoHistorico",
         "idProcessoHistorico,idProcesso,idOperador,dtHrRegistro,status,descricao"},
        {"rotas", "idRota", "idRota,nome,idVendedor,taxaEntrega"},
        {"entrega", "idEntrega",
         "idEntrega,idVenda,situacao,geracao,dtSaida,hrSaida,idRespEntrega,dtEntrega,hrEntrega,respRecebimento,"
         "qtdeVolumes,motivoRecusa"},
        {"entrega_itens", "idEntregaItem", "idEntregaItem,idEntrega,idItem,idProduto,nome,un,qtde,qtdeDevolvida"},
        {"prospeccao", "idProspeccao",
         "idProspeccao,idVendedor,idVenda,status,reacao,solicitouOrcamento,dtProspeccao,hrProspeccao,nome,"
         "responsavel,tel,cel,obs,coordenadas"},
        {"mala_direta", "idMalaDireta", "idMalaDireta,tipo,descricao,texto"},
    };
    ConferirTabelas(tabelas);
    EXPECT_EQ(
        QStringList({
            "entrega_itens FK_entregaItens_entrega entrega CASCADE CASCADE (idEntrega=idEntrega)",
            "processos fk1_processos_operadores acesso_operadores NO ACTION CASCADE (idCriador=idOperador)",
            "processos fk2_processos_operadores acesso_operadores NO ACTION CASCADE (idProprietario=idOperador)",
            "processos_historico fk_processosHistorico_operadores acesso_operadores NO ACTION CASCADE "
            "(idOperador=idOperador)",
            "processos_historico fk_processosHistorico_processos processos CASCADE CASCADE (idProcesso=idProcesso)",
            "processos_itens fk1_processosItens_processos processos CASCADE CASCADE (idProcesso=idProcesso)",
        }),
        ChavesEstrangeiras(UDefGrupoProcessosTeste_Tabelas));

    const TCasoColuna colunas[] = {
        {"processos", "idProcesso", "bigint(20) unsigned NO NULL auto_increment"},
        {"processos_historico", "dtHrRegistro", "timestamp YES current_timestamp() on update current_timestamp()"},
        {"processos_historico", "status",
         "int(11) YES NULL  1: Criacao; 2: Conferencia1; 3: Conferencia2; 4: NaCentral; 5: SaiuParaEntrega; "
         "6: Entregue; 7: Recusado; 8: Fechado; 9: NaoEncontrado;"},
        {"entrega", "geracao", "timestamp YES current_timestamp() on update current_timestamp()"},
        {"entrega", "situacao", "varchar(1) YES 'A'  A: Aguardando; S: Saiu p/ entrega; E: Entregue R: Recusa"},
        {"entrega_itens", "idEntregaItem", "int(10) unsigned NO NULL auto_increment"},
        {"entrega_itens", "idItem", "int(4) unsigned NO NULL"},
        {"rotas", "taxaEntrega", "decimal(5,2) unsigned YES 0.00"},
        {"prospeccao", "reacao",
         "int(10) unsigned YES NULL  0: Indiferente; 1: Receptivo; 2: Demonstrou Interesse; 3: Outros"},
        {"mala_direta", "tipo", "int(10) unsigned YES 0  0: Mala direta; 1: Contrato"},
    };
    ConferirColunas(colunas);
}

TEST_F(UDefGrupoProcessosTest, NewRowsTakeTheirDefaults)
{
    REQUIRE_TEST_DB();
    auto db = ModeloCompleto();
    Migrar(*db);
    ASSERT_NO_FATAL_FAILURE(Executar({
        "INSERT INTO acesso_operadores (idOperador) VALUES (1)",
        "INSERT INTO processos (idProcesso) VALUES (1)",
        "INSERT INTO processos_base (descricao) VALUES ('CONFERIR')",
        "INSERT INTO processos_itens (idProcesso, idItem) VALUES (1, 1)",
        "INSERT INTO processos_historico (idProcesso, idOperador) VALUES (1, 1)",
        "INSERT INTO rotas () VALUES ()",
        "INSERT INTO entrega (idEntrega, idVenda) VALUES (1, 9)",
        "INSERT INTO entrega_itens (idEntrega, idItem, idProduto) VALUES (1, 1, 10)",
        "INSERT INTO prospeccao (nome) VALUES ('PET FELIZ')",
        "INSERT INTO mala_direta () VALUES ()",
    }));
    const TCasoConsulta consultas[] = {
        {"SELECT praso FROM processos_base", "1"},
        {"SELECT praso FROM processos_itens", "1"},
        {"SELECT dtHrRegistro IS NOT NULL FROM processos_historico", "1"},
        {"SELECT taxaEntrega FROM rotas", "0.00"},
        {"SELECT situacao, geracao IS NOT NULL FROM entrega", "A 1"},
        {"SELECT un, qtde, qtdeDevolvida FROM entrega_itens", "UN 0.000 0.000"},
        {"SELECT status, solicitouOrcamento FROM prospeccao", "A N"},
        {"SELECT tipo FROM mala_direta", "0"},
    };
    ConferirConsultas(consultas);
}

TEST_F(UDefGrupoProcessosTest, ProcessesAndDeliveriesTakeTheirRowsAlongAndUsersInUseStay)
{
    REQUIRE_TEST_DB();
    auto db = ModeloCompleto();
    Migrar(*db);
    ASSERT_NO_FATAL_FAILURE(Executar({
        "INSERT INTO acesso_operadores (idOperador) VALUES (1), (2), (3), (4)",
        "INSERT INTO processos (idProcesso, idCriador, idProprietario) VALUES (1, 1, 2)",
        "INSERT INTO processos_itens (idProcesso, idItem) VALUES (1, 1), (1, 2)",
        "INSERT INTO processos_historico (idProcessoHistorico, idProcesso, idOperador, status) "
        "VALUES (1, 1, 3, 1), (2, 1, 3, 2)",
        "INSERT INTO arquivos (idProcessoHistorico, nome) VALUES (2, 'PEDIDO.PDF')",
        "INSERT INTO entrega (idEntrega, idVenda) VALUES (1, 9)",
        "INSERT INTO entrega_itens (idEntrega, idItem, idProduto) VALUES (1, 1, 10), (1, 2, 11)",
    }));
    const TCasoExclusao casos[] = {
        {"process", "DELETE FROM processos WHERE idProcesso = 1", false,
         "SELECT (SELECT COUNT(*) FROM processos_itens) + (SELECT COUNT(*) FROM processos_historico) + "
         "(SELECT COUNT(*) FROM arquivos)",
         "0"},
        {"creator", "DELETE FROM acesso_operadores WHERE idOperador = 1", true,
         "SELECT COUNT(*) FROM acesso_operadores", "4"},
        {"owner", "DELETE FROM acesso_operadores WHERE idOperador = 2", true, "SELECT COUNT(*) FROM acesso_operadores",
         "4"},
        {"user who recorded history", "DELETE FROM acesso_operadores WHERE idOperador = 3", true,
         "SELECT COUNT(*) FROM acesso_operadores", "4"},
        {"user without processes", "DELETE FROM acesso_operadores WHERE idOperador = 4", false,
         "SELECT COUNT(*) FROM acesso_operadores", "3"},
        {"delivery", "DELETE FROM entrega WHERE idEntrega = 1", false, "SELECT COUNT(*) FROM entrega_itens", "0"},
    };
    ConferirExclusoes(casos);
}

TEST_F(UDefGrupoProcessosTest, StepsAndDeliveryItemsKeyedByNumberGetTheirOwnKey)
{
    REQUIRE_TEST_DB();
    const TCasoAtualizacao casos[] = {
        {"processos_itens keyed by process and step",
         {
             "CREATE TABLE processos (idProcesso BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY)",
             "CREATE TABLE processos_itens (idProcesso BIGINT UNSIGNED NOT NULL, idItem INT UNSIGNED NOT NULL, "
             "descricao TEXT, praso INT NOT NULL DEFAULT 1, PRIMARY KEY (idProcesso, idItem), "
             "CONSTRAINT fk1_processosItens_processos FOREIGN KEY (idProcesso) REFERENCES processos (idProcesso) "
             "ON DELETE CASCADE ON UPDATE CASCADE)",
             "INSERT INTO processos VALUES (1), (2)",
             "INSERT INTO processos_itens VALUES (1, 1, 'ABRIR', 2), (1, 2, 'FECHAR', 1), (2, 1, 'LIGAR', 3)",
         },
         "SELECT GROUP_CONCAT(CONCAT(idProcessoItem, ':', idProcesso, '/', idItem, '/', descricao, '/', praso) "
         "ORDER BY idProcessoItem) FROM processos_itens",
         "1:1/1/ABRIR/2,2:1/2/FECHAR/1,3:2/1/LIGAR/3",
         "processos_itens",
         "idProcessoItem",
         "idProcessoItem",
         "bigint(20) unsigned NO NULL auto_increment",
         {"fk1_processosItens_processos"}},
        {"entrega_itens keyed by delivery and item",
         {
             "CREATE TABLE entrega (idEntrega INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
             "idVenda BIGINT UNSIGNED NOT NULL)",
             "CREATE TABLE entrega_itens (idEntrega INT UNSIGNED NOT NULL, idItem INT(4) UNSIGNED NOT NULL, "
             "idProduto BIGINT UNSIGNED NOT NULL, qtde DECIMAL(9,3) UNSIGNED DEFAULT 0, "
             "PRIMARY KEY (idEntrega, idItem), "
             "CONSTRAINT FK_entregaItens_entrega FOREIGN KEY (idEntrega) REFERENCES entrega (idEntrega) "
             "ON DELETE CASCADE ON UPDATE CASCADE)",
             "INSERT INTO entrega VALUES (1, 9), (2, 9)",
             "INSERT INTO entrega_itens VALUES (1, 1, 10, 2), (1, 2, 11, 1), (2, 1, 10, 5)",
         },
         "SELECT GROUP_CONCAT(CONCAT(idEntregaItem, ':', idEntrega, '/', idItem, '/', idProduto, '/', qtde, '/', un) "
         "ORDER BY idEntregaItem) FROM entrega_itens",
         "1:1/1/10/2.000/UN,2:1/2/11/1.000/UN,3:2/1/10/5.000/UN",
         "entrega_itens",
         "idEntregaItem",
         "idEntregaItem",
         "int(10) unsigned NO NULL auto_increment",
         {"FK_entregaItens_entrega"}},
    };
    ConferirAtualizacoes(casos);
}

TEST_F(UDefGrupoProcessosTest, JournalledTablesGetTriggersThatWriteTheirPriority)
{
    REQUIRE_TEST_DB();
    const TCasoPrioridade casos[] = {
        {"processos", 3, "INSERT INTO processos (descricao) VALUES ('ENTREGA')"},
        {"processos_base", 1, "INSERT INTO processos_base (descricao) VALUES ('CONFERIR')"},
        {"processos_itens", 4, nullptr},
        {"processos_historico", 4, nullptr},
        {"rotas", 2, "INSERT INTO rotas (nome) VALUES ('CENTRO')"},
        {"entrega", 4, "INSERT INTO entrega (idVenda) VALUES (9)"},
        {"entrega_itens", 5, nullptr},
        {"prospeccao", 1, "INSERT INTO prospeccao (nome) VALUES ('PET FELIZ')"},
        {"mala_direta", 1, "INSERT INTO mala_direta (descricao) VALUES ('ANIVERSARIO')"},
    };
    ConferirPrioridades(casos);
}

} // namespace

} // namespace Teste_UDefGrupoProcessos
