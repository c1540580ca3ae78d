// `prospeccao`: a prospecting visit of a seller.
#include "database/UDB.h"
#include "database/UDefGrupoProcessos.h"

void DefProspeccao(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "prospeccao",
        .Versao = 1,
        .Campos = {
            // name                type       size dec null     sign      default key    comment
            {"idProspeccao",       tpBigInt,  0,   0,  AutoInc, Unsigned, "",     PK},
            {"idVendedor",         tpInteger, 0,   0,  Nulo,    Unsigned},
            {"idVenda",            tpBigInt,  0,   0,  Nulo,    Unsigned},
            {"status",             tpString,  1,   0,  Nulo,    Signed,   "A",    NoKey, "A: Aguardando, N: Negociando, C: Cancelada, F: Finalizada"},
            {"reacao",             tpInteger, 0,   0,  Nulo,    Unsigned, "",     NoKey, "0: Indiferente; 1: Receptivo; 2: Demonstrou Interesse; 3: Outros"},
            {"solicitouOrcamento", tpString,  1,   0,  Nulo,    Signed,   "N"},
            {"dtProspeccao",       tpDate,    0,   0,  Nulo},
            {"hrProspeccao",       tpTime,    0,   0,  Nulo},
            {"nome",               tpString,  45,  0,  NaoNulo},
            {"responsavel",        tpString,  45,  0,  Nulo},
            {"tel",                tpString,  13,  0,  Nulo},
            {"cel",                tpString,  13,  0,  Nulo},
            {"obs",                tpText,    0,   0,  Nulo},
            {"coordenadas",        tpString,  40,  0,  Nulo},
        },
    }, 1);
    // clang-format on
}
