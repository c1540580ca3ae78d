// What the tests of the table-definition groups share: a schema of their own on the test
// server, a model built from group functions, the statements a migration executed, a
// connection to the schema for fixtures and checks, and the catalogue reads they compare.
#pragma once

#include "TestDatabase.h"
#include "database/UDB.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QStringLiteral(" | ")).toStdString() << '}';
}
QT_END_NAMESPACE

// The tables of other groups that these groups point to, with just their keys, until those
// groups are part of the model.
inline void DefMestresProvisorios(TDB &db)
{
    struct Mestre
    {
        const char *tabela;
        TCampo chave;
    };
    const Mestre mestres[] = {
        {"acesso_operadores", {"idOperador", tpInteger, 0, 0, AutoInc, Unsigned, "", PK}},
        {"aidfs", {"idAidf", tpInteger, 0, 0, AutoInc, Unsigned, "", PK}},
        {"cidades", {"codCidade", tpString, 7, 0, NaoNulo, Signed, "", PK}},
        {"pessoas", {"idPessoa", tpInteger, 0, 0, AutoInc, Unsigned, "", PK}},
        {"produtos", {"idProduto", tpBigInt, 0, 0, AutoInc, Unsigned, "", PK}},
        {"movimentacao", {"idMovimentacao", tpBigInt, 0, 0, AutoInc, Unsigned, "", PK}},
        {"itens_vendas", {"idVendaItem", tpBigInt, 0, 0, AutoInc, Unsigned, "", PK}},
    };
    for (const Mestre &m : mestres) {
        db.AddTabela(TTabela{.Nome = m.tabela, .Versao = 1, .Campos = {m.chave}});
    }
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

class TDefGrupoTeste : public ::testing::Test
{
protected:
    using TGrupo = std::function<void(TDB &)>;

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
        if (QSqlDatabase::contains(nomeConexao())) {
            QSqlDatabase::database(nomeConexao(), false).close();
        }
        if (TestDb::Available()) {
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
        }
    }

    std::unique_ptr<TDB> Modelo(std::initializer_list<TGrupo> grupos)
    {
        auto db = std::make_unique<TDB>();
        const TestDb::Params &p = TestDb::Connection();
        db->Nome = schema;
        db->Host = p.host;
        db->Porta = p.port;
        db->Usuario = p.user;
        db->Senha = p.password;
        db->Eventos.Comando = [this](TTipoComando tipo, const QString &sql) {
            if (tipo == tcExecucao) {
                executados << sql;
            }
        };
        for (const TGrupo &g : grupos) {
            g(*db);
        }
        return db;
    }

    void Migrar(TDB &db)
    {
        executados.clear();
        db.CriarDB();
    }

    // An empty schema for fixtures of older shapes, written before the first migration.
    void RecriarSchema()
    {
        if (QSqlDatabase::contains(nomeConexao())) {
            QSqlDatabase::database(nomeConexao(), false).close();
        }
        TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
        TestDb::Exec(
            QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(schema));
    }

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
    void Exec(const QStringList &sqls)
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
    QString Texto(const QString &sql)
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

    // Names of the schema's tables among `tabelas`, sorted.
    QStringList TabelasCriadas(const QStringList &tabelas)
    {
        QStringList criadas;
        for (const QString &t : tabelas) {
            if (!Texto(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' "
                                      "AND TABLE_NAME = '%2'")
                           .arg(schema, t))
                     .isEmpty()) {
                criadas << t;
            }
        }
        criadas.sort();
        return criadas;
    }
    QString Colunas(const QString &tabela)
    {
        return Texto(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM "
                                    "information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2'")
                         .arg(schema, tabela));
    }
    QString ChavePrimaria(const QString &tabela)
    {
        return Texto(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                                    "information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2' "
                                    "AND INDEX_NAME = 'PRIMARY'")
                         .arg(schema, tabela));
    }
    // "type nullable default extra comment" of one column, as the catalogue shows it.
    QString Coluna(const QString &tabela, const QString &coluna)
    {
        return Texto(QStringLiteral("SELECT COLUMN_TYPE, IS_NULLABLE, COALESCE(COLUMN_DEFAULT, 'NULL'), EXTRA, "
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
            EXPECT_EQ(QString::fromUtf8(c.esperado), Texto(QString::fromUtf8(c.consulta)));
            ASSERT_TRUE(db.rollback());
        }
    }

    // Each case on a schema of its own; a second migration afterwards executes nothing.
    template <size_t N>
    void ConferirAtualizacoes(const TCasoAtualizacao (&casos)[N], std::initializer_list<TGrupo> grupos)
    {
        for (const TCasoAtualizacao &c : casos) {
            SCOPED_TRACE(c.nome);
            RecriarSchema();
            Exec(c.formaAntiga);
            auto db = Modelo(grupos);
            Migrar(*db);
            EXPECT_EQ(QString::fromUtf8(c.esperado), Texto(QString::fromUtf8(c.consulta)));
            EXPECT_EQ(QString::fromUtf8(c.chave), ChavePrimaria(c.tabela));
            EXPECT_EQ(QString::fromUtf8(c.definicaoColuna), Coluna(c.tabela, c.coluna));
            QStringList chaves;
            for (const QString &fk : ChavesEstrangeiras({c.tabela})) {
                chaves << fk.section(QLatin1Char(' '), 1, 1);
            }
            EXPECT_EQ(c.chavesEstrangeiras, chaves);
            auto outro = Modelo(grupos);
            Migrar(*outro);
            EXPECT_EQ(QStringList(), executados);
        }
    }

    QTemporaryDir home;
    QString schema;
    QStringList executados;

private:
    QString nomeConexao() const { return QStringLiteral("def_") + schema; }
};
