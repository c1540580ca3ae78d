#include "database/UDefGrupoPessoas.h"

#include "database/UDB.h"

void DefSetores(TDB &db)
{
    TTabela t{
        .Nome = "setores",
        .Versao = 1,
        .Campos =
            {
                // clang-format off
                {"idSetor", tpInteger, 0,  0, AutoInc, Unsigned, "", PK},
                {"nome",    tpString,  25, 0, NaoNulo},
                // clang-format on
            },
    };
    db.AddTabela(std::move(t), 1);
}
