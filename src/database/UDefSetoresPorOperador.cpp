#include "database/UDefGrupoPessoas.h"

#include "database/UDB.h"

void DefSetoresPorOperador(TDB &db)
{
    TTabela t{
        .Nome = "setores_por_operador",
        .Versao = 2,
        .Campos =
            {
                // clang-format off
                {"idOperador",     tpInteger, 0,  0, NaoNulo, Unsigned, "", PK},
                {"idSetor",        tpInteger, 0,  0, NaoNulo, Unsigned, "", PK},
                {"idPessoa",       tpInteger, 0,  0, Nulo,    Unsigned},
                {"senhaMobile",    tpString,  20, 0, Nulo},
                {"processos",      tpInteger, 0,  0, Nulo,    Unsigned, "0"},
                {"liberaDesconto", tpInteger, 0,  0, Nulo,    Unsigned, "0"},
                {"liberaCliente",  tpInteger, 0,  0, Nulo,    Unsigned, "0"},
                // clang-format on
            },
        .ChavesEstrangeiras =
            {
                {"fk_operadores_setores1", "setores", {{"idSetor", "idSetor"}}, NoAction, Cascade},
            },
    };
    db.AddTabela(std::move(t), 3);
}
