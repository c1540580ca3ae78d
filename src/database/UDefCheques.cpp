// The cheques received.
#include "database/UDefGrupoFinanceiro.h"

#include "database/UDB.h"

void DefCheques(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "cheques",
        .Versao = 1,
        .Campos = {
            {"idCheque",     tpInteger, 0,  0, AutoInc, Unsigned, "",  PK},
            {"idConta",      tpBigInt,  0,  0, Nulo,    Unsigned},
            {"codBanco",     tpString,  5,  0, NaoNulo},
            {"agencia",      tpString,  6,  0, Nulo},
            {"conta",        tpString,  10, 0, Nulo},
            {"numero",       tpString,  15, 0, Nulo},
            {"valor",        tpDecimal, 10, 2, Nulo,    Unsigned, "0"},
            {"dtCadastro",   tpDate,    0,  0, Nulo},
            {"bomPara",      tpDate,    0,  0, Nulo},
            {"status",       tpString,  1,  0, NaoNulo, Signed,   "A", NoKey, "A: Aberto; D: Devolvido; Compensado"},
            {"proprietario", tpString,  50, 0, Nulo},
            {"cpf",          tpString,  14, 0, Nulo},
            {"fone1",        tpString,  13, 0, Nulo},
            {"forne2",       tpString,  13, 0, Nulo},
        },
        .ChavesEstrangeiras = {
            {"FK_cheques_1", "contas", {{"idConta", "idConta"}}, NoAction, NoAction},
            {"FK_cheques_2", "bancos", {{"codBanco", "codBanco"}}, NoAction, NoAction},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 6);
}
