// `entrega_itens`: the items of a delivery.
#include "database/UDB.h"
#include "database/UDefChavePropria.h"
#include "database/UDefGrupoProcessos.h"

void DefEntregaItens(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "entrega_itens",
        .Versao = 3,
        .Campos = {
            // name           type        size dec null     sign      default key comment
            {"idEntregaItem", tpInteger,  0,   0,  AutoInc, Unsigned, "",     PK},
            {"idEntrega",     tpInteger,  0,   0,  NaoNulo, Unsigned},
            {"idItem",        tpSmallInt, 0,   0,  NaoNulo, Unsigned},
            {"idProduto",     tpBigInt,   0,   0,  NaoNulo, Unsigned},
            {"nome",          tpString,   50,  0,  Nulo},
            {"un",            tpString,   3,   0,  Nulo,    Signed,   "UN"},
            {"qtde",          tpDecimal,  9,   3,  Nulo,    Unsigned, "0"},
            {"qtdeDevolvida", tpDecimal,  9,   3,  Nulo,    Unsigned, "0"},
        },
        .ChavesEstrangeiras = {
            {"FK_entregaItens_entrega", "entrega", {{"idEntrega", "idEntrega"}}, Cascade, Cascade},
        },
        .Extras = {
            // Items once keyed by delivery and item number get their own key.
            ExtraChavePropria("entrega_itens", "idEntrega", {"FK_entregaItens_entrega"}, "idEntregaItem",
                              "INT(10) UNSIGNED NOT NULL AUTO_INCREMENT", {"MODIFY COLUMN `idEntrega` INT(10) UNSIGNED NOT NULL"}),
        },
    }, 5);
    // clang-format on
}
