// The MySQL schema driver and the model's walk against the test server: a small model created
// from nothing, a second run that changes nothing, columns and keys added to existing tables,
// extras with their checks and tolerated errors, failures with their messages and log files,
// and the journal rows of synchronised mode.
#include "TestDatabase.h"
#include "core/Exception.h"
#include "database/UDB.h"
#include "database/USGDB.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include "ImpressaoQt.h"

namespace Teste_USGDB {

// Readable failure output for Qt texts.
QT_BEGIN_NAMESPACE
QT_END_NAMESPACE

namespace {

QVariant Scalar(const QString &sql)
{
    QSqlQuery q(TestDb::Database());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    return q.next() ? q.value(0) : QVariant();
}

class USGDBTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestDb::Available()) {
            return;
        }
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        schema = TestDb::Connection().database.toLower() + QStringLiteral("_mig");
        separado = schema + QStringLiteral("_sep");
        TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
        TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(separado));
    }
    void TearDown() override
    {
        if (TestDb::Available()) {
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(separado));
        }
    }

    // marcas (unique index), produtos (plain index, foreign key on marcas), precos (two-column key).
    std::unique_ptr<TDB> Modelo()
    {
        auto db = std::make_unique<TDB>();
        const TestDb::Params &p = TestDb::Connection();
        db->Nome = schema.toUpper(); // the driver works in lower case
        db->Host = p.host;
        db->Porta = p.port;
        db->Usuario = p.user;
        db->Senha = p.password;
        db->Eventos.Comando = [this](TTipoComando tipo, const QString &sql) {
            if (tipo == tcExecucao) {
                executados << sql;
            }
        };
        db->Eventos.Status = [this](const QString &s) { status << s; };
        db->Eventos.Backup = [this](const TPedidoBackup &b) {
            backups << b.Arquivo;
            QFile f(b.Arquivo);
            return f.open(QIODevice::WriteOnly) && f.write("-- dump\n") > 0;
        };
        db->AddTabela(TTabela{
            .Nome = "marcas",
            .Versao = 1,
            .Campos =
                {
                    {"idMarca", tpInteger, 0, 0, AutoInc, Unsigned, "", PK},
                    {"descricao", tpString, 50, 0, NaoNulo},
                },
            .Indices = {{"IDX_Descricao", ikUnique, {"descricao"}}},
        });
        db->AddTabela(TTabela{
            .Nome = "produtos",
            .Versao = 2,
            .Campos =
                {
                    {"idProduto", tpInteger, 0, 0, AutoInc, Unsigned, "", PK},
                    {"idMarca", tpInteger, 0, 0, Nulo, Unsigned},
                    {"nome", tpString, 60, 0, Nulo},
                    {"preco", tpDecimal, 9, 3, Nulo, Unsigned, "0", NoKey, "preço de venda"},
                    {"alterado", tpTimeStampUp, 0, 0, Nulo},
                },
            .Indices = {{"IDX_Nome", ikIndex, {"nome", "idMarca"}}},
            .ChavesEstrangeiras = {{"FK1_produtos_marcas", "marcas", {{"idMarca", "idMarca"}}, Cascade, SetDefault}},
        });
        db->AddTabela(TTabela{
            .Nome = "precos",
            .Versao = 1,
            .Campos =
                {
                    {"idProduto", tpInteger, 0, 0, NaoNulo, Unsigned, "", PK},
                    {"idTabela", tpInteger, 0, 0, NaoNulo, Unsigned, "", PK},
                    {"valor", tpDecimal, 9, 3, Nulo},
                },
        });
        return db;
    }

    void Migrar(TDB &db)
    {
        executados.clear();
        status.clear();
        db.CriarDB();
    }

    QString Texto(const QString &sql) { return Scalar(sql.arg(schema)).toString(); }

    QString LogFile(const QString &name)
    {
        QFile f(home.filePath(QStringLiteral("Log/") + name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir home;
    QString schema;
    QString separado; // a second database, for comparisons
    QStringList executados;
    QStringList status;
    QStringList backups;
};

// The labels of the statements "DO 'label'" that the order extras run, and the DDL kinds.
QStringList Passos(const QStringList &executados)
{
    QStringList passos;
    for (const QString &s : executados) {
        if (s.startsWith(QLatin1String("DO '"))) {
            passos << s.mid(4, s.size() - 5);
        } else if (s.contains(QLatin1String("CREATE TABLE"))) {
            passos << QStringLiteral("table");
        } else if (s.contains(QLatin1String("ADD UNIQUE"))) {
            passos << QStringLiteral("unique");
        } else if (s.contains(QLatin1String("FOREIGN KEY"))) {
            passos << QStringLiteral("fk");
        } else if (s.contains(QLatin1String("ADD INDEX"))) {
            passos << QStringLiteral("index");
        } else if (s.startsWith(QLatin1String("CREATE DATABASE"))) {
            passos << QStringLiteral("database");
        }
    }
    passos.removeDuplicates();
    return passos;
}

TEST_F(USGDBTest, CreatesTheModelFromNothingInTheFixedOrder)
{
    REQUIRE_TEST_DB();
    auto db = Modelo();
    const TOrdemExecucao pontos[] = {oeAntesDasTabelas, oeDepoisDasTabelas, oeAntesDasFK, oeDepoisDasFK, oePorUltimo};
    for (TOrdemExecucao p : pontos) {
        const QString n = QString::number(int(p));
        db->AddExtra(TExtras{.OrdemExecucao = p, .SQLsExecucao = {{"DO 'db" + n + "'"}}});
        db->Tabela("precos")->AddExtra(TExtras{.OrdemExecucao = p, .SQLsExecucao = {{"DO 'tab" + n + "'"}}});
    }
    Migrar(*db);

    // A new table takes its keys and indexes in its CREATE, so no separate step runs for them.
    EXPECT_EQ(
        QStringList({"database", "db0", "tab0", "table", "db1", "tab1", "tab2", "db2", "tab3", "db3", "tab4", "db4"}),
        Passos(executados));
    EXPECT_TRUE(backups.isEmpty()); // a new database has nothing to back up
    EXPECT_TRUE(status.contains("Criando Banco de dados: " + schema.toUpper()));
    EXPECT_TRUE(status.contains("Criando tabela: precos"));
    EXPECT_TRUE(status.contains("Criando chave extrangeira: FK1_produtos_marcas"));
    EXPECT_TRUE(status.contains(QStringLiteral("Criando Índices: IDX_Nome")));

    struct Case
    {
        const char *sql;
        const char *expected;
    };
    const Case cases[] = {
        {"SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1'", "3"},
        {"SELECT TABLE_COLLATION FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'precos'",
         "utf8mb4_unicode_ci"},
        {"SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM information_schema.COLUMNS "
         "WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'produtos'",
         "idProduto,idMarca,nome,preco,alterado"},
        {"SELECT CONCAT(COLUMN_TYPE, ' ', IS_NULLABLE, ' ', COLUMN_DEFAULT, ' ', COLUMN_COMMENT) "
         "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'produtos' AND COLUMN_NAME = "
         "'preco'",
         "decimal(9,3) unsigned YES 0.000 preço de venda"},
        {"SELECT EXTRA FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'produtos' "
         "AND COLUMN_NAME = 'idProduto'",
         "auto_increment"},
        {"SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM information_schema.STATISTICS "
         "WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'precos' AND INDEX_NAME = 'PRIMARY'",
         "idProduto,idTabela"},
        {"SELECT NON_UNIQUE FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1' "
         "AND INDEX_NAME = 'IDX_Descricao'",
         "0"},
        {"SELECT GROUP_CONCAT(CONCAT(COLUMN_NAME, NON_UNIQUE) ORDER BY SEQ_IN_INDEX) FROM "
         "information_schema.STATISTICS "
         "WHERE TABLE_SCHEMA = '%1' AND INDEX_NAME = 'IDX_Nome'",
         "nome1,idMarca1"},
        {"SELECT CONCAT(REFERENCED_TABLE_NAME, ' ', DELETE_RULE, ' ', UPDATE_RULE) "
         "FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '%1' "
         "AND CONSTRAINT_NAME = 'FK1_produtos_marcas'",
         "marcas CASCADE RESTRICT"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QString::fromUtf8(c.expected), Texto(QString::fromUtf8(c.sql))) << c.sql;
    }
}

// Every key and index of an existing table comes with a statement of its own, in the fixed order.
TEST_F(USGDBTest, KeysOfAnExistingTableAreAddedInTheFixedOrder)
{
    REQUIRE_TEST_DB();
    auto semChaves = Modelo();
    for (const char *t : {"marcas", "produtos", "precos"}) {
        semChaves->Tabela(t)->Indices.clear();
        semChaves->Tabela(t)->ChavesEstrangeiras.clear();
    }
    Migrar(*semChaves);
    Migrar(*Modelo());
    EXPECT_EQ(QStringList({"unique", "fk", "index"}), Passos(executados));
    EXPECT_EQ(QStringList({"ALTER TABLE `" + schema + "`.`produtos`", "  ADD CONSTRAINT `FK1_produtos_marcas`",
                           "    FOREIGN KEY `FK1_produtos_marcas` (`idMarca`)", "    REFERENCES `marcas` (`idMarca`)",
                           "    ON DELETE Cascade", "    ON UPDATE Restrict"}),
              executados.value(1).split('\n'));
}

// The tables of the comparison: "itens" comes first in the model but references "lotes", which
// references "itens" back (a circle), itself, and "produtos" through a key that a plain index covers.
void AddItensELotes(TDB &db)
{
    db.AddTabela(TTabela{
        .Nome = "itens",
        .Versao = 1,
        .Campos =
            {
                {"idItem", tpInteger, 0, 0, AutoInc, Unsigned, "", PK},
                {"idProduto", tpInteger, 0, 0, Nulo, Unsigned},
                {"idPai", tpInteger, 0, 0, Nulo, Unsigned},
                {"idLote", tpInteger, 0, 0, Nulo, Unsigned},
            },
        .Indices = {{"IDX_Produto", ikIndex, {"idProduto", "idItem"}}},
        .ChavesEstrangeiras =
            {
                {"fk_itens_produtos", "produtos", {{"idProduto", "idProduto"}}, NoAction, Cascade},
                {"fk_itens_pai", "itens", {{"idPai", "idItem"}}, SetNull, NoAction},
                {"fk_itens_lotes", "lotes", {{"idLote", "idLote"}}, Restrict, Cascade},
            },
    });
    db.AddTabela(TTabela{
        .Nome = "lotes",
        .Versao = 1,
        .Campos =
            {
                {"idLote", tpInteger, 0, 0, AutoInc, Unsigned, "", PK},
                {"idItem", tpInteger, 0, 0, Nulo, Unsigned},
            },
        .Indices = {{"UQ_Item", ikUnique, {"idItem"}}},
        .ChavesEstrangeiras = {{"fk_lotes_itens", "itens", {{"idItem", "idItem"}}, Cascade, Cascade}},
    });
}

// The catalogue rows of a database's columns, indexes and keys, without its name.
QStringList Catalogo(const QString &banco)
{
    const QString sqls[] = {
        "SELECT CONCAT_WS('|', TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, "
        "IFNULL(COLUMN_DEFAULT, '-'), EXTRA, COLUMN_KEY) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
        "ORDER BY TABLE_NAME, ORDINAL_POSITION",
        "SELECT CONCAT_WS('|', TABLE_NAME, INDEX_NAME, NON_UNIQUE, SEQ_IN_INDEX, COLUMN_NAME) FROM "
        "information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1' ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX",
        "SELECT CONCAT_WS('|', TABLE_NAME, CONSTRAINT_NAME, REFERENCED_TABLE_NAME, UNIQUE_CONSTRAINT_NAME, "
        "UPDATE_RULE, DELETE_RULE) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '%1' "
        "ORDER BY TABLE_NAME, CONSTRAINT_NAME",
        "SELECT CONCAT_WS('|', TABLE_NAME, CONSTRAINT_NAME, ORDINAL_POSITION, COLUMN_NAME, "
        "IFNULL(REFERENCED_TABLE_NAME, '-'), IFNULL(REFERENCED_COLUMN_NAME, '-')) FROM "
        "information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = '%1' "
        "ORDER BY TABLE_NAME, CONSTRAINT_NAME, ORDINAL_POSITION",
    };
    QStringList linhas;
    for (const QString &sql : sqls) {
        QSqlQuery q(TestDb::Database());
        EXPECT_TRUE(q.exec(sql.arg(banco))) << sql.toStdString();
        while (q.next()) {
            linhas << q.value(0).toString();
        }
    }
    return linhas;
}

TEST_F(USGDBTest, ANewTablesKeysInItsCreateGiveTheSchemaOfSeparateStatements)
{
    REQUIRE_TEST_DB();
    auto db = Modelo();
    AddItensELotes(*db);
    Migrar(*db);

    const QString criarProdutos = "CREATE TABLE `" + schema + "`.`produtos` (";
    QString produtos;
    QStringList alteracoes;
    for (const QString &s : std::as_const(executados)) {
        if (s.startsWith(criarProdutos)) {
            produtos = s;
        } else if (s.startsWith(QLatin1String("ALTER TABLE"))) {
            alteracoes << s;
        }
    }
    EXPECT_EQ(
        QStringList({criarProdutos, "  `idProduto` INT UNSIGNED NOT NULL AUTO_INCREMENT,", "  `idMarca` INT UNSIGNED,",
                     "  `nome` VARCHAR(60),", "  `preco` DECIMAL(9, 3) UNSIGNED DEFAULT '0' COMMENT 'preço de venda',",
                     "  `alterado` TIMESTAMP DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,",
                     "  PRIMARY KEY (`idProduto`),", "  CONSTRAINT `FK1_produtos_marcas`",
                     "    FOREIGN KEY `FK1_produtos_marcas` (`idMarca`)", "    REFERENCES `marcas` (`idMarca`)",
                     "    ON DELETE Cascade", "    ON UPDATE Restrict,", "  INDEX `IDX_Nome` (`nome`, `idMarca`)",
                     ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;"}),
        produtos.split('\n'));
    // Only the key that closes the circle waits for its table.
    ASSERT_EQ(1, alteracoes.size()) << alteracoes.join("\n---\n").toStdString();
    EXPECT_TRUE(alteracoes[0].contains("ADD CONSTRAINT `fk_itens_lotes`")) << alteracoes[0].toStdString();
    EXPECT_TRUE(status.contains("Criando chave extrangeira: FK1_produtos_marcas"));
    EXPECT_TRUE(status.contains(QStringLiteral("Criando Índices: IDX_Descricao")));

    // The same model made with a statement per key and index: tables first, keys added to them.
    auto semChaves = Modelo();
    AddItensELotes(*semChaves);
    semChaves->Nome = separado;
    for (const char *t : {"marcas", "produtos", "precos", "itens", "lotes"}) {
        semChaves->Tabela(t)->Indices.clear();
        semChaves->Tabela(t)->ChavesEstrangeiras.clear();
    }
    Migrar(*semChaves);
    auto comChaves = Modelo();
    AddItensELotes(*comChaves);
    comChaves->Nome = separado;
    Migrar(*comChaves);
    EXPECT_EQ(QStringList({"unique", "fk", "index"}), Passos(executados));

    const QStringList esperado = Catalogo(separado);
    EXPECT_GT(esperado.size(), 40);
    EXPECT_EQ(esperado, Catalogo(schema));
}

TEST_F(USGDBTest, SecondMigrationExecutesNoStatementAndBacksUpOncePerBuild)
{
    REQUIRE_TEST_DB();
    Migrar(*Modelo());
    ASSERT_FALSE(executados.isEmpty());

    Migrar(*Modelo());
    EXPECT_EQ(QStringList(), executados);
    ASSERT_EQ(1, backups.size());
    EXPECT_TRUE(backups[0].startsWith(home.path() + "/Backup/" + schema + "_v")) << backups[0].toStdString();
    EXPECT_TRUE(backups[0].endsWith(".sql"));

    Migrar(*Modelo());
    EXPECT_EQ(QStringList(), executados);
    EXPECT_EQ(1, backups.size()); // this build's file exists already
}

TEST_F(USGDBTest, AFailedDumpLeavesNoFileThatPassesForTheBackup)
{
    REQUIRE_TEST_DB();
    Migrar(*Modelo());
    auto db = Modelo();
    QString arquivo;
    db->Eventos.Backup = [&](const TPedidoBackup &b) {
        arquivo = b.Arquivo;
        QFile f(b.Arquivo);
        f.open(QIODevice::WriteOnly);
        f.write("-- interrupted");
        return false;
    };
    Migrar(*db);
    ASSERT_FALSE(arquivo.isEmpty());
    EXPECT_FALSE(QFile::exists(arquivo));
}

TEST_F(USGDBTest, ColumnsDroppedByHandAreAddedAgain)
{
    REQUIRE_TEST_DB();
    Migrar(*Modelo());
    TestDb::Exec(QStringLiteral("ALTER TABLE `%1`.`produtos` DROP COLUMN `nome`, DROP COLUMN `alterado`").arg(schema));

    Migrar(*Modelo());
    ASSERT_EQ(1, executados.size());
    EXPECT_EQ(QStringList({"ALTER TABLE `" + schema + "`.`produtos`", "  ADD `nome` VARCHAR(60),",
                           "  ADD `alterado` TIMESTAMP DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP;"}),
              executados[0].split('\n'));
    EXPECT_TRUE(status.contains("Criando campos da tabela: produtos"));
    EXPECT_EQ(QStringLiteral("idProduto,idMarca,preco,nome,alterado"),
              Texto("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM information_schema.COLUMNS "
                    "WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'produtos'"));
}

TEST_F(USGDBTest, MissingKeyColumnsAlsoAddThePrimaryKey)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("CREATE DATABASE `%1`").arg(schema));
    TestDb::Exec(QStringLiteral("CREATE TABLE `%1`.`precos` (`valor` DECIMAL(9,3))").arg(schema));

    Migrar(*Modelo());
    EXPECT_TRUE(executados.contains("ALTER TABLE `" + schema +
                                    "`.`precos`\n"
                                    "  ADD `idProduto` INT UNSIGNED NOT NULL,\n"
                                    "  ADD `idTabela` INT UNSIGNED NOT NULL,\n"
                                    " ADD PRIMARY KEY (`idProduto`, `idTabela`);"))
        << executados.join("\n---\n").toStdString();
    EXPECT_EQ(QStringLiteral("idProduto,idTabela"),
              Texto("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM information_schema.STATISTICS "
                    "WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'precos' AND INDEX_NAME = 'PRIMARY'"));
}

TEST_F(USGDBTest, AnExtraRunsOnlyWhenItsCheckGivesTheExpectedText)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *check;
        const char *igualdade;
        bool runs;
    };
    const Case cases[] = {
        {"SELECT '1' AS v", "1", true},
        {"SELECT '01' AS v", "1", false},
        {"SELECT 2.500 AS V", "2.500", true},              // column name matched without regard to case
        {"SELECT 1 AS v FROM DUAL WHERE 1 = 0", "", true}, // no row reads as the empty text
        {"SELECT NULL AS v", "", true},
    };
    Migrar(*Modelo());
    for (const Case &c : cases) {
        auto db = Modelo();
        db->AddExtra(TExtras{.Nome = "caso",
                             .OrdemExecucao = oePorUltimo,
                             .SQLConsulta = {QString::fromUtf8(c.check)},
                             .CampoRetConsulta = "v",
                             .Igualdade = QString::fromUtf8(c.igualdade),
                             .SQLsExecucao = {{"DO 'ran'"}}});
        Migrar(*db);
        EXPECT_EQ(c.runs, executados.contains("DO 'ran'")) << c.check;
    }
}

TEST_F(USGDBTest, ADataFixRunsOnceAndNotAgain)
{
    REQUIRE_TEST_DB();
    auto comExtra = [this] {
        auto db = Modelo();
        db->Tabela("marcas")->AddExtra(TExtras{
            .Nome = "MARCA PADRAO",
            .OrdemExecucao = oeDepoisDasFK,
            .SQLConsulta = {"SELECT COUNT(*) AS Qtde", "FROM `:SCHEMA`.`marcas`", "WHERE descricao = 'PADRAO'"},
            .CampoRetConsulta = "qtde",
            .Igualdade = "0",
            .SQLsExecucao = {{"INSERT INTO `:schema`.`marcas` (descricao)", "VALUES ('PADRAO')"},
                             {"UPDATE `:schema`.`marcas` SET descricao = 'PADRAO' WHERE descricao = 'PADRAO'"}},
        });
        return db;
    };
    Migrar(*comExtra());
    EXPECT_TRUE(status.contains(QStringLiteral("Executando manutenção extra 1 de 2(MARCA PADRAO)")));
    EXPECT_TRUE(status.contains(QStringLiteral("Executando manutenção extra 2 de 2(MARCA PADRAO)")));
    EXPECT_EQ(QStringLiteral("1"), Texto("SELECT COUNT(*) FROM `%1`.`marcas`"));

    Migrar(*comExtra());
    EXPECT_EQ(QStringList(), executados);
    EXPECT_EQ(QStringLiteral("1"), Texto("SELECT COUNT(*) FROM `%1`.`marcas`"));
}

TEST_F(USGDBTest, ProgressLinePadsTheStatementNumber)
{
    REQUIRE_TEST_DB();
    Migrar(*Modelo());
    auto db = Modelo();
    TExtras e{.Nome = "EXECUTANDO LIMPEZA DO BANCO", .OrdemExecucao = oeAntesDasFK};
    for (int i = 0; i < 12; ++i) {
        e.AddSQLExecucao({"DO " + QString::number(i)});
    }
    db->AddExtra(e);
    Migrar(*db);
    EXPECT_TRUE(status.contains(QStringLiteral("Executando manutenção extra 03 de 12(EXECUTANDO LIMPEZA DO BANCO)")));
    EXPECT_EQ(12, executados.size());
}

TEST_F(USGDBTest, ToleratedErrorsLetTheNextStatementRun)
{
    REQUIRE_TEST_DB();
    Migrar(*Modelo());
    auto db = Modelo();
    db->Tabela("produtos")
        ->AddExtra(TExtras{
            .Nome = "REFAZ",
            .OrdemExecucao = oeAntesDasFK,
            .SQLsExecucao = {{"ALTER TABLE `:schema`.`produtos` DROP COLUMN `antigo`"},          // 1091
                             {"ALTER TABLE `:schema`.`produtos` ADD COLUMN `nome` VARCHAR(60)"}, // 1060
                             {"ALTER TABLE `:schema`.`produtos` DROP FOREIGN KEY `FK_nao_ha`"},  // 1091 on MariaDB
                             {"INSERT INTO `:schema`.`marcas` (descricao) VALUES ('DEPOIS')"}},
        });
    Migrar(*db);
    EXPECT_EQ(QStringLiteral("1"), Texto("SELECT COUNT(*) FROM `%1`.`marcas` WHERE descricao = 'DEPOIS'"));
}

TEST_F(USGDBTest, AFailingExtraStopsWithTheServersMessageAndSavesTheStatement)
{
    REQUIRE_TEST_DB();
    Migrar(*Modelo());
    auto db = Modelo();
    db->AddExtra(TExtras{.Nome = "FALHA",
                         .OrdemExecucao = oeDepoisDasTabelas,
                         .SQLsExecucao = {{"INSERT INTO `:schema`.`nao_existe`", "VALUES (1)"}, {"DO 'depois'"}}});
    try {
        Migrar(*db);
        FAIL() << "no failure";
    } catch (const Exception &e) {
        EXPECT_EQ("TDB.CriarDB:\rTMysql.ExecutaExtras:\rTable '" + schema + ".nao_existe' doesn't exist", e.message());
    }
    EXPECT_FALSE(executados.contains("DO 'depois'"));
    EXPECT_EQ("INSERT INTO `" + schema + "`.`nao_existe`\nVALUES (1)\n", LogFile("SQL_ExecutaExtras.txt"));
}

TEST_F(USGDBTest, AFailingCheckIsReportedAsTheExtrasFailure)
{
    REQUIRE_TEST_DB();
    Migrar(*Modelo());
    auto db = Modelo();
    db->AddExtra(TExtras{.SQLConsulta = {"SELECT x FROM `:schema`.`nao_existe`"}, .CampoRetConsulta = "x"});
    EXPECT_THROW(
        {
            try {
                Migrar(*db);
            } catch (const Exception &e) {
                EXPECT_EQ("TDB.CriarDB:\rTMysql.ExecutaExtras:\rTable '" + schema + ".nao_existe' doesn't exist",
                          e.message());
                throw;
            }
        },
        Exception);
    EXPECT_EQ("SELECT x FROM `" + schema + "`.`nao_existe`\n", LogFile("SQL_ExecutaExtras.txt"));
}

TEST_F(USGDBTest, AFailingTableStatementIsSavedInTheLogFolder)
{
    REQUIRE_TEST_DB();
    auto db = Modelo();
    db->AddTabela(TTabela{.Nome = "ruim",
                          .Versao = 1,
                          .Campos = {{"id", tpInteger, 0, 0, NaoNulo, Signed, "", PK}, {"v", tpDecimal, 70, 2, Nulo}}});
    try {
        Migrar(*db);
        FAIL() << "no failure";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith("TDB.CriarDB:\rTMysql.CriarTabela\rToo big precision"))
            << e.message().toStdString();
    }
    EXPECT_EQ("CREATE TABLE `" + schema +
                  "`.`ruim` (\n  `id` INT NOT NULL,\n  `v` DECIMAL(70, 2),\n  PRIMARY KEY (`id`)\n"
                  ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;\n",
              LogFile("SQL_CriarTabela.txt"));
    // What ran before the failure stays.
    EXPECT_EQ(QStringLiteral("3"), Texto("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1'"));
}

// A statement that waits for a table another connection holds fails after the model's wait, naming
// the table, and is saved in the log folder like any failing statement.
TEST_F(USGDBTest, AStatementBlockedByAnotherConnectionFailsNamingItsTable)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        const char *preparo; // "%1" the schema
        const char *lida;    // the table the other connection has read in its open transaction
        const char *inicio;  // the failure, from its start
        const char *arquivo; // the log file of the statement
    };
    const Case cases[] = {
        {"a column", "ALTER TABLE `%1`.produtos DROP COLUMN nome", "produtos",
         "TDB.CriarDB:\rTMysql.CriarTabela\rA tabela produtos está em uso por outra conexão e não foi liberada em 1 "
         "segundos",
         "SQL_CriarTabela.txt"},
        {"an index", "ALTER TABLE `%1`.produtos DROP INDEX IDX_Nome", "produtos",
         "TDB.CriarDB:\rTMySQL.CriarIndice\rA tabela produtos está em uso", "SQL_CriarIndice.txt"},
        {"a foreign key", "ALTER TABLE `%1`.produtos DROP FOREIGN KEY FK1_produtos_marcas", "produtos",
         "TDB.CriarDB:\rTMySQL.CriarChaveEstrangeira\rA tabela produtos ou marcas está em uso",
         "SQL_CriarChaveEstrangeira.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
        Migrar(*Modelo());
        TestDb::Exec(QString::fromUtf8(c.preparo).arg(schema));
        QSqlDatabase outra = TestDb::SchemaConnection(QStringLiteral("usgdb_outra"), schema);
        TestDb::ExecOn(outra, QStringLiteral("START TRANSACTION"));
        TestDb::ExecOn(outra, QStringLiteral("SELECT COUNT(*) FROM `%1`.`%2`").arg(schema, QString::fromUtf8(c.lida)));
        auto db = Modelo();
        db->SegundosEsperaBloqueio = 1;
        try {
            Migrar(*db);
            ADD_FAILURE() << "no failure";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.inicio))) << e.message().toStdString();
        }
        EXPECT_TRUE(LogFile(QString::fromUtf8(c.arquivo)).startsWith(QStringLiteral("ALTER TABLE `") + schema));
        TestDb::ExecOn(outra, QStringLiteral("ROLLBACK"));
        // Once the table is free the same migration goes through.
        Migrar(*Modelo());
    }
}

// A faulty key or index of a new table fails with its own statement, as a separate one would,
// after the table itself was created.
TEST_F(USGDBTest, AFaultyKeyOfANewTableFailsWithItsOwnStatement)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        TIndice indice;
        TChaveEstrangeira chave;
        const char *prefixo;
        const char *log;
        const char *linha;
    };
    const Case cases[] = {
        {{"IDX_Ok", ikIndex, {"id"}},
         {"fk_ruim_marcas", "marcas", {{"idMarca", "naoHa"}}, NoAction, NoAction},
         "TDB.CriarDB:\rTMySQL.CriarChaveEstrangeira\r",
         "SQL_CriarChaveEstrangeira.txt",
         "  ADD CONSTRAINT `fk_ruim_marcas`"},
        {{"UQ_Ruim", ikUnique, {"naoHa"}},
         {"fk_ruim_marcas", "marcas", {{"idMarca", "idMarca"}}, NoAction, NoAction},
         "TDB.CriarDB:\rTMySQL.CriarIndice\r",
         "SQL_CriarIndice.txt",
         "  ADD UNIQUE `UQ_Ruim` (`naoHa`)"},
    };
    for (const Case &c : cases) {
        TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
        auto db = Modelo();
        db->AddTabela(TTabela{.Nome = "ruim",
                              .Versao = 1,
                              .Campos = {{"id", tpInteger, 0, 0, NaoNulo, Unsigned, "", PK},
                                         {"idMarca", tpInteger, 0, 0, Nulo, Unsigned}},
                              .Indices = {c.indice},
                              .ChavesEstrangeiras = {c.chave}});
        try {
            Migrar(*db);
            ADD_FAILURE() << "no failure: " << c.log;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.prefixo))) << e.message().toStdString();
        }
        EXPECT_TRUE(LogFile(c.log).contains(QString::fromUtf8(c.linha))) << c.log;
        EXPECT_EQ(QStringLiteral("1"), Texto("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                             "'%1' AND TABLE_NAME = 'ruim'"));
    }
}

TEST_F(USGDBTest, ATableWithoutKeyIsCreated)
{
    REQUIRE_TEST_DB();
    auto db = Modelo();
    db->AddTabela(TTabela{
        .Nome = "sem_chave", .Versao = 1, .Campos = {{"a", tpInteger, 0, 0, NaoNulo}, {"b", tpString, 20, 0, Nulo}}});
    Migrar(*db);
    EXPECT_EQ(QStringLiteral("a,b"), Texto("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM "
                                           "information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND "
                                           "TABLE_NAME = 'sem_chave'"));
}

TEST_F(USGDBTest, AConnectionFailureNamesTheDriver)
{
    REQUIRE_TEST_DB();
    auto db = Modelo();
    db->Senha = QStringLiteral("not the password");
    try {
        Migrar(*db);
        FAIL() << "no failure";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith("TDB.CriarDB:\rTMysql.Create:\rSQL Error: Access denied"))
            << e.message().toStdString();
    }
}

TEST_F(USGDBTest, TriggersAndRoutinesAreCreatedInTheTargetWithoutItsName)
{
    REQUIRE_TEST_DB();
    const auto modelo = [this] {
        auto db = Modelo();
        db->AddExtra(TExtras{
            .Nome = "OBJETOS",
            .OrdemExecucao = oeDepoisDasFK,
            .SQLConsulta =
                {"SELECT COUNT(*) AS qtde FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = ':schema'"},
            .CampoRetConsulta = "qtde",
            .Igualdade = "0",
            .SQLsExecucao = {{"CREATE DEFINER = CURRENT_USER TRIGGER `marcas_bi_tr` BEFORE INSERT ON `marcas`",
                              "FOR EACH ROW SET NEW.descricao = UPPER(NEW.descricao)"},
                             {"CREATE FUNCTION `dobro`(x INT) RETURNS INT DETERMINISTIC RETURN x * 2"}},
        });
        return db;
    };
    Migrar(*modelo());
    EXPECT_EQ(
        Scalar("SELECT GROUP_CONCAT(EVENT_OBJECT_SCHEMA, '.', EVENT_OBJECT_TABLE) FROM information_schema.TRIGGERS "
               "WHERE TRIGGER_NAME = 'marcas_bi_tr'")
            .toString(),
        schema + QStringLiteral(".marcas"));
    EXPECT_EQ(
        Scalar("SELECT GROUP_CONCAT(ROUTINE_SCHEMA) FROM information_schema.ROUTINES WHERE ROUTINE_NAME = 'dobro'")
            .toString(),
        schema);
    // The server keeps the statement as written: no database name for a restore to trip on.
    QSqlQuery q(TestDb::Database());
    ASSERT_TRUE(q.exec(QStringLiteral("SHOW CREATE TRIGGER `%1`.`marcas_bi_tr`").arg(schema)) && q.next());
    EXPECT_FALSE(q.value(2).toString().contains(schema)) << q.value(2).toString().toStdString();
    // The catalogue reads go on after them: a second migration changes nothing.
    Migrar(*modelo());
    EXPECT_TRUE(executados.isEmpty()) << executados.join(QStringLiteral("\n---\n")).toStdString();
}

TEST_F(USGDBTest, ADatabaseNameOutsideTheRuleIsRefused)
{
    REQUIRE_TEST_DB();
    for (const char *nome : {"-x", "a b", "a`b"}) {
        auto db = Modelo();
        db->Nome = QString::fromUtf8(nome);
        try {
            Migrar(*db);
            ADD_FAILURE() << nome;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Nome de banco de dados inválido"))) << nome;
        }
        EXPECT_TRUE(executados.isEmpty()) << nome;
    }
}

TEST_F(USGDBTest, SynchronisedModeJournalsStatementsWithoutTheDatabaseName)
{
    REQUIRE_TEST_DB();
    auto comJournal = [this] {
        auto db = Modelo();
        db->AddTabela(TTabela{.Nome = "sql_sync",
                              .Versao = 3,
                              .Campos = {
                                  {"idSqlSync", tpBigInt, 0, 0, AutoInc, Unsigned, "", PK},
                                  {"ordem", tpInteger, 0, 0, NaoNulo, Unsigned},
                                  {"alterado", tpTimeStampUp, 0, 0, Nulo},
                                  {"tabela", tpString, 100, 0, NaoNulo},
                                  {"transacao", tpInteger, 0, 0, NaoNulo, Unsigned},
                                  {"versao", tpInteger, 0, 0, NaoNulo, Unsigned},
                                  {"sql", tpMediumText, 0, 0, NaoNulo},
                              }});
        db->Sincronizar = true;
        return db;
    };
    Migrar(*comJournal());
    TestDb::Exec(QStringLiteral("DELETE FROM `%1`.`sql_sync`").arg(schema));
    TestDb::Exec(QStringLiteral("ALTER TABLE `%1`.`produtos` DROP COLUMN `nome`").arg(schema));

    auto db = comJournal();
    db->AddExtra(TExtras{.Nome = "SUSPENDE", .SQLsExecucao = {{"SET @exec_trigger = 0"}, {"DO 'a\\\\b'"}}});
    db->AddExtra(TExtras{.OrdemExecucao = oePorUltimo, .SQLsExecucao = {{"DO 'fora'"}}, .Sincronizar = false});
    Migrar(*db);

    QSqlQuery q(TestDb::Database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT ordem, tabela, transacao, versao, `sql` FROM `%1`.`sql_sync` "
                                      "ORDER BY idSqlSync")
                           .arg(schema)));
    QStringList rows;
    while (q.next()) {
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         q.value(4).toString());
    }
    const QString v = QString::number(db->VersaoBD());
    EXPECT_EQ(QStringList({"0|" + schema + "|4|" + v + "|DO 'a\\\\b'",
                           "0|" + schema + "|4|" + v + "|ALTER TABLE `produtos`\n  ADD `nome` VARCHAR(60);"}),
              rows);
}

} // namespace

} // namespace Teste_USGDB
