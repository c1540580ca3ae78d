#include "database/UDefGrupoProdutos.h"

#include "database/UDB.h"

void DefMarcas(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "marcas",
        .Versao = 1,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idMarca",   tpInteger, 0,  0, AutoInc, Unsigned, "", PK},
            {"descricao", tpString,  50, 0, NaoNulo},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 1);
}
