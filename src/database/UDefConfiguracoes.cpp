#include "database/UDefGrupoSistema.h"

#include "database/UDB.h"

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
                TExtras{
                    .Nome = "APAGANDO FUNCAO GETID",
                    .OrdemExecucao = oeDepoisDasFK,
                    .SQLConsulta = {"SELECT IF(valor <> '2', 1, 0) AS apagar_getid", "FROM `:schema`.`configuracoes`",
                                    "WHERE grupo = 'MYSQL'", "  AND chave = 'VERSAO_GETID'"},
                    .CampoRetConsulta = "apagar_getid",
                    .Igualdade = "1",
                    .SQLsExecucao = {{"DROP FUNCTION IF EXISTS `:schema`.`getId`"}},
                },
                // The next key of a table on this server: the next auto-increment value, raised
                // until it is congruent to this server's number modulo the number of servers.
                TExtras{
                    .Nome = "CRIANDO FUNCAO GETID",
                    .OrdemExecucao = oeDepoisDasFK,
                    .SQLConsulta = {"SELECT COALESCE(COUNT(*), 0) AS qtde", "FROM information_schema.ROUTINES",
                                    "WHERE ROUTINE_SCHEMA = ':schema'", "  AND SPECIFIC_NAME = 'getId'"},
                    .CampoRetConsulta = "qtde",
                    .Igualdade = "0",
                    .SQLsExecucao =
                        {
                            {"CREATE FUNCTION `:schema`.`getId`(_tabela VARCHAR(100)) RETURNS BIGINT(20)",
                             "  READS SQL DATA", "BEGIN", "  DECLARE _idServ TINYINT;", "  DECLARE _qtdeServ TINYINT;",
                             "  DECLARE _id BIGINT;", "  SET _idServ = COALESCE((SELECT valor FROM `configuracoes`",
                             "                          WHERE grupo = 'MYSQL' AND chave = 'IDSERV'), 1);",
                             "  SET _qtdeServ = COALESCE((SELECT valor FROM `configuracoes`",
                             "                            WHERE grupo = 'MYSQL' AND chave = 'QTDESERV'), 1);",
                             "  SET _id = (SELECT `AUTO_INCREMENT` FROM information_schema.`TABLES`",
                             "             WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = _tabela);",
                             "  WHILE (_id - _idServ) MOD _qtdeServ <> 0 DO", "    SET _id = _id + 1;", "  END WHILE;",
                             "  RETURN _id;", "END"},
                            {"UPDATE `:schema`.`configuracoes`", "SET valor = '2'", "WHERE grupo = 'MYSQL'",
                             "  AND chave = 'VERSAO_GETID'"},
                        },
                },
            },
    };
    db.AddTabela(std::move(t), 1);
}
