// The NF-e and NFC-e sent without a definite answer, known to every workstation: the note's key
// and the exact bytes that left, until the authority's answer for that key is known.
#include "database/UDefGrupoMovimentacao.h"

#include "database/UDB.h"

void DefNFeEnvios(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "nfe_envios",
        .Versao = 1,
        .Campos = {
            {"chaveNFe", tpString,   44, 0, NaoNulo, Signed, "", PK},
            {"xml",      tpLogBlob,  0,  0, Nulo},
            {"dtEnvio",  tpDateTime, 0,  0, Nulo},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 5);
}
