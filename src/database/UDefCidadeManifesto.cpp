// `cidade_manifesto`: a loading or unloading city of a cargo manifest.
#include "database/UDB.h"
#include "database/UDefGrupoTransporte.h"

void DefCidadeManifesto(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "cidade_manifesto",
        .Versao = 1,
        .Campos = {
            // name               type      size dec null     sign      default key    comment
            {"idCidadeManifesto", tpBigInt, 0,   0,  AutoInc, Unsigned, "",     PK},
            {"idManifesto",       tpBigInt, 0,   0,  NaoNulo, Unsigned},
            {"codCidade",         tpString, 7,   0,  NaoNulo},
            {"tipo",              tpString, 1,   0,  NaoNulo, Signed,   "C",    NoKey, "C: Carrega; D: Descarga"},
        },
        .ChavesEstrangeiras = {
            {"FK_cidade_manifesto_manifesto", "manifesto", {{"idManifesto", "idManifesto"}}, Cascade, Cascade},
            {"FK_cidade_manifesto_cidades", "cidades", {{"codCidade", "codCidade"}}, NoAction, Cascade},
        },
    }, 4);
    // clang-format on
}
