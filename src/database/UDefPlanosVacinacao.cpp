// `planos_vacinacao`: the vaccination plans.
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"

void DefPlanosVacinacao(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "planos_vacinacao",
        .Versao = 1,
        .Campos = {
            // name       type       size dec null     sign      default key comment
            {"idPlano",   tpInteger, 0,   0,  AutoInc, Unsigned, "",     PK},
            {"Nome",      tpString,  40,  0,  NaoNulo},
            {"descricao", tpText,    0,   0,  NaoNulo},
        },
    }, 1);
    // clang-format on
}
