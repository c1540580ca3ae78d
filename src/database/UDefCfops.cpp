#include "database/UDefGrupoEmpresa.h"

#include "database/UDB.h"

void DefCfops(TDB &db)
{
    TTabela t{
        .Nome = "cfops",
        .Versao = 1,
        .Campos =
            {
                // clang-format off
                {"codCfop",   tpString,  4,   0, NaoNulo, Signed,   "", PK},
                {"idNatOp",   tpInteger, 0,   0, Nulo,    Unsigned, "0"},
                {"descricao", tpString,  255, 0, Nulo},
                {"estoque",   tpInteger, 0,   0, Nulo,    Signed,   "0"},
                // clang-format on
            },
        .ChavesEstrangeiras =
            {
                {"FK_cfops_NatOp", "nat_op", {{"idNatOp", "idNatOp"}}, NoAction, Cascade},
            },
        // Created with the default 0 and relaxed to no default in the same migration, so that a
        // code without a nature of operation holds NULL, which the foreign key accepts.
        .Extras =
            {
                TExtras{
                    .Nome = "RETIRANDO PADRAO DE IDNATOP",
                    .OrdemExecucao = oeDepoisDasFK,
                    .SQLConsulta = {"SELECT COLUMN_DEFAULT AS padrao", "FROM information_schema.COLUMNS",
                                    "WHERE TABLE_SCHEMA = ':schema'", "  AND TABLE_NAME = 'cfops'",
                                    "  AND COLUMN_NAME = 'idNatOp'"},
                    .CampoRetConsulta = "padrao",
                    .Igualdade = "0",
                    .SQLsExecucao =
                        {{"ALTER TABLE `:schema`.`cfops` MODIFY COLUMN `idNatOp` INT(10) UNSIGNED DEFAULT NULL;"}},
                },
            },
    };
    db.AddTabela(std::move(t), 2);
}
