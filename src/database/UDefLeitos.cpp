// `leitos`: the beds of the hospital.
// The clinical record travels to the other servers: journalled (priority 1); version 2 for its
// triggers on stored databases.
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"

void DefLeitos(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "leitos",
        .Versao = 2,
        .Campos = {
            // name           type       size dec null     sign      default key comment
            {"idLeito",       tpInteger, 0,   0,  AutoInc, Unsigned, "",     PK},
            {"identificacao", tpString,  30,  0,  Nulo},
        },
    }, 1);
    // clang-format on
}
