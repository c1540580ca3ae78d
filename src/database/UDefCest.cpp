#include "database/UDefGrupoEmpresa.h"

#include "database/UDB.h"

void DefCest(TDB &db)
{
    TTabela t{
        .Nome = "cest",
        .Versao = 1,
        .Campos =
            {
                // clang-format off
                {"codNcm",    tpString, 8,   0, NaoNulo, Signed, "", PK},
                {"codCest",   tpString, 7,   0, NaoNulo, Signed, "", PK},
                {"descricao", tpString, 600, 0, Nulo},
                // clang-format on
            },
    };
    db.AddTabela(std::move(t), 1);
}
