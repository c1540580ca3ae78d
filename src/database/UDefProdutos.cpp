#include "database/UDefGrupoProdutos.h"

#include "database/UDB.h"
#include "database/UDefComum.h"
#include "database/UTriggersEstoque.h"

void DefProdutos(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "produtos",
        .Versao = 9,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"idProduto",                tpBigInt,  0,   0, AutoInc, Unsigned, "",   PK},
            {"idgrupoProduto",           tpInteger, 0,   0, Nulo,    Unsigned},
            {"idMarca",                  tpInteger, 0,   0, Nulo,    Unsigned},
            {"idCnae",                   tpInteger, 0,   0, Nulo,    Unsigned},
            {"codServico",               tpString,  4,   0, Nulo},
            {"codFortes",                tpInteger, 0,   0, Nulo,    Unsigned, "",   NoKey, "código usado para a exportação para o fortes"},
            {"status",                   tpString,  1,   0, Nulo,    Signed,   "A",  NoKey, "A: ativo; I: inativo"},
            {"ncm",                      tpString,  8,   0, Nulo,    Signed,   "",   NoKey, "Nomenclatura comum do mercosul"},
            {"cest",                     tpString,  7,   0, Nulo,    Signed,   "",   NoKey, "Código Especificador da Substituição Tributária"},
            {"dtCadastro",               tpDate,    0,   0, Nulo},
            {"dtAtualizacao",            tpDate,    0,   0, Nulo},
            {"nome",                     tpString,  50,  0, Nulo},
            {"descricao",                tpText,    0,   0, Nulo},
            {"referencia",               tpString,  200, 0, Nulo},
            {"un",                       tpString,  3,   0, Nulo,    Signed,   "UN"},
            {"codBarras",                tpString,  20,  0, Nulo},
            {"localizacao",              tpString,  50,  0, Nulo,    Signed,   "",   NoKey, "Local onde o produto esta localizado, partilheira"},
            {"EstoqueMin",               tpDecimal, 9,   4, Nulo,    Unsigned, "0"},
            {"idOperador",               tpInteger, 0,   0, Nulo,    Unsigned},
            {"tpManufatura",             tpString,  1,   0, Nulo,    Signed,   "T",  NoKey, "P: propria; T: terceiros"},
            {"IAT",                      tpString,  1,   0, Nulo,    Signed,   "A",  NoKey, "Indicador de Arredondamento ou Truncamento"},
            {"pesoLiquido",              tpDecimal, 9,   4, Nulo},
            {"pesoBruto",                tpDecimal, 9,   4, Nulo},
            {"origemEnt",                tpString,  1,   0, Nulo},
            {"cstICMSEnt",               tpString,  3,   0, Nulo,    Signed,   "",   NoKey, "CST ou CSOSN"},
            {"pRedICMSEnt",              tpDecimal, 5,   2, Nulo,    Unsigned, "0",  NoKey, "percentual de reduçao da base de calculo do ICMS"},
            {"pICMSEnt",                 tpDecimal, 5,   2, Nulo,    Unsigned, "0",  NoKey, "Aliquota do ICMS"},
            {"pAgrICMSSTEnt",            tpDecimal, 5,   2, Nulo,    Unsigned, "0",  NoKey, "percentual de adiçao da base de calculo do ICMS ST"},
            {"pRedICMSSTEnt",            tpDecimal, 5,   2, Nulo,    Unsigned, "0",  NoKey, "percentual de reduçao da base de calculo do ICMS ST"},
            {"pICMSSTEnt",               tpDecimal, 5,   2, Nulo,    Unsigned, "0",  NoKey, "Aliquota do ICMS ST"},
            {"cstPISEnt",                tpString,  2,   0, Nulo},
            {"pPISEnt",                  tpDecimal, 5,   2, Nulo,    Unsigned, "0",  NoKey, "Aliquota do PIS"},
            {"cstCOFINSEnt",             tpString,  2,   0, Nulo},
            {"pCOFINSEnt",               tpDecimal, 5,   2, Nulo,    Unsigned, "0",  NoKey, "Aliquota do COFINS"},
            {"cstIPIEnt",                tpString,  2,   0, Nulo},
            {"pIPIEnt",                  tpDecimal, 5,   2, Nulo,    Unsigned, "0",  NoKey, "Aliquota do IPI"},
            {"codCfop",                  tpString,  4,   0, Nulo},
            {"pSN",                      tpDecimal, 5,   2, Nulo,    Unsigned, "0",  NoKey, "percentual do Simples Nacional"},
            {"origem",                   tpString,  1,   0, Nulo},
            {"cstICMS",                  tpString,  3,   0, Nulo,    Signed,   "",   NoKey, "CST ou CSOSN"},
            {"pRedICMS",                 tpDecimal, 5,   2, Nulo,    Unsigned, "0",  NoKey, "percentual de reduçao da base de calculo do ICMS"},
            {"pICMS",                    tpDecimal, 5,   2, Nulo,    Unsigned, "0",  NoKey, "Aliquota do ICMS"},
            {"pAgrICMSST",               tpDecimal, 5,   2, Nulo,    Unsigned, "0",  NoKey, "percentual de adiçao da base de calculo do ICMS ST"},
            {"pRedICMSST",               tpDecimal, 5,   2, Nulo,    Unsigned, "0",  NoKey, "percentual de reduçao da base de calculo do ICMS ST"},
            {"pICMSST",                  tpDecimal, 5,   2, Nulo,    Unsigned, "0",  NoKey, "Aliquota do ICMS ST"},
            {"cstIPI",                   tpString,  2,   0, Nulo},
            {"pIPI",                     tpDecimal, 5,   2, Nulo,    Unsigned, "0",  NoKey, "Aliquota do IPI"},
            {"exIPI",                    tpString,  2,   0, Nulo,    Signed,   "0",  NoKey, "Código EX, conforme a tabela do IPI"},
            {"cstPIS",                   tpString,  2,   0, Nulo},
            {"pPIS",                     tpDecimal, 5,   2, Nulo,    Unsigned, "0",  NoKey, "Aliquota do PIS"},
            {"idNatReceitaPIS",          tpInteger, 0,   0, Nulo,    Unsigned},
            {"natReceitaPIS",            tpString,  6,   0, Nulo,    Signed,   "",   NoKey, "Natureza da Receita do PIS conforme \"Tabela Auxiliar Natureza da Receita\""},
            {"natComtribuicaoEstPIS",    tpString,  2,   0, Nulo,    Signed,   "",   NoKey, "Natureza da Contribuição do Estorno PIS. conforme tabela 4.3.5 do SPED"},
            {"natCreditoEstPIS",         tpString,  3,   0, Nulo,    Signed,   "",   NoKey, "Natureza do Crédito do Estorno PIS. conforme tabela 4.3.6 do SPED"},
            {"cstCOFINS",                tpString,  2,   0, Nulo},
            {"pCOFINS",                  tpDecimal, 5,   2, Nulo,    Unsigned, "0",  NoKey, "Aliquota do COFINS"},
            {"idNatReceitaCOFINS",       tpInteger, 0,   0, Nulo,    Unsigned},
            {"natReceitaCOFINS",         tpString,  6,   0, Nulo,    Signed,   "",   NoKey, "Natureza da Receita do COFINS conforme \"Tabela Auxiliar Natureza da Receita\""},
            {"natComtribuicaoEstCOFINS", tpString,  2,   0, Nulo,    Signed,   "",   NoKey, "Natureza da Contribuição do Estorno COFINS. conforme tabela 4.3.5 do SPED"},
            {"natCreditoEstCOFINS",      tpString,  3,   0, Nulo,    Signed,   "",   NoKey, "Natureza do Crédito do Estorno COFINS. conforme tabela 4.3.6 do SPED"},
            {"qtdeDiasVenc",             tpInteger, 0,   0, Nulo,    Unsigned, "1"},
            {"cargaBalanca",             tpString,  1,   0, Nulo,    Signed,   "N",  NoKey, "Indica se o produto ira para carga da balança."},
            {"valCompra",                tpDecimal, 9,   3, Nulo,    Unsigned, "0"},
            {"pDescontoComp",            tpDecimal, 5,   2, Nulo,    Unsigned, "0"},
            {"pImpCompra",               tpDecimal, 5,   2, Nulo,    Unsigned, "0"},
            {"pImpVenda",                tpDecimal, 5,   2, Nulo,    Unsigned, "0"},
            {"pFrete",                   tpDecimal, 5,   2, Nulo,    Unsigned, "0"},
            {"pSeguro",                  tpDecimal, 5,   2, Nulo,    Unsigned, "0"},
            {"pOutrDesp",                tpDecimal, 5,   2, Nulo,    Unsigned, "0"},
            {"valAquisicao",             tpDecimal, 9,   3, Nulo,    Unsigned, "0"},
            {"pComissao",                tpDecimal, 5,   2, Nulo,    Unsigned, "0"},
            {"pCusto",                   tpDecimal, 5,   2, Nulo,    Unsigned, "0"},
            {"custo",                    tpDecimal, 9,   3, Nulo,    Unsigned, "0"},
            {"pLucro",                   tpDecimal, 9,   3, Nulo,    Unsigned, "0"},
            {"valVenda",                 tpDecimal, 9,   3, Nulo,    Unsigned, "0"},
            {"controleNumSerie",         tpString,  1,   0, Nulo,    Signed,   "N",  NoKey, "S:sim, N:nao"},
            {"comb_cProdANP",            tpString,  9,   0, Nulo},
            {"comb_CODIF",               tpString,  21,  0, Nulo},
            {"automatico",               tpString,  1,   0, Nulo,    Signed,   "N",  NoKey, "S:sim, N: não. Indica se um produto foi criado pelo sistema e não pode ser alterado diretamente pelo operador"},
        },
        // The counter's barcode lookup; its product search, read a page at a time in the order
        // of the active products' names.
        .Indices = {
            {"IDX_produtos_codBarras", ikIndex, {"codBarras"}},
            {"IDX_produtos_status_nome", ikIndex, {"status", "nome"}},
        },
        .ChavesEstrangeiras = {
            {"FK1_produtos_grupoProdutos", "grupo_produtos", {{"idgrupoProduto", "idgrupoProduto"}}, NoAction, Cascade},
            {"FK1_produtos_marcas", "marcas", {{"idMarca", "idMarca"}}, NoAction, Cascade},
        },
    };
    // clang-format on
    for (const char *coluna : {"natReceitaPIS", "natReceitaCOFINS"}) {
        t.AddExtra(TExtras{
            .Nome = QStringLiteral("Tamanho de ") + QLatin1String(coluna),
            .OrdemExecucao = oeDepoisDasFK,
            .SQLConsulta = DefConsultaColuna("produtos", coluna, "CHARACTER_MAXIMUM_LENGTH"),
            .CampoRetConsulta = "CHARACTER_MAXIMUM_LENGTH",
            .Igualdade = "3",
            .SQLsExecucao = {{"ALTER TABLE `:schema`.`produtos`",
                              QStringLiteral("  MODIFY COLUMN `%1` VARCHAR(6) CHARACTER SET utf8mb4 COLLATE "
                                             "utf8mb4_unicode_ci DEFAULT NULL")
                                  .arg(QLatin1String(coluna))}},
        });
    }
    // Products that existed before their stock rows did. The check asks whether one lacks its
    // row, so that a migration with nothing to add runs no statement.
    t.AddExtra(TExtras{
        .Nome = "Estoque dos produtos",
        .OrdemExecucao = oeDepoisDasFK,
        .SQLConsulta = {"SELECT COUNT(*) > 0 AS faltando", "FROM `:schema`.`produtos` p",
                        "LEFT JOIN `:schema`.`produtos_estoque` pe ON pe.`idProduto` = p.`idProduto`",
                        "WHERE pe.`idProduto` IS NULL"},
        .CampoRetConsulta = "faltando",
        .Igualdade = "1",
        .SQLsExecucao = {{"INSERT INTO `:schema`.`produtos_estoque` (`idProduto`)",
                          "SELECT p.`idProduto` FROM `:schema`.`produtos` p",
                          "WHERE p.`idProduto` NOT IN (SELECT `idProduto` FROM `:schema`.`produtos_estoque`)"}},
        .CorrecaoDados = true,
    });
    // Products made on the product screen before its inserts took the columns' defaults were
    // stored with "automatico" NULL, and the product list (automatico = 'N') lost them.
    t.AddExtra(TExtras{
        .Nome = "Produtos sem automatico",
        .OrdemExecucao = oeDepoisDasFK,
        .SQLConsulta = {"SELECT COUNT(*) > 0 AS nulos", "FROM `:schema`.`produtos`", "WHERE `automatico` IS NULL"},
        .CampoRetConsulta = "nulos",
        .Igualdade = "1",
        .SQLsExecucao = {{"UPDATE `:schema`.`produtos` SET `automatico` = 'N'", "WHERE `automatico` IS NULL"}},
        .CorrecaoDados = true,
    });
    // The stock row of a new product: in synchronised mode inside the journal trigger.
    const TSQL sql = SQLTriggersProdutos();
    if (!db.Sincronizar) {
        for (const TExtras &e : ExtrasTriggersEstoque("produtos", sql, false)) {
            t.AddExtra(e);
        }
    }
    db.AddTabela(std::move(t), 3, &sql);

    // Every suffix of the tokens of each product's texts with its name, so that the counter's
    // search reads the products containing a typed word in the order of their names, a page at
    // a time. Its rows never travel between servers: each server's product triggers write them
    // for the products it stores or replays.
    // clang-format off
    TTabela sufixos{
        .Nome = "produtos_sufixos",
        .Versao = 1,
        .Campos = {
            // name, type, size, decimals, null, sign, default, key, comment
            {"sufixo",    tpString, 40, 0, NaoNulo, Signed,   "", PK},
            {"nome",      tpString, 50, 0, NaoNulo, Signed,   "", PK},
            {"idProduto", tpBigInt, 0,  0, NaoNulo, Unsigned, "", PK},
        },
        .ChavesEstrangeiras = {
            {"FK_produtos_sufixos_produtos", "produtos", {{"idProduto", "idProduto"}}, Cascade, Cascade},
        },
    };
    // clang-format on
    // The products stored before their suffixes were: written once, when the table comes. A data
    // fix, so in synchronised mode its statement travels (the journal's rows of kind 4) and runs
    // on every server over the products that server holds; its rows do not.
    QStringList preencher = SQLSufixosProduto(QStringLiteral("p"), QStringLiteral("`:schema`.`produtos_sufixos`"),
                                              QStringLiteral("`:schema`.`produtos` p, "));
    sufixos.AddExtra(TExtras{
        .Nome = "Sufixos dos produtos",
        .OrdemExecucao = oePorUltimo,
        // A product whose tokens are all shorter than a suffix has none, and lacks nothing.
        .SQLConsulta = {"SELECT COUNT(*) > 0 AS faltando", preencher.at(2),
                        "WHERE CHAR_LENGTH(j.token) > 2 AND NOT EXISTS (SELECT 1 FROM `:schema`.`produtos_sufixos` s",
                        "                                              WHERE s.`idProduto` = p.`idProduto`)"},
        .CampoRetConsulta = "faltando",
        .Igualdade = "1",
        .SQLsExecucao = {preencher},
        .CorrecaoDados = true,
    });
    db.AddTabela(std::move(sufixos));
}
