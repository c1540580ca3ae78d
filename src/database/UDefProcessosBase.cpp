// `processos_base`: the templates of process steps.
#include "database/UDB.h"
#include "database/UDefGrupoProcessos.h"

void DefProcessosBase(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "processos_base",
        .Versao = 1,
        .Campos = {
            // name            type       size dec null     sign      default key comment
            {"idProcessoBase", tpInteger, 0,   0,  AutoInc, Unsigned, "",     PK},
            {"descricao",      tpText,    0,   0,  NaoNulo},
            {"praso",          tpInteger, 0,   0,  NaoNulo, Signed,   "1"},
        },
    }, 1);
    // clang-format on
}
