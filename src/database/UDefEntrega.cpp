// `entrega`: a delivery of a sale.
#include "database/UDB.h"
#include "database/UDefGrupoProcessos.h"

void DefEntrega(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "entrega",
        .Versao = 1,
        .Campos = {
            // name             type           size dec null     sign      default key    comment
            {"idEntrega",       tpInteger,     0,   0,  AutoInc, Unsigned, "",     PK},
            {"idVenda",         tpBigInt,      0,   0,  NaoNulo, Unsigned},
            {"situacao",        tpString,      1,   0,  Nulo,    Signed,   "A",    NoKey, "A: Aguardando; S: Saiu p/ entrega; E: Entregue R: Recusa"},
            {"geracao",         tpTimeStampUp, 0,   0,  Nulo},
            {"dtSaida",         tpDate,        0,   0,  Nulo},
            {"hrSaida",         tpTime,        0,   0,  Nulo},
            {"idRespEntrega",   tpInteger,     0,   0,  Nulo,    Unsigned},
            {"dtEntrega",       tpDate,        0,   0,  Nulo},
            {"hrEntrega",       tpTime,        0,   0,  Nulo},
            {"respRecebimento", tpString,      50,  0,  Nulo},
            {"qtdeVolumes",     tpInteger,     0,   0,  Nulo},
            {"motivoRecusa",    tpString,      100, 0,  Nulo},
        },
    }, 4);
    // clang-format on
}
