// Shared by the tests of the sales and finance groups: a model of both groups with the tables
// they point to, migrated into a database of its own, and small readers of the server's answers.
#pragma once

#include "TestDatabase.h"
#include "database/UDB.h"
#include "database/UDefGrupoFinanceiro.h"
#include "database/UDefGrupoVendas.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QStringLiteral("\n---\n")).toStdString() << '}';
}
QT_END_NAMESPACE

// Stand-ins for the tables of other groups that these groups' keys point to: only their keys.
inline void DefDependenciasVendasFinanceiro(TDB &db)
{
    struct Mestre
    {
        const char *tabela;
        const char *chave;
        TTipo tipo;
    };
    const Mestre mestres[] = {
        {"acesso_operadores", "idOperador", tpInteger},
        {"pessoas", "idPessoa", tpInteger},
        {"produtos", "idProduto", tpBigInt},
        {"pets", "idPet", tpInteger},
        {"sinais_vitais", "idSinalVital", tpInteger},
        {"leitos", "idLeito", tpInteger},
        {"receituario_pet", "idReceituarioPet", tpInteger},
        {"amostras", "idAmostra", tpInteger},
    };
    for (const Mestre &m : mestres) {
        db.AddTabela(
            TTabela{.Nome = m.tabela,
                    .Versao = 1,
                    .Campos = {{m.chave, m.tipo, 0, 0, AutoInc, Unsigned, "", PK}, {"nome", tpString, 20, 0, Nulo}}});
    }
}

class UDefVendasFinanceiroTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestDb::Available()) {
            return;
        }
        schema = TestDb::Connection().database.toLower() + QStringLiteral("_def");
        TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
    }
    void TearDown() override
    {
        if (TestDb::Available()) {
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
        }
    }

    std::unique_ptr<TDB> Modelo()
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
        DefDependenciasVendasFinanceiro(*db);
        DefGrupoVendas(*db);
        DefGrupoFinanceiro(*db);
        return db;
    }

    void Migrar()
    {
        executados.clear();
        Modelo()->CriarDB();
    }

    // Runs a statement in which %1 stands for the database; true when the server took it.
    bool Executa(const QString &sql)
    {
        QSqlQuery q(TestDb::Database());
        return q.exec(sql.arg(schema));
    }
    void Exec(const QString &sql) { TestDb::Exec(sql.arg(schema)); }

    // The first column of every row, as text, joined by "|".
    QString Texto(const QString &sql)
    {
        QSqlQuery q(TestDb::Database());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        EXPECT_TRUE(q.exec(sql.arg(schema))) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        QStringList valores;
        while (q.next()) {
            valores << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString());
        }
        return valores.join(QLatin1Char('|'));
    }

    // "type nullable default extra" of one column, as the catalogue shows it.
    QString Coluna(const QString &tabela, const QString &coluna)
    {
        return Texto(QStringLiteral("SELECT CONCAT_WS(' ', COLUMN_TYPE, IS_NULLABLE, IFNULL(COLUMN_DEFAULT, '-'), "
                                    "NULLIF(EXTRA, '')) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
                                    "AND TABLE_NAME = '") +
                     tabela + QStringLiteral("' AND COLUMN_NAME = '") + coluna + QLatin1Char('\''));
    }

    QString ChavePrimaria(const QString &tabela)
    {
        return Texto(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                                    "information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = '") +
                     tabela + QStringLiteral("' AND INDEX_NAME = 'PRIMARY'"));
    }

    QString schema;
    QStringList executados;
};
