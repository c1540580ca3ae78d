#include "database/UDefGrupoProdutos.h"

#include "database/UDB.h"

void DefProdutosOpcionais(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "produtos_opcionais",
        .Versao = 1,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idProduto",  tpBigInt, 0, 0, NaoNulo, Unsigned, "", PK, "produto ao qual o opcional pode ser acrescentado"},
            {"idOpcional", tpBigInt, 0, 0, NaoNulo, Unsigned, "", PK, "produto vendido como opcional"},
        },
        .ChavesEstrangeiras = {
            {"FK_produtos_opcionais_produtos", "produtos", {{"idProduto", "idProduto"}}, Cascade, Cascade},
            {"FK_produtos_opcionais_opcional", "produtos", {{"idOpcional", "idProduto"}}, Cascade, Cascade},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 4);
}
