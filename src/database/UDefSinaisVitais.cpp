// `sinais_vitais`: the vital signs of a pet taken at one moment.
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"

void DefSinaisVitais(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "sinais_vitais",
        .Versao = 1,
        .Campos = {
            // name          type        size dec null     sign      default key comment
            {"idSinalVital", tpInteger,  0,   0,  AutoInc, Unsigned, "",     PK},
            {"idPet",        tpInteger,  0,   0,  Nulo,    Unsigned},
            {"dataHora",     tpDateTime, 0,   0,  Nulo},
            {"peso",         tpDecimal,  7,   3,  Nulo,    Signed,   "0"},
            {"temp",         tpDecimal,  3,   1,  Nulo,    Signed,   "0"},
            {"pressaoSis",   tpSmallInt, 0,   0,  Nulo},
            {"pressaoDia",   tpSmallInt, 0,   0,  Nulo},
            {"fc",           tpSmallInt, 0,   0,  Nulo},
        },
        .ChavesEstrangeiras = {
            {"fk_pets_sinaisVitais", "pets", {{"idPet", "idPet"}}, NoAction, Cascade},
        },
    }, 0);
    // clang-format on
}
