// `rotas`: the delivery routes.
#include "database/UDB.h"
#include "database/UDefGrupoProcessos.h"

void DefRotas(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "rotas",
        .Versao = 1,
        .Campos = {
            // name         type       size dec null     sign      default key comment
            {"idRota",      tpInteger, 0,   0,  AutoInc, Unsigned, "",     PK},
            {"nome",        tpString,  50,  0,  Nulo},
            {"idVendedor",  tpInteger, 0,   0,  Nulo,    Unsigned},
            {"taxaEntrega", tpDecimal, 5,   2,  Nulo,    Unsigned, "0"},
        },
    }, 2);
    // clang-format on
}
