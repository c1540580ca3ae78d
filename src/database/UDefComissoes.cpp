// The sellers' commission entries.
#include "database/UDefGrupoVendas.h"

#include "database/UDB.h"

void DefComissoes(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "comissoes",
        .Versao = 1,
        .Campos = {
            {"idComissao",   tpBigInt,  0,   0, AutoInc, Unsigned, "",  PK},
            {"idVendedor",   tpInteger, 0,   0, NaoNulo, Unsigned},
            {"idConta",      tpBigInt,  0,   0, Nulo,    Unsigned},
            {"dtBase",       tpDate,    0,   0, Nulo},
            {"dtFechamento", tpDate,    0,   0, Nulo},
            {"tipo",         tpString,  1,   0, Nulo,    Signed,   "",  NoKey, "C: credito; D: debito"},
            {"status",       tpString,  1,   0, Nulo,    Signed,   "A", NoKey, "A: Aberta, C: Cancelada, G: Gerada"},
            {"vValor",       tpDecimal, 10,  3, Nulo,    Unsigned, "0"},
            {"historico",    tpString,  100, 0, Nulo,    Signed,   "0"},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 6);
}
