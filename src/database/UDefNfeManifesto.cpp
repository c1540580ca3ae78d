// `nfe_manifesto`: an NF-e carried by a cargo manifest and unloaded in one of its cities.
#include "database/UDB.h"
#include "database/UDefComum.h"
#include "database/UDefGrupoTransporte.h"

void DefNfeManifesto(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "nfe_manifesto",
        .Versao = 2,
        .Campos = {
            // name               type       size dec null     sign      default key comment
            {"idNfeManifesto",    tpBigInt,  0,   0,  AutoInc, Unsigned, "",     PK},
            {"idCidadeManifesto", tpBigInt,  0,   0,  NaoNulo, Unsigned},
            {"idMovimentacao",    tpBigInt,  0,   0,  Nulo,    Unsigned},
            {"chaveNFe",          tpString,  44,  0,  Nulo},
            {"totalNFe",          tpDecimal, 10,  2,  Nulo,    Signed,   "0"},
            {"pesoNFe",           tpDecimal, 9,   3,  Nulo},
        },
        .ChavesEstrangeiras = {
            {"FK_nfe_manifesto_cidade_manifesto", "cidade_manifesto", {{"idCidadeManifesto", "idCidadeManifesto"}}, Cascade, Cascade},
            {"FK_nfe_manifesto_movimentacao", "movimentacao", {{"idMovimentacao", "idMovimentacao"}}, NoAction, Cascade},
        },
        .Extras = {
            // Notes of other issuers are carried without a movement.
            TExtras{
                .Nome = "nfe_manifesto",
                .OrdemExecucao = oeDepoisDasFK,
                .SQLConsulta = DefConsultaColuna("nfe_manifesto", "idMovimentacao", "IS_NULLABLE"),
                .CampoRetConsulta = "IS_NULLABLE",
                .Igualdade = "NO",
                .SQLsExecucao = {{"ALTER TABLE `:schema`.`nfe_manifesto`",
                                  "  MODIFY COLUMN `idMovimentacao` BIGINT(20) UNSIGNED DEFAULT NULL"}},
            },
        },
    }, 5);
    // clang-format on
}
