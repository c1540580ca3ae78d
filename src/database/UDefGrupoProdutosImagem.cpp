#include "database/UDefGrupoProdutos.h"

#include "database/UDB.h"

void DefGrupoProdutosImagem(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "grupo_produtos_imagem",
        .Versao = 1,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idImagem",       tpBigInt,     0,  0, AutoInc, Unsigned, "", PK},
            {"idGrupoProduto", tpInteger,    0,  0, Nulo,    Unsigned},
            {"nome",           tpString,     50, 0, Nulo},
            {"base64",         tpMediumText, 0,  0, Nulo},
        },
        .ChavesEstrangeiras = {
            {"FK_imagem_grupoProdutos", "grupo_produtos", {{"idGrupoProduto", "idGrupoProduto"}}, Cascade, Cascade},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 0);
}
