// `entrega_itens`: the items of a delivery.
#include "database/UDB.h"
#include "database/UDefComum.h"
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
            TExtras{
                .Nome = "Chave de entrega_itens",
                .OrdemExecucao = oeAntesDasTabelas,
                .SQLConsulta = DefConsultaColuna("entrega_itens", "idEntrega", "COLUMN_KEY"),
                .CampoRetConsulta = "COLUMN_KEY",
                .Igualdade = "PRI",
                .SQLsExecucao = {
                    DefSqlDropFK("entrega_itens", "FK_entregaItens_entrega"),
                    {"ALTER TABLE `:schema`.`entrega_itens`",
                     "  MODIFY COLUMN `idEntrega` INT(10) UNSIGNED NOT NULL,",
                     "  ADD COLUMN `idEntregaItem` INT(10) UNSIGNED NOT NULL AUTO_INCREMENT FIRST,",
                     "  DROP PRIMARY KEY,",
                     "  ADD PRIMARY KEY (`idEntregaItem`)"},
                },
            },
        },
    }, 5);
    // clang-format on
}
