// The boleto remittance files written, one row each: the banks that name a file by its place
// among the bank account's files of the day (Bradesco's "CBDDMMnn.REM", Sicredi's ".CRM",
// ".RM2"...) take that place from here, so two workstations, or a folder emptied after the
// upload, never give one day's name twice.
#include "database/UDefGrupoFinanceiro.h"

#include "database/UDB.h"

void DefRemessasBoleto(TDB &db)
{
    // clang-format off
    TTabela t{
        .Nome = "remessas_boleto",
        .Versao = 1,
        .Campos = {
            {"idRemessa",     tpBigInt,   0,   0, AutoInc, Unsigned, "", PK},
            {"numero",        tpInteger,  0,   0, NaoNulo, Unsigned, "0", NoKey, "numero da remessa"},
            {"idCaixa",       tpInteger,  0,   0, NaoNulo, Unsigned, "0", NoKey, "conta bancaria"},
            {"codBanco",      tpString,   20,  0, Nulo},
            {"dia",           tpDate,     0,   0, NaoNulo},
            {"sequenciaDia",  tpInteger,  0,   0, NaoNulo, Unsigned, "0", NoKey, "lugar do arquivo entre os do dia"},
            {"arquivo",       tpString,   100, 0, Nulo},
            {"dtGeracao",     tpDateTime, 0,   0, Nulo},
        },
        .Indices = {
            {"IDX_remessas_boleto_dia", ikUnique, {"idCaixa", "dia", "sequenciaDia"}},
        },
    };
    // clang-format on
    db.AddTabela(std::move(t), 1);
}
