#include "database/UFuncoesChave.h"

#include "core/UReservaChaves.h"
#include "database/UDefComum.h"

#include <QCryptographicHash>
#include <QStringList>

#include <functional>

namespace {

// The generation of the key functions: VERSAO_GETID takes it, and their comment holds it with
// the list of tables they know.
constexpr const char *UFuncoesChave_Versao = "8";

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

// The settings that make the keys of this server, raw as the settings table holds them: this
// server's number and the number of servers, in one read.
QString UFuncoesChave_LerServidor(const QString &destino)
{
    return QStringLiteral("SELECT MAX(IF(chave = 'IDSERV', valor, NULL)), MAX(IF(chave = 'QTDESERV', valor, NULL)) "
                          "INTO %1 FROM `configuracoes` WHERE grupo = 'MYSQL' AND chave IN ('IDSERV', 'QTDESERV');")
        .arg(destino);
}

// This server's number and the number of servers in _idServ and _qtdeServ, from the raw texts
// _servidor and _servidores (read here when not given), each 1 when missing, the count taken
// without its sign and 1 for 0.
QStringList UFuncoesChave_Servidor()
{
    return QStringList{
        QStringLiteral("  IF _servidores IS NULL THEN"),
        QStringLiteral("    ") + UFuncoesChave_LerServidor(QStringLiteral("_servidor, _servidores")),
        QStringLiteral("  END IF;"),
        QStringLiteral("  SET _idServ = COALESCE(_servidor, 1);"),
        QStringLiteral("  SET _qtdeServ = ABS(COALESCE(_servidores, 1));"),
        QStringLiteral("  IF _qtdeServ = 0 THEN"),
        QStringLiteral("    SET _qtdeServ = 1;"),
        QStringLiteral("  END IF;"),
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
// others following it by the number of servers; `_servidor` and `_servidores` the raw settings of
// this server when the caller read them (NULL: read here). It takes as many values of the
// sequence at once as hold the keys from a first one of this server on, again until they follow
// one another unbroken (another caller's values among them start it again) and every row's key
// is below them: a row written with a key of its own (by hand, or replayed from another server)
// moves the sequence past it, as it moves a table's auto-increment, so a new key stays the
// table's highest. It names its own sequence and table alone, so that a statement that calls it
// opens and locks nothing else.
QStringList UFuncoesChave_DaTabela(const UFuncoesChave_Tabela &t, const QString &assinatura)
{
    const QString coluna = UFuncoesChave_Nome(t.coluna);
    QStringList l{
        QStringLiteral("CREATE FUNCTION `:schema`.%1(_quantos INT, _servidor VARCHAR(500), _servidores VARCHAR(500)) "
                       "RETURNS BIGINT(20)")
            .arg(UFuncoesChave_Nome(FuncaoChave(t.tabela))),
        // Declared as reading data, as before: a server with binary logging refuses to create a
        // function that says it modifies data for a user without the SUPER privilege, and what
        // it writes (a sequence) is this server's own, never replicated.
        QStringLiteral("  READS SQL DATA"),
        QStringLiteral("  COMMENT %1").arg(UFuncoesChave_Literal(assinatura)),
        QStringLiteral("BEGIN"),
        QStringLiteral("  DECLARE _idServ INT;"),
        QStringLiteral("  DECLARE _qtdeServ INT;"),
        QStringLiteral("  DECLARE _valores INT;"),
        QStringLiteral("  DECLARE _menor BIGINT;"),
        QStringLiteral("  DECLARE _maior BIGINT;"),
        QStringLiteral("  DECLARE _primeira BIGINT;"),
        QStringLiteral("  DECLARE _linha BIGINT;"),
        QStringLiteral("  DECLARE _pular BIGINT;"),
    };
    l << UFuncoesChave_Servidor();
    l << QStringList{
        QStringLiteral("  SET _quantos = GREATEST(COALESCE(_quantos, 1), 1);"),
        QStringLiteral("  SET _valores = _quantos * _qtdeServ;"),
        QStringLiteral("  IF _valores > 1000000 THEN"),
        QStringLiteral("    RETURN NULL;"),
        QStringLiteral("  END IF;"),
        QStringLiteral("  REPEAT"),
        // One value (one key on one server) without the table of numbers, which costs more to
        // open than the value itself.
        QStringLiteral("    IF _valores = 1 THEN"),
        QStringLiteral("      SET _menor = NEXTVAL(%1);").arg(UFuncoesChave_Nome(NomeSequenciaChave(t.tabela))),
        QStringLiteral("      SET _maior = _menor;"),
        QStringLiteral("    ELSE"),
        QStringLiteral("      SELECT MIN(v), MAX(v) INTO _menor, _maior"),
        QStringLiteral("        FROM (SELECT NEXTVAL(%1) AS v FROM seq_1_to_1000000 LIMIT _valores) AS valores;")
            .arg(UFuncoesChave_Nome(NomeSequenciaChave(t.tabela))),
        QStringLiteral("    END IF;"),
        QStringLiteral("    SET _primeira = _menor + MOD(MOD(_idServ - _menor, _qtdeServ) + _qtdeServ, _qtdeServ);"),
        QStringLiteral("    SET _linha = (SELECT MAX(%1) FROM %2);").arg(coluna, UFuncoesChave_Nome(t.tabela)),
        QStringLiteral("    IF _linha >= _primeira THEN"),
        QStringLiteral("      SET _pular = LEAST(_linha - _maior, 1000000);"),
        QStringLiteral("      IF _pular > 0 THEN"),
        QStringLiteral("        SELECT MAX(v) INTO _maior"),
        QStringLiteral("          FROM (SELECT NEXTVAL(%1) AS v FROM seq_1_to_1000000 LIMIT _pular) AS valores;")
            .arg(UFuncoesChave_Nome(NomeSequenciaChave(t.tabela))),
        QStringLiteral("      END IF;"),
        QStringLiteral("    END IF;"),
        QStringLiteral("  UNTIL _maior - _menor = _valores - 1 AND COALESCE(_linha < _primeira, 1)"),
        QStringLiteral("  END REPEAT;"),
        QStringLiteral("  RETURN _primeira;"),
        QStringLiteral("END"),
    };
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
        QStringLiteral("  DECLARE _servidor VARCHAR(500);"),
        QStringLiteral("  DECLARE _servidores VARCHAR(500);"),
        QStringLiteral("  DECLARE _idServ INT;"),
        QStringLiteral("  DECLARE _qtdeServ INT;"),
        QStringLiteral("  DECLARE _proximo BIGINT;"),
    };
    l << UFuncoesChave_Recuo(
        UFuncoesChave_PorTabela(
            tabelas,
            [](const UFuncoesChave_Tabela &t) {
                return QStringList{
                    QStringLiteral("RETURN %1(1, NULL, NULL);").arg(UFuncoesChave_Nome(FuncaoChave(t.tabela)))};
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
        QStringLiteral("  DECLARE _servidor VARCHAR(500);"),
        QStringLiteral("  DECLARE _servidores VARCHAR(500);"),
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
                return QStringList{QStringLiteral("SET _primeira = %1(_quantos, _servidor, _servidores);")
                                       .arg(UFuncoesChave_Nome(FuncaoChave(t.tabela)))};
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

// The step between the keys of one call of a table's key function: the number of servers, from
// its raw setting (NULL: read here).
QStringList UFuncoesChave_Passo(const QString &assinatura)
{
    QStringList l{
        QStringLiteral("CREATE FUNCTION `:schema`.`getIdPasso`(_servidores VARCHAR(500)) RETURNS INT"),
        QStringLiteral("  READS SQL DATA"),
        QStringLiteral("  COMMENT %1").arg(UFuncoesChave_Literal(assinatura)),
        QStringLiteral("BEGIN"),
        QStringLiteral("  DECLARE _servidor VARCHAR(500);"),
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

namespace {

// The key trigger of a table: a row inserted without a key (NULL or 0, as its auto-increment took
// them) gets the next key of the table's sequence; a key given (a row replayed from another
// server, or keyed by the key functions before) stays. Unqualified, as the stock triggers: run
// with the target as current database. Made or made again in one statement.
QStringList UFuncoesChave_Trigger(const UFuncoesChave_Tabela &t)
{
    const QString coluna = QStringLiteral("NEW.") + UFuncoesChave_Nome(t.coluna);
    return {QStringLiteral("CREATE OR REPLACE DEFINER = CURRENT_USER TRIGGER %1 BEFORE INSERT ON %2")
                .arg(UFuncoesChave_Nome(NomeTriggerChave(t.tabela)), UFuncoesChave_Nome(t.tabela)),
            QStringLiteral("FOR EACH ROW"),
            QStringLiteral("BEGIN"),
            QStringLiteral("  IF COALESCE(%1, 0) = 0 THEN").arg(coluna),
            QStringLiteral("    SET %1 = %2(1, NULL, NULL);").arg(coluna, UFuncoesChave_Nome(FuncaoChave(t.tabela))),
            QStringLiteral("  END IF;"),
            QStringLiteral("END")};
}

} // namespace

QString NomeSequenciaChave(const QString &tabela)
{
    return SequenciaChave(tabela);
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

QList<QList<TExtras>> ExtrasChaves(const QList<TTabela> &modelo)
{
    const QList<UFuncoesChave_Tabela> tabelas = UFuncoesChave_Tabelas(modelo);
    const QString assinatura = UFuncoesChave_Assinatura(tabelas);
    // Made again together, whenever one of them is not of this generation and list of tables, or
    // the recorded version of the key functions is another.
    TExtras funcoes{
        .Nome = QStringLiteral("CRIANDO FUNCOES DE CHAVES"),
        .OrdemExecucao = oePorUltimo,
        .SQLConsulta = {QStringLiteral("SELECT IF(COUNT(*) = %1, 0, 1) AS refazer").arg(tabelas.size() + 4),
                        QStringLiteral("FROM information_schema.ROUTINES"),
                        QStringLiteral("WHERE ROUTINE_SCHEMA = ':schema'"),
                        QStringLiteral("  AND ROUTINE_COMMENT = %1").arg(UFuncoesChave_Literal(assinatura)),
                        QStringLiteral("  AND COALESCE((SELECT valor FROM `:schema`.`configuracoes`"),
                        QStringLiteral("               WHERE grupo = 'MYSQL' AND chave = 'VERSAO_GETID'), '') = '%1'")
                            .arg(QLatin1String(UFuncoesChave_Versao))},
        .CampoRetConsulta = QStringLiteral("refazer"),
        .Igualdade = QStringLiteral("1"),
    };
    // The procedure of the sequences of a key table's time goes: the sequences' own extra makes it
    // for its run alone.
    funcoes.AddSQLExecucao({QStringLiteral("DROP PROCEDURE IF EXISTS `:schema`.`criarSequenciaChave`")});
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
    // The key triggers call the functions: made again with them (a table's trigger whose check
    // already found it, before this extra ran, would keep calling a function of before).
    for (const UFuncoesChave_Tabela &t : tabelas) {
        funcoes.AddSQLExecucao(UFuncoesChave_Trigger(t));
    }
    funcoes.AddSQLExecucao({QStringLiteral("UPDATE `:schema`.`configuracoes`"),
                            QStringLiteral("SET valor = '%1'").arg(QLatin1String(UFuncoesChave_Versao)),
                            QStringLiteral("WHERE grupo = 'MYSQL'"), QStringLiteral("  AND chave = 'VERSAO_GETID'")});
    // Every missing sequence, made by a procedure that lives for this run alone: it builds its
    // statement at run time, which a database that is backed up and restored must not hold. It
    // makes a sequence only where none is, so it is called for every table.
    QStringList nomes;
    for (const UFuncoesChave_Tabela &t : tabelas) {
        nomes << UFuncoesChave_Literal(NomeSequenciaChave(t.tabela));
    }
    TExtras sequencias{
        .Nome = QStringLiteral("CRIANDO SEQUENCIAS DE CHAVES"),
        .OrdemExecucao = oePorUltimo,
        .SQLConsulta = {QStringLiteral("SELECT IF(COUNT(*) = %1, 0, 1) AS faltam").arg(tabelas.size()),
                        QStringLiteral("FROM information_schema.TABLES"),
                        QStringLiteral("WHERE TABLE_SCHEMA = ':schema'"),
                        QStringLiteral("  AND TABLE_TYPE = 'SEQUENCE'"),
                        QStringLiteral("  AND TABLE_NAME IN (%1)").arg(nomes.join(QStringLiteral(", ")))},
        .CampoRetConsulta = QStringLiteral("faltam"),
        .Igualdade = QStringLiteral("1"),
    };
    sequencias.AddSQLExecucao({QStringLiteral("DROP PROCEDURE IF EXISTS `:schema`.`criarSequenciaChave`")});
    sequencias.AddSQLExecucao(UFuncoesChave_Procedimento(assinatura));
    for (const UFuncoesChave_Tabela &t : tabelas) {
        sequencias.AddSQLExecucao({QStringLiteral("CALL `:schema`.`criarSequenciaChave`(%1, %2)")
                                       .arg(UFuncoesChave_Literal(t.tabela), UFuncoesChave_Literal(t.coluna))});
    }
    sequencias.AddSQLExecucao({QStringLiteral("DROP PROCEDURE `:schema`.`criarSequenciaChave`")});
    QList<TExtras> extras;
    if (!tabelas.isEmpty()) {
        extras << sequencias;
    }
    for (const UFuncoesChave_Tabela &t : tabelas) {
        extras << TExtras{
            .Nome = QStringLiteral("Trigger ") + NomeTriggerChave(t.tabela),
            .OrdemExecucao = oePorUltimo,
            .SQLConsulta = DefConsultaQtdeTrigger(NomeTriggerChave(t.tabela), t.tabela),
            .CampoRetConsulta = QStringLiteral("qtde"),
            .Igualdade = QStringLiteral("0"),
            .SQLsExecucao = {UFuncoesChave_Trigger(t)},
        };
    }
    return {{funcoes}, extras};
}
