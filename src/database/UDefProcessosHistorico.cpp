// `processos_historico`: the history of a process.
#include "database/UDB.h"
#include "database/UDefGrupoProcessos.h"

void DefProcessosHistorico(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "processos_historico",
        .Versao = 1,
        .Campos = {
            // name                 type           size dec null     sign      default key    comment
            {"idProcessoHistorico", tpBigInt,      0,   0,  AutoInc, Unsigned, "",     PK},
            {"idProcesso",          tpBigInt,      0,   0,  NaoNulo, Unsigned},
            {"idOperador",          tpInteger,     0,   0,  NaoNulo, Unsigned},
            {"dtHrRegistro",        tpTimeStampUp, 0,   0,  Nulo},
            {"status",              tpInteger,     0,   0,  Nulo,    Signed,   "",     NoKey, "1: Criacao; 2: Conferencia1; 3: Conferencia2; 4: NaCentral; 5: SaiuParaEntrega; 6: Entregue; 7: Recusado; 8: Fechado; 9: NaoEncontrado;"},
            {"descricao",           tpText,        0,   0,  Nulo},
        },
        .ChavesEstrangeiras = {
            {"fk_processosHistorico_processos", "processos", {{"idProcesso", "idProcesso"}}, Cascade, Cascade},
            {"fk_processosHistorico_operadores", "acesso_operadores", {{"idOperador", "idOperador"}}, NoAction, Cascade},
        },
    }, 4);
    // clang-format on
}
