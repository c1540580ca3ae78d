#include "database/UDefGrupoSistema.h"

#include "database/UDB.h"

void DefAcessoMenuEx(TDB &db)
{
    TTabela t{
        .Nome = "acesso_menuex",
        .Versao = 1,
        .Campos =
            {
                // clang-format off
                {"idOperador", tpInteger, 0,   0, NaoNulo, Unsigned, "", PK},
                {"modulo",     tpString,  50,  0, Nulo,    Signed,   "", PK},
                {"menu",       tpString,  50,  0, Nulo,    Signed,   "", PK},
                {"nomeForm",   tpString,  50,  0, Nulo,    Signed,   "", PK},
                {"keyForm",    tpString,  250, 0, Nulo},
                // clang-format on
            },
        .ChavesEstrangeiras =
            {
                {"fk_menusex_operadores1", "acesso_operadores", {{"idOperador", "idOperador"}}, Cascade, Cascade},
            },
    };
    db.AddTabela(std::move(t), 0);
}
