// `processos_itens`: the steps of a process with their deadlines.
#include "database/UDB.h"
#include "database/UDefChavePropria.h"
#include "database/UDefGrupoProcessos.h"

void DefProcessosItens(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "processos_itens",
        .Versao = 3,
        .Campos = {
            // name            type        size dec null     sign      default key comment
            {"idProcessoItem", tpBigInt,   0,   0,  AutoInc, Unsigned, "",     PK},
            {"idProcesso",     tpBigInt,   0,   0,  NaoNulo, Unsigned},
            {"idItem",         tpInteger,  0,   0,  NaoNulo, Unsigned},
            {"idProcessoBase", tpInteger,  0,   0,  Nulo,    Unsigned},
            {"descricao",      tpText,     0,   0,  Nulo},
            {"praso",          tpInteger,  0,   0,  NaoNulo, Signed,   "1"},
            {"conclusao",      tpDateTime, 0,   0,  Nulo},
        },
        .ChavesEstrangeiras = {
            {"fk1_processosItens_processos", "processos", {{"idProcesso", "idProcesso"}}, Cascade, Cascade},
        },
        .Extras = {
            // Steps once keyed by process and step number get their own key.
            ExtraChavePropria("processos_itens", "idProcesso", {"fk1_processosItens_processos"}, "idProcessoItem"),
        },
    }, 4);
    // clang-format on
}
