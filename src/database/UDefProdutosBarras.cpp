#include "database/UDefGrupoProdutos.h"

#include "database/UDB.h"

void DefProdutosBarras(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "produtos_barras",
        .Versao = 2,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idProdutoBarra", tpBigInt, 0,  0, AutoInc, Unsigned, "", PK},
            {"idProduto",      tpBigInt, 0,  0, NaoNulo, Unsigned},
            {"codBarras",      tpString, 20, 0, NaoNulo},
        },
        // The counter's lookup by an extra barcode.
        .Indices = {
            {"IDX_produtos_barras_codBarras", ikIndex, {"codBarras"}},
        },
        .ChavesEstrangeiras = {
            {"FK1_produtos_barras_produtos", "produtos", {{"idProduto", "idProduto"}}, Cascade, Cascade},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 4);
}
