// `exames_itens`: the result items of an exam product with their reference intervals.
// The clinical record travels to the other servers: journalled (priority 4, after `produtos`);
// version 2 for its triggers on stored databases.
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"

void DefExamesItens(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "exames_itens",
        .Versao = 2,
        .Campos = {
            // name          type       size dec null     sign      default key comment
            {"idExameItem",  tpInteger, 0,   0,  AutoInc, Unsigned, "",     PK},
            {"idProduto",    tpBigInt,  0,   0,  Nulo,    Unsigned},
            {"idItem",       tpInteger, 0,   0,  Nulo,    Unsigned},
            {"nome",         tpString,  50,  0,  Nulo},
            {"intervaloRef", tpText,    0,   0,  Nulo},
        },
        .ChavesEstrangeiras = {
            {"fk_examesItens_produtos", "produtos", {{"idProduto", "idProduto"}}, Cascade, Cascade},
        },
    }, 4);
    // clang-format on
}
