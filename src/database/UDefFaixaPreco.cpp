#include "database/UDefGrupoProdutos.h"

#include "database/UDB.h"

void DefFaixaPreco(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "faixa_preco",
        .Versao = 1,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idFaixaPreco", tpInteger, 0,  0, AutoInc, Unsigned, "",     PK},
            {"descricao",    tpString,  30, 0, Nulo},
            {"percentual",   tpDecimal, 7,  2, Nulo,    Signed,   "0.00"},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 1);
}
