// `receituario_pet`: one line of a prescription.
// The clinical record travels to the other servers: journalled (priority 5, after `itens_vendas`,
// which also points back at it); version 3 for its triggers on stored databases.
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"

void DefReceituarioPet(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "receituario_pet",
        .Versao = 3,
        .Campos = {
            // name               type        size dec null     sign      default key    comment
            {"idReceituarioPet",  tpInteger,  0,   0,  AutoInc, Unsigned, "",     PK},
            {"idVendaItem",       tpBigInt,   0,   0,  NaoNulo, Unsigned, "",     NoKey, "Pode ser uma consulta ou uma internação"},
            {"idPrescritor",      tpInteger,  0,   0,  Nulo,    Unsigned},
            {"idProduto",         tpBigInt,   0,   0,  Nulo,    Unsigned},
            {"modoAdministracao", tpSmallInt, 0,   0,  Nulo,    Unsigned, "0",    NoKey, "Sem, Auricular, Endovenosa, Intradérmica, Intramuscular, Intranasal, Ocular, Oral, Parenteral, Respiratória, Retal, Subcutânea, Sublingual"},
            {"IntervaloHoras",    tpSmallInt, 0,   0,  Nulo,    Unsigned, "0",    NoKey, "0, 1, 2, 3, 4, 6, 8, 12"},
            {"dosagem",           tpDecimal,  7,   2,  Nulo,    Unsigned, "0",    NoKey, "ml, com os decimais da ficha"},
            {"duracaoDias",       tpSmallInt, 0,   0,  Nulo,    Unsigned, "0"},
            {"dhInicio",          tpDateTime, 0,   0,  Nulo},
        },
        .ChavesEstrangeiras = {
            {"fk_receituarioPet_itens_vendas", "itens_vendas", {{"idVendaItem", "idVendaItem"}}, Cascade, Cascade},
            {"fk_receituarioPet_pessoas", "pessoas", {{"idPrescritor", "idPessoa"}}, NoAction, Cascade},
            {"fk_receituarioPet_produtos", "produtos", {{"idProduto", "idProduto"}}, NoAction, Cascade},
        },
        // Doses were whole millilitres: 2,50 ml was kept as 2. The whole numbers stored keep
        // their value.
        .Extras = {
            TExtras{
                .Nome = "DECIMAIS DA DOSAGEM DE receituario_pet",
                .OrdemExecucao = oeAntesDasTabelas,
                .SQLConsulta = {"SELECT DATA_TYPE",
                                "FROM information_schema.COLUMNS",
                                "WHERE TABLE_SCHEMA = ':schema'",
                                "  AND TABLE_NAME = 'receituario_pet'",
                                "  AND COLUMN_NAME = 'dosagem'"},
                .CampoRetConsulta = "DATA_TYPE",
                .Igualdade = "smallint",
                .SQLsExecucao = {
                    {"ALTER TABLE `:schema`.`receituario_pet`",
                     "  MODIFY COLUMN `dosagem` DECIMAL(7,2) UNSIGNED DEFAULT '0.00' COMMENT 'ml, com os decimais da ficha'"},
                },
            },
        },
    }, 5);
    // clang-format on
}
