#include "database/UDefGrupoEmpresa.h"

#include "database/UDB.h"

void DefCnaes(TDB &db)
{
    TTabela t{
        .Nome = "cnaes",
        .Versao = 1,
        .Campos =
            {
                // clang-format off
                {"idCnae",    tpInteger, 0,   0, NaoNulo, Unsigned, "", PK},
                {"descricao", tpString,  170, 0, NaoNulo},
                // clang-format on
            },
    };
    db.AddTabela(std::move(t), 1);
}
