#include "database/UDefGrupoSistema.h"

#include "database/UDB.h"

void DefBlock(TDB &db)
{
    TTabela t{
        .Nome = "block",
        .Versao = 1,
        .Campos =
            {
                // clang-format off
                {"serial", tpString, 50, 0, NaoNulo, Signed, "", PK},
                // clang-format on
            },
    };
    db.AddTabela(std::move(t), 0);
}
