// `processos_itens`: the steps of a process with their deadlines.
#include "database/UDB.h"
#include "database/UDefComum.h"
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
            TExtras{
                .Nome = "Chave de processos_itens",
                .OrdemExecucao = oeAntesDasTabelas,
                .SQLConsulta = DefConsultaColuna("processos_itens", "idProcesso", "COLUMN_KEY"),
                .CampoRetConsulta = "COLUMN_KEY",
                .Igualdade = "PRI",
                .SQLsExecucao = {
                    DefSqlDropFK("processos_itens", "fk1_processosItens_processos"),
                    DefSqlNovaChave("processos_itens", "idProcessoItem"),
                },
            },
        },
    }, 4);
    // clang-format on
}
