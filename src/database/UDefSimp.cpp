#include "database/UDefGrupoEmpresa.h"

#include "database/UDB.h"

void DefSimp(TDB &db)
{
    TTabela t{
        .Nome = "simp",
        .Versao = 1,
        .Campos =
            {
                // clang-format off
                {"comb_cProdANP", tpString, 9,  0, NaoNulo, Signed, "", PK},
                {"produto",       tpString, 95, 0, Nulo},
                // clang-format on
            },
    };
    db.AddTabela(std::move(t), 1);
}
