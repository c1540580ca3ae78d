// The banks by their code.
#include "database/UDefGrupoFinanceiro.h"

#include "database/UDB.h"

void DefBancos(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "bancos",
        .Versao = 1,
        .Campos = {
            {"codBanco", tpString, 5,  0, NaoNulo, Signed, "", PK},
            {"nome",     tpString, 60, 0, NaoNulo},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 1);
}
