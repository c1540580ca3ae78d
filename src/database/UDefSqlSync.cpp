#include "database/UDefGrupoSistema.h"

#include "database/UDB.h"

void DefSqlSync(TDB &db)
{
    // `sql` holds the JSON text of a whole row of any journalled table, with its escapes, or
    // a schema statement: a text type, so that no save fails for a journal too small (a
    // VARCHAR(20000) would not even fit a row in utf8mb4).
    TTabela t{
        .Nome = "sql_sync",
        .Versao = 3,
        .Campos =
            {
                // clang-format off
                {"idSqlSync", tpBigInt,      0,   0, AutoInc, Unsigned, "", PK},
                {"ordem",     tpInteger,     0,   0, NaoNulo, Unsigned},
                {"alterado",  tpTimeStampUp, 0,   0, Nulo},
                {"tabela",    tpString,      100, 0, NaoNulo},
                {"transacao", tpInteger,     0,   0, NaoNulo, Unsigned},
                {"versao",    tpInteger,     0,   0, NaoNulo, Unsigned},
                {"sql",       tpMediumText,  0,   0, NaoNulo},
                // clang-format on
            },
        .Extras =
            {
                // Journals of the older, narrower shapes (VARCHAR of 9000 or 20000 characters, or
                // TEXT) are widened; their rows stay.
                TExtras{
                    .Nome = "AUMENTANDO CAMPO SQL DA SQL_SYNC",
                    .OrdemExecucao = oeDepoisDasTabelas,
                    .SQLConsulta = {"SELECT COUNT(*) AS qtde", "FROM information_schema.COLUMNS",
                                    "WHERE TABLE_SCHEMA = ':schema'", "  AND TABLE_NAME = 'sql_sync'",
                                    "  AND COLUMN_NAME = 'sql'", "  AND DATA_TYPE IN ('varchar', 'text')"},
                    .CampoRetConsulta = "qtde",
                    .Igualdade = "1",
                    .SQLsExecucao =
                        {{"ALTER TABLE `:schema`.`sql_sync`",
                          "  MODIFY COLUMN `sql` MEDIUMTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci "
                          "DEFAULT NULL"}},
                },
            },
    };
    db.AddTabela(std::move(t), 0);
}
