// `manifesto`: the header of an electronic cargo manifest (MDF-e).
#include "database/UDB.h"
#include "database/UDefGrupoTransporte.h"

void DefManifesto(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "manifesto",
        .Versao = 1,
        .Campos = {
            // name                type       size  dec null     sign      default        key    comment
            {"idManifesto",        tpBigInt,  0,    0,  AutoInc, Unsigned, "",            PK},
            {"situacao",           tpString,  1,    0,  Nulo,    Signed,   "M",           NoKey, "M: Montando / A: Aprovada / P: Pronta / E: Emitida / C: Cancelada / R: Rasurada"},
            {"chaveMDFe",          tpString,  44,   0,  Nulo},
            {"dtEmissao",          tpDate,    0,    0,  NaoNulo},
            {"hrEmissao",          tpTime,    0,    0,  NaoNulo},
            {"dtIniViagem",        tpDate,    0,    0,  Nulo},
            {"hrIniViagem",        tpTime,    0,    0,  Nulo},
            {"numMDF",             tpInteger, 0,    0,  Nulo,    Signed,   "",            NoKey, "Numero da MDF"},
            {"tpEmit",             tpInteger, 0,    0,  NaoNulo, Signed,   "",            NoKey, "Tipo do Emitente: 1 - Prestador de serviço de transporte; 2 - Transportador de Carga Própria"},
            {"UFIni",              tpString,  2,    0,  Nulo},
            {"UFFim",              tpString,  2,    0,  Nulo},
            {"RNTRC",              tpString,  8,    0,  Nulo,    Signed,   "00000000"},
            {"CIOT",               tpString,  12,   0,  Nulo,    Signed,   "000000000000"},
            {"idAidf",             tpInteger, 0,    0,  NaoNulo, Unsigned},
            {"aidf",               tpString,  10,   0,  Nulo},
            {"serie",              tpString,  5,    0,  Nulo},
            {"vCarga",             tpDecimal, 10,   2,  Nulo,    Signed,   "0"},
            {"cUnid",              tpString,  2,    0,  Nulo,    Signed,   "01"},
            {"pesoCarga",          tpDecimal, 9,    3,  Nulo,    Signed,   "0"},
            {"codAgPorto",         tpString,  16,   0,  Nulo},
            {"motivoCancelamento", tpString,  50,   0,  Nulo},
            {"infAdFisco",         tpString,  2000, 0,  Nulo},
            {"infCpl",             tpString,  5000, 0,  Nulo},
            {"idOperador",         tpInteger, 0,    0,  Nulo},
        },
        .ChavesEstrangeiras = {
            {"FK_manifesto_aidfs", "aidfs", {{"idAidf", "idAidf"}}, NoAction, Cascade},
        },
    }, 3);
    // clang-format on
}
