// `pets_proprietarios`: which person owns which pet.
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"

void DefPetsProprietarios(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "pets_proprietarios",
        .Versao = 1,
        .Campos = {
            // name      type       size dec null     sign      default key comment
            {"idPet",    tpInteger, 0,   0,  NaoNulo, Unsigned, "",     PK},
            {"idPessoa", tpInteger, 0,   0,  NaoNulo, Unsigned, "",     PK},
        },
        .ChavesEstrangeiras = {
            {"fk_petsProprietarios_pets", "pets", {{"idPet", "idPet"}}, Cascade, Cascade},
            {"fk_petsProprietarios_pessoas", "pessoas", {{"idPessoa", "idPessoa"}}, Cascade, Cascade},
        },
    }, 4);
    // clang-format on
}
