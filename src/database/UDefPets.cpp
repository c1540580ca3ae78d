// `pets`: the pets.
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"

void DefPets(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "pets",
        .Versao = 1,
        .Campos = {
            // name          type       size dec null     sign      default key comment
            {"idPet",        tpInteger, 0,   0,  AutoInc, Unsigned, "",     PK},
            {"nome",         tpString,  50,  0,  NaoNulo},
            {"especie",      tpString,  50,  0,  Nulo},
            {"raca",         tpString,  50,  0,  Nulo},
            {"sexo",         tpString,  1,   0,  Nulo},
            {"pelagem",      tpString,  300, 0,  Nulo},
            {"dtNascimento", tpDate,    0,   0,  Nulo},
            {"dtObito",      tpDate,    0,   0,  Nulo},
            {"chip",         tpString,  20,  0,  Nulo},
        },
    }, 3);
    // clang-format on
}
