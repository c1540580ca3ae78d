#include "database/UDefGrupoSistema.h"

#include "database/UDB.h"

void DefAcessoLogados(TDB &db)
{
    TTabela t{
        .Nome = "acesso_logados",
        .Versao = 1,
        .Campos =
            {
                // clang-format off
                {"idLogin",    tpString,  38, 0, NaoNulo, Signed,   "", PK},
                {"idOperador", tpInteger, 0,  0, NaoNulo, Unsigned, "", PK},
                {"modulo",     tpString,  50, 0, Nulo},
                {"maquina",    tpString,  50, 0, Nulo},
                {"data",       tpString,  14, 0, Nulo},
                // clang-format on
            },
        .ChavesEstrangeiras =
            {
                {"fk_logins_operadores1", "acesso_operadores", {{"idOperador", "idOperador"}}, Cascade, Cascade},
            },
    };
    db.AddTabela(std::move(t), 0);
}
