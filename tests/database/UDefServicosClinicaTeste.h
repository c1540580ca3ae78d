// Shared by the tests of the services, transport, clinic and process groups: the whole model
// (their keys point into most other groups), a connection to the test schema for rows and
// checks, catalogue reads, and the runners of delete and upgrade case tables.
#pragma once

#include "UDefGrupoTeste.h"
#include "database/UDefGrupoClinica.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoEstoque.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoMovimentacao.h"
#include "database/UDefGrupoPessoas.h"
#include "database/UDefGrupoProcessos.h"
#include "database/UDefGrupoProdutos.h"
#include "database/UDefGrupoServicos.h"
#include "database/UDefGrupoSistema.h"
#include "database/UDefGrupoTransporte.h"
#include "database/UDefGrupoVendas.h"

#include <QSqlDatabase>

// Every group, in the order of the database definition.
inline void DefTodosOsGrupos(TDB &db)
{
    DefGrupoSistema(db);
    DefGrupoEmpresa(db);
    DefGrupoPessoas(db);
    DefGrupoProdutos(db);
    DefGrupoEstoque(db);
    DefGrupoMovimentacao(db);
    DefGrupoVendas(db);
    DefGrupoFinanceiro(db);
    DefGrupoServicos(db);
    DefGrupoTransporte(db);
    DefGrupoClinica(db);
    DefGrupoProcessos(db);
}

// One delete against the rows of a test: whether the server refuses it, and what a query
// shows afterwards.
struct TCasoExclusao
{
    const char *nome;
    const char *exclusao;
    bool recusada;
    const char *consulta;
    const char *esperado;
};

// A table in an older shape with its rows, brought to the model by a migration: the rows it
// must keep, its primary key and one column as the catalogue shows them afterwards, and the
// foreign keys it holds.
struct TCasoAtualizacao
{
    const char *nome;
    QStringList formaAntiga; // statements that build the old shape and its rows
    const char *consulta;
    const char *esperado;
    const char *tabela;
    const char *chave;
    const char *coluna;
    const char *definicaoColuna; // as Coluna() gives it
    QStringList chavesEstrangeiras;
};

// A table as the catalogue shows it: primary key and column names in order.
struct TCasoTabela
{
    const char *tabela;
    const char *chave;
    const char *colunas;
};

// One column as Coluna() gives it.
struct TCasoColuna
{
    const char *tabela;
    const char *coluna;
    const char *esperado;
};

// A query and the row it must give.
struct TCasoConsulta
{
    const char *consulta;
    const char *esperado;
};

// A table's place in the change journal of synchronised mode: its priority (0: never
// journalled) and, for a journalled table, an insert whose journal row must carry it.
struct TCasoPrioridade
{
    const char *tabela;
    int prioridade;
    const char *insercao; // may be null
};

class TDefServicosClinicaTeste : public UDefGrupoTeste
{
protected:
    void TearDown() override
    {
        fecharConexao();
        UDefGrupoTeste::TearDown();
    }

    std::unique_ptr<TDB> ModeloCompleto() { return Modelo({DefTodosOsGrupos}); }

    // An empty schema for fixtures of older shapes, written before the first migration.
    void RecriarSchema()
    {
        fecharConexao();
        TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
        TestDb::Exec(
            QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(schema));
    }

    // A connection whose default database is the test schema, so that rows and checks name
    // tables plainly.
    QSqlDatabase Conexao()
    {
        QSqlDatabase db = QSqlDatabase::contains(nomeConexao())
                              ? QSqlDatabase::database(nomeConexao(), false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nomeConexao());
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
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
            TestDb::ConfigureConnection(db);
        }
        return db;
    }

    // Runs the statements on the schema; the test fails on the first error.
    void Executar(const QStringList &sqls)
    {
        QSqlDatabase db = Conexao();
        for (const QString &sql : sqls) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << "\n" << q.lastError().text().toStdString();
        }
    }
    // The server's error code of the statement, empty when it succeeded.
    QString Erro(const QString &sql)
    {
        QSqlQuery q(Conexao());
        return q.exec(sql) ? QString() : q.lastError().nativeErrorCode();
    }
    // The first row's columns joined by blanks (NULL as "NULL"); empty without a row.
    QString Linha(const QString &sql)
    {
        QSqlQuery q(Conexao());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision); // decimals as the server prints them
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << "\n" << q.lastError().text().toStdString();
        if (!q.next()) {
            return QString();
        }
        QStringList valores;
        for (int i = 0; i < q.record().count(); ++i) {
            valores << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
        }
        return valores.join(QLatin1Char(' '));
    }

    // Those of `tabelas` that the schema holds, sorted.
    QStringList TabelasCriadas(const QStringList &tabelas)
    {
        QStringList criadas;
        for (const QString &t : tabelas) {
            if (!Linha(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' "
                                      "AND TABLE_NAME = '%2'")
                           .arg(schema, t))
                     .isEmpty()) {
                criadas << t;
            }
        }
        criadas.sort();
        return criadas;
    }
    QString NomesColunas(const QString &tabela)
    {
        return Linha(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM "
                                    "information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2'")
                         .arg(schema, tabela));
    }
    QString ChavePrimaria(const QString &tabela)
    {
        return Linha(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                                    "information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2' "
                                    "AND INDEX_NAME = 'PRIMARY'")
                         .arg(schema, tabela));
    }
    // "type nullable default extra comment" of one column, as the catalogue shows it.
    QString Coluna(const QString &tabela, const QString &coluna)
    {
        return Linha(QStringLiteral("SELECT COLUMN_TYPE, IS_NULLABLE, COALESCE(COLUMN_DEFAULT, 'NULL'), EXTRA, "
                                    "COLUMN_COMMENT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
                                    "AND TABLE_NAME = '%2' AND COLUMN_NAME = '%3'")
                         .arg(schema, tabela, coluna))
            .trimmed();
    }
    // "table name master delete-rule update-rule (detail=master, ...)" of the foreign keys held
    // by `tabelas`, sorted.
    QStringList ChavesEstrangeiras(const QStringList &tabelas)
    {
        QStringList chaves;
        for (const QString &t : tabelas) {
            QSqlQuery q(Conexao());
            const QString sql =
                QStringLiteral(
                    "SELECT r.TABLE_NAME, r.CONSTRAINT_NAME, r.REFERENCED_TABLE_NAME, r.DELETE_RULE, "
                    "r.UPDATE_RULE, (SELECT GROUP_CONCAT(CONCAT(k.COLUMN_NAME, '=', k.REFERENCED_COLUMN_NAME) "
                    "ORDER BY k.ORDINAL_POSITION) FROM information_schema.KEY_COLUMN_USAGE k WHERE "
                    "k.CONSTRAINT_SCHEMA = r.CONSTRAINT_SCHEMA AND k.TABLE_NAME = r.TABLE_NAME AND "
                    "k.CONSTRAINT_NAME = r.CONSTRAINT_NAME) FROM information_schema.REFERENTIAL_CONSTRAINTS r "
                    "WHERE r.CONSTRAINT_SCHEMA = '%1' AND r.TABLE_NAME = '%2'")
                    .arg(schema, t);
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
            while (q.next()) {
                chaves << QStringLiteral("%1 %2 %3 %4 %5 (%6)")
                              .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                   q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
            }
        }
        chaves.sort();
        return chaves;
    }

    template <size_t N> void ConferirTabelas(const TCasoTabela (&casos)[N])
    {
        for (const TCasoTabela &c : casos) {
            SCOPED_TRACE(c.tabela);
            EXPECT_EQ(QString::fromUtf8(c.colunas), NomesColunas(c.tabela));
            EXPECT_EQ(QString::fromUtf8(c.chave), ChavePrimaria(c.tabela));
        }
    }
    template <size_t N> void ConferirColunas(const TCasoColuna (&casos)[N])
    {
        for (const TCasoColuna &c : casos) {
            EXPECT_EQ(QString::fromUtf8(c.esperado), Coluna(c.tabela, c.coluna)) << c.tabela << "." << c.coluna;
        }
    }

    template <size_t N> void ConferirConsultas(const TCasoConsulta (&casos)[N])
    {
        for (const TCasoConsulta &c : casos) {
            EXPECT_EQ(QString::fromUtf8(c.esperado), Linha(QString::fromUtf8(c.consulta))) << c.consulta;
        }
    }

    // A migration of the whole model, then a second one that must execute nothing.
    void MigrarDuasVezes()
    {
        auto db = ModeloCompleto();
        Migrar(*db);
        EXPECT_FALSE(executados.isEmpty());
        auto outro = ModeloCompleto();
        Migrar(*outro);
        EXPECT_EQ(QStringList(), executados);
    }

    // Runs each case in a transaction of its own, rolled back afterwards, so that every case
    // starts from the same rows.
    template <size_t N> void ConferirExclusoes(const TCasoExclusao (&casos)[N])
    {
        QSqlDatabase db = Conexao();
        for (const TCasoExclusao &c : casos) {
            SCOPED_TRACE(c.nome);
            ASSERT_TRUE(db.transaction());
            // 1451: a row that other rows point to cannot be deleted.
            EXPECT_EQ(c.recusada ? QStringLiteral("1451") : QString(), Erro(QString::fromUtf8(c.exclusao)));
            EXPECT_EQ(QString::fromUtf8(c.esperado), Linha(QString::fromUtf8(c.consulta)));
            ASSERT_TRUE(db.rollback());
        }
    }

    // Each case on a schema of its own, migrated to the whole model; a second migration
    // afterwards executes nothing.
    template <size_t N> void ConferirAtualizacoes(const TCasoAtualizacao (&casos)[N])
    {
        for (const TCasoAtualizacao &c : casos) {
            SCOPED_TRACE(c.nome);
            RecriarSchema();
            Executar(c.formaAntiga);
            MigrarDuasVezes();
            EXPECT_EQ(QString::fromUtf8(c.esperado), Linha(QString::fromUtf8(c.consulta)));
            EXPECT_EQ(QString::fromUtf8(c.chave), ChavePrimaria(c.tabela));
            EXPECT_EQ(QString::fromUtf8(c.definicaoColuna), Coluna(c.tabela, c.coluna));
            QStringList chaves;
            for (const QString &fk : ChavesEstrangeiras({c.tabela})) {
                chaves << fk.section(QLatin1Char(' '), 1, 1);
            }
            EXPECT_EQ(c.chavesEstrangeiras, chaves);
        }
    }

    // The whole model in synchronised mode: a journalled table has its three triggers (besides the
    // key trigger of every keyed table), which write its priority into the journal; a table of
    // priority 0 has none; once the versions are recorded a second migration executes nothing.
    template <size_t N> void ConferirPrioridades(const TCasoPrioridade (&casos)[N])
    {
        auto db = Modelo({DefTodosOsGrupos}, true);
        Migrar(*db);
        GravarVersoes(*db);
        for (const TCasoPrioridade &c : casos) {
            SCOPED_TRACE(c.tabela);
            EXPECT_EQ(QString::number(c.prioridade > 0 ? 3 : 0),
                      Linha(QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE "
                                           "TRIGGER_SCHEMA = '%1' AND EVENT_OBJECT_TABLE = '%2' AND TRIGGER_NAME "
                                           "NOT LIKE '%\\_before\\_insert\\_tr'")
                                .arg(schema, c.tabela)));
            if (c.insercao) {
                ASSERT_NO_FATAL_FAILURE(Executar({QString::fromUtf8(c.insercao)}));
                EXPECT_EQ(
                    c.prioridade > 0 ? QStringLiteral("%1 0").arg(c.prioridade) : QString(),
                    Linha(QStringLiteral("SELECT ordem, transacao FROM sql_sync WHERE tabela = '%1'").arg(c.tabela)));
            }
        }
        auto outro = Modelo({DefTodosOsGrupos}, true);
        Migrar(*outro);
        EXPECT_EQ(QStringList(), executados);
    }

private:
    QString nomeConexao() const { return QStringLiteral("def_") + schema; }
    void fecharConexao()
    {
        if (QSqlDatabase::contains(nomeConexao())) {
            QSqlDatabase::database(nomeConexao(), false).close();
        }
    }
};
