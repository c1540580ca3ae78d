#include "database/UDefGrupoSistema.h"

#include "database/UDB.h"

#include <QString>
#include <QStringList>

namespace {

// The tables that take the most keys (a counter sale takes about ten): the information schema
// finds a table's next auto-increment value by its name alone only when the name is a literal;
// compared with the function's parameter it reads every table of the database for each key.
// The name is compared byte for byte, as the table's own name is.
QStringList UDefConfiguracoes_ProximoAutoIncremento()
{
    const char *const frequentes[] = {"vendas",           "itens_vendas", "itens",
                                      "movimentacao",     "contas",       "livro_caixa",
                                      "comissoes",        "diferenca",    "entrada_operadores",
                                      "itens_composicao", "pessoas",      "agenda_serv"};
    QStringList r;
    bool primeira = true;
    for (const char *t : frequentes) {
        r << QStringLiteral("  %1 _tabela = BINARY '%2' THEN")
                 .arg(primeira ? QStringLiteral("IF") : QStringLiteral("ELSEIF"), QLatin1String(t))
          << QStringLiteral("    SET _proximo = (SELECT `AUTO_INCREMENT` FROM information_schema.`TABLES`")
          << QStringLiteral("                    WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '%1');")
                 .arg(QLatin1String(t));
        primeira = false;
    }
    r << QStringLiteral("  ELSE")
      << QStringLiteral("    SET _proximo = (SELECT `AUTO_INCREMENT` FROM information_schema.`TABLES`")
      << QStringLiteral("                    WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = _tabela);")
      << QStringLiteral("  END IF;");
    return r;
}

// This server's number and the number of servers, in _idServ and _qtdeServ.
QStringList UDefConfiguracoes_Servidor()
{
    return QStringList{
        "  SET _idServ = COALESCE((SELECT valor FROM `configuracoes`",
        "                          WHERE grupo = 'MYSQL' AND chave = 'IDSERV'), 1);",
        "  SET _qtdeServ = ABS(COALESCE((SELECT valor FROM `configuracoes`",
        "                                WHERE grupo = 'MYSQL' AND chave = 'QTDESERV'), 1));",
        "  IF _qtdeServ = 0 THEN",
        "    SET _qtdeServ = 1;",
        "  END IF;",
    };
}

// The next free key of the table and `_quantos` keys taken past the last one handed out, in
// one atomic statement (LAST_INSERT_ID() is then the last of them).
QStringList UDefConfiguracoes_TomarDaTabela()
{
    return UDefConfiguracoes_ProximoAutoIncremento() +
           QStringList{
               "  IF _proximo IS NULL THEN",
               "    RETURN NULL;",
               "  END IF;",
               "  INSERT INTO `chaves_geradas` (tabela, ultimo)",
               "  VALUES (_tabela, LAST_INSERT_ID(_proximo +",
               "          MOD(MOD(_idServ - _proximo, _qtdeServ) + _qtdeServ, _qtdeServ) +",
               "          (_quantos - 1) * _qtdeServ))",
               "  ON DUPLICATE KEY UPDATE ultimo = LAST_INSERT_ID(GREATEST(ultimo + 1, _proximo) +",
               "    MOD(MOD(_idServ - GREATEST(ultimo + 1, _proximo), _qtdeServ) + _qtdeServ, _qtdeServ) +",
               "    (_quantos - 1) * _qtdeServ);",
           };
}

// The body of the key functions from the declarations on, for one table.
QStringList UDefConfiguracoes_TomarChaves()
{
    return UDefConfiguracoes_Servidor() + UDefConfiguracoes_TomarDaTabela();
}

// Each line once more indented, for a loop's body.
QStringList UDefConfiguracoes_Recuo(const QStringList &linhas)
{
    QStringList r;
    for (const QString &l : linhas) {
        r << QStringLiteral("  ") + l;
    }
    return r;
}

} // namespace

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
                // Key functions of another version go, both of them: they are made again
                // together.
                TExtras{
                    .Nome = "APAGANDO FUNCAO GETID",
                    .OrdemExecucao = oeDepoisDasFK,
                    .SQLConsulta = {"SELECT IF(valor <> '6', 1, 0) AS apagar_getid", "FROM `:schema`.`configuracoes`",
                                    "WHERE grupo = 'MYSQL'", "  AND chave = 'VERSAO_GETID'"},
                    .CampoRetConsulta = "apagar_getid",
                    .Igualdade = "1",
                    .SQLsExecucao = {{"DROP FUNCTION IF EXISTS `:schema`.`getId`"},
                                     {"DROP FUNCTION IF EXISTS `:schema`.`getIdBloco`"},
                                     {"DROP FUNCTION IF EXISTS `:schema`.`getIdLote`"}},
                },
                // The last key handed out per table. Outside the transactions on purpose (MyISAM):
                // a key once taken is never handed again, even when its sale rolls back, and the
                // row is never held locked until a commit, so two workstations never wait on it.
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
                // The next key of a table on this server: above the last one handed out and at
                // least the next auto-increment value, raised until it is congruent to this
                // server's number modulo the number of servers. One atomic statement takes it,
                // so no two callers ever get the same key. Declared as reading data, as before:
                // a server with binary logging refuses to create a function that says it
                // modifies data for a user without the SUPER privilege, and the counter is this
                // server's own, never replicated.
                // With it getIdBloco, the keys of the rows of one multi-row insert: the first
                // row's call takes `_quantos` keys at once (the same rules, in one exchange with
                // the key table) and hands the first; each later row's call, with 0, hands the
                // next of them, in this session's variables. A call with 0 and no key left (or
                // another table's) takes one key as getId does, so a key is never handed twice.
                // And getIdLote, the keys of the rows one job is about to write into a few tables
                // in one call: "tabela:quantos,..." gives "passo,chave,...", the number of servers
                // and the first of each table's keys (its others follow it by that step), taken
                // by the same rules; NULL when a table has no next auto-increment value.
                TExtras{
                    .Nome = "CRIANDO FUNCAO GETID",
                    .OrdemExecucao = oeDepoisDasFK,
                    .SQLConsulta = {"SELECT COALESCE(COUNT(*), 0) AS qtde", "FROM information_schema.ROUTINES",
                                    "WHERE ROUTINE_SCHEMA = ':schema'", "  AND SPECIFIC_NAME = 'getId'"},
                    .CampoRetConsulta = "qtde",
                    .Igualdade = "0",
                    .SQLsExecucao =
                        {
                            QStringList{
                                "CREATE FUNCTION `:schema`.`getId`(_tabela VARCHAR(100)) RETURNS BIGINT(20)",
                                "  READS SQL DATA",
                                "BEGIN",
                                "  DECLARE _quantos INT DEFAULT 1;",
                                "  DECLARE _idServ INT;",
                                "  DECLARE _qtdeServ INT;",
                                "  DECLARE _proximo BIGINT;",
                            } + UDefConfiguracoes_TomarChaves() +
                                QStringList{"  RETURN LAST_INSERT_ID();", "END"},
                            {"DROP FUNCTION IF EXISTS `:schema`.`getIdBloco`"},
                            QStringList{
                                "CREATE FUNCTION `:schema`.`getIdBloco`(_tabela VARCHAR(100), _quantos INT) "
                                "RETURNS BIGINT(20)",
                                "  READS SQL DATA",
                                "BEGIN",
                                "  DECLARE _idServ INT;",
                                "  DECLARE _qtdeServ INT;",
                                "  DECLARE _proximo BIGINT;",
                                "  IF COALESCE(_quantos, 0) < 1 THEN",
                                "    IF @kelmora_bloco_resta > 0 AND BINARY @kelmora_bloco_tabela = BINARY _tabela "
                                "THEN",
                                "      SET @kelmora_bloco_resta = @kelmora_bloco_resta - 1;",
                                "      SET @kelmora_bloco_chave = @kelmora_bloco_chave + @kelmora_bloco_passo;",
                                "      RETURN @kelmora_bloco_chave;",
                                "    END IF;",
                                "    SET _quantos = 1;",
                                "  END IF;",
                                "  SET @kelmora_bloco_resta = 0;",
                            } + UDefConfiguracoes_TomarChaves() +
                                QStringList{
                                    "  SET @kelmora_bloco_tabela = _tabela;",
                                    "  SET @kelmora_bloco_passo = _qtdeServ;",
                                    "  SET @kelmora_bloco_chave = LAST_INSERT_ID() - (_quantos - 1) * _qtdeServ;",
                                    "  SET @kelmora_bloco_resta = _quantos - 1;",
                                    "  RETURN @kelmora_bloco_chave;",
                                    "END",
                                },
                            {"DROP FUNCTION IF EXISTS `:schema`.`getIdLote`"},
                            QStringList{
                                "CREATE FUNCTION `:schema`.`getIdLote`(_pedido VARCHAR(2000)) RETURNS VARCHAR(4000)",
                                "  READS SQL DATA",
                                "BEGIN",
                                "  DECLARE _idServ INT;",
                                "  DECLARE _qtdeServ INT;",
                                "  DECLARE _proximo BIGINT;",
                                "  DECLARE _tabela VARCHAR(100);",
                                "  DECLARE _quantos INT;",
                                "  DECLARE _item VARCHAR(2000);",
                                "  DECLARE _resto VARCHAR(2000) DEFAULT COALESCE(_pedido, '');",
                                "  DECLARE _r VARCHAR(4000);",
                            } + UDefConfiguracoes_Servidor() +
                                QStringList{
                                    "  SET _r = _qtdeServ;",
                                    "  WHILE _resto <> '' DO",
                                    "    SET _item = SUBSTRING_INDEX(_resto, ',', 1);",
                                    "    SET _resto = SUBSTRING(_resto, CHAR_LENGTH(_item) + 2);",
                                    "    SET _tabela = SUBSTRING_INDEX(_item, ':', 1);",
                                    "    SET _quantos = IF(LOCATE(':', _item) > 0,",
                                    "                      GREATEST(CAST(SUBSTRING_INDEX(_item, ':', -1) AS SIGNED), "
                                    "1), 1);",
                                } +
                                UDefConfiguracoes_Recuo(UDefConfiguracoes_TomarDaTabela()) +
                                QStringList{
                                    "    SET _r = CONCAT(_r, ',', LAST_INSERT_ID() - (_quantos - 1) * _qtdeServ);",
                                    "  END WHILE;",
                                    "  RETURN _r;",
                                    "END",
                                },
                            {"UPDATE `:schema`.`configuracoes`", "SET valor = '6'", "WHERE grupo = 'MYSQL'",
                             "  AND chave = 'VERSAO_GETID'"},
                        },
                },
            },
    };
    db.AddTabela(std::move(t), 1);
}
