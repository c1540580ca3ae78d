// The cost centres.
#include "database/UDefGrupoFinanceiro.h"

#include "database/UDB.h"

void DefCentroCusto(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "centro_custo",
        .Versao = 1,
        .Campos = {
            {"idCentroCusto", tpInteger, 0,  0, AutoInc, Unsigned, "", PK},
            {"descricao",     tpString,  45, 0, Nulo},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 1);
}
