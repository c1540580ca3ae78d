#include "database/UDefGrupoMovimentacao.h"

#include "database/UDB.h"
#include "database/UDefComum.h"
#include "database/UTriggers.h"
#include "database/UTriggersEstoque.h"

void DefItens(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "itens",
        .Versao = 16,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idMovimentacaoItem",  tpBigInt,   0,   0, AutoInc, Unsigned, "",  PK},
            {"idMovimentacao",      tpBigInt,   0,   0, NaoNulo, Unsigned},
            {"idItem",              tpSmallInt, 0,   0, NaoNulo, Unsigned},
            {"idEstoque",           tpInteger,  0,   0, Nulo,    Unsigned, "0"},
            {"tipo",                tpString,   1,   0, Nulo},
            {"idProduto",           tpBigInt,   0,   0, NaoNulo, Unsigned},
            {"qtde",                tpDecimal,  9,   3, Nulo,    Unsigned, "0"},
            {"valUn",               tpDecimal,  10,  4, Nulo,    Unsigned, "0"},
            {"pesoLiquido",         tpDecimal,  9,   4, Nulo},
            {"pesoBruto",           tpDecimal,  9,   4, Nulo},
            {"codCfop",             tpString,   4,   0, Nulo},
            {"valAcrecimo",         tpDecimal,  9,   2, Nulo,    Unsigned, "0"},
            {"valDesconto",         tpDecimal,  9,   2, Nulo,    Unsigned, "0"},
            {"subTotal",            tpDecimal,  9,   2, Nulo,    Unsigned, "0", NoKey, "NFe: qtde * valUn; ECF: (qtde * valUn) + valAcrecimo - valDesconto"},
            {"valFrete",            tpDecimal,  10,  2, Nulo,    Unsigned, "0"},
            {"valSeguro",           tpDecimal,  10,  2, Nulo,    Unsigned, "0"},
            {"valOutrasDespesas",   tpDecimal,  10,  2, Nulo,    Unsigned, "0"},
            {"orig",                tpSmallInt, 0,   0, Nulo,    Signed,   "0", NoKey, "0- Nacional; 1-Importada"},
            {"cstICMS",             tpString,   3,   0, Nulo,    Signed,   "",  NoKey, "CST ou CSOSN"},
            {"pRedICMS",            tpDecimal,  5,   2, Nulo,    Unsigned, "0", NoKey, "percentual de reduçao da base de calculo do ICMS"},
            {"bcICMS",              tpDecimal,  10,  2, Nulo,    Unsigned, "0", NoKey, "base de calculo do ICMS"},
            {"pICMS",               tpDecimal,  5,   2, Nulo,    Unsigned, "0", NoKey, "Aliquota do ICMS"},
            {"vICMS",               tpDecimal,  9,   2, Nulo,    Unsigned, "0"},
            {"cstIPI",              tpString,   3,   0, Nulo},
            {"bcIPI",               tpDecimal,  10,  2, Nulo,    Unsigned, "0", NoKey, "base de calculo do IPI"},
            {"pIPI",                tpDecimal,  5,   2, Nulo,    Unsigned, "0", NoKey, "Aliquota do IPI"},
            {"vIPI",                tpDecimal,  9,   2, Nulo,    Unsigned, "0"},
            {"bcII",                tpDecimal,  10,  2, Nulo,    Unsigned, "0", NoKey, "base de calculo do II"},
            {"vDespAdu",            tpDecimal,  9,   2, Nulo,    Unsigned, "0", NoKey, "valor das despesas aduaneiras"},
            {"vII",                 tpDecimal,  9,   2, Nulo,    Unsigned, "0"},
            {"vIOF",                tpDecimal,  9,   2, Nulo,    Unsigned, "0"},
            {"pAgrICMSST",          tpDecimal,  5,   2, Nulo,    Unsigned, "0", NoKey, "percentual de adiçao da base de calculo do ICMS ST"},
            {"pRedICMSST",          tpDecimal,  5,   2, Nulo,    Unsigned, "0", NoKey, "percentual de reduçao da base de calculo do ICMS ST"},
            {"bcICMSST",            tpDecimal,  10,  2, Nulo,    Unsigned, "0", NoKey, "base de calculo do ICMS ST"},
            {"pICMSST",             tpDecimal,  5,   2, Nulo,    Unsigned, "0", NoKey, "Aliquota do ICMS ST"},
            {"vICMSST",             tpDecimal,  9,   2, Nulo,    Unsigned, "0"},
            {"cstPIS",              tpString,   2,   0, Nulo},
            {"bcPIS",               tpDecimal,  10,  2, Nulo,    Unsigned, "0", NoKey, "base de calculo do PIS"},
            {"pPIS",                tpDecimal,  5,   2, Nulo,    Unsigned, "0", NoKey, "Aliquota do PIS"},
            {"vPIS",                tpDecimal,  9,   2, Nulo,    Unsigned, "0"},
            {"cstCOFINS",           tpString,   2,   0, Nulo},
            {"bcCOFINS",            tpDecimal,  10,  2, Nulo,    Unsigned, "0", NoKey, "base de calculo do COFINS"},
            {"pCOFINS",             tpDecimal,  5,   2, Nulo,    Unsigned, "0", NoKey, "Aliquota do COFINS"},
            {"vCOFINS",             tpDecimal,  9,   2, Nulo,    Unsigned, "0"},
            {"bcFCP",               tpDecimal,  10,  2, Nulo,    Unsigned, "0", NoKey, "base de calculo do FCP"},
            {"pFCP",                tpDecimal,  6,   2, Nulo,    Unsigned, "0", NoKey, "Aliquota do FCP"},
            {"vFCP",                tpDecimal,  9,   2, Nulo,    Unsigned, "0"},
            {"bcFCPST",             tpDecimal,  10,  2, Nulo,    Unsigned, "0", NoKey, "base de calculo do FCP Substituição"},
            {"pFCPST",              tpDecimal,  6,   2, Nulo,    Unsigned, "0", NoKey, "Aliquota do FCP Substituição"},
            {"vFCPST",              tpDecimal,  9,   2, Nulo,    Unsigned, "0"},
            {"bcFCPSTRet",          tpDecimal,  10,  2, Nulo,    Unsigned, "0", NoKey, "base de calculo do FCP Substituição Retido"},
            {"pFCPSTRet",           tpDecimal,  6,   2, Nulo,    Unsigned, "0", NoKey, "Aliquota do FCP Substituição Retido"},
            {"vFCPSTRet",           tpDecimal,  9,   2, Nulo,    Unsigned, "0"},
            {"pFCPUFDest",          tpDecimal,  6,   3, Nulo,    Unsigned, "0"},
            {"pICMSUFDest",         tpDecimal,  6,   3, Nulo,    Unsigned, "0"},
            {"nAdicao",             tpInteger,  0,   0, Nulo,    Unsigned},
            {"nSeqAdic",            tpInteger,  0,   0, Nulo,    Unsigned},
            {"cFabricante",         tpString,   60,  0, Nulo},
            {"veic_tpOperacao",     tpSmallInt, 0,   0, Nulo,    Signed,   "",  NoKey, "1 – Venda concessionária, 2 – Faturamento direto para consumidor final 3 – Venda direta para grandes consumidores (frotista, governo,..., 0 – Outros"},
            {"veic_chassi",         tpString,   17,  0, Nulo},
            {"veic_codCor",         tpString,   4,   0, Nulo},
            {"veic_descCor",        tpString,   40,  0, Nulo},
            {"veic_potencia",       tpSmallInt, 0,   0, Nulo,    Unsigned},
            {"veic_cilindrada",     tpSmallInt, 0,   0, Nulo,    Unsigned},
            {"veic_numSerie",       tpString,   9,   0, Nulo},
            {"veic_tpCombustivel",  tpSmallInt, 0,   0, Nulo,    Unsigned},
            {"veic_numMotor",       tpString,   21,  0, Nulo},
            {"veic_cmt",            tpDecimal,  9,   4, Nulo,    Unsigned},
            {"veic_distEntreEixos", tpDecimal,  5,   3, Nulo,    Unsigned},
            {"veic_anoModelo",      tpSmallInt, 0,   0, Nulo,    Unsigned},
            {"veic_anoFabricacao",  tpSmallInt, 0,   0, Nulo,    Unsigned},
            {"veic_tpPintura",      tpString,   1,   0, Nulo},
            {"veic_tpVeiculo",      tpSmallInt, 0,   0, Nulo,    Unsigned},
            {"veic_especieVeiculo", tpSmallInt, 0,   0, Nulo,    Unsigned},
            {"veic_codMarcaModelo", tpInteger,  0,   0, Nulo,    Unsigned},
            {"veic_corDENETRAN",    tpSmallInt, 0,   0, Nulo,    Unsigned},
            {"veic_lotacao",        tpSmallInt, 0,   0, Nulo,    Unsigned},
            {"med_nLote",           tpString,   20,  0, Nulo},
            {"med_qLote",           tpDecimal,  11,  3, Nulo,    Unsigned},
            {"med_dFab",            tpDate,     0,   0, Nulo},
            {"med_dVal",            tpDate,     0,   0, Nulo},
            {"med_vPMC",            tpDecimal,  10,  2, Nulo,    Unsigned},
            {"idTanque",            tpInteger,  0,   0, Nulo,    Unsigned, "",  NoKey, "Registra em qual tanque o combustível foi descarregado"},
            {"comb_cProdANP",       tpString,   9,   0, Nulo},
            {"comb_pGLP",           tpDecimal,  7,   4, Nulo,    Unsigned},
            {"comb_pGNn",           tpDecimal,  7,   4, Nulo,    Unsigned},
            {"comb_pGNi",           tpDecimal,  7,   4, Nulo,    Unsigned},
            {"comb_CODIF",          tpString,   21,  0, Nulo},
            {"comb_qTemp",          tpDecimal,  9,   3, Nulo},
            {"comb_qBCprod",        tpDecimal,  9,   3, Nulo},
            {"comb_vAliqProd",      tpDecimal,  10,  3, Nulo},
            {"comb_vCIDE",          tpDecimal,  10,  3, Nulo},
            {"infAdicionais",       tpString,   500, 0, Nulo},
            {"cancelado",           tpString,   1,   0, Nulo,    Signed,   "N", NoKey, "N: Não, S: Sim"},
            {"qtdeDevolvida",       tpDecimal,  9,   3, Nulo,    Unsigned, "0", NoKey, "Indica a qtde do item devolvida impedindo que devoluções distintas ultrapassem a qtde vendida"},
        },
        .Indices = {
            {"IDX_Itens1", ikIndex, {"cancelado", "idMovimentacao"}},
            {"IDX_Itens2", ikIndex, {"cancelado"}},
        },
        .ChavesEstrangeiras = {
            {"FK_itens_movimentacao", "movimentacao", {{"idMovimentacao", "idMovimentacao"}}, Cascade, Cascade},
            {"FK_itens_produtos", "produtos", {{"idProduto", "idProduto"}}, NoAction, Cascade},
        },
    };
    // clang-format on
    const TSQL sql = SQLTriggersItens();
    if (!db.Sincronizar) {
        for (const TExtras &e : ExtrasTriggersEstoque("itens", sql, true)) {
            t.AddExtra(e);
        }
    }

    // Older databases keyed items by movement and item number, and component rows pointed to
    // items by that pair. First the component rows get the column of the new link...
    const QStringList temIdItem = {"SELECT COUNT(*) AS Qtde", "FROM information_schema.COLUMNS",
                                   "WHERE TABLE_SCHEMA = ':schema'", "  AND TABLE_NAME = 'itens_composicao'",
                                   "  AND COLUMN_NAME = 'idItem'"};
    t.AddExtra(TExtras{
        .Nome = "Itens da composicao por chave do item",
        .OrdemExecucao = oeAntesDasTabelas,
        .SQLConsulta = temIdItem,
        .CampoRetConsulta = "Qtde",
        .Igualdade = "1",
        .SQLsExecucao =
            {
                DefSqlDropFK("itens_composicao", "FK_itens_composicao_itens"),
                {"ALTER TABLE `:schema`.`itens_composicao` DROP INDEX `FK_itens_composicao_itens`"},
                {"ALTER TABLE `:schema`.`itens_composicao`",
                 "  ADD COLUMN `idMovimentacaoItem` BIGINT(20) UNSIGNED NOT NULL AFTER `idMovimentacao`"},
            },
    });
    // ...then the items get their own key...
    t.AddExtra(TExtras{
        .Nome = "Chave de itens",
        .OrdemExecucao = oeAntesDasTabelas,
        .SQLConsulta = DefConsultaColuna("itens", "idMovimentacao", "COLUMN_KEY"),
        .CampoRetConsulta = "COLUMN_KEY",
        .Igualdade = "PRI",
        .SQLsExecucao =
            {
                DefSqlDropFK("itens", "FK_itens_movimentacao"),
                DefSqlNovaChave("itens", "idMovimentacaoItem"),
            },
    });
    // ...and each component row is linked to its item's new key, with the triggers suspended.
    // The suspension in force before (the migration's own) is restored afterwards rather
    // than cleared, so that the rest of the migration stays out of the journal.
    t.AddExtra(TExtras{
        .Nome = "Ligacao dos itens da composicao",
        .OrdemExecucao = oeAntesDasTabelas,
        .SQLConsulta = temIdItem,
        .CampoRetConsulta = "Qtde",
        .Igualdade = "1",
        .SQLsExecucao =
            {
                SQLSuspenderTriggers(),
                {"ALTER TABLE `:schema`.`itens` ADD INDEX `Index_itens_temp`(`idMovimentacao`, `idItem`)"},
                {"ALTER TABLE `:schema`.`itens_composicao` ADD INDEX `Index_itensComposicao_temp`(`idMovimentacao`, "
                 "`idItem`)"},
                {"UPDATE `:schema`.`itens_composicao` ic",
                 "  JOIN `:schema`.`itens` i ON i.`idMovimentacao` = ic.`idMovimentacao` AND i.`idItem` = ic.`idItem`",
                 "   SET ic.`idMovimentacaoItem` = i.`idMovimentacaoItem`"},
                {"ALTER TABLE `:schema`.`itens` DROP INDEX `Index_itens_temp`"},
                {"ALTER TABLE `:schema`.`itens_composicao` DROP INDEX `Index_itensComposicao_temp`"},
                SQLRestaurarTriggers(),
            },
    });
    // A supplier's unit value to four decimals (100,00 for 3 units is 33,3333, not 33,333), the
    // integer digits kept: an existing database is widened with its values.
    t.AddExtra(TExtras{
        .Nome = "DECIMAIS DO VALOR UNITARIO DE itens",
        .OrdemExecucao = oeDepoisDasFK,
        .SQLConsulta = {"SELECT NUMERIC_SCALE AS decimais", "FROM information_schema.COLUMNS",
                        "WHERE TABLE_SCHEMA = ':schema'", "  AND TABLE_NAME = 'itens'", "  AND COLUMN_NAME = 'valUn'"},
        .CampoRetConsulta = "decimais",
        .Igualdade = "3",
        .SQLsExecucao = {{"ALTER TABLE `:schema`.`itens`",
                          "  MODIFY COLUMN `valUn` DECIMAL(10,4) UNSIGNED DEFAULT '0.0000'"}},
    });
    db.AddTabela(std::move(t), 5, &sql);
}
