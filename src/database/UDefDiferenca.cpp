// The customers' credits and debits carried to later dealings.
#include "database/UDefGrupoFinanceiro.h"

#include "database/UDB.h"

void DefDiferenca(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "diferenca",
        .Versao = 1,
        .Campos = {
            {"idDiferenca", tpBigInt,  0,   0, AutoInc, Unsigned, "", PK},
            {"idPessoa",    tpInteger, 0,   0, NaoNulo, Unsigned},
            {"dtBase",      tpDate,    0,   0, Nulo},
            {"tipo",        tpString,  1,   0, Nulo,    Signed,   "", NoKey, "C: credito; D: debito"},
            {"vValor",      tpDecimal, 10,  3, Nulo,    Unsigned, "0"},
            {"historico",   tpString,  100, 0, Nulo,    Signed,   "0"},
        },
        .ChavesEstrangeiras = {
            {"FK_diferenca_pessoas", "pessoas", {{"idPessoa", "idPessoa"}}, Cascade, Cascade},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 3);
}
