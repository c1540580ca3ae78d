#include "database/UFuncoesChave.h"

#include "core/UReservaChaves.h"
#include "database/UDefComum.h"

#include <QCryptographicHash>
#include <QStringList>

#include <functional>

namespace {

// The generation of the key functions: VERSAO_GETID takes it, and their comment holds it with
// the list of tables they know.
constexpr const char *UFuncoesChave_Versao = "7";

struct UFuncoesChave_Tabela
{
    QString tabela;
    QString coluna;
};

// The tables that take the most keys first (a counter sale takes about ten): the functions test
// the name against each table's in turn.
QList<UFuncoesChave_Tabela> UFuncoesChave_Tabelas(const QList<TTabela> &tabelas)
{
    static const char *const frequentes[] = {"vendas",           "itens_vendas", "itens",
                                             "movimentacao",     "contas",       "livro_caixa",
                                             "comissoes",        "diferenca",    "entrada_operadores",
                                             "itens_composicao", "pessoas",      "agenda_serv"};
    QList<UFuncoesChave_Tabela> r;
    for (const char *nome : frequentes) {
        for (const TTabela &t : tabelas) {
            const QString coluna = ColunaChaveSequencia(t);
            if (t.Nome == QLatin1String(nome) && !coluna.isEmpty()) {
                r << UFuncoesChave_Tabela{t.Nome, coluna};
            }
        }
    }
    for (const TTabela &t : tabelas) {
        const QString coluna = ColunaChaveSequencia(t);
        bool vista = false;
        for (const UFuncoesChave_Tabela &v : std::as_const(r)) {
            vista = vista || v.tabela == t.Nome;
        }
        if (!coluna.isEmpty() && !vista) {
            r << UFuncoesChave_Tabela{t.Nome, coluna};
        }
    }
    return r;
}

QString UFuncoesChave_Nome(const QString &nome)
{
    return QLatin1Char('`') + QString(nome).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

QString UFuncoesChave_Literal(const QString &texto)
{
    return QLatin1Char('\'') + QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// What the functions are made of: their generation and the tables they know, in their order.
QString UFuncoesChave_Assinatura(const QList<UFuncoesChave_Tabela> &tabelas)
{
    QStringList partes;
    for (const UFuncoesChave_Tabela &t : tabelas) {
        partes << t.tabela + QLatin1Char('.') + t.coluna;
    }
    return QStringLiteral("chaves %1 %2")
        .arg(QLatin1String(UFuncoesChave_Versao),
             QString::fromLatin1(
                 QCryptographicHash::hash(partes.join(QLatin1Char(',')).toUtf8(), QCryptographicHash::Md5).toHex()));
}

QStringList UFuncoesChave_Recuo(const QStringList &linhas, int nivel)
{
    QStringList r;
    const QString recuo(nivel * 2, QLatin1Char(' '));
    for (const QString &l : linhas) {
        r << recuo + l;
    }
    return r;
}

// This server's number and the number of servers, in _idServ and _qtdeServ.
QStringList UFuncoesChave_Servidor()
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

// A table outside the model (one a shop or a test made): its next auto-increment value from the
// catalogue and `_quantos` keys past the last one handed out for it in the former key table, in
// one atomic statement (LAST_INSERT_ID() is then the last of them). NULL (returned) for a name
// that is no table's.
QStringList UFuncoesChave_ForaDoModelo()
{
    return QStringList{
        "SET _proximo = (SELECT `AUTO_INCREMENT` FROM information_schema.`TABLES`",
        "                WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = _tabela);",
        "IF _proximo IS NULL THEN",
        "  RETURN NULL;",
        "END IF;",
        "INSERT INTO `chaves_geradas` (tabela, ultimo)",
        "VALUES (_tabela, LAST_INSERT_ID(_proximo +",
        "        MOD(MOD(_idServ - _proximo, _qtdeServ) + _qtdeServ, _qtdeServ) +",
        "        (_quantos - 1) * _qtdeServ))",
        "ON DUPLICATE KEY UPDATE ultimo = LAST_INSERT_ID(GREATEST(ultimo + 1, _proximo) +",
        "  MOD(MOD(_idServ - GREATEST(ultimo + 1, _proximo), _qtdeServ) + _qtdeServ, _qtdeServ) +",
        "  (_quantos - 1) * _qtdeServ);",
    };
}

// `_quantos` keys of the table, the first in _primeira and the others following it by the number
// of servers: the sequence's values from a first one of this server on, until as many follow one
// another unbroken (another caller's value between them starts the run again) and no row holds
// one of the run's keys.
QStringList UFuncoesChave_Bloco(const UFuncoesChave_Tabela &t)
{
    const QString sequencia = UFuncoesChave_Nome(NomeSequenciaChave(t.tabela));
    const QString coluna = UFuncoesChave_Nome(t.coluna);
    return QStringList{
        QStringLiteral("REPEAT"),
        QStringLiteral("  REPEAT"),
        QStringLiteral("    SET _id = NEXTVAL(%1);").arg(sequencia),
        QStringLiteral("  UNTIL MOD(_id - _idServ, _qtdeServ) = 0 END REPEAT;"),
        QStringLiteral("  SET _primeira = _id;"),
        QStringLiteral("  SET _faltam = (_quantos - 1) * _qtdeServ;"),
        QStringLiteral("  WHILE _faltam > 0 AND _id IS NOT NULL DO"),
        QStringLiteral("    SET _valor = NEXTVAL(%1);").arg(sequencia),
        QStringLiteral("    SET _id = IF(_valor = _id + 1, _valor, NULL);"),
        QStringLiteral("    SET _faltam = _faltam - 1;"),
        QStringLiteral("  END WHILE;"),
        QStringLiteral("UNTIL _id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %1 WHERE %2 BETWEEN _primeira AND _id")
            .arg(UFuncoesChave_Nome(t.tabela), coluna),
        QStringLiteral("                                      AND MOD(%1, _qtdeServ) = MOD(_primeira, _qtdeServ))")
            .arg(coluna),
        QStringLiteral("END REPEAT;"),
    };
}

// One branch per table of the model on the name in _tabela, each with `corpo` of its table; the
// name compared byte for byte, as the table's own is. `outras`: the lines for any other name.
QStringList UFuncoesChave_PorTabela(const QList<UFuncoesChave_Tabela> &tabelas,
                                    const std::function<QStringList(const UFuncoesChave_Tabela &)> &corpo,
                                    const QStringList &outras)
{
    QStringList l;
    bool primeira = true;
    for (const UFuncoesChave_Tabela &t : tabelas) {
        l << QStringLiteral("%1 _tabela = BINARY %2 THEN")
                 .arg(primeira ? QStringLiteral("IF") : QStringLiteral("ELSEIF"), UFuncoesChave_Literal(t.tabela));
        l << UFuncoesChave_Recuo(corpo(t), 1);
        primeira = false;
    }
    if (primeira) {
        return outras;
    }
    if (!outras.isEmpty()) {
        l << QStringLiteral("ELSE") << UFuncoesChave_Recuo(outras, 1);
    }
    l << QStringLiteral("END IF;");
    return l;
}

// The key function of one table: `_quantos` keys (one when 0 or less), the first returned, the
// others following it by the number of servers. It names its own sequence and table alone, so
// that a statement that calls it opens and locks nothing else.
QStringList UFuncoesChave_DaTabela(const UFuncoesChave_Tabela &t, const QString &assinatura)
{
    QStringList l{
        QStringLiteral("CREATE FUNCTION `:schema`.%1(_quantos INT) RETURNS BIGINT(20)")
            .arg(UFuncoesChave_Nome(FuncaoChave(t.tabela))),
        // Declared as reading data, as before: a server with binary logging refuses to create a
        // function that says it modifies data for a user without the SUPER privilege, and what
        // it writes (a sequence) is this server's own, never replicated.
        QStringLiteral("  READS SQL DATA"),
        QStringLiteral("  COMMENT %1").arg(UFuncoesChave_Literal(assinatura)),
        QStringLiteral("BEGIN"),
        QStringLiteral("  DECLARE _idServ INT;"),
        QStringLiteral("  DECLARE _qtdeServ INT;"),
        QStringLiteral("  DECLARE _id BIGINT;"),
        QStringLiteral("  DECLARE _valor BIGINT;"),
        QStringLiteral("  DECLARE _primeira BIGINT;"),
        QStringLiteral("  DECLARE _faltam BIGINT;"),
    };
    l << UFuncoesChave_Servidor();
    l << QStringLiteral("  SET _quantos = GREATEST(COALESCE(_quantos, 1), 1);");
    l << UFuncoesChave_Recuo(UFuncoesChave_Bloco(t), 1);
    l << QStringLiteral("  RETURN _primeira;") << QStringLiteral("END");
    return l;
}

// getId with the table's name: the table's own key function for a table of the model (a call
// names every table's, and opens them all: the program calls the table's function itself), the
// former rules for any other.
QStringList UFuncoesChave_GetId(const QList<UFuncoesChave_Tabela> &tabelas, const QString &assinatura)
{
    QStringList l{
        QStringLiteral("CREATE FUNCTION `:schema`.`getId`(_tabela VARCHAR(100)) RETURNS BIGINT(20)"),
        QStringLiteral("  READS SQL DATA"),
        QStringLiteral("  COMMENT %1").arg(UFuncoesChave_Literal(assinatura)),
        QStringLiteral("BEGIN"),
        QStringLiteral("  DECLARE _quantos INT DEFAULT 1;"),
        QStringLiteral("  DECLARE _idServ INT;"),
        QStringLiteral("  DECLARE _qtdeServ INT;"),
        QStringLiteral("  DECLARE _proximo BIGINT;"),
    };
    l << UFuncoesChave_Recuo(
        UFuncoesChave_PorTabela(
            tabelas,
            [](const UFuncoesChave_Tabela &t) {
                return QStringList{QStringLiteral("RETURN %1(1);").arg(UFuncoesChave_Nome(FuncaoChave(t.tabela)))};
            },
            QStringList()),
        1);
    l << UFuncoesChave_Servidor() << UFuncoesChave_Recuo(UFuncoesChave_ForaDoModelo(), 1);
    l << QStringLiteral("  RETURN LAST_INSERT_ID();") << QStringLiteral("END");
    return l;
}

QStringList UFuncoesChave_GetIdLote(const QList<UFuncoesChave_Tabela> &tabelas, const QString &assinatura)
{
    QStringList l{
        QStringLiteral("CREATE FUNCTION `:schema`.`getIdLote`(_pedido VARCHAR(2000)) RETURNS VARCHAR(4000)"),
        QStringLiteral("  READS SQL DATA"),
        QStringLiteral("  COMMENT %1").arg(UFuncoesChave_Literal(assinatura)),
        QStringLiteral("BEGIN"),
        QStringLiteral("  DECLARE _idServ INT;"),
        QStringLiteral("  DECLARE _qtdeServ INT;"),
        QStringLiteral("  DECLARE _proximo BIGINT;"),
        QStringLiteral("  DECLARE _primeira BIGINT;"),
        QStringLiteral("  DECLARE _tabela VARCHAR(100);"),
        QStringLiteral("  DECLARE _quantos INT;"),
        QStringLiteral("  DECLARE _item VARCHAR(2000);"),
        QStringLiteral("  DECLARE _resto VARCHAR(2000) DEFAULT COALESCE(_pedido, '');"),
        QStringLiteral("  DECLARE _r VARCHAR(4000);"),
    };
    l << UFuncoesChave_Servidor();
    l << QStringList{
        QStringLiteral("  SET _r = _qtdeServ;"),
        QStringLiteral("  WHILE _resto <> '' DO"),
        QStringLiteral("    SET _item = SUBSTRING_INDEX(_resto, ',', 1);"),
        QStringLiteral("    SET _resto = SUBSTRING(_resto, CHAR_LENGTH(_item) + 2);"),
        QStringLiteral("    SET _tabela = SUBSTRING_INDEX(_item, ':', 1);"),
        QStringLiteral("    SET _quantos = IF(LOCATE(':', _item) > 0,"),
        QStringLiteral("                      GREATEST(CAST(SUBSTRING_INDEX(_item, ':', -1) AS SIGNED), 1), 1);"),
    };
    l << UFuncoesChave_Recuo(
        UFuncoesChave_PorTabela(
            tabelas,
            [](const UFuncoesChave_Tabela &t) {
                return QStringList{
                    QStringLiteral("SET _primeira = %1(_quantos);").arg(UFuncoesChave_Nome(FuncaoChave(t.tabela)))};
            },
            UFuncoesChave_ForaDoModelo() +
                QStringList{QStringLiteral("SET _primeira = LAST_INSERT_ID() - (_quantos - 1) * _qtdeServ;")}),
        2);
    l << QStringList{
        QStringLiteral("    SET _r = CONCAT(_r, ',', _primeira);"),
        QStringLiteral("  END WHILE;"),
        QStringLiteral("  RETURN _r;"),
        QStringLiteral("END"),
    };
    return l;
}

// The keys of the rows of one multi-row insert: the first row's call takes `_quantos` keys at once
// (as getIdLote takes them) and hands the first; each later row's call, with 0, hands the next of
// them, kept in this session's variables. A call with 0 and no key left (or another table's)
// takes one key as getId does, so a key is never handed twice.
QStringList UFuncoesChave_GetIdBloco(const QString &assinatura)
{
    return QStringList{
        QStringLiteral("CREATE FUNCTION `:schema`.`getIdBloco`(_tabela VARCHAR(100), _quantos INT) RETURNS BIGINT(20)"),
        QStringLiteral("  READS SQL DATA"),
        QStringLiteral("  COMMENT %1").arg(UFuncoesChave_Literal(assinatura)),
        QStringLiteral("BEGIN"),
        QStringLiteral("  DECLARE _r VARCHAR(4000);"),
        QStringLiteral("  IF COALESCE(_quantos, 0) < 1 THEN"),
        QStringLiteral("    IF @kelmora_bloco_resta > 0 AND BINARY @kelmora_bloco_tabela = BINARY _tabela THEN"),
        QStringLiteral("      SET @kelmora_bloco_resta = @kelmora_bloco_resta - 1;"),
        QStringLiteral("      SET @kelmora_bloco_chave = @kelmora_bloco_chave + @kelmora_bloco_passo;"),
        QStringLiteral("      RETURN @kelmora_bloco_chave;"),
        QStringLiteral("    END IF;"),
        QStringLiteral("    SET _quantos = 1;"),
        QStringLiteral("  END IF;"),
        QStringLiteral("  SET @kelmora_bloco_resta = 0;"),
        QStringLiteral("  SET _r = getIdLote(CONCAT(_tabela, ':', _quantos));"),
        QStringLiteral("  IF _r IS NULL OR LOCATE(',', _r) = 0 THEN"),
        QStringLiteral("    RETURN NULL;"),
        QStringLiteral("  END IF;"),
        QStringLiteral("  SET @kelmora_bloco_tabela = _tabela;"),
        QStringLiteral("  SET @kelmora_bloco_passo = CAST(SUBSTRING_INDEX(_r, ',', 1) AS SIGNED);"),
        QStringLiteral("  SET @kelmora_bloco_chave = CAST(SUBSTRING_INDEX(_r, ',', -1) AS SIGNED);"),
        QStringLiteral("  SET @kelmora_bloco_resta = _quantos - 1;"),
        QStringLiteral("  RETURN @kelmora_bloco_chave;"),
        QStringLiteral("END"),
    };
}

// The step between the keys of one call of a table's key function: the number of servers.
QStringList UFuncoesChave_Passo(const QString &assinatura)
{
    QStringList l{
        QStringLiteral("CREATE FUNCTION `:schema`.`getIdPasso`() RETURNS INT"),
        QStringLiteral("  READS SQL DATA"),
        QStringLiteral("  COMMENT %1").arg(UFuncoesChave_Literal(assinatura)),
        QStringLiteral("BEGIN"),
        QStringLiteral("  DECLARE _idServ INT;"),
        QStringLiteral("  DECLARE _qtdeServ INT;"),
    };
    l << UFuncoesChave_Servidor() << QStringLiteral("  RETURN _qtdeServ;") << QStringLiteral("END");
    return l;
}

// The sequence of a table, started past the highest key in use and past the last key the former
// key table handed out for it; made by the server it runs on (a migration's journal replays the
// call on the other servers, each from its own rows).
QStringList UFuncoesChave_Procedimento(const QString &assinatura)
{
    return QStringList{
        QStringLiteral("CREATE PROCEDURE `:schema`.`criarSequenciaChave`(_tabela VARCHAR(64), _coluna VARCHAR(64))"),
        QStringLiteral("  MODIFIES SQL DATA"),
        QStringLiteral("  COMMENT %1").arg(UFuncoesChave_Literal(assinatura)),
        QStringLiteral("BEGIN"),
        QStringLiteral("  DECLARE _maior BIGINT DEFAULT 0;"),
        QStringLiteral("  SET @kelmora_chave_maior = 0;"),
        QStringLiteral("  SET @kelmora_chave_sql = CONCAT('SELECT COALESCE(MAX(`', REPLACE(_coluna, '`', '``'), "
                       "'`), 0) INTO @kelmora_chave_maior FROM `', REPLACE(_tabela, '`', '``'), '`');"),
        QStringLiteral("  PREPARE kelmora_chave FROM @kelmora_chave_sql;"),
        QStringLiteral("  EXECUTE kelmora_chave;"),
        QStringLiteral("  DEALLOCATE PREPARE kelmora_chave;"),
        QStringLiteral("  SET _maior = CAST(@kelmora_chave_maior AS SIGNED);"),
        QStringLiteral("  IF EXISTS (SELECT 1 FROM information_schema.`TABLES` WHERE TABLE_SCHEMA = DATABASE()"),
        QStringLiteral("             AND TABLE_NAME = 'chaves_geradas') THEN"),
        QStringLiteral("    SET _maior = GREATEST(_maior, COALESCE((SELECT MAX(ultimo) FROM `chaves_geradas`"),
        QStringLiteral("                                            WHERE tabela = _tabela), 0));"),
        QStringLiteral("  END IF;"),
        QStringLiteral("  SET @kelmora_chave_sql = CONCAT('CREATE SEQUENCE IF NOT EXISTS `', "
                       "REPLACE(CONCAT(_tabela, '_seq'), '`', '``'), '` START WITH ', _maior + 1,"),
        QStringLiteral("                                  ' MINVALUE 1 INCREMENT BY 1 CACHE 1000 NOCYCLE');"),
        QStringLiteral("  PREPARE kelmora_chave FROM @kelmora_chave_sql;"),
        QStringLiteral("  EXECUTE kelmora_chave;"),
        QStringLiteral("  DEALLOCATE PREPARE kelmora_chave;"),
        QStringLiteral("END"),
    };
}

} // namespace

QString NomeSequenciaChave(const QString &tabela)
{
    return tabela + QStringLiteral("_seq");
}

QString NomeTriggerChave(const QString &tabela)
{
    return tabela + QStringLiteral("_before_insert_tr");
}

QString ColunaChaveSequencia(const TTabela &tabela)
{
    if (tabela.Nome.compare(QLatin1String("sql_sync"), Qt::CaseInsensitive) == 0) {
        return QString();
    }
    for (const TCampo &c : tabela.Campos) {
        if (c.Obrigatoriedade == AutoInc) {
            return c.Nome;
        }
    }
    return QString();
}

QList<TExtras> ExtrasChaves(const QList<TTabela> &modelo)
{
    const QList<UFuncoesChave_Tabela> tabelas = UFuncoesChave_Tabelas(modelo);
    const QString assinatura = UFuncoesChave_Assinatura(tabelas);
    // Made again together, whenever one of them is not of this generation and list of tables, or
    // the recorded version of the key functions is another.
    TExtras funcoes{
        .Nome = QStringLiteral("CRIANDO FUNCOES DE CHAVES"),
        .OrdemExecucao = oePorUltimo,
        .SQLConsulta = {QStringLiteral("SELECT IF(COUNT(*) = %1, 0, 1) AS refazer").arg(tabelas.size() + 5),
                        QStringLiteral("FROM information_schema.ROUTINES"),
                        QStringLiteral("WHERE ROUTINE_SCHEMA = ':schema'"),
                        QStringLiteral("  AND ROUTINE_COMMENT = %1").arg(UFuncoesChave_Literal(assinatura)),
                        QStringLiteral("  AND COALESCE((SELECT valor FROM `:schema`.`configuracoes`"),
                        QStringLiteral("               WHERE grupo = 'MYSQL' AND chave = 'VERSAO_GETID'), '') = '%1'")
                            .arg(QLatin1String(UFuncoesChave_Versao))},
        .CampoRetConsulta = QStringLiteral("refazer"),
        .Igualdade = QStringLiteral("1"),
    };
    funcoes.AddSQLExecucao({QStringLiteral("DROP PROCEDURE IF EXISTS `:schema`.`criarSequenciaChave`")});
    funcoes.AddSQLExecucao(UFuncoesChave_Procedimento(assinatura));
    for (const UFuncoesChave_Tabela &t : tabelas) {
        funcoes.AddSQLExecucao(
            {QStringLiteral("DROP FUNCTION IF EXISTS `:schema`.%1").arg(UFuncoesChave_Nome(FuncaoChave(t.tabela)))});
        funcoes.AddSQLExecucao(UFuncoesChave_DaTabela(t, assinatura));
    }
    for (const char *f : {"getId", "getIdBloco", "getIdLote", "getIdPasso"}) {
        funcoes.AddSQLExecucao({QStringLiteral("DROP FUNCTION IF EXISTS `:schema`.`%1`").arg(QLatin1String(f))});
    }
    funcoes.AddSQLExecucao(UFuncoesChave_GetId(tabelas, assinatura));
    funcoes.AddSQLExecucao(UFuncoesChave_GetIdLote(tabelas, assinatura));
    funcoes.AddSQLExecucao(UFuncoesChave_GetIdBloco(assinatura));
    funcoes.AddSQLExecucao(UFuncoesChave_Passo(assinatura));
    funcoes.AddSQLExecucao({QStringLiteral("UPDATE `:schema`.`configuracoes`"),
                            QStringLiteral("SET valor = '%1'").arg(QLatin1String(UFuncoesChave_Versao)),
                            QStringLiteral("WHERE grupo = 'MYSQL'"), QStringLiteral("  AND chave = 'VERSAO_GETID'")});
    QList<TExtras> extras{funcoes};
    for (const UFuncoesChave_Tabela &t : tabelas) {
        extras << TExtras{
            .Nome = QStringLiteral("CRIANDO SEQUENCIA DE CHAVES DE ") + t.tabela.toUpper(),
            .OrdemExecucao = oePorUltimo,
            .SQLConsulta = {QStringLiteral("SELECT COUNT(*) AS qtde"), QStringLiteral("FROM information_schema.TABLES"),
                            QStringLiteral("WHERE TABLE_SCHEMA = ':schema'"),
                            QStringLiteral("  AND TABLE_NAME = '%1'").arg(NomeSequenciaChave(t.tabela))},
            .CampoRetConsulta = QStringLiteral("qtde"),
            .Igualdade = QStringLiteral("0"),
            .SQLsExecucao = {{QStringLiteral("CALL `:schema`.`criarSequenciaChave`(%1, %2)")
                                  .arg(UFuncoesChave_Literal(t.tabela), UFuncoesChave_Literal(t.coluna))}},
        };
    }
    for (const UFuncoesChave_Tabela &t : tabelas) {
        const QString coluna = QStringLiteral("NEW.") + UFuncoesChave_Nome(t.coluna);
        extras << TExtras{
            .Nome = QStringLiteral("Trigger ") + NomeTriggerChave(t.tabela),
            .OrdemExecucao = oePorUltimo,
            .SQLConsulta = DefConsultaQtdeTrigger(NomeTriggerChave(t.tabela), t.tabela),
            .CampoRetConsulta = QStringLiteral("qtde"),
            .Igualdade = QStringLiteral("0"),
            // Unqualified, as the stock triggers: run with the target as current database. A
            // key given (a row replayed from another server, or keyed by getId before) stays.
            .SQLsExecucao =
                {{QStringLiteral("CREATE DEFINER = CURRENT_USER TRIGGER %1 BEFORE INSERT ON %2")
                      .arg(UFuncoesChave_Nome(NomeTriggerChave(t.tabela)), UFuncoesChave_Nome(t.tabela)),
                  QStringLiteral("FOR EACH ROW"), QStringLiteral("BEGIN"),
                  QStringLiteral("  IF COALESCE(%1, 0) = 0 THEN").arg(coluna),
                  QStringLiteral("    SET %1 = %2(1);").arg(coluna, UFuncoesChave_Nome(FuncaoChave(t.tabela))),
                  QStringLiteral("  END IF;"), QStringLiteral("END")}},
        };
    }
    return extras;
}
