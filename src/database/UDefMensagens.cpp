#include "database/UDefGrupoSistema.h"

#include "database/UDB.h"

void DefMensagens(TDB &db)
{
    TTabela t{
        .Nome = "mensagens",
        .Versao = 1,
        .Campos =
            {
                // clang-format off
                {"IdMsg",     tpInteger, 0,   0, AutoInc, Unsigned, "", PK},
                {"UsrFrom",   tpInteger, 0,   0, NaoNulo, Unsigned},
                {"UsrTo",     tpInteger, 0,   0, NaoNulo, Unsigned},
                {"Subject",   tpString,  50,  0, Nulo},
                {"Msg",       tpString,  255, 0, Nulo},
                {"DtSend",    tpString,  12,  0, Nulo},
                {"DtReceive", tpString,  12,  0, Nulo},
                // clang-format on
            },
    };
    db.AddTabela(std::move(t), 0);
}
