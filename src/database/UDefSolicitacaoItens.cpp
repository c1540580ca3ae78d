#include "database/UDefGrupoEstoque.h"

#include "database/UDB.h"
#include "database/UDefComum.h"

void DefSolicitacaoItens(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "solicitacao_itens",
        .Versao = 3,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idSolicitacaoItem", tpBigInt,   0, 0, AutoInc, Unsigned, "",  PK},
            {"idSolicitacao",     tpBigInt,   0, 0, NaoNulo, Unsigned},
            {"idItem",            tpSmallInt, 0, 0, NaoNulo, Unsigned},
            {"tipo",              tpString,   1, 0, Nulo},
            {"idProduto",         tpBigInt,   0, 0, NaoNulo, Unsigned},
            {"qtde",              tpDecimal,  9, 3, Nulo,    Unsigned, "0"},
            {"cancelado",         tpString,   1, 0, Nulo,    Signed,   "N", NoKey, "N: Não, S: Sim"},
        },
        .ChavesEstrangeiras = {
            {"FK_itensSolicitacao_solicitacao", "solicitacao", {{"idSolicitacao", "idSolicitacao"}}, Cascade, Cascade},
            {"FK_itensSolicitacao_produtos", "produtos", {{"idProduto", "idProduto"}}, NoAction, Cascade},
        },
    };
    // clang-format on
    // Items keyed by their request and number get a key of their own before the tables are
    // migrated; the migration creates the foreign key again afterwards.
    t.AddExtra(TExtras{
        .Nome = "Chave de solicitacao_itens",
        .OrdemExecucao = oeAntesDasTabelas,
        .SQLConsulta = DefConsultaColuna("solicitacao_itens", "idSolicitacao", "COLUMN_KEY"),
        .CampoRetConsulta = "COLUMN_KEY",
        .Igualdade = "PRI",
        .SQLsExecucao =
            {
                DefSqlDropFK("solicitacao_itens", "FK_itensSolicitacao_solicitacao"),
                DefSqlNovaChave("solicitacao_itens", "idSolicitacaoItem"),
            },
    });
    db.AddTabela(std::move(t), 4);
}
