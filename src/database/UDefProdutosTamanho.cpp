#include "database/UDefGrupoProdutos.h"

#include "database/UDB.h"

void DefProdutosTamanho(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "produtos_tamanho",
        .Versao = 1,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idProduto", tpBigInt,  0, 0, NaoNulo, Unsigned, "",  PK},
            {"idTamanho", tpInteger, 0, 0, NaoNulo, Unsigned, "",  PK},
            {"valor",     tpDecimal, 9, 3, Nulo,    Unsigned, "0", NoKey, "preço do produto neste tamanho"},
        },
        .ChavesEstrangeiras = {
            {"FK_produtos_tamanho_produtos", "produtos", {{"idProduto", "idProduto"}}, Cascade, Cascade},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 4);
}
