// `motorista`: a driver of a cargo manifest.
#include "database/UDB.h"
#include "database/UDefComum.h"
#include "database/UDefGrupoTransporte.h"

void DefMotorista(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "motorista",
        .Versao = 2,
        .Campos = {
            // name         type       size dec null     sign      default key comment
            {"idMotorista", tpBigInt,  0,   0,  AutoInc, Unsigned, "",     PK},
            {"idManifesto", tpBigInt,  0,   0,  NaoNulo, Unsigned},
            {"idPessoa",    tpInteger, 0,   0,  NaoNulo, Unsigned},
        },
        .ChavesEstrangeiras = {
            {"FK_motorista_manifesto", "manifesto", {{"idManifesto", "idManifesto"}}, Cascade, Cascade},
            {"FK_motorista_pessoas", "pessoas", {{"idPessoa", "idPessoa"}}, NoAction, Cascade},
        },
        .Extras = {
            // Rows once keyed by manifest and person get their own key.
            TExtras{
                .Nome = "Chave de motorista",
                .OrdemExecucao = oeAntesDasTabelas,
                .SQLConsulta = DefConsultaColuna("motorista", "idManifesto", "COLUMN_KEY"),
                .CampoRetConsulta = "COLUMN_KEY",
                .Igualdade = "PRI",
                .SQLsExecucao = {
                    DefSqlDropFK("motorista", "FK_motorista_manifesto"),
                    DefSqlDropFK("motorista", "FK_motorista_pessoas"),
                    DefSqlNovaChave("motorista", "idMotorista"),
                },
            },
        },
    }, 4);
    // clang-format on
}
