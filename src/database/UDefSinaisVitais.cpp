// `sinais_vitais`: the vital signs of a pet taken at one moment. Blood pressures keep one decimal
// (12,9 as typed in cmHg, or 129,5 mmHg); version 2 turned them from whole numbers into decimals.
// The clinical record travels to the other servers: version 3 gave it the journal triggers of
// synchronised mode (priority 4, after `pets`).
#include "database/UDB.h"
#include "database/UDefGrupoClinica.h"

void DefSinaisVitais(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "sinais_vitais",
        .Versao = 3,
        .Campos = {
            // name          type        size dec null     sign      default key comment
            {"idSinalVital", tpInteger,  0,   0,  AutoInc, Unsigned, "",     PK},
            {"idPet",        tpInteger,  0,   0,  Nulo,    Unsigned},
            {"dataHora",     tpDateTime, 0,   0,  Nulo},
            {"peso",         tpDecimal,  7,   3,  Nulo,    Signed,   "0"},
            {"temp",         tpDecimal,  3,   1,  Nulo,    Signed,   "0"},
            {"pressaoSis",   tpDecimal,  4,   1,  Nulo},
            {"pressaoDia",   tpDecimal,  4,   1,  Nulo},
            {"fc",           tpSmallInt, 0,   0,  Nulo},
        },
        .ChavesEstrangeiras = {
            {"fk_pets_sinaisVitais", "pets", {{"idPet", "idPet"}}, NoAction, Cascade},
        },
        .Extras = {
            // A stored database keeps its readings: the whole pressures become decimals in place.
            TExtras{
                .Nome = "DECIMAIS DAS PRESSOES DE sinais_vitais",
                .OrdemExecucao = oeAntesDasTabelas,
                .SQLConsulta = {"SELECT DATA_TYPE",
                                "FROM information_schema.COLUMNS",
                                "WHERE TABLE_SCHEMA = ':schema'",
                                "  AND TABLE_NAME = 'sinais_vitais'",
                                "  AND COLUMN_NAME = 'pressaoSis'"},
                .CampoRetConsulta = "DATA_TYPE",
                .Igualdade = "smallint",
                .SQLsExecucao = {
                    {"ALTER TABLE `:schema`.`sinais_vitais`",
                     "  MODIFY COLUMN `pressaoSis` DECIMAL(4,1) DEFAULT NULL,",
                     "  MODIFY COLUMN `pressaoDia` DECIMAL(4,1) DEFAULT NULL"},
                },
            },
        },
    }, 4);
    // clang-format on
}
