// `mala_direta`: the texts of mailings and contracts.
#include "database/UDB.h"
#include "database/UDefGrupoProcessos.h"

void DefMalaDireta(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "mala_direta",
        .Versao = 1,
        .Campos = {
            // name          type       size dec null     sign      default key    comment
            {"idMalaDireta", tpInteger, 0,   0,  AutoInc, Unsigned, "",     PK},
            {"tipo",         tpInteger, 0,   0,  Nulo,    Unsigned, "0",    NoKey, "0: Mala direta; 1: Contrato"},
            {"descricao",    tpString,  50,  0,  Nulo},
            {"texto",        tpText,    0,   0,  Nulo},
        },
    }, 1);
    // clang-format on
}
