// The entries of the employees' bank of hours.
#include "database/UDefGrupoFinanceiro.h"

#include "database/UDB.h"

void DefBancoHoras(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "banco_horas",
        .Versao = 1,
        .Campos = {
            {"idBancoHora",   tpBigInt,  0,   0, AutoInc, Unsigned, "",  PK},
            {"idFuncionario", tpInteger, 0,   0, Nulo,    Unsigned},
            {"dtLancamento",  tpDate,    0,   0, Nulo},
            {"tipo",          tpString,  1,   0, Nulo,    Signed,   "C", NoKey, "C: credito; D: debito"},
            {"horas",         tpDecimal, 8,   1, Nulo,    Unsigned, "0"},
            {"historico",     tpString,  500, 0, Nulo},
            {"idOperador",    tpInteger, 0,   0, Nulo,    Unsigned},
        },
        .ChavesEstrangeiras = {
            {"FK_banco_horas_1", "pessoas", {{"idFuncionario", "idPessoa"}}, NoAction, Cascade},
            {"FK_banco_horas_2", "acesso_operadores", {{"idOperador", "idOperador"}}, NoAction, Cascade},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 3);
}
