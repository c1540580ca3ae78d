#include "database/UDefGrupoSistema.h"

#include "database/UDB.h"

void DefAcessoOperadores(TDB &db)
{
    TTabela t{
        .Nome = "acesso_operadores",
        .Versao = 1,
        .Campos =
            {
                // clang-format off
                {"idOperador",        tpInteger, 0,   0, AutoInc, Unsigned, "", PK},
                {"nomeExibicao",      tpString,  30,  0, Nulo},
                {"login",             tpString,  30,  0, Nulo},
                {"senha",             tpString,  250, 0, Nulo},
                {"dataExpiracao",     tpString,  10,  0, Nulo},
                {"userExpired",       tpInteger, 0,   0, Nulo,    Unsigned},
                {"userDaySun",        tpInteger, 0,   0, Nulo,    Unsigned},
                {"email",             tpString,  150, 0, Nulo},
                {"operadorMaster",    tpInteger, 0,   0, Nulo},
                {"tipo",              tpString,  1,   0, Nulo},
                {"idGrupoOperadores", tpInteger, 0,   0, Nulo,    Unsigned},
                {"keyUsers",          tpString,  250, 0, Nulo},
                {"status",            tpInteger, 0,   0, Nulo,    Unsigned},
                // clang-format on
            },
    };
    db.AddTabela(std::move(t), 1);
}
