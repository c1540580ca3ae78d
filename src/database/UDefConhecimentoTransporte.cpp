// `conhecimento_transporte`: a transport bill received from a carrier, kept for the tax files.
#include "database/UDB.h"
#include "database/UDefGrupoTransporte.h"

void DefConhecimentoTransporte(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "conhecimento_transporte",
        .Versao = 1,
        .Campos = {
            // name                      type       size dec null     sign      default key    comment
            {"idConhecimentoTransporte", tpBigInt,  0,   0,  AutoInc, Unsigned, "",     PK},
            {"operacao",                 tpString,  1,   0,  Nulo,    Signed,   "E"},
            {"especie",                  tpString,  5,   0,  Nulo},
            {"serie",                    tpString,  5,   0,  Nulo},
            {"subserie",                 tpString,  5,   0,  Nulo},
            {"numero",                   tpInteger, 0,   0,  Nulo,    Signed,   "",     NoKey, "Numero da CT"},
            {"dtEmissao",                tpDate,    0,   0,  NaoNulo},
            {"dtEntrada",                tpDate,    0,   0,  NaoNulo},
            {"frete",                    tpString,  1,   0,  Nulo,    Signed,   "C",    NoKey, "C: CIF; F: FOB; S: Sem Frete; T: Terceiros"},
            {"remetente",                tpInteger, 0,   0,  Nulo,    Signed,   "",     NoKey, "Remetente/Prestador"},
            {"cfop",                     tpString,  4,   0,  Nulo},
            {"valorTotal",               tpDecimal, 10,  2,  Nulo,    Signed,   "0"},
            {"cstICMS",                  tpString,  3,   0,  Nulo,    Signed,   "",     NoKey, "CST ou CSOSN"},
            {"bCalcICMS",                tpDecimal, 10,  2,  Nulo,    Signed,   "0"},
            {"pAliquICMS",               tpDecimal, 5,   2,  Nulo,    Unsigned, "0",    NoKey, "Aliquota do ICMS"},
            {"vICMS",                    tpDecimal, 10,  2,  Nulo,    Signed,   "0"},
            {"vIsentas",                 tpDecimal, 10,  2,  Nulo,    Signed,   "0"},
            {"vOutras",                  tpDecimal, 10,  2,  Nulo,    Signed,   "0"},
            {"ufColeta",                 tpString,  2,   0,  Nulo,    Signed,   "",     NoKey, "UF Estado Coleta"},
            {"codCidadeColeta",          tpString,  7,   0,  Nulo,    Signed,   "",     NoKey, "Cod. Cidade Coleta"},
            {"difAliquotas",             tpString,  1,   0,  Nulo,    Signed,   "N"},
            {"bCalcDifAliq",             tpDecimal, 10,  2,  Nulo,    Signed,   "0"},
            {"aliqOrigem",               tpDecimal, 5,   2,  Nulo,    Unsigned, "0"},
            {"aliqInterna",              tpDecimal, 5,   2,  Nulo,    Unsigned, "0"},
            {"obs",                      tpText,    0,   0,  Nulo},
            {"fatura",                   tpString,  1,   0,  Nulo,    Signed,   "N",    NoKey, "N: Não Inform.; V: A vista; P: A prazo"},
            {"chaveAcesso",              tpString,  44,  0,  Nulo},
            {"codInfComplementar",       tpString,  6,   0,  Nulo,    Signed,   "",     NoKey, "Código da Informação Complementar"},
            {"bCalcCOFINSPISNCum",       tpDecimal, 10,  2,  Nulo,    Signed,   "0"},
            {"cstPIS",                   tpString,  2,   0,  Nulo},
            {"idNatReceitaPIS",          tpInteger, 0,   0,  Nulo,    Unsigned},
            {"natReceitaPIS",            tpString,  3,   0,  Nulo,    Signed,   "",     NoKey, "Natureza  da  Receita  do  PIS  conforme  \"Tabela  Auxiliar Natureza da Receita\""},
            {"cstCOFINS",                tpString,  2,   0,  Nulo},
            {"idNatReceitaCOFINS",       tpInteger, 0,   0,  Nulo,    Unsigned},
            {"natReceitaCOFINS",         tpString,  3,   0,  Nulo,    Signed,   "",     NoKey, "Natureza  da  Receita  do  COFINS  conforme  \"Tabela  Auxiliar Natureza da Receita\""},
            {"cstCredCOFINSPIS",         tpString,  2,   0,  Nulo},
            {"natFrete",                 tpString,  1,   0,  Nulo,    Signed,   "",     NoKey, "Indicador da Natureza do Frete do SPED PIS/COFINS"},
            {"natCredito",               tpString,  2,   0,  Nulo,    Signed,   "",     NoKey, "Natureza da Base de Cálculo do Crédito do SPED PIS/COFINS"},
            {"codIndContPrev",           tpString,  8,   0,  Nulo,    Signed,   "",     NoKey, "Código Indicador de Contribuição Previdenciária"},
        },
        .ChavesEstrangeiras = {
            {"FK_conhecimento_transporte_cidades", "cidades", {{"codCidadeColeta", "codCidade"}}, NoAction, Cascade},
        },
    }, 2);
    // clang-format on
}
