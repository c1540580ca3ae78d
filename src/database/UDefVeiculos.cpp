// `veiculos`: a vehicle of a cargo manifest.
#include "database/UDB.h"
#include "database/UDefGrupoTransporte.h"

void DefVeiculos(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "veiculos",
        .Versao = 1,
        .Campos = {
            // name          type       size dec null     sign      default key    comment
            {"idVeiculo",    tpBigInt,  0,   0,  AutoInc, Unsigned, "",     PK},
            {"idManifesto",  tpBigInt,  0,   0,  NaoNulo, Unsigned},
            {"idPessoa",     tpInteger, 0,   0,  Nulo,    Unsigned},
            {"tipo",         tpString,  1,   0,  NaoNulo, Signed,   "T",    NoKey, "T: Tração; R: Reboque"},
            {"tipoProp",     tpInteger, 0,   0,  Nulo,    Signed,   "",     NoKey, "0-TAC – Agregado; 1-TAC Independente; 2 – Outros"},
            {"cInt",         tpString,  10,  0,  Nulo},
            {"UF",           tpString,  2,   0,  Nulo},
            {"placaVeiculo", tpString,  7,   0,  NaoNulo},
            {"RENAVAM",      tpString,  11,  0,  Nulo},
            {"tara",         tpInteger, 0,   0,  NaoNulo},
            {"capKG",        tpInteger, 0,   0,  Nulo,    Signed,   "0"},
            {"capM3",        tpInteger, 0,   0,  Nulo,    Signed,   "0"},
            {"tpRod",        tpString,  2,   0,  Nulo},
            {"tpCar",        tpString,  2,   0,  NaoNulo},
        },
        .ChavesEstrangeiras = {
            {"FK_veiculos_manifesto", "manifesto", {{"idManifesto", "idManifesto"}}, Cascade, Cascade},
            {"FK_veiculos_pessoas", "pessoas", {{"idPessoa", "idPessoa"}}, NoAction, Cascade},
        },
    }, 4);
    // clang-format on
}
