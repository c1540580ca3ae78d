// A database of its own for the tests of the products, stock and movement tables: the model
// of the three groups with a stand-in for the tables and the key function they point to, the
// migration with the statements it ran, and a connection to the migrated database.
#pragma once

#include "TestDatabase.h"
#include "database/UDB.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoMovimentacao.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UTriggersEstoque.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace EsquemaEstoqueTeste {

// The settings, operation codes, persons and journal tables and the key function, as far as
// these tables use them.
inline void DefApoio(TDB &db)
{
    // clang-format off
    db.AddTabela(TTabela{
        .Nome = "configuracoes",
        .Versao = 2,
        .Campos = {
            {"grupo", tpString, 50,  0, NaoNulo, Signed, "", PK},
            {"chave", tpString, 50,  0, NaoNulo, Signed, "", PK},
            {"valor", tpString, 500, 0, NaoNulo},
        },
    });
    db.AddTabela(TTabela{
        .Nome = "cfops",
        .Versao = 1,
        .Campos = {
            {"codCfop", tpString,  4, 0, NaoNulo, Signed, "", PK},
            {"estoque", tpInteger, 0, 0, Nulo,    Signed, "0"},
        },
    });
    db.AddTabela(TTabela{
        .Nome = "pessoas",
        .Versao = 5,
        .Campos = {
            {"idPessoa", tpInteger, 0,  0, AutoInc, Unsigned, "", PK},
            {"nome",     tpString,  50, 0, Nulo},
        },
    });
    db.AddTabela(TTabela{
        .Nome = "sql_sync",
        .Versao = 3,
        .Campos = {
            {"idSqlSync", tpBigInt,      0,    0, AutoInc, Unsigned, "", PK},
            {"ordem",     tpInteger,     0,    0, NaoNulo, Unsigned},
            {"alterado",  tpTimeStampUp, 0,    0, Nulo},
            {"tabela",    tpString,      100,  0, NaoNulo},
            {"transacao", tpInteger,     0,    0, NaoNulo, Unsigned},
            {"versao",    tpInteger,     0,    0, NaoNulo, Unsigned},
            {"sql",       tpText,        0,    0, NaoNulo},
        },
    });
    // clang-format on
    db.AddExtra(TExtras{
        .OrdemExecucao = oeDepoisDasFK,
        .SQLConsulta = {"SELECT COUNT(*) AS qtde FROM information_schema.ROUTINES",
                        "WHERE ROUTINE_SCHEMA = ':schema' AND SPECIFIC_NAME = 'getId'"},
        .CampoRetConsulta = "qtde",
        .Igualdade = "0",
        .SQLsExecucao = {{
            "CREATE FUNCTION `:schema`.`getId`(_tabela VARCHAR(100)) RETURNS BIGINT(20) READS SQL DATA",
            "BEGIN",
            "  DECLARE _idServ TINYINT;",
            "  DECLARE _qtdeServ TINYINT;",
            "  DECLARE _id BIGINT;",
            "  SET _idServ = COALESCE((SELECT valor FROM configuracoes WHERE grupo = 'MYSQL' AND chave = 'IDSERV'), "
            "1);",
            "  SET _qtdeServ = COALESCE((SELECT valor FROM configuracoes WHERE grupo = 'MYSQL' AND chave = "
            "'QTDESERV'), 1);",
            "  SET _id = (SELECT AUTO_INCREMENT FROM information_schema.TABLES",
            "             WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = _tabela);",
            "  WHILE MOD(_id - _idServ, _qtdeServ) <> 0 DO",
            "    SET _id = _id + 1;",
            "  END WHILE;",
            "  RETURN _id;",
            "END",
        }},
    });
}

// Stand-in journal-trigger generator: the three triggers of a table holding only the table's
// own lines, as the synchronised model hands them over.
inline TExtras GeradorTriggersTeste(const TTabela &t, int, TSincronizacao, const TSQL *sql)
{
    TExtras extra{.Nome = "Triggers da tabela " + t.Nome, .OrdemExecucao = oeDepoisDasFK};
    const TSQL vazio;
    const QList<TExtras> criar = ExtrasTriggersEstoque(t.Nome, sql ? *sql : vazio, true);
    for (const TExtras &e : criar) {
        extra.SQLsExecucao << e.SQLsExecucao;
    }
    extra.SQLConsulta = {"SELECT COUNT(*) AS qtde FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ':schema'",
                         "AND EVENT_OBJECT_TABLE = '" + t.Nome + "'"};
    extra.CampoRetConsulta = "qtde";
    extra.Igualdade = "0";
    return extra;
}

class Esquema
{
public:
    Esquema()
    {
        schema = TestDb::Connection().database.toLower() + QStringLiteral("_est");
        Recriar();
    }
    ~Esquema()
    {
        Fechar();
        TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
    }

    // Drops and creates the database empty (for fixtures of an older shape).
    void Recriar()
    {
        Fechar();
        TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
        TestDb::Exec(
            QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(schema));
    }

    std::unique_ptr<TDB> Modelo(bool sincronizar)
    {
        auto db = std::make_unique<TDB>();
        const TestDb::Params &p = TestDb::Connection();
        db->Nome = schema;
        db->Host = p.host;
        db->Porta = p.port;
        db->Usuario = p.user;
        db->Senha = p.password;
        db->Sincronizar = sincronizar;
        db->GeradorTriggers = GeradorTriggersTeste;
        db->Eventos.Comando = [this](TTipoComando tipo, const QString &sql) {
            if (tipo == tcExecucao) {
                executados << sql;
            }
        };
        DefApoio(*db);
        DefGrupoProdutos(*db);
        DefGrupoEstoque(*db);
        DefGrupoMovimentacao(*db);
        return db;
    }

    void Migrar(bool sincronizar)
    {
        Fechar();
        auto db = Modelo(sincronizar);
        executados.clear();
        db->CriarDB();
    }

    QSqlDatabase Db()
    {
        const QString nome = QStringLiteral("esquema_estoque");
        QSqlDatabase db = QSqlDatabase::contains(nome) ? QSqlDatabase::database(nome, false)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nome);
        if (!db.isOpen()) {
            const TestDb::Params &p = TestDb::Connection();
            db.setHostName(p.host);
            db.setPort(p.port);
            db.setUserName(p.user);
            db.setPassword(p.password);
            db.setDatabaseName(schema);
            if (!p.socket.isEmpty()) {
                db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + p.socket);
            }
            if (db.open()) {
                TestDb::ConfigureConnection(db);
            }
        }
        return db;
    }

    void Fechar()
    {
        if (QSqlDatabase::contains(QStringLiteral("esquema_estoque"))) {
            QSqlDatabase::database(QStringLiteral("esquema_estoque"), false).close();
        }
    }

    bool Exec(const QString &sql)
    {
        QSqlQuery q(Db());
        const bool ok = q.exec(sql);
        EXPECT_TRUE(ok) << sql.toStdString() << "\n" << q.lastError().text().toStdString();
        return ok;
    }

    // The first column of the first row as text ("" when there is none); decimals as the
    // server prints them.
    QString Texto(const QString &sql)
    {
        QSqlQuery q(Db());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << "\n" << q.lastError().text().toStdString();
        return q.next() ? q.value(0).toString() : QString();
    }

    QString Catalogo(const QString &sql) { return Texto(QString(sql).replace(QStringLiteral(":schema"), schema)); }

    QString schema;
    QStringList executados;
};

} // namespace EsquemaEstoqueTeste
