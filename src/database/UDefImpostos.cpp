#include "database/UDefGrupoEmpresa.h"

#include "database/UDB.h"

void DefImpostos(TDB &db)
{
    TTabela t{
        .Nome = "impostos",
        .Versao = 2,
        .Campos =
            {
                // clang-format off
                {"idImposto",                tpInteger, 0, 0, AutoInc, Unsigned, "",  PK},
                {"codCfop",                  tpString,  4, 0, Nulo},
                {"codNcm",                   tpString,  8, 0, Nulo},
                {"operacao",                 tpString,  1, 0, Nulo,    Signed,   "",  NoKey, "E Entrada, S Saida"},
                {"cstICMS",                  tpString,  3, 0, Nulo,    Signed,   "",  NoKey, "CST ou CSOSN"},
                {"pRedICMS",                 tpDecimal, 5, 2, Nulo,    Unsigned, "0", NoKey, "percentual de reduçao da base de calculo do ICMS"},
                {"pICMS",                    tpDecimal, 5, 2, Nulo,    Unsigned, "0", NoKey, "Aliquota do ICMS"},
                {"pAgrICMSST",               tpDecimal, 5, 2, Nulo,    Unsigned, "0", NoKey, "percentual de adiçao da base de calculo do ICMS ST"},
                {"pRedICMSST",               tpDecimal, 5, 2, Nulo,    Unsigned, "0", NoKey, "percentual de reduçao da base de calculo do ICMS ST"},
                {"pICMSST",                  tpDecimal, 5, 2, Nulo,    Unsigned, "0", NoKey, "Aliquota do ICMS ST"},
                {"cstPIS",                   tpString,  2, 0, Nulo},
                {"pPIS",                     tpDecimal, 5, 2, Nulo,    Unsigned, "0", NoKey, "Aliquota do PIS"},
                {"idNatReceitaPIS",          tpInteger, 0, 0, Nulo,    Unsigned},
                {"natReceitaPIS",            tpString,  6, 0, Nulo,    Signed,   "",  NoKey, "Natureza da Receita do PIS conforme \"Tabela Auxiliar Natureza da Receita\""},
                {"natComtribuicaoEstPIS",    tpString,  2, 0, Nulo,    Signed,   "",  NoKey, "Natureza da Contribuição do Estorno PIS. conforme tabela 4.3.5 do SPED"},
                {"natCreditoEstPIS",         tpString,  3, 0, Nulo,    Signed,   "",  NoKey, "Natureza do Crédito do Estorno PIS. conforme tabela 4.3.6 do SPED"},
                {"cstCOFINS",                tpString,  2, 0, Nulo},
                {"pCOFINS",                  tpDecimal, 5, 2, Nulo,    Unsigned, "0", NoKey, "Aliquota do COFINS"},
                {"idNatReceitaCOFINS",       tpInteger, 0, 0, Nulo,    Unsigned},
                {"natReceitaCOFINS",         tpString,  6, 0, Nulo,    Signed,   "",  NoKey, "Natureza da Receita do COFINS conforme \"Tabela Auxiliar Natureza da Receita\""},
                {"natComtribuicaoEstCOFINS", tpString,  2, 0, Nulo,    Signed,   "",  NoKey, "Natureza da Contribuição do Estorno COFINS. conforme tabela 4.3.5 do SPED"},
                {"natCreditoEstCOFINS",      tpString,  3, 0, Nulo,    Signed,   "",  NoKey, "Natureza do Crédito do Estorno COFINS. conforme tabela 4.3.6 do SPED"},
                {"cstIPI",                   tpString,  2, 0, Nulo},
                {"pIPI",                     tpDecimal, 5, 2, Nulo,    Unsigned, "0", NoKey, "Aliquota do IPI"},
                // clang-format on
            },
    };
    db.AddTabela(std::move(t), 3);
}
