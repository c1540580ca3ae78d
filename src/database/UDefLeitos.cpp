// `leitos`: the beds of the hospital.
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"

void DefLeitos(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "leitos",
        .Versao = 1,
        .Campos = {
            // name           type       size dec null     sign      default key comment
            {"idLeito",       tpInteger, 0,   0,  AutoInc, Unsigned, "",     PK},
            {"identificacao", tpString,  30,  0,  Nulo},
        },
    }, 0);
    // clang-format on
}
