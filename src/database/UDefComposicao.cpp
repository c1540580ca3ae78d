#include "database/UDefGrupoProdutos.h"

#include "database/UDB.h"

void DefComposicao(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "composicao",
        .Versao = 3,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idComposto",   tpBigInt,  0, 0, NaoNulo, Unsigned, "",  PK,    "ID do produto composto"},
            {"idComponente", tpBigInt,  0, 0, NaoNulo, Unsigned, "",  PK,    "ID do componente que tam é um produto"},
            {"qtde",         tpDecimal, 9, 3, NaoNulo, Unsigned, "0"},
            {"perda",        tpDecimal, 8, 3, Nulo,    Unsigned, "0", NoKey, "A perda deve estar incluída na quantidade. Campo meramente informativo"},
        },
        .ChavesEstrangeiras = {
            {"FK_composicao_produtos_1", "produtos", {{"idComposto", "idProduto"}}, Cascade, Cascade},
            {"FK_composicao_produtos_2", "produtos", {{"idComponente", "idProduto"}}, Cascade, Cascade},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 4);
}
