// The items of sales and sale orders; the clinic's columns come from the pet-shop extension.
#include "database/UDefGrupoVendas.h"

#include "database/UDB.h"

void DefItensVendas(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "itens_vendas",
        .Versao = 7,
        .Campos = {
            {"idVendaItem",            tpBigInt,   0,  0, AutoInc, Unsigned, "",  PK},
            {"idVenda",                tpBigInt,   0,  0, NaoNulo, Unsigned},
            {"idItem",                 tpSmallInt, 0,  0, NaoNulo, Unsigned},
            {"idEstoque",              tpInteger,  0,  0, Nulo,    Unsigned},
            {"idTabelaPreco",          tpInteger,  0,  0, Nulo,    Unsigned},
            {"dtInclusao",             tpDate,     0,  0, Nulo},
            {"idProduto",              tpBigInt,   0,  0, NaoNulo, Unsigned},
            {"nome",                   tpString,   50, 0, Nulo},
            {"un",                     tpString,   3,  0, Nulo,    Signed,   "UN"},
            {"tipo",                   tpString,   1,  0, Nulo},
            {"qtde",                   tpDecimal,  9,  3, Nulo,    Unsigned, "0"},
            {"custoUn",                tpDecimal,  9,  3, Nulo,    Unsigned, "0"},
            {"valUn",                  tpDecimal,  9,  3, Nulo,    Unsigned, "0"},
            {"pesoLiquido",            tpDecimal,  9,  4, Nulo},
            {"pesoBruto",              tpDecimal,  9,  4, Nulo},
            {"pAcrescimo",             tpDecimal,  6,  3, Nulo,    Unsigned, "0"},
            {"vAcrescimo",             tpDecimal,  9,  3, Nulo,    Unsigned, "0"},
            {"vAquisicao",             tpDecimal,  9,  3, Nulo,    Unsigned, "0"},
            {"pDesconto",              tpDecimal,  6,  3, Nulo,    Unsigned, "0"},
            {"vDesconto",              tpDecimal,  9,  3, Nulo,    Unsigned, "0"},
            {"vComissao3",             tpDecimal,  9,  3, Nulo,    Unsigned, "0", NoKey, "Valor pago a outras pessoas por indicação"},
            {"vSubTotal",              tpDecimal,  10, 3, Nulo,    Unsigned, "0"},
            {"vTotal",                 tpDecimal,  10, 3, Nulo,    Unsigned, "0"},
            {"cstICMS",                tpString,   3,  0, Nulo,    Signed,   "",  NoKey, "CST ou CSOSN"},
            {"pICMS",                  tpDecimal,  5,  2, Nulo,    Unsigned, "0", NoKey, "Aliquota do ICMS"},
            {"obs",                    tpText,     0,  0, Nulo},
            {"pComissaoGrupoProdutos", tpDecimal,  5,  2, Nulo,    Unsigned, "0", NoKey, "percentual do grupo de produtos"},
            {"pComissaoTabelaPreco",   tpDecimal,  5,  2, Nulo,    Unsigned, "0", NoKey, "percentual da tabela de preco"},
            {"idVendedor",             tpInteger,  0,  0, Nulo,    Unsigned},
            {"pComissaoVendedor",      tpDecimal,  6,  3, Nulo,    Unsigned, "0", NoKey, "percentual pago ao garçom \"10%\""},
            {"qtdeM2",                 tpDecimal,  9,  3, Nulo,    Unsigned, "0", NoKey, "Quantidade da Peça"},
            {"alturaM2",               tpDecimal,  9,  3, Nulo,    Unsigned, "0", NoKey, "Altura da Peça"},
            {"larguraM2",              tpDecimal,  9,  3, Nulo,    Unsigned, "0", NoKey, "Largura da Peça"},
            {"cancelado",              tpString,   1,  0, Nulo,    Signed,   "N", NoKey, "N: Nao; S: Sim"},
        },
        .ChavesEstrangeiras = {
            {"FK_itensVendas_vendas", "vendas", {{"idVenda", "idVenda"}}, Cascade, Cascade},
            {"FK_itensVendas_produtos", "produtos", {{"idProduto", "idProduto"}}, NoAction, Cascade},
        },
        .Extras = {
            TExtras{
                .Nome = "ALTERANDO pAcrescimo DE itens_vendas",
                .OrdemExecucao = oeDepoisDasFK,
                .SQLConsulta = {"SELECT NUMERIC_PRECISION",
                                "FROM information_schema.COLUMNS",
                                "WHERE TABLE_SCHEMA = ':schema'",
                                "  AND TABLE_NAME = 'itens_vendas'",
                                "  AND COLUMN_NAME = 'pAcrescimo'"},
                .CampoRetConsulta = "NUMERIC_PRECISION",
                .Igualdade = "5",
                .SQLsExecucao = {
                    {"ALTER TABLE `:schema`.`itens_vendas`",
                     "  MODIFY COLUMN `pAcrescimo` DECIMAL(6,3) UNSIGNED DEFAULT '0.000'"},
                },
            },
            TExtras{
                .Nome = "LIBERANDO CHAVE DE itens_vendas",
                .OrdemExecucao = oeAntesDasTabelas,
                .SQLConsulta = {"SELECT COUNT(*) AS Qtde",
                                "FROM information_schema.TABLES",
                                "WHERE TABLE_SCHEMA = ':schema'",
                                "  AND TABLE_NAME = 'itens_vendas_log'"},
                .CampoRetConsulta = "Qtde",
                .Igualdade = "1",
                .SQLsExecucao = {
                    {"ALTER TABLE `:schema`.`itens_vendas_log`",
                     "  DROP FOREIGN KEY `FK_itensVendasLog_itensVendas`"},
                    {"ALTER TABLE `:schema`.`itens_vendas_log`",
                     "  DROP INDEX `FK_itensVendasLog_itensVendas`"},
                },
            },
            TExtras{
                .Nome = "CHAVE PROPRIA DE itens_vendas",
                .OrdemExecucao = oeAntesDasTabelas,
                .SQLConsulta = {"SELECT COLUMN_KEY",
                                "FROM information_schema.COLUMNS",
                                "WHERE TABLE_SCHEMA = ':schema'",
                                "  AND TABLE_NAME = 'itens_vendas'",
                                "  AND COLUMN_NAME = 'idVenda'"},
                .CampoRetConsulta = "COLUMN_KEY",
                .Igualdade = "PRI",
                .SQLsExecucao = {
                    {"ALTER TABLE `:schema`.`itens_vendas`",
                     "  DROP FOREIGN KEY `FK_itensVendas_vendas`"},
                    {"ALTER TABLE `:schema`.`itens_vendas`",
                     "  ADD COLUMN `idVendaItem` BIGINT(20) UNSIGNED NOT NULL AUTO_INCREMENT FIRST,",
                     "  DROP PRIMARY KEY,",
                     "  ADD PRIMARY KEY (`idVendaItem`)"},
                },
            },
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 4);
}
