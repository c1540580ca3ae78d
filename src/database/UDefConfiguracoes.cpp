#include "database/UDefGrupoSistema.h"

#include "database/UDB.h"
#include "database/UFuncoesChave.h"

#include <QString>
#include <QStringList>

void DefConfiguracoes(TDB &db)
{
    TTabela t{
        .Nome = "configuracoes",
        .Versao = 2,
        .Campos =
            {
                // clang-format off
                {"grupo", tpString, 50,  0, NaoNulo, Signed, "", PK},
                {"chave", tpString, 50,  0, NaoNulo, Signed, "", PK},
                {"valor", tpString, 500, 0, NaoNulo},
                // clang-format on
            },
        .Extras =
            {
                TExtras{
                    .Nome = "VERSAO DA FUNCAO GETID",
                    .OrdemExecucao = oeDepoisDasFK,
                    .SQLConsulta = {"SELECT COUNT(*) AS qtde", "FROM `:schema`.`configuracoes`",
                                    "WHERE grupo = 'MYSQL'", "  AND chave = 'VERSAO_GETID'"},
                    .CampoRetConsulta = "qtde",
                    .Igualdade = "0",
                    .SQLsExecucao = {{"INSERT INTO `:schema`.`configuracoes` (grupo, chave, valor)",
                                      "VALUES ('MYSQL', 'VERSAO_GETID', '0')"}},
                },
                // The last key handed out per table by the key functions of before the sequences,
                // which start past it; the functions still keep it for a table outside the model.
                // Outside the transactions on purpose (MyISAM): a key once taken is never handed
                // again, even when its work rolls back.
                TExtras{
                    .Nome = "CRIANDO TABELA DAS CHAVES DO GETID",
                    .OrdemExecucao = oeDepoisDasFK,
                    .SQLConsulta = {"SELECT COUNT(*) AS qtde", "FROM information_schema.TABLES",
                                    "WHERE TABLE_SCHEMA = ':schema'", "  AND TABLE_NAME = 'chaves_geradas'"},
                    .CampoRetConsulta = "qtde",
                    .Igualdade = "0",
                    .SQLsExecucao = {{"CREATE TABLE `:schema`.`chaves_geradas` (",
                                      "  tabela VARCHAR(100) NOT NULL PRIMARY KEY,", "  ultimo BIGINT NOT NULL",
                                      ") ENGINE = MyISAM"}},
                },
            },
    };
    db.AddTabela(std::move(t), 1);
    // The key functions, sequences and key triggers, from the tables of the model as the migration
    // finds them.
    db.GeradorChaves = ExtrasChaves;
}
