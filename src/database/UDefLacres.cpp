// `lacres`: a seal of a cargo manifest or of one of its transport units.
#include "database/UDB.h"
#include "database/UDefGrupoTransporte.h"

void DefLacres(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "lacres",
        .Versao = 1,
        .Campos = {
            // name          type       size dec null     sign      default key comment
            {"idLacre",      tpInteger, 0,   0,  AutoInc, Unsigned, "",     PK},
            {"idManifesto",  tpBigInt,  0,   0,  Nulo,    Unsigned},
            {"idUnidTransp", tpInteger, 0,   0,  Nulo,    Unsigned},
            {"nLacre",       tpString,  60,  0,  NaoNulo},
        },
        .ChavesEstrangeiras = {
            {"FK_lacres_manifesto", "manifesto", {{"idManifesto", "idManifesto"}}, Cascade, Cascade},
            {"FK_lacres_unidades_transporte", "unidades_transporte", {{"idUnidTransp", "idUnidTransp"}}, Cascade, Cascade},
        },
    }, 4);
    // clang-format on
}
