// `amostras`: a laboratory sample.
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"

void DefAmostras(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "amostras",
        .Versao = 1,
        .Campos = {
            // name         type       size dec null     sign      default key    comment
            {"idAmostra",   tpInteger, 0,   0,  AutoInc, Unsigned, "",     PK},
            {"idVenda",     tpBigInt,  0,   0,  Nulo,    Unsigned, "",     NoKey, "usado quando a amostra pertence a um lote"},
            {"idVendaItem", tpBigInt,  0,   0,  Nulo,    Unsigned, "",     NoKey, "usado para armazenar a id da consulta ou internação que solicitou os exames"},
            {"refExterna",  tpString,  100, 0,  Nulo},
            {"dtColeta",    tpDate,    0,   0,  Nulo},
            {"dtAnalise",   tpDate,    0,   0,  Nulo},
            {"obs",         tpText,    0,   0,  Nulo},
        },
        .ChavesEstrangeiras = {
            {"fk_amostras_itensVendas", "itens_vendas", {{"idVendaItem", "idVendaItem"}}, Cascade, Cascade},
        },
    }, 0);
    // clang-format on
}
