// `amostras`: a laboratory sample.
// The clinical record travels to the other servers: journalled (priority 5), version 2 for its
// triggers on stored databases. It and `itens_vendas` point at each other, so no priority can
// order them: the journal's own order (`idSqlSync`) does, since a row is written after the rows it
// points at.
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"

void DefAmostras(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "amostras",
        .Versao = 2,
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
    }, 5);
    // clang-format on
}
