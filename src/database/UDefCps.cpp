// `cps`: the municipal service codes.
#include "database/UDB.h"
#include "database/UDefGrupoServicos.h"

void DefCps(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "cps",
        .Versao = 1,
        .Campos = {
            // name        type      size dec null     sign    default key comment
            {"codServico", tpString, 4,   0,  NaoNulo, Signed, "",     PK},
            {"descricao",  tpString, 500, 0,  NaoNulo},
        },
    }, 1);
    // clang-format on
}
