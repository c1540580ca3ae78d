#include "database/UDefGrupoProdutos.h"

#include "database/UDB.h"
#include "database/UDefComum.h"

void DefPrecos(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "precos",
        .Versao = 3,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idPreco",       tpBigInt,  0, 0, AutoInc, Unsigned, "",  PK},
            {"idTabelaPreco", tpInteger, 0, 0, NaoNulo, Unsigned},
            {"idProduto",     tpBigInt,  0, 0, NaoNulo, Unsigned},
            {"valVenda",      tpDecimal, 9, 3, Nulo,    Unsigned, "0"},
            {"qtde",          tpInteger, 0, 0, Nulo,    Unsigned, "0", NoKey, "indica a quantidade minima vendida de um produto para entar nesta tabela de preço"},
        },
        .ChavesEstrangeiras = {
            {"FK_precos_produtos", "produtos", {{"idProduto", "idProduto"}}, Cascade, Cascade},
            {"FK_precos_tabelaPrecos", "tabela_precos", {{"idTabelaPreco", "idTabelaPreco"}}, Cascade, Cascade},
        },
    };
    // clang-format on
    // A table keyed by the pair of price table and product gets a key of its own; the
    // migration creates the foreign keys again afterwards.
    t.AddExtra(TExtras{
        .Nome = "Chave de precos",
        .OrdemExecucao = oeAntesDasTabelas,
        .SQLConsulta = DefConsultaColuna("precos", "idTabelaPreco", "COLUMN_KEY"),
        .CampoRetConsulta = "COLUMN_KEY",
        .Igualdade = "PRI",
        .SQLsExecucao =
            {
                DefSqlDropFK("precos", "FK_precos_produtos"),
                DefSqlDropFK("precos", "FK_precos_tabelaPrecos"),
                DefSqlNovaChave("precos", "idPreco"),
            },
    });
    db.AddTabela(std::move(t), 4);
}
