// `acompanhamento`: one follow-up of a hospitalisation.
// The clinical record travels to the other servers: journalled (priority 5); version 2 for its
// triggers on stored databases.
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"

void DefAcompanhamento(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "acompanhamento",
        .Versao = 2,
        .Campos = {
            // name              type        size dec null     sign      default key    comment
            {"idAcompanhamento", tpInteger,  0,   0,  AutoInc, Unsigned, "",     PK},
            {"idVendaItem",      tpBigInt,   0,   0,  Nulo,    Unsigned, "",     NoKey, "Id da internação"},
            {"idSinalVital",     tpInteger,  0,   0,  Nulo,    Unsigned},
            {"idResponsavel",    tpInteger,  0,   0,  Nulo,    Unsigned},
            {"dataHora",         tpDateTime, 0,   0,  Nulo},
            {"nivelDor",         tpSmallInt, 0,   0,  Nulo,    Unsigned, "",     NoKey, "Sem, Sem Dor, Leve, Moderada, Intensa"},
            {"obs",              tpText,     0,   0,  Nulo},
        },
        .ChavesEstrangeiras = {
            {"fk_acompanhamento_itensVendas", "itens_vendas", {{"idVendaItem", "idVendaItem"}}, NoAction, Cascade},
            {"fk_acompanhamento_sinaisVitais", "sinais_vitais", {{"idSinalVital", "idSinalVital"}}, NoAction, Cascade},
            {"fk_acompanhamento_pessoas", "pessoas", {{"idResponsavel", "idPessoa"}}, NoAction, Cascade},
        },
    }, 5);
    // clang-format on
}
