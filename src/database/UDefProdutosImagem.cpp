#include "database/UDefGrupoProdutos.h"

#include "database/UDB.h"

void DefProdutosImagem(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "produtos_imagem",
        .Versao = 1,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idImagem",  tpBigInt,     0,  0, AutoInc, Unsigned, "", PK},
            {"idProduto", tpBigInt,     0,  0, Nulo,    Unsigned},
            {"nome",      tpString,     50, 0, Nulo},
            {"base64",    tpMediumText, 0,  0, Nulo},
        },
        .ChavesEstrangeiras = {
            {"FK_imagem_produtos", "produtos", {{"idProduto", "idProduto"}}, Cascade, Cascade},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 0);
}
