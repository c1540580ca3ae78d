// The purchase orders.
#include "database/UDefGrupoVendas.h"

#include "database/UDB.h"

void DefCompras(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "compras",
        .Versao = 1,
        .Campos = {
            {"idCompra",     tpBigInt,  0,   0, AutoInc, Unsigned, "", PK},
            {"idPessoa",     tpInteger, 0,   0, Nulo,    Unsigned},
            {"status",       tpString,  1,   0, Nulo,    Signed,   "A"},
            {"dtEmissao",    tpDate,    0,   0, NaoNulo},
            {"hrEmissao",    tpTime,    0,   0, Nulo},
            {"praso",        tpInteger, 0,   0, Nulo,    Unsigned},
            {"codTipoPgEnt", tpString,  2,   0, Nulo},
            {"codTipoPgPar", tpString,  2,   0, Nulo},
            {"entrada",      tpString,  1,   0, Nulo,    Signed,   "N"},
            {"vEntrada",     tpDecimal, 9,   3, Nulo,    Unsigned, "0"},
            {"qtdeParcelas", tpInteger, 0,   0, Nulo,    Unsigned},
            {"vParcela",     tpDecimal, 9,   3, Nulo,    Unsigned, "0"},
            {"intervalo",    tpString,  100, 0, Nulo},
            {"vTotal",       tpDecimal, 10,  2, Nulo,    Signed,   "0"},
            {"obs",          tpText,    0,   0, Nulo},
        },
        .ChavesEstrangeiras = {
            {"FK_compras_fornecedores", "pessoas", {{"idPessoa", "idPessoa"}}, NoAction, Cascade},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 3);
}
