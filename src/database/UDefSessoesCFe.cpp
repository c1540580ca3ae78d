// The SAT sessions the workstations draw: one sequence for every register, so that no two
// operations of any device share a session number, each row naming the device it went to.
#include "database/UDefGrupoVendas.h"

#include "database/UDB.h"

void DefSessoesCFe(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "sessoes_cfe",
        .Versao = 1,
        .Campos = {
            // Never handed twice, not even by a transaction that was rolled back.
            {"idSessaoCFe", tpBigInt,   0,  0, AutoInc, Unsigned, "", PK},
            {"equipamento", tpString,   60, 0, Nulo},
            {"dtHora",      tpDateTime, 0,  0, Nulo},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 3);
}
