// A database of its own for the tests of the products, stock and movement tables: the model
// of the groups up to movements with the journal triggers of synchronised mode, the migration
// with the statements it ran, and a connection to the migrated database.
#pragma once

#include "TestDatabase.h"
#include "UDefGrupoTeste.h"
#include "database/UDB.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoMovimentacao.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoSistema.h"
#include "database/UTriggers.h"
#include "database/UTriggersEstoque.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace EsquemaEstoqueTeste {

class Esquema
{
public:
    Esquema()
    {
        // A name of its own for each fixture, so that a schema the server could not remove
        // completely never stands in the next test's way.
        static int serial = 0;
        schema = TestDb::Connection().database.toLower() + QStringLiteral("_est") + QString::number(++serial);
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
        db->GeradorTriggers = CriarExtraTriggers;
        db->Eventos.Comando = [this](TTipoComando tipo, const QString &sql) {
            if (tipo == tcExecucao) {
                executados << sql;
            }
        };
        DefGrupoSistema(*db);
        DefGrupoEmpresa(*db);
        DefGrupoPessoas(*db);
        DefProcessosHistoricoMinima(*db); // arquivos points to it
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
        GravarVersoes(*db);
    }

    // The version records that the definition driver writes at the end of a migration, with
    // the triggers suspended as they are then; the journal triggers are created when they are
    // missing.
    void GravarVersoes(const TDB &db)
    {
        Exec(QStringLiteral("SET @exec_trigger = 0"));
        for (const TTabela &t : db.Tabelas()) {
            Exec(QStringLiteral(
                     "REPLACE INTO configuracoes (grupo, chave, valor) VALUES ('MYSQL', 'VERSAO_BD_%1', '%2')")
                     .arg(t.Nome.toUpper())
                     .arg(int(t.Versao)));
        }
        Exec(QStringLiteral("REPLACE INTO configuracoes (grupo, chave, valor) VALUES ('MYSQL', 'VERSAO_BD', '%1')")
                 .arg(db.VersaoBD()));
        Exec(QStringLiteral("SET @exec_trigger = NULL"));
        Fechar();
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

// A fixture with a fresh Esquema per test; Base is ::testing::Test or TestWithParam<...>.
template <class Base = ::testing::Test> class Fixture : public Base
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        esquema = std::make_unique<Esquema>();
    }
    void TearDown() override { esquema.reset(); }
    std::unique_ptr<Esquema> esquema;
};

} // namespace EsquemaEstoqueTeste
