// Each opening of a cash register, with who opened and closed it and when.
#include "database/UDefGrupoFinanceiro.h"

#include "database/UDB.h"

void DefEntradaOperadores(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "entrada_operadores",
        .Versao = 2,
        .Campos = {
            {"idEntradaOperador", tpInteger,  0, 0, AutoInc, Unsigned, "", PK},
            {"idCaixa",           tpInteger,  0, 0, NaoNulo, Unsigned},
            {"idOprAbertura",     tpInteger,  0, 0, NaoNulo, Unsigned},
            {"idOprFechamento",   tpInteger,  0, 0, Nulo,    Unsigned},
            {"dtHrEntrada",       tpDateTime, 0, 0, NaoNulo},
            {"dtHrSaida",         tpDateTime, 0, 0, Nulo},
        },
        .ChavesEstrangeiras = {
            {"fk_entrada_operadores_acesso_operadores1", "acesso_operadores", {{"idOprAbertura", "idOperador"}}, NoAction, Cascade},
            {"fk_entrada_operadores_acesso_operadores2", "acesso_operadores", {{"idOprFechamento", "idOperador"}}, NoAction, Cascade},
            {"fk_entrada_operadores_caixas", "caixas", {{"idCaixa", "idCaixa"}}, NoAction, Cascade},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 3);
}
