// The items of purchase orders.
#include "database/UDefGrupoVendas.h"

#include "database/UDB.h"

void DefItensCompras(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "itens_compras",
        .Versao = 4,
        .Campos = {
            {"idCompraItem", tpBigInt,   0,  0, AutoInc, Unsigned, "", PK},
            {"idCompra",     tpBigInt,   0,  0, NaoNulo, Unsigned},
            {"idItem",       tpSmallInt, 0,  0, NaoNulo, Unsigned},
            {"idProduto",    tpBigInt,   0,  0, NaoNulo, Unsigned},
            {"qtde",         tpDecimal,  9,  3, Nulo,    Unsigned, "0"},
            {"valUn",        tpDecimal,  9,  3, Nulo,    Unsigned, "0"},
            {"valFrete",     tpDecimal,  9,  3, Nulo,    Unsigned, "0"},
            {"subTotal",     tpDecimal,  10, 3, Nulo,    Unsigned, "0"},
        },
        .ChavesEstrangeiras = {
            {"FK_itensCompras_compras", "compras", {{"idCompra", "idCompra"}}, Cascade, Cascade},
            {"FK_itensCompras_produtos", "produtos", {{"idProduto", "idProduto"}}, NoAction, Cascade},
        },
        .Extras = {
            TExtras{
                .Nome = "CHAVE PROPRIA DE itens_compras",
                .OrdemExecucao = oeAntesDasTabelas,
                .SQLConsulta = {"SELECT COLUMN_KEY",
                                "FROM information_schema.COLUMNS",
                                "WHERE TABLE_SCHEMA = ':schema'",
                                "  AND TABLE_NAME = 'itens_compras'",
                                "  AND COLUMN_NAME = 'idCompra'"},
                .CampoRetConsulta = "COLUMN_KEY",
                .Igualdade = "PRI",
                .SQLsExecucao = {
                    {"ALTER TABLE `:schema`.`itens_compras`",
                     "  DROP FOREIGN KEY `FK_itensCompras_compras`"},
                    {"ALTER TABLE `:schema`.`itens_compras`",
                     "  ADD COLUMN `idCompraItem` BIGINT(20) UNSIGNED NOT NULL AUTO_INCREMENT FIRST,",
                     "  DROP PRIMARY KEY,",
                     "  ADD PRIMARY KEY (`idCompraItem`)"},
                },
            },
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 4);
}
