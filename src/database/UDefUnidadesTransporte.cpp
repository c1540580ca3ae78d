// `unidades_transporte`: a transport unit that carries an NF-e of a cargo manifest.
#include "database/UDB.h"
#include "database/UDefGrupoTransporte.h"

void DefUnidadesTransporte(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "unidades_transporte",
        .Versao = 1,
        .Campos = {
            // name              type       size dec null     sign      default key    comment
            {"idUnidTransp",     tpInteger, 0,   0,  AutoInc, Unsigned, "",     PK},
            {"idNfeManifesto",   tpBigInt,  0,   0,  NaoNulo, Unsigned},
            {"tpUnidTransp",     tpInteger, 0,   0,  NaoNulo, Signed,   "1",    NoKey, "1 - Rodoviário Tração; 2 - Rodoviário Reboque; 3 - Navio; 4 - Balsa; 5 - Aeronave; 6 - Vagão; 7 – Outros"},
            {"identiUnidTransp", tpString,  20,  0,  NaoNulo, Signed,   "",     NoKey, "Placa do Veículo."},
        },
        .ChavesEstrangeiras = {
            {"FK_unidades_transporte_nfe_manifesto", "nfe_manifesto", {{"idNfeManifesto", "idNfeManifesto"}}, NoAction, Cascade},
        },
    }, 6);
    // clang-format on
}
