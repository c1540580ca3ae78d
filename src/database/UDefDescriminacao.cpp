// The itemised lines of an account.
#include "database/UDefGrupoFinanceiro.h"

#include "database/UDB.h"

void DefDescriminacao(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "descriminacao",
        .Versao = 1,
        .Campos = {
            {"idConta", tpBigInt,   0,  0, NaoNulo, Unsigned, "", PK},
            {"idItem",  tpSmallInt, 0,  0, NaoNulo, Unsigned, "", PK},
            {"nome",    tpString,   50, 0, Nulo},
            {"qtde",    tpDecimal,  9,  3, Nulo,    Unsigned, "0"},
            {"valUn",   tpDecimal,  9,  3, Nulo,    Unsigned, "0"},
            {"vTotal",  tpDecimal,  10, 3, Nulo,    Unsigned, "0"},
        },
        .ChavesEstrangeiras = {
            {"FK1_descriminacao_contas", "contas", {{"idConta", "idConta"}}, Cascade, Cascade},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 3);
}
