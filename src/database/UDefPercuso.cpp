// `percuso`: a state crossed by the trip of a cargo manifest, in order.
#include "database/UDB.h"
#include "database/UDefComum.h"
#include "database/UDefGrupoTransporte.h"

void DefPercuso(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "percuso",
        .Versao = 2,
        .Campos = {
            // name         type        size dec null     sign      default key comment
            {"idPercuso",   tpBigInt,   0,   0,  AutoInc, Unsigned, "",     PK},
            {"idManifesto", tpBigInt,   0,   0,  NaoNulo, Unsigned},
            {"idItem",      tpSmallInt, 0,   0,  NaoNulo, Unsigned},
            {"UFPer",       tpString,   2,   0,  NaoNulo},
        },
        .ChavesEstrangeiras = {
            {"FK_percuso_manifesto", "manifesto", {{"idManifesto", "idManifesto"}}, Cascade, Cascade},
        },
        .Extras = {
            // Rows once keyed by manifest and item number get their own key.
            TExtras{
                .Nome = "Chave de percuso",
                .OrdemExecucao = oeAntesDasTabelas,
                .SQLConsulta = DefConsultaColuna("percuso", "idManifesto", "COLUMN_KEY"),
                .CampoRetConsulta = "COLUMN_KEY",
                .Igualdade = "PRI",
                .SQLsExecucao = {
                    DefSqlDropFK("percuso", "FK_percuso_manifesto"),
                    DefSqlNovaChave("percuso", "idPercuso"),
                },
            },
        },
    }, 4);
    // clang-format on
}
