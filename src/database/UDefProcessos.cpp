// `processos`: an internal process with its creator, owner and customer.
#include "database/UDB.h"
#include "database/UDefGrupoProcessos.h"

void DefProcessos(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "processos",
        .Versao = 1,
        .Campos = {
            // name            type       size dec null     sign      default key comment
            {"idProcesso",     tpBigInt,  0,   0,  AutoInc, Unsigned, "",     PK},
            {"idCriador",      tpInteger, 0,   0,  Nulo,    Unsigned},
            {"idCliente",      tpInteger, 0,   0,  Nulo,    Unsigned},
            {"idProprietario", tpInteger, 0,   0,  Nulo,    Unsigned},
            {"descricao",      tpString,  100, 0,  Nulo},
        },
        .ChavesEstrangeiras = {
            {"fk1_processos_operadores", "acesso_operadores", {{"idCriador", "idOperador"}}, NoAction, Cascade},
            {"fk2_processos_operadores", "acesso_operadores", {{"idProprietario", "idOperador"}}, NoAction, Cascade},
        },
    }, 3);
    // clang-format on
}
