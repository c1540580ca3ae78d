// The stand-alone card terminals.
#include "database/UDefGrupoVendas.h"

#include "database/UDB.h"

void DefMaquinetaPOS(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "maquineta_pos",
        .Versao = 2,
        .Campos = {
            {"idMaquinetaPOS",        tpInteger, 0,  0, AutoInc, Unsigned, "",  PK},
            {"descricao",             tpString,  25, 0, NaoNulo},
            {"adquirente",            tpString,  50, 0, NaoNulo},
            {"serial",                tpString,  20, 0, NaoNulo},
            {"codigoEstabelecimento", tpString,  20, 0, NaoNulo},
            {"ChaveRequisicao",       tpString,  50, 0, NaoNulo},
            {"tpMaquineta",           tpInteger, 0,  0, NaoNulo, Unsigned, "0", NoKey, "0: Manual; 1: Integrado"},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 1);
}
