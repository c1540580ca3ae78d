// What the tests of the table groups share: a schema of their own on the test server, a model
// built from chosen groups, the statements a migration ran, and reads of the catalogue.
#pragma once

#include "TestDatabase.h"
#include "core/Exception.h"
#include "database/UDB.h"
#include "database/UTriggers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include "ImpressaoQt.h"

QT_BEGIN_NAMESPACE
QT_END_NAMESPACE

using TDefGrupo = std::function<void(TDB &)>;

class UDefGrupoTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestDb::Available()) {
            return;
        }
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        schema = TestDb::Connection().database.toLower() + QStringLiteral("_def");
        TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
    }
    void TearDown() override
    {
        if (TestDb::Available()) {
            TestDb::Exec(QStringLiteral("SET @exec_trigger = NULL"));
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
        }
    }

    // The groups in the order given; with `sincronizar` the journal triggers of CriarExtraTriggers.
    std::unique_ptr<TDB> Modelo(const QList<TDefGrupo> &grupos, bool sincronizar = false)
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
        for (const TDefGrupo &g : grupos) {
            g(*db);
        }
        return db;
    }

    void Migrar(TDB &db)
    {
        executados.clear();
        db.CriarDB();
    }

    // Records the versions as the definition driver does at the end of a migration, so that
    // a second migration finds the journal triggers in place.
    void GravarVersoes(const TDB &db)
    {
        for (const TTabela &t : db.Tabelas()) {
            TestDb::Exec(QStringLiteral("REPLACE INTO `%1`.configuracoes (grupo, chave, valor) "
                                        "VALUES ('MYSQL', 'VERSAO_BD_%2', '%3')")
                             .arg(schema, t.Nome.toUpper())
                             .arg(int(t.Versao)));
        }
        TestDb::Exec(QStringLiteral("REPLACE INTO `%1`.configuracoes (grupo, chave, valor) "
                                    "VALUES ('MYSQL', 'VERSAO_BD', '%2')")
                         .arg(schema)
                         .arg(db.VersaoBD()));
    }

    // The first value of the query, as text; "%1" stands for the schema.
    QString Texto(const QString &sql)
    {
        QSqlQuery q(TestDb::Database());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision); // decimals as the server prints them
        const QString s = comSchema(sql);
        EXPECT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0).toString() : QString();
    }

    QStringList Linhas(const QString &sql)
    {
        QSqlQuery q(TestDb::Database());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision); // decimals as the server prints them
        const QString s = comSchema(sql);
        EXPECT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
        QStringList linhas;
        while (q.next()) {
            QStringList campos;
            for (int i = 0; i < q.record().count(); ++i) {
                campos << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            }
            linhas << campos.join(QLatin1Char('|'));
        }
        return linhas;
    }

    void Exec(const QString &sql) { TestDb::Exec(comSchema(sql)); }
    QString comSchema(const QString &sql) const { return sql.contains(QLatin1String("%1")) ? sql.arg(schema) : sql; }

    // "name type null default key" of every column of a table, in column order.
    QStringList Colunas(const QString &tabela)
    {
        return Linhas(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COALESCE(COLUMN_DEFAULT, ''), "
                                     "COLUMN_KEY, EXTRA FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
                                     "AND TABLE_NAME = '") +
                      tabela + QStringLiteral("' ORDER BY ORDINAL_POSITION"));
    }

    // The table's columns stand in the database in the model's order, with the model's key.
    void ConfereColunasEChave(const TTabela &t)
    {
        QStringList nomes;
        for (const TCampo &c : t.Campos) {
            nomes << c.Nome;
        }
        EXPECT_EQ(nomes.join(','), Texto("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM "
                                         "information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = '" +
                                         t.Nome + "'"))
            << t.Nome.toStdString();
        EXPECT_EQ(t.CamposChave().join(','),
                  Texto("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM information_schema.STATISTICS "
                        "WHERE TABLE_SCHEMA = '%1' AND INDEX_NAME = 'PRIMARY' AND TABLE_NAME = '" +
                        t.Nome + "'"))
            << t.Nome.toStdString();
    }

    QTemporaryDir home;
    QString schema;
    QStringList executados;
};

// The table that arquivos points to, from another group; enough for its foreign key.
inline void DefProcessosHistoricoMinima(TDB &db)
{
    db.AddTabela(TTabela{.Nome = "processos_historico",
                         .Versao = 1,
                         .Campos = {{"idProcessoHistorico", tpBigInt, 0, 0, AutoInc, Unsigned, "", PK}}});
}
