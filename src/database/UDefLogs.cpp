#include "database/UDefGrupoSistema.h"

#include "database/UDB.h"

void DefLogs(TDB &db)
{
    // One row per logged action: a user logs many actions, so the key is a number of its own
    // and not the application and user.
    TTabela t{
        .Nome = "logs",
        .Versao = 1,
        .Campos =
            {
                // clang-format off
                {"APPLICATIONID", tpString,  250, 0, NaoNulo},
                {"IDUSER",        tpInteger, 0,   0, NaoNulo, Unsigned},
                {"MSG",           tpString,  250, 0, Nulo},
                {"DATA",          tpString,  14,  0, Nulo},
                {"NIVEL",         tpInteger, 0,   0, Nulo},
                {"idLog",         tpBigInt,  0,   0, AutoInc, Unsigned, "", PK},
                // clang-format on
            },
        .Extras =
            {
                // A log keyed by application and user took one row per user; the new key numbers
                // the rows it has.
                TExtras{
                    .Nome = "CHAVE PROPRIA DE LOGS",
                    .OrdemExecucao = oeAntesDasTabelas,
                    .SQLConsulta = {"SELECT COUNT(*) AS qtde", "FROM information_schema.TABLES",
                                    "WHERE TABLE_SCHEMA = ':schema'", "  AND TABLE_NAME = 'logs'",
                                    "  AND NOT EXISTS (SELECT 1", "                  FROM information_schema.COLUMNS",
                                    "                  WHERE TABLE_SCHEMA = ':schema'",
                                    "                    AND TABLE_NAME = 'logs'",
                                    "                    AND COLUMN_NAME = 'idLog')"},
                    .CampoRetConsulta = "qtde",
                    .Igualdade = "1",
                    .SQLsExecucao = {{"ALTER TABLE `:schema`.`logs`", "  DROP PRIMARY KEY,",
                                      "  ADD `idLog` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,",
                                      "  ADD PRIMARY KEY (`idLog`)"}},
                },
            },
    };
    db.AddTabela(std::move(t), 0);
}
