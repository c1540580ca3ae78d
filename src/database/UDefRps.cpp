// `rps`: the numbers of the provisional service receipts with their verification codes.
#include "database/UDB.h"
#include "database/UDefGrupoServicos.h"

void DefRps(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "rps",
        .Versao = 1,
        .Campos = {
            // name        type       size dec null     sign      default key    comment
            {"numero",     tpInteger, 0,   0,  NaoNulo, Unsigned, "",     PK},
            {"codVer",     tpString,  8,   0,  NaoNulo},
            {"disponivel", tpString,  1,   0,  Nulo,    Signed,   "S",    NoKey, "Indica se o PRS já foi utilizado"},
        },
    }, 1);
    // clang-format on
}
