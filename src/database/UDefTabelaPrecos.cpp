#include "database/UDefGrupoProdutos.h"

#include "database/UDB.h"

void DefTabelaPrecos(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "tabela_precos",
        .Versao = 1,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idTabelaPreco", tpInteger, 0,   0, AutoInc, Unsigned, "",  PK},
            {"status",        tpString,  1,   0, Nulo,    Signed,   "A"},
            {"nome",          tpString,  30,  0, NaoNulo},
            {"descricao",     tpString,  100, 0, Nulo},
            {"comissaoVenda", tpDecimal, 5,   2, Nulo,    Signed,   "0"},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 1);
}
