// A row added through the generated statements with only the fields a screen must fill keeps
// the defaults of every other column: checked over every table of the whole schema that has a
// column with a default, on the real server.
#include "BaseCompletaTeste.h"
#include "ImpressaoQt.h"
#include "ConexaoTeste.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "database/uFactorySQLUpdate.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <gtest/gtest.h>

namespace Teste_uFactorySQLUpdateDefaults {

namespace {

struct UFactoryDefaults_Coluna
{
    QString nome;
    QString tipo;       // DATA_TYPE
    QString tipoCompleto; // COLUMN_TYPE
    bool nula = true;
    bool padrao = false; // a default other than NULL
    bool estrangeira = false; // refers to another table: an unset field stays NULL (no row there)
    bool autoInc = false;
    bool gerada = false;
    bool chave = false;
};

class UFactoryDefaults_Fixture : public ::testing::Test
{
protected:
    static QString Banco() { return TestDb::Connection().database.toLower() + QStringLiteral("_padroes"); }
    static void SetUpTestSuite()
    {
        if (!TestDb::Available()) {
            return;
        }
        if (const QString erro = CriarBaseCompleta(Banco()); !erro.isEmpty()) {
            FAIL() << erro.toStdString();
        }
    }
    static void TearDownTestSuite()
    {
        if (TestDb::Available()) {
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Banco()));
        }
    }
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        conexao = MakeTestConexao();
        conexao->Database = Banco();
        conexao->Connect();
        // The row stands alone: what it points at need not exist.
        QSqlQuery q(conexao->Db());
        ASSERT_TRUE(q.exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0")));
    }
    void TearDown() override
    {
        if (conexao && conexao->Connected()) {
            conexao->Rollback();
        }
    }

    QList<UFactoryDefaults_Coluna> colunas(const QString &tabela) const
    {
        QList<UFactoryDefaults_Coluna> out;
        QSqlQuery q(conexao->Db());
        q.prepare(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA, "
                                 "COLUMN_KEY FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? AND "
                                 "TABLE_NAME = ? ORDER BY ORDINAL_POSITION"));
        q.addBindValue(Banco());
        q.addBindValue(tabela);
        EXPECT_TRUE(q.exec());
        while (q.next()) {
            UFactoryDefaults_Coluna c;
            c.nome = q.value(0).toString();
            c.tipo = q.value(1).toString().toLower();
            c.tipoCompleto = q.value(2).toString();
            c.nula = q.value(3).toString() == QLatin1String("YES");
            c.padrao = !q.value(4).isNull() && q.value(4).toString() != QLatin1String("NULL");
            const QString extra = q.value(5).toString().toLower();
            c.autoInc = extra.contains(QLatin1String("auto_increment"));
            c.gerada = extra.contains(QLatin1String("generated"));
            c.chave = q.value(6).toString() == QLatin1String("PRI");
            out << c;
        }
        QSqlQuery fk(conexao->Db());
        fk.prepare(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = ? "
                                  "AND TABLE_NAME = ? AND REFERENCED_TABLE_NAME IS NOT NULL"));
        fk.addBindValue(Banco());
        fk.addBindValue(tabela);
        EXPECT_TRUE(fk.exec());
        while (fk.next()) {
            for (UFactoryDefaults_Coluna &c : out) {
                if (c.nome.compare(fk.value(0).toString(), Qt::CaseInsensitive) == 0) {
                    c.estrangeira = true;
                }
            }
        }
        return out;
    }

    // A value the column takes: numbers and texts that no seeded row has, so that a unique key holds.
    static QVariant valorPara(const UFactoryDefaults_Coluna &c)
    {
        static const QStringList inteiros = {QStringLiteral("tinyint"), QStringLiteral("smallint"),
                                             QStringLiteral("mediumint"), QStringLiteral("int"),
                                             QStringLiteral("bigint"), QStringLiteral("bit")};
        if (inteiros.contains(c.tipo)) {
            return c.tipo == QLatin1String("tinyint") || c.tipo == QLatin1String("bit") ? 1 : 98765;
        }
        if (c.tipo == QLatin1String("decimal") || c.tipo == QLatin1String("float") ||
            c.tipo == QLatin1String("double")) {
            return QStringLiteral("1");
        }
        if (c.tipo == QLatin1String("date")) {
            return QDate(2026, 12, 19);
        }
        if (c.tipo == QLatin1String("datetime") || c.tipo == QLatin1String("timestamp")) {
            return QDateTime(QDate(2026, 12, 19), QTime(10, 0));
        }
        if (c.tipo == QLatin1String("time")) {
            return QTime(10, 0);
        }
        if (c.tipo == QLatin1String("enum") || c.tipo == QLatin1String("set")) {
            const qsizetype a = c.tipoCompleto.indexOf(QLatin1Char('\''));
            const qsizetype b = c.tipoCompleto.indexOf(QLatin1Char('\''), a + 1);
            return c.tipoCompleto.mid(a + 1, b - a - 1);
        }
        return QStringLiteral("Z");
    }

    std::unique_ptr<TConexao> conexao;
};

// Every table with a default: a row made with only its key and its columns that must be filled
// stores each column's default, never NULL over it. The list names every column that failed.
TEST_F(UFactoryDefaults_Fixture, UnsetFieldsTakeTheColumnsDefaultInEveryTable)
{
    QStringList tabelas;
    {
        QSqlQuery q(conexao->Db());
        q.prepare(QStringLiteral("SELECT DISTINCT c.TABLE_NAME FROM information_schema.COLUMNS c JOIN "
                                 "information_schema.TABLES t ON t.TABLE_SCHEMA = c.TABLE_SCHEMA AND "
                                 "t.TABLE_NAME = c.TABLE_NAME WHERE c.TABLE_SCHEMA = ? AND "
                                 "t.TABLE_TYPE = 'BASE TABLE' AND c.COLUMN_NAME <> 'alterado' AND "
                                 "c.COLUMN_DEFAULT IS NOT NULL AND c.COLUMN_DEFAULT <> 'NULL' ORDER BY 1"));
        q.addBindValue(Banco());
        ASSERT_TRUE(q.exec());
        while (q.next()) {
            tabelas << q.value(0).toString();
        }
    }
    ASSERT_GT(tabelas.size(), 20);
    ASSERT_TRUE(tabelas.contains(QStringLiteral("produtos")));

    QStringList nulos;
    QStringList falhas;
    int verificadas = 0;
    for (const QString &tabela : std::as_const(tabelas)) {
        SCOPED_TRACE(tabela.toStdString());
        const QList<UFactoryDefaults_Coluna> cols = colunas(tabela);
        QStringList chave;
        for (const UFactoryDefaults_Coluna &c : cols) {
            if (c.chave) {
                chave << c.nome;
            }
        }
        if (chave.isEmpty()) {
            continue; // the row could not be found again; every table of the datasets has a key
        }
        TDataSet ds(conexao.get());
        ds.setObjectName(QStringLiteral("zq_") + tabela);
        ds.SetSQL(QStringLiteral("SELECT *\nFROM %1\nWHERE 1 = 0").arg(tabela));
        TFactorySQLUpdate::Create(&ds);
        try {
            ds.Open();
            ds.Append();
            for (const UFactoryDefaults_Coluna &c : cols) {
                if (c.autoInc || c.gerada || c.nome == QLatin1String("alterado")) {
                    continue;
                }
                if (c.chave || (!c.nula && !c.padrao)) {
                    ds.FieldByName(c.nome)->SetValue(valorPara(c));
                }
            }
            ds.Post();
        } catch (const Exception &e) {
            falhas << tabela + QStringLiteral(": ") + e.message();
            continue;
        }
        QStringList onde;
        for (const QString &k : std::as_const(chave)) {
            onde << QStringLiteral("`%1` = ?").arg(k);
        }
        for (const UFactoryDefaults_Coluna &c : cols) {
            if (!c.padrao || c.estrangeira || c.nome == QLatin1String("alterado")) {
                continue;
            }
            QSqlQuery q(conexao->Db());
            q.prepare(QStringLiteral("SELECT `%1` IS NULL FROM `%2` WHERE %3")
                          .arg(c.nome, tabela, onde.join(QStringLiteral(" AND "))));
            for (const QString &k : std::as_const(chave)) {
                q.addBindValue(ds.FieldByName(k)->Value());
            }
            ASSERT_TRUE(q.exec());
            if (!q.next()) {
                falhas << tabela + QStringLiteral(": the row added is not found by its key");
                break;
            }
            if (q.value(0).toInt() != 0) {
                nulos << tabela + QLatin1Char('.') + c.nome;
            }
        }
        ++verificadas;
    }
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(nulos.isEmpty()) << "stored NULL over a default: " << nulos.join(QStringLiteral(", ")).toStdString();
    EXPECT_GT(verificadas, 20);
}

// The columns catalogue read once for every table gives each dataset the statements its own
// read of the catalogue gives; a table the catalogue did not show reads its own.
TEST_F(UFactoryDefaults_Fixture, TheCatalogueReadOnceGivesEveryTableItsOwnStatements)
{
    QStringList tabelas;
    {
        QSqlQuery q(conexao->Db());
        q.prepare(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND "
                                 "TABLE_TYPE = 'BASE TABLE' ORDER BY 1"));
        q.addBindValue(Banco());
        ASSERT_TRUE(q.exec());
        while (q.next()) {
            tabelas << q.value(0).toString();
        }
    }
    ASSERT_GT(tabelas.size(), 50);
    const TCatalogoColunas catalogo = TCatalogoColunas::Ler(*conexao);
    TestDb::Exec(QStringLiteral("CREATE TABLE `%1`.tabela_depois (id INT PRIMARY KEY, nome VARCHAR(10) DEFAULT 'X')")
                     .arg(Banco()));
    tabelas << QStringLiteral("tabela_depois");
    for (const QString &tabela : std::as_const(tabelas)) {
        SCOPED_TRACE(tabela.toStdString());
        TDataSet so(conexao.get());
        so.SetSQL(QStringLiteral("SELECT *\nFROM %1\nWHERE 1 = 0").arg(tabela));
        TFactorySQLUpdate::Create(&so);
        TDataSet todos(conexao.get());
        todos.SetSQL(QStringLiteral("SELECT *\nFROM %1\nWHERE 1 = 0").arg(tabela));
        TFactorySQLUpdate::Create(&todos, catalogo);
        ASSERT_NE(so.UpdateObject(), nullptr);
        ASSERT_NE(todos.UpdateObject(), nullptr);
        EXPECT_EQ(todos.UpdateObject()->InsertSQL, so.UpdateObject()->InsertSQL);
        EXPECT_EQ(todos.UpdateObject()->ModifySQL, so.UpdateObject()->ModifySQL);
        EXPECT_EQ(todos.UpdateObject()->DeleteSQL, so.UpdateObject()->DeleteSQL);
    }
    EXPECT_EQ(catalogo.Campos(QStringLiteral("tabela_depois")), nullptr);
    TestDb::Exec(QStringLiteral("DROP TABLE `%1`.tabela_depois").arg(Banco()));
}

// The product of the product screen: "automatico" is never typed, and the product list shows
// only automatico = 'N'.
TEST_F(UFactoryDefaults_Fixture, NewProductIsNotAutomatic)
{
    TDataSet ds(conexao.get());
    ds.setObjectName(QStringLiteral("zqProdutos"));
    ds.SetSQL(QStringLiteral("SELECT p.*\nFROM produtos p\nWHERE 1 = 0"));
    TFactorySQLUpdate::Create(&ds);
    ds.Open();
    ds.Append();
    for (const UFactoryDefaults_Coluna &c : colunas(QStringLiteral("produtos"))) {
        if (!c.autoInc && !c.gerada && (c.chave || (!c.nula && !c.padrao))) {
            ds.FieldByName(c.nome)->SetValue(valorPara(c));
        }
    }
    ds.FieldByName(QStringLiteral("descricao"))->SetAsString(QStringLiteral("RACAO 15KG"));
    ds.Post();
    QSqlQuery q(conexao->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT automatico FROM produtos WHERE descricao = 'RACAO 15KG'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("N"));
}

// A value typed is stored as typed, also over a default.
TEST_F(UFactoryDefaults_Fixture, TypedValueWinsOverTheDefault)
{
    TDataSet ds(conexao.get());
    ds.setObjectName(QStringLiteral("zqProdutos"));
    ds.SetSQL(QStringLiteral("SELECT p.*\nFROM produtos p\nWHERE 1 = 0"));
    TFactorySQLUpdate::Create(&ds);
    ds.Open();
    ds.Append();
    for (const UFactoryDefaults_Coluna &c : colunas(QStringLiteral("produtos"))) {
        if (!c.autoInc && !c.gerada && (c.chave || (!c.nula && !c.padrao))) {
            ds.FieldByName(c.nome)->SetValue(valorPara(c));
        }
    }
    ds.FieldByName(QStringLiteral("descricao"))->SetAsString(QStringLiteral("GERADO"));
    ds.FieldByName(QStringLiteral("automatico"))->SetAsString(QStringLiteral("S"));
    ds.Post();
    QSqlQuery q(conexao->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT automatico FROM produtos WHERE descricao = 'GERADO'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("S"));
}

} // namespace

} // namespace Teste_uFactorySQLUpdateDefaults
