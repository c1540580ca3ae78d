/*
 * Runs the whole database definition against a real server and checks what a migration leaves
 * behind. A test builds the definition over a connection to its schema, hooks the statements it
 * issues and calls CriarBD; the hook tells queries from executed statements. The outcome is then
 * read over the shared test connection, from the catalogue, the rows and the version records in
 * configuracoes. An older database is imitated by undoing part of a finished migration and
 * lowering version records before the next start. Other tests block tables, run two migrations at
 * once or break one off midway.
 */
#include "CatalogoTeste.h"
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "database/UBackupRestore.h"
#include "database/UDB.h"
#include "database/UDefZUVO.h"

#include "ImpressaoQt.h"
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

namespace Teste_UDefZUVO {

// Readable failure output for Qt texts.
QT_BEGIN_NAMESPACE
QT_END_NAMESPACE

namespace {

// What a migration stopped at a statement raises from the statement hook: the process or its
// server connection gone at that point.
struct UDefZUVOTeste_Interrupcao : std::exception
{
    // UDefZUVOTeste_Retomar looks for this text inside the error that the migration raises, to
    // tell its own stop from a real failure. Change both together.
    const char *what() const noexcept override { return "migracao interrompida"; }
};

// Everything a migration leaves: the structure and the rows of every table, but the journal's
// record of the statements that ran (which a resumed migration writes again); journal rows of any
// other kind count.
QStringList UDefZUVOTeste_Tudo(const QString &nome)
{
    // The result is a flat list of texts, so two databases can be compared line by line with
    // CatalogoTeste::Diferenca. The schema's structure comes first, then the rows, then one line
    // that stands in for the journal.
    QStringList out = CatalogoTeste::Estrutura(TestDb::Database(), nome);
    out << CatalogoTeste::Registros(TestDb::Database(), nome, {QStringLiteral("sql_sync")});
    QSqlQuery q(TestDb::Database());
    // A resumed migration runs a different set of statements than one that goes straight through,
    // so its journal rows of kind 4 differ by nature. Counting the other kinds still catches a
    // migration that journals its own row changes as if a user had made them.
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM `%1`.sql_sync WHERE transacao <> 4").arg(nome)));
    out << QStringLiteral("sql_sync sem comandos: ") + (q.next() ? q.value(0).toString() : QString());
    return out;
}

// Gives each test a schema name of its own, derived from the configured test database, and drops
// that schema before and after the test. The helpers keep two roles apart: Conexao, Migrar and
// MigrarSemBackup work as the program does, on a driver of their own, while Exec, Texto, Versao
// and Contagens look from outside over the shared test connection. They therefore see just what
// the program has committed.
class UDefZUVOTest : public ::testing::Test
{
protected:
    // The home variable is pointed at the temporary directory before any migration runs, since
    // program files are looked for under it; the settings test makes its Schemas folder there. The
    // schema is dropped here too, because a run that was broken off may have left one behind.
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        ScriptedPresenter::Install();
        schema = TestDb::Connection().database.toLower() + QStringLiteral("_zuvo");
        Apagar(schema);
    }
    // GoogleTest calls this even when SetUp skipped the test, so the server is asked for first.
    // The schema with the suffix _b is dropped in every case, although few tests make it, and
    // Apagar accepts a schema that does not exist.
    void TearDown() override
    {
        if (TestDb::Available()) {
            Apagar(schema);
            Apagar(schema + QStringLiteral("_b"));
            for (const QString &nome : std::as_const(outros)) {
                Apagar(nome);
            }
        }
    }

    static void Exec(const QString &sql) { TestDb::Exec(sql); }
    // The drop's own result is not checked; what counts is that the catalogue no longer lists the
    // schema. A missing schema therefore passes, and the server's error text is shown when the
    // schema is still there.
    static void Apagar(const QString &nome)
    {
        QString erro;
        TestDb::DropDatabase(TestDb::Database(), nome, &erro);
        EXPECT_EQ(
            Texto(
                QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'").arg(nome)),
            QStringLiteral("0"))
            << erro.toStdString();
    }

    // The connection is returned unopened. CriarBD copes with that and with a schema that does not
    // exist yet, while a test that runs its own statements on the connection must call Connect
    // first.
    std::unique_ptr<TConexao> Conexao(const QString &nome) const
    {
        auto c = MakeTestConexao();
        c->Database = nome;
        return c;
    }

    // One migration of `nome` through a driver of its own; returns the statements that
    // changed something, the session switch of the triggers left out.
    QStringList Migrar(const QString &nome, bool sincronizar = false)
    {
        auto c = Conexao(nome);
        TDefZUVO def(*c, sincronizar);
        QStringList executados;
        def.Eventos().Comando = [&executados](TTipoComando tipo, const QString &sql) {
            // The migration sets this session switch even when it has nothing to do. Without the
            // filter the list would not be empty on an up-to-date start, and the tests that expect
            // no statements would fail.
            if (tipo == tcExecucao && !sql.startsWith(QLatin1String("SET @exec_trigger"))) {
                executados << sql;
            }
        };
        def.CriarBD();
        // CriarBD gives up the table model when it ends. A test that needs versions or column
        // widths from the model must read them from a definition on which CriarBD has not run.
        EXPECT_EQ(def.DadosTabela(), nullptr);
        return executados;
    }

    // One migration with the per-build backup left out (it runs once per build and shows a
    // progress window), after `ajustar` has seen the definition; the statements that changed
    // something, the session switch of the triggers left out.
    QStringList MigrarSemBackup(const QString &nome, bool sincronizar,
                                const std::function<void(TDefZUVO &)> &ajustar = nullptr)
    {
        auto c = Conexao(nome);
        TDefZUVO def(*c, sincronizar);
        // Must be cleared before CriarBD, which is what calls it.
        def.Eventos().Backup = nullptr;
        QStringList executados;
        def.Eventos().Comando = [&executados](TTipoComando tipo, const QString &sql) {
            if (tipo == tcExecucao && !sql.startsWith(QLatin1String("SET @exec_trigger"))) {
                executados << sql;
            }
        };
        // The adjustment comes before CriarBD because the model is still there at that point;
        // callers use it to change the lock wait through DadosTabela, which is null afterwards.
        if (ajustar) {
            ajustar(def);
        }
        def.CriarBD();
        return executados;
    }

    static QStringList Tudo(const QString &nome) { return UDefZUVOTeste_Tudo(nome); }

    // A version record changed by hand, with the journal suspended as the settings screen does.
    static void GravarVersao(const QString &nome, const QString &chave, const QString &valor)
    {
        // The switch is a session variable, so the three statements have to go over the same
        // connection, and the last one puts it back to unset for the tests that follow. The UPDATE
        // creates nothing: on a schema without that record it changes no row and raises no error,
        // so migrate first.
        Exec(QStringLiteral("SET @exec_trigger = 0"));
        Exec(QStringLiteral("UPDATE `%1`.configuracoes SET valor = '%3' WHERE grupo = 'MYSQL' AND chave = '%2'")
                 .arg(nome, chave, valor));
        Exec(QStringLiteral("SET @exec_trigger = NULL"));
    }

    // Gives an empty text when the record does not exist, which a test can tell from a recorded 0.
    static QString Versao(const QString &nome, const QString &chave)
    {
        return Texto(QStringLiteral("SELECT valor FROM `%1`.configuracoes WHERE grupo = 'MYSQL' AND chave = '%2'")
                         .arg(nome, chave));
    }

    // Gives the first column of the first row. No row and a NULL both come back as an empty text,
    // so a query that has to tell them apart wraps the column in COALESCE.
    static QString Texto(const QString &sql)
    {
        QSqlQuery q(TestDb::Database());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0).toString() : QString();
    }

    // "table=rows" of every table of the schema, in name order.
    static QStringList Contagens(const QString &nome)
    {
        // Rows are counted table by table because the row figure in information_schema is just an
        // estimate for InnoDB. The schema name is left out of the texts, so the lists of two
        // schemas can be compared directly.
        QStringList tabelas;
        QSqlQuery q(TestDb::Database());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' "
                                          "ORDER BY TABLE_NAME")
                               .arg(nome)));
        while (q.next()) {
            tabelas << q.value(0).toString();
        }
        QStringList out;
        for (const QString &t : tabelas) {
            out << t + QLatin1Char('=') + Texto(QStringLiteral("SELECT COUNT(*) FROM `%1`.`%2`").arg(nome, t));
        }
        return out;
    }

    QTemporaryDir home;
    QString schema;
    QStringList outros; // further schemas of a test, dropped at its end
};

// The figures 109 and 232 are fixed on purpose: adding a table or raising a version must be a
// conscious change. Whoever does so also has to adjust the literal 189, 232 and 16 in the tests
// further down, which do not take them from the model.
TEST_F(UDefZUVOTest, ModelHoldsEveryTableAndTheirVersionSumInBothModes)
{
    // Both modes must give the same tables and the same version sum; synchronising changes the
    // triggers, not the model. The connection is not opened, which is why the last check can
    // expect that no schema came into being.
    for (bool sincronizar : {false, true}) {
        auto c = Conexao(schema);
        TDefZUVO def(*c, sincronizar);
        ASSERT_NE(def.DadosTabela(), nullptr);
        EXPECT_EQ(def.DadosTabela()->CountTabela(), 109) << sincronizar;
        EXPECT_EQ(def.VersaoBDPrograma(), 232) << sincronizar;
        EXPECT_EQ(def.DadosTabela()->Nome, schema);
        EXPECT_EQ(def.DadosTabela()->Sincronizar, sincronizar);
    }
    // Building the model touched no database.
    EXPECT_EQ(
        Texto(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'").arg(schema)),
        QStringLiteral("0"));
}

TEST_F(UDefZUVOTest, NewDatabaseReachesTheProgramVersionAndASecondStartRunsNothing)
{
    for (bool sincronizar : {false, true}) {
        SCOPED_TRACE(sincronizar);
        Apagar(schema);
        // The backup's file name is asked for by schema alone, so both passes of the loop share
        // it. Left in place, the file of the first pass would make the second one fail where it
        // expects no backup after a first migration.
        QFile::remove(NomeBackupVersao(schema));
        const QStringList primeira = Migrar(schema, sincronizar);
        EXPECT_FALSE(primeira.isEmpty());

        auto c = Conexao(schema);
        TDefZUVO def(*c, sincronizar);
        // The query does not filter by table type, so sequences count as well: 109 tables of the
        // model and the one former key table leave 79 sequences, 189 in all. The number is the
        // same in both modes.
        EXPECT_EQ(
            Texto(
                QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1'").arg(schema)),
            QStringLiteral("189")); // the model's tables, the former key table and each keyed table's sequence
        EXPECT_EQ(
            Texto(QStringLiteral("SELECT valor FROM `%1`.configuracoes WHERE grupo = 'MYSQL' AND chave = 'VERSAO_BD'")
                      .arg(schema)),
            QStringLiteral("232"));
        // Each table has a record of its own under its upper-cased name, next to the sum in
        // VERSAO_BD. The later tests depend on these names when they set a single table back.
        for (const TTabela &t : def.DadosTabela()->Tabelas()) {
            EXPECT_EQ(Texto(QStringLiteral("SELECT valor FROM `%1`.configuracoes WHERE grupo = 'MYSQL' AND chave = "
                                           "'VERSAO_BD_%2'")
                                .arg(schema, t.Nome.toUpper())),
                      QString::number(t.Versao))
                << t.Nome.toStdString();
        }
        // Kept to compare with the count after the second start. It may not be zero even in normal
        // mode, because the key triggers exist there too.
        const QString triggers = Texto(
            QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1'").arg(schema));
        EXPECT_NE(triggers, QStringLiteral("0"));
        // The per-build backup is made before migrating a database that exists already.
        EXPECT_FALSE(QFile::exists(NomeBackupVersao(schema)));

        // This time the schema exists, so the backup is made, yet no statement may run apart from
        // the session switch that Migrar leaves out.
        const QStringList segunda = Migrar(schema, sincronizar);
        EXPECT_EQ(segunda, QStringList());
        EXPECT_TRUE(QFile::exists(NomeBackupVersao(schema)));
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1'")
                            .arg(schema)),
                  triggers);
    }
}

// An up-to-date start asks the server about each catalogue once: the columns, the triggers and
// the indexes each in one statement, and the version records once, whatever the checks of the
// tables ask.
TEST_F(UDefZUVOTest, UpToDateStartReadsEachCatalogueOnce)
{
    for (bool sincronizar : {false, true}) {
        SCOPED_TRACE(sincronizar);
        Apagar(schema);
        Migrar(schema, sincronizar);
        auto c = Conexao(schema);
        TDefZUVO def(*c, sincronizar);
        def.Eventos().Backup = nullptr;
        QStringList consultas;
        QStringList executados;
        // Unlike the hook in Migrar, this one keeps the session switch, so the loop at the end has
        // to let it through.
        def.Eventos().Comando = [&](TTipoComando tipo, const QString &sql) {
            (tipo == tcConsulta ? consultas : executados) << sql;
        };
        def.CriarBD();
        // Returns the matching queries rather than a number, so that a failed check can print
        // them. The word boundaries matter: the underscore counts as a word character, so COLUMNS
        // does not match inside a longer name such as X_COLUMNS.
        const auto quantas = [&consultas](const char *catalogo) {
            const QRegularExpression re(QStringLiteral("\\b%1\\b").arg(QLatin1String(catalogo)));
            QStringList lidas;
            for (const QString &sql : std::as_const(consultas)) {
                if (re.match(sql).hasMatch()) {
                    lidas << sql;
                }
            }
            return lidas;
        };
        EXPECT_EQ(quantas("COLUMNS").size(), 1) << quantas("COLUMNS").join(QStringLiteral("\n---\n")).toStdString();
        // The journal's triggers are checked by the version records alone; the key triggers (every
        // keyed table's, in both modes) by one read of the catalogue.
        EXPECT_EQ(quantas("TRIGGERS").size(), 1) << quantas("TRIGGERS").join(QStringLiteral("\n---\n")).toStdString();
        EXPECT_EQ(quantas("STATISTICS").size(), 1);
        // The version records the journal's triggers compare, read once too (none without them).
        EXPECT_EQ(quantas("CAST").size(), 0) << quantas("CAST").join(QStringLiteral("\n---\n")).toStdString();
        EXPECT_LE(quantas("chave, valor").size(), 1);
        for (const QString &sql : std::as_const(executados)) {
            EXPECT_TRUE(sql.startsWith(QLatin1String("SET @exec_trigger"))) << sql.toStdString();
        }
    }
}

// The data fixes read the shop's rows: an up-to-date start asks none of them; a table whose
// version record differs gets its fixes checked and run.
TEST_F(UDefZUVOTest, DataFixesRunOnlyWhileTheTablesVersionDiffers)
{
    Migrar(schema);
    // Runs one start after the given preparation and returns the queries it asked. The preparation
    // runs before the hook is in place, and over another connection, so its own statements do not
    // show up in the result.
    const auto consultasDe = [this](const std::function<void()> &antes) {
        antes();
        auto c = Conexao(schema);
        TDefZUVO def(*c, false);
        def.Eventos().Backup = nullptr;
        QStringList consultas;
        def.Eventos().Comando = [&consultas](TTipoComando tipo, const QString &sql) {
            if (tipo == tcConsulta) {
                consultas << sql;
            }
        };
        def.CriarBD();
        return consultas;
    };
    // Matches a read of the table itself, with schema and table in backticks after FROM. Catalogue
    // queries that merely carry the table's name as a quoted value do not match.
    const QRegularExpression dados(QStringLiteral("FROM `[^`]+`\\.`(contas|produtos)`"));
    const auto lidas = [&dados](const QStringList &consultas) {
        QStringList r;
        for (const QString &sql : consultas) {
            if (dados.match(sql).hasMatch()) {
                r << sql;
            }
        }
        return r;
    };
    // A receivable without its forecast, as an older build wrote it.
    const auto contaSemPrevisao = [this] {
        Exec(QStringLiteral("SET @exec_trigger = 0"));
        // IGNORE, because the code 01 may already be there from the migration. The account
        // inserted next refers to it through the foreign key from contas to tipo_pg.
        Exec(QStringLiteral("INSERT IGNORE INTO `%1`.tipo_pg (codTipoPg, descricao) VALUES ('01', 'DINHEIRO')")
                 .arg(schema));
        Exec(QStringLiteral(
                 "INSERT INTO `%1`.contas (idConta, tipo, status, parcela, qtdeParcelas, historico, "
                 "idCaixa, codTipoPg, codContasCaixa, dtLancamento, dtVencimento, valor) VALUES (1, 'C', 'A', 1, 1, "
                 "'Venda', 1, '01', NULL, '2025-01-02', '2025-02-02', 10)")
                 .arg(schema));
        // The forecast is cleared by a statement of its own, so the row lacks it whatever the
        // insert put there.
        Exec(QStringLiteral("UPDATE `%1`.contas SET dtPrevisao = NULL WHERE idConta = 1").arg(schema));
        Exec(QStringLiteral("SET @exec_trigger = NULL"));
    };
    // With equal versions neither table may be read, and the gap in the row stays. That the row
    // really needs repair makes this meaningful: a fix that ran would be visible in the data.
    const QStringList emDia = consultasDe(contaSemPrevisao);
    EXPECT_EQ(lidas(emDia), QStringList()) << lidas(emDia).join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_EQ(Texto(QStringLiteral("SELECT COALESCE(dtPrevisao, 'null') FROM `%1`.contas").arg(schema)),
              QStringLiteral("null"));

    const QString versao = Versao(schema, QStringLiteral("VERSAO_BD_CONTAS"));
    // One below the recorded version is enough to make the table differ. The fix then sets the
    // forecast to the due date, 2025-02-02, and not to the entry date, 2025-01-02. The reads must
    // be of contas alone, since the record of produtos still agrees with the model.
    const QStringList mudou = consultasDe(
        [&] { GravarVersao(schema, QStringLiteral("VERSAO_BD_CONTAS"), QString::number(versao.toInt() - 1)); });
    EXPECT_FALSE(lidas(mudou).isEmpty());
    for (const QString &sql : lidas(mudou)) {
        EXPECT_TRUE(sql.contains(QLatin1String("`contas`"))) << sql.toStdString();
    }
    EXPECT_EQ(Texto(QStringLiteral("SELECT dtPrevisao FROM `%1`.contas").arg(schema)), QStringLiteral("2025-02-02"));
    EXPECT_EQ(Versao(schema, QStringLiteral("VERSAO_BD_CONTAS")), versao);
}

// The suffixes of the products read every product: asked only while the suffix table's version
// record differs from the model, and then they fill what is missing.
TEST_F(UDefZUVOTest, ProductSuffixesAreAskedOnlyWhileTheirVersionRecordDiffers)
{
    Migrar(schema);
    // Sets up a product that has no suffixes while the version record claims that all is done. The
    // DELETE also clears whatever the insert may have brought with it.
    Exec(QStringLiteral("SET @exec_trigger = 0"));
    Exec(QStringLiteral("INSERT INTO `%1`.produtos (idProduto, nome) VALUES (1, 'RACAO GATO')").arg(schema));
    Exec(QStringLiteral("DELETE FROM `%1`.produtos_sufixos").arg(schema));
    Exec(QStringLiteral("SET @exec_trigger = NULL"));
    const QString versao = Versao(schema, QStringLiteral("VERSAO_BD_PRODUTOS_SUFIXOS"));
    ASSERT_FALSE(versao.isEmpty());
    struct Caso
    {
        const char *nome;
        QString versaoAntes;
        bool perguntada;
        bool comSufixos; // the product has its suffixes afterwards
    };
    // The order matters. The first case must find and leave no suffixes; the second one fills them
    // in, and run first it would spoil the other's expectation.
    const Caso casos[] = {
        {"up to date", versao, false, false},
        {"record behind", QString::number(versao.toInt() - 1), true, true},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        GravarVersao(schema, QStringLiteral("VERSAO_BD_PRODUTOS_SUFIXOS"), caso.versaoAntes);
        auto c = Conexao(schema);
        TDefZUVO def(*c, false);
        def.Eventos().Backup = nullptr;
        QStringList perguntas;
        def.Eventos().Comando = [&perguntas](TTipoComando tipo, const QString &sql) {
            if (tipo == tcConsulta && sql.contains(QLatin1String("`produtos_sufixos`"))) {
                perguntas << sql;
            }
        };
        def.CriarBD();
        EXPECT_EQ(!perguntas.isEmpty(), caso.perguntada) << perguntas.join(QStringLiteral("\n---\n")).toStdString();
        // "GATO" gives GATO and ATO whatever the other texts give.
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM `%1`.produtos_sufixos WHERE idProduto = 1 AND sufixo "
                                       "IN ('GATO', 'ATO')")
                            .arg(schema)),
                  caso.comSufixos ? QStringLiteral("2") : QStringLiteral("0"));
        // Holds in both cases: the first never changed the record, the second had it lowered by
        // one and the migration raised it again.
        EXPECT_EQ(Versao(schema, QStringLiteral("VERSAO_BD_PRODUTOS_SUFIXOS")), versao);
    }
}

// The seeds of the categories ask the same count twice: asked once when nothing runs between
// them, asked again after the first seed wrote, so the second never inserts what the first did.
TEST_F(UDefZUVOTest, SameCheckIsAskedOnceUntilAStatementRuns)
{
    Migrar(schema);
    // Counts how often one start asks for the number of rows in categorias. Both parts of the text
    // are needed, as other tables are counted with the same wording.
    const auto contagens = [this] {
        auto c = Conexao(schema);
        TDefZUVO def(*c, false);
        def.Eventos().Backup = nullptr;
        int n = 0;
        def.Eventos().Comando = [&n](TTipoComando tipo, const QString &sql) {
            if (tipo == tcConsulta && sql.contains(QLatin1String("COUNT(*) AS qtde FROM `")) &&
                sql.contains(QLatin1String("`.`categorias`"))) {
                ++n;
            }
        };
        def.CriarBD();
        return n;
    };
    struct Caso
    {
        const char *nome;
        bool apagarGrupos;
        int perguntas;
    };
    // In the first case nothing is written between the two seeds, so one answer serves both and
    // the count is 1. In the other two the first seed inserts a category, which makes the
    // remembered answer stale, and the question is put again: 2.
    const Caso casos[] = {
        {"up to date", false, 1},
        {"categories emptied, groups kept", false, 2},
        {"categories and groups emptied", true, 2},
    };
    // The first case has to see the database exactly as the migration left it, so the emptying
    // starts with the second.
    bool primeiro = true;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (!primeiro) {
            Exec(QStringLiteral("SET @exec_trigger = 0"));
            // The groups let go of their category before the categories are deleted, so that no
            // group is left pointing at a deleted row.
            Exec(QStringLiteral("UPDATE `%1`.grupo_produtos SET idCategoria = NULL").arg(schema));
            if (caso.apagarGrupos) {
                Exec(QStringLiteral("DELETE FROM `%1`.grupo_produtos").arg(schema));
            }
            Exec(QStringLiteral("DELETE FROM `%1`.categorias").arg(schema));
            Exec(QStringLiteral("SET @exec_trigger = NULL"));
        }
        primeiro = false;
        EXPECT_EQ(contagens(), caso.perguntas);
        // A second seed acting on the stale count would show here as a further entry after "1
        // GERAL". The group with number 1 must also point at the category again, even where the
        // groups themselves had been deleted and seeded anew.
        EXPECT_EQ(
            Texto(QStringLiteral("SELECT GROUP_CONCAT(idCategoria, ' ', descricao) FROM `%1`.categorias").arg(schema)),
            QStringLiteral("1 GERAL"));
        EXPECT_EQ(
            Texto(QStringLiteral("SELECT idCategoria FROM `%1`.grupo_produtos WHERE idgrupoProduto = 1").arg(schema)),
            QStringLiteral("1"));
    }
}

TEST_F(UDefZUVOTest, RaisedTableVersionCleansAndRebuildsThatTableOnly)
{
    Migrar(schema);
    // Names in sorted order, read before and after, so that a key or trigger that is lost, added
    // or renamed shows as a difference.
    const auto fks = [this] {
        return Texto(QStringLiteral("SELECT GROUP_CONCAT(CONSTRAINT_NAME ORDER BY CONSTRAINT_NAME) FROM "
                                    "information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '%1' AND "
                                    "TABLE_NAME = 'itens'")
                         .arg(schema));
    };
    const auto triggers = [this] {
        return Texto(QStringLiteral("SELECT GROUP_CONCAT(TRIGGER_NAME ORDER BY TRIGGER_NAME) FROM "
                                    "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1' AND "
                                    "EVENT_OBJECT_TABLE = 'itens'")
                         .arg(schema));
    };
    const QString fksAntes = fks();
    const QString triggersAntes = triggers();
    ASSERT_FALSE(fksAntes.isEmpty());
    ASSERT_FALSE(triggersAntes.isEmpty());

    // An older database: itens recorded at 14, with a column the model no longer has.
    Exec(QStringLiteral("UPDATE `%1`.configuracoes SET valor = '14' WHERE grupo = 'MYSQL' AND chave = "
                        "'VERSAO_BD_ITENS'")
             .arg(schema));
    // The extra column is what the clean-up has to remove; the table fora_do_modelo with its
    // trigger is what it has to leave alone, as the recorded version sum is unchanged.
    Exec(QStringLiteral("ALTER TABLE `%1`.itens ADD COLUMN coluna_antiga INT").arg(schema));
    Exec(QStringLiteral("CREATE TABLE `%1`.fora_do_modelo (id INT PRIMARY KEY)").arg(schema));
    Exec(QStringLiteral("CREATE TRIGGER `%1`.fora_tr BEFORE INSERT ON `%1`.fora_do_modelo FOR EACH ROW SET @x = 1")
             .arg(schema));

    const QStringList executados = Migrar(schema);
    ASSERT_FALSE(executados.isEmpty());
    for (const QString &sql : executados) {
        // Just the first line is searched for the table, because further lines of a statement on
        // another table might mention itens, for instance in a foreign key. The prefix itens_ lets
        // through the objects named after the table, and with them any other name that begins that
        // way. The version record is looked for in the whole text.
        const QString primeira = sql.section(QLatin1Char('\n'), 0, 0);
        const bool daTabela = primeira.contains(QLatin1String("`itens`")) ||
                              primeira.contains(QLatin1String("`itens_")) ||
                              sql.contains(QLatin1String("'VERSAO_BD_ITENS'"));
        EXPECT_TRUE(daTabela) << sql.toStdString();
    }
    // The triggers have to go first, so that the rest of the clean-up does not run with the old
    // ones in place.
    EXPECT_TRUE(executados.first().startsWith(QLatin1String("DROP TRIGGER IF EXISTS")));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND "
                                   "TABLE_NAME = 'itens' AND COLUMN_NAME = 'coluna_antiga'")
                        .arg(schema)),
              QStringLiteral("0"));
    EXPECT_EQ(fks(), fksAntes);
    EXPECT_EQ(triggers(), triggersAntes);
    EXPECT_EQ(
        Texto(QStringLiteral("SELECT valor FROM `%1`.configuracoes WHERE grupo = 'MYSQL' AND chave = 'VERSAO_BD_ITENS'")
                  .arg(schema)),
        QStringLiteral("16"));
    // With an equal version sum a table outside the model keeps its trigger.
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1' AND "
                                   "TRIGGER_NAME = 'fora_tr'")
                        .arg(schema)),
              QStringLiteral("1"));

    // A changed version sum drops the triggers of tables outside the model; the table stays.
    Exec(QStringLiteral("INSERT INTO `%1`.fora_do_modelo VALUES (1)").arg(schema));
    // Any value other than the model's sum of 232 would do. The records of the single tables stay
    // correct, so this shows what the sum alone sets off.
    Exec(QStringLiteral("UPDATE `%1`.configuracoes SET valor = '186' WHERE grupo = 'MYSQL' AND chave = 'VERSAO_BD'")
             .arg(schema));
    Migrar(schema);
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1' AND "
                                   "TRIGGER_NAME = 'fora_tr'")
                        .arg(schema)),
              QStringLiteral("0"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM `%1`.fora_do_modelo").arg(schema)), QStringLiteral("1"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT valor FROM `%1`.configuracoes WHERE grupo = 'MYSQL' AND chave = 'VERSAO_BD'")
                        .arg(schema)),
              QStringLiteral("232"));
}

// A database of the program before the person list and the counter's product search read a page
// in the order of the name: both tables recorded one version lower and without their indexes; the
// next start adds them and keeps the rows (that the pages read them on a grown shop is measured by
// UlstPessoas_bench and UfrmPesquisaProduto_bench).
TEST_F(UDefZUVOTest, ListIndexesReachADatabaseOfThePreviousVersion)
{
    Migrar(schema);
    struct Indice
    {
        const char *tabela, *nome, *colunas;
    };
    const Indice indices[] = {{"pessoas", "IDX_pessoas_razaoSocial", "razaoSocial"},
                              {"produtos", "IDX_produtos_status_nome", "status,nome"}};
    // Versions are read from the model instead of being written out, so the test stays valid when
    // the tables are raised again.
    int versaoBD = 0;
    QHash<QString, int> versoes;
    {
        auto c = Conexao(schema);
        TDefZUVO def(*c, false);
        versaoBD = def.VersaoBDPrograma();
        for (const Indice &i : indices) {
            versoes[QLatin1String(i.tabela)] = def.DadosTabela()->Tabela(QLatin1String(i.tabela))->Versao;
        }
    }
    // Gives the index's columns in index order, joined by commas, and an empty text when the index
    // does not exist.
    const auto colunas = [this](const Indice &i) {
        return Texto(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                                    "information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2' "
                                    "AND INDEX_NAME = '%3'")
                         .arg(schema, QLatin1String(i.tabela), QLatin1String(i.nome)));
    };
    // The index is checked before it is dropped, so a wrong name in the list fails here and not as
    // a puzzling error later. Dropping it and lowering the record by one go together: the record
    // is what makes the migration look at the table at all.
    for (const Indice &i : indices) {
        EXPECT_EQ(colunas(i), QLatin1String(i.colunas)) << i.nome;
        Exec(QStringLiteral("ALTER TABLE `%1`.`%2` DROP INDEX `%3`")
                 .arg(schema, QLatin1String(i.tabela), QLatin1String(i.nome)));
        GravarVersao(schema, QStringLiteral("VERSAO_BD_") + QString::fromLatin1(i.tabela).toUpper(),
                     QString::number(versoes.value(QLatin1String(i.tabela)) - 1));
    }
    // The sum falls by 2 because two tables were each set back by 1, which is what an earlier
    // program would have recorded.
    GravarVersao(schema, QStringLiteral("VERSAO_BD"), QString::number(versaoBD - 2));
    Exec(QStringLiteral("INSERT INTO `%1`.pessoas (idPessoa, razaoSocial) VALUES (1, 'ZECA'), (2, 'ANA'), "
                        "(3, 'ANA')")
             .arg(schema));
    Exec(QStringLiteral("INSERT INTO `%1`.produtos (idProduto, nome, status) VALUES (1, 'RACAO', 'A'), "
                        "(2, 'AREIA', 'A'), (3, 'AREIA', 'I')")
             .arg(schema));

    const QStringList executados = Migrar(schema);
    for (const Indice &i : indices) {
        EXPECT_EQ(colunas(i), QLatin1String(i.colunas)) << i.nome;
        EXPECT_TRUE(executados.join(QLatin1Char('\n')).contains(QLatin1String(i.nome))) << i.nome;
        EXPECT_EQ(Versao(schema, QStringLiteral("VERSAO_BD_") + QString::fromLatin1(i.tabela).toUpper()),
                  QString::number(versoes.value(QLatin1String(i.tabela))));
    }
    EXPECT_EQ(Versao(schema, QStringLiteral("VERSAO_BD")), QString::number(versaoBD));
    // Worked through: ANA (2), ANA (3), ZECA (1) gives 2,3,1; by status and name, A AREIA (2), A
    // RACAO (1), I AREIA (3) gives 2,1,3. The repeated names also show that neither index refuses
    // duplicates.
    EXPECT_EQ(Texto(QStringLiteral("SELECT CONCAT_WS(' ', (SELECT GROUP_CONCAT(idPessoa ORDER BY razaoSocial, "
                                   "idPessoa) FROM `%1`.pessoas), (SELECT GROUP_CONCAT(idProduto ORDER BY status, "
                                   "nome, idProduto) FROM `%1`.produtos))")
                        .arg(schema)),
              QStringLiteral("2,3,1 2,1,3"));
}

// A database of the program before the barcode indexes: its tables recorded one version lower and
// without the indexes; the next start adds them and keeps the rows, and the counter's lookup by a
// barcode reads them instead of the whole table.
TEST_F(UDefZUVOTest, BarcodeIndexesReachADatabaseOfThePreviousVersion)
{
    Migrar(schema);
    int versaoBD = 0;
    QHash<QString, int> versoes;
    {
        auto c = Conexao(schema);
        TDefZUVO def(*c, false);
        versaoBD = def.VersaoBDPrograma();
        for (const char *t : {"produtos", "produtos_barras"}) {
            versoes[QLatin1String(t)] = def.DadosTabela()->Tabela(QLatin1String(t))->Versao;
        }
    }
    struct Indice
    {
        const char *tabela, *nome;
    };
    const Indice indices[] = {{"produtos", "IDX_produtos_codBarras"},
                              {"produtos_barras", "IDX_produtos_barras_codBarras"}};
    const auto colunas = [this](const Indice &i) {
        return Texto(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                                    "information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2' "
                                    "AND INDEX_NAME = '%3'")
                         .arg(schema, QLatin1String(i.tabela), QLatin1String(i.nome)));
    };
    for (const Indice &i : indices) {
        EXPECT_EQ(colunas(i), QStringLiteral("codBarras")) << i.nome;
        Exec(QStringLiteral("ALTER TABLE `%1`.`%2` DROP INDEX `%3`")
                 .arg(schema, QLatin1String(i.tabela), QLatin1String(i.nome)));
        GravarVersao(schema, QStringLiteral("VERSAO_BD_") + QString::fromLatin1(i.tabela).toUpper(),
                     QString::number(versoes.value(QLatin1String(i.tabela)) - 1));
    }
    GravarVersao(schema, QStringLiteral("VERSAO_BD"), QString::number(versaoBD - 2));
    // One product carries its barcode in its own row, the other has none there and gets it from
    // produtos_barras, so both indexes have a value to hold.
    Exec(QStringLiteral("INSERT INTO `%1`.produtos (idProduto, nome, codBarras) VALUES (1, 'A', '7891000100103'), "
                        "(2, 'B', NULL)")
             .arg(schema));
    Exec(QStringLiteral("INSERT INTO `%1`.produtos_barras (idProduto, codBarras) VALUES (2, '7896004000014')")
             .arg(schema));

    const QStringList executados = Migrar(schema);
    for (const Indice &i : indices) {
        EXPECT_EQ(colunas(i), QStringLiteral("codBarras")) << i.nome;
        EXPECT_EQ(Versao(schema, QStringLiteral("VERSAO_BD_") + QString::fromLatin1(i.tabela).toUpper()),
                  QString::number(versoes.value(QLatin1String(i.tabela))));
        EXPECT_TRUE(executados.join(QLatin1Char('\n')).contains(QLatin1String(i.nome))) << i.nome;
    }
    EXPECT_EQ(Versao(schema, QStringLiteral("VERSAO_BD")), QString::number(versaoBD));
    // CONCAT_WS skips NULL, so each product shows the one barcode it has: product 1 from its own
    // row, product 2 from the joined table.
    EXPECT_EQ(Texto(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(' ', p.idProduto, p.codBarras, pb.codBarras) ORDER "
                                   "BY p.idProduto) FROM `%1`.produtos p LEFT JOIN `%1`.produtos_barras pb ON "
                                   "pb.idProduto = p.idProduto")
                        .arg(schema)),
              QStringLiteral("1 7891000100103,2 7896004000014"));
    struct Consulta
    {
        const char *sql, *indice;
    };
    const Consulta consultas[] = {
        {"EXPLAIN SELECT idProduto FROM `%1`.produtos WHERE codBarras = '7891000100103'", "IDX_produtos_codBarras"},
        {"EXPLAIN SELECT idProduto FROM `%1`.produtos_barras WHERE codBarras = '7896004000014'",
         "IDX_produtos_barras_codBarras"},
    };
    // The key column of EXPLAIN names the index the server chose. It is NULL, and so an empty text
    // here, when the whole table would be read.
    for (const Consulta &c : consultas) {
        QSqlQuery q(TestDb::Database());
        ASSERT_TRUE(q.exec(QString::fromLatin1(c.sql).arg(schema))) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(QStringLiteral("key")).toString(), QLatin1String(c.indice)) << c.sql;
    }
}

// A database from before the index of the consumed components by product and location: the next
// start adds it and keeps the rows, and a product's components at a location are read through it.
TEST_F(UDefZUVOTest, ComponentIndexReachesADatabaseOfThePreviousVersion)
{
    Migrar(schema);
    int versaoBD = 0;
    int versao = 0;
    {
        auto c = Conexao(schema);
        TDefZUVO def(*c, false);
        versaoBD = def.VersaoBDPrograma();
        versao = def.DadosTabela()->Tabela(QStringLiteral("itens_composicao"))->Versao;
    }
    const auto colunas = [this] {
        return Texto(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                                    "information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = "
                                    "'itens_composicao' AND INDEX_NAME = 'IDX_itens_composicao_produto'")
                         .arg(schema));
    };
    EXPECT_EQ(colunas(), QStringLiteral("idProduto,idEstoque"));
    Exec(QStringLiteral("ALTER TABLE `%1`.itens_composicao DROP INDEX IDX_itens_composicao_produto").arg(schema));
    GravarVersao(schema, QStringLiteral("VERSAO_BD_ITENS_COMPOSICAO"), QString::number(versao - 1));
    // Lowered by 1, as this time a single table was set back.
    GravarVersao(schema, QStringLiteral("VERSAO_BD"), QString::number(versaoBD - 1));
    // The rows go in from the outside inwards: products, the movement, its item, and then the
    // components, which carry the numbers of all three. One item consumes product 1 at two stock
    // locations, so the index has to tell the locations apart.
    for (const char *sql :
         {"INSERT INTO `%1`.produtos (idProduto, nome) VALUES (1, 'FARINHA'), (2, 'PAO')",
          "INSERT INTO `%1`.movimentacao (idMovimentacao, stMov, modoMov, dtMovimentacao, dtEmissao) VALUES (1, "
          "'E', 'S', '2026-01-05', '2026-01-05')",
          "INSERT INTO `%1`.itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, qtde, idEstoque) VALUES "
          "(1, 1, 1, 2, 1, 1)",
          "INSERT INTO `%1`.itens_composicao (idMovimentacao, idMovimentacaoItem, idEstoque, idProduto, qtde) VALUES "
          "(1, 1, 1, 1, 2.5), (1, 1, 2, 1, 1)"}) {
        Exec(QString::fromLatin1(sql).arg(schema));
    }

    const QStringList executados = Migrar(schema);
    EXPECT_EQ(colunas(), QStringLiteral("idProduto,idEstoque"));
    EXPECT_TRUE(executados.join(QLatin1Char('\n')).contains(QLatin1String("IDX_itens_composicao_produto")));
    EXPECT_EQ(Versao(schema, QStringLiteral("VERSAO_BD_ITENS_COMPOSICAO")), QString::number(versao));
    EXPECT_EQ(Versao(schema, QStringLiteral("VERSAO_BD")), QString::number(versaoBD));
    // The quantities come back with three decimals, 2.5 as 2.500, because that is the column's
    // scale. A changed figure here would mean that the rebuild touched the data.
    EXPECT_EQ(Texto(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(' ', idEstoque, idProduto, qtde) ORDER BY "
                                   "idEstoque) FROM `%1`.itens_composicao")
                        .arg(schema)),
              QStringLiteral("1 1 2.500,2 1 1.000"));
    QSqlQuery q(TestDb::Database());
    ASSERT_TRUE(q.exec(QStringLiteral("EXPLAIN SELECT SUM(qtde) FROM `%1`.itens_composicao WHERE idProduto = 1 AND "
                                      "idEstoque = 2")
                           .arg(schema)))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(QStringLiteral("key")).toString(), QStringLiteral("IDX_itens_composicao_produto"));
}

// A database of the program before the copied names and addresses were as wide as what they
// copy: the persons' district and street, the sale's, the movement's, the company's, the bank
// accounts' and the service documents' columns at their former widths, their tables recorded one
// version lower. The next start widens each to the model's width and keeps every row as it was;
// a 60-character name and a 12-character number then go in whole, and a further start changes
// nothing.
TEST_F(UDefZUVOTest, CopiedTextsOfThePreviousVersionAreWidenedKeepingTheirRows)
{
    Migrar(schema);
    // A column with the width it used to have. The last field says whether it must stay NOT NULL,
    // which has to be repeated when the column is altered.
    struct Coluna
    {
        const char *tabela, *coluna;
        int antes;
        bool naoNulo;
    };
    const Coluna colunas[] = {
        {"pessoas", "bairro", 30, false},          {"pessoas", "logradouro", 40, false},
        {"vendas", "razaoSocial", 45, false},      {"vendas", "nomeRT", 45, false},
        {"movimentacao", "nomePessoa", 50, false}, {"movimentacao", "bairro", 50, false},
        {"movimentacao", "logradouro", 50, false}, {"movimentacao", "numero", 6, false},
        {"empresa", "razaoSocial", 45, true},      {"empresa", "nomeFantasia", 45, true},
        {"empresa", "bairro", 30, false},          {"empresa", "logradouro", 40, false},
        {"empresa", "numero", 5, false},           {"empresa", "complemento", 15, false},
        {"caixas", "razaoSocial", 45, false},      {"caixas", "bairro", 30, false},
        {"caixas", "logradouro", 40, false},       {"caixas", "numero", 5, false},
        {"servicos", "bairro", 30, false},         {"servicos", "logradouro", 40, false},
        {"servicos", "numero", 5, false},
    };
    int versaoBD = 0;
    QHash<QString, int> versoes;
    QHash<QString, int> larguras;
    {
        auto c = Conexao(schema);
        TDefZUVO def(*c, false);
        versaoBD = def.VersaoBDPrograma();
        // Tables occur several times in the list. Their version is simply stored again under the
        // same key, so versoes ends up with one entry for each table, while larguras has one for
        // each column.
        for (const Coluna &k : colunas) {
            const TTabela *t = def.DadosTabela()->Tabela(QLatin1String(k.tabela));
            ASSERT_NE(t, nullptr) << k.tabela;
            versoes[QLatin1String(k.tabela)] = t->Versao;
            larguras[QLatin1String(k.tabela) + QLatin1Char('.') + QLatin1String(k.coluna)] =
                t->Campo(QLatin1String(k.coluna))->Tamanho;
        }
    }
    const auto largura = [this](const Coluna &k) {
        return Texto(QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE "
                                    "TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2' AND COLUMN_NAME = '%3'")
                         .arg(schema, QLatin1String(k.tabela), QLatin1String(k.coluna)))
            .toInt();
    };
    for (const Coluna &k : colunas) {
        // MODIFY COLUMN replaces the entire definition of the column. Character set, collation and
        // null rule are therefore spelled out; without NOT NULL the two company names would become
        // nullable, and razaoSocial is that table's primary key.
        Exec(QStringLiteral("ALTER TABLE `%1`.`%2` MODIFY COLUMN `%3` VARCHAR(%4) CHARACTER SET utf8mb4 COLLATE "
                            "utf8mb4_unicode_ci %5")
                 .arg(schema, QLatin1String(k.tabela), QLatin1String(k.coluna))
                 .arg(k.antes)
                 .arg(k.naoNulo ? QStringLiteral("NOT NULL") : QStringLiteral("DEFAULT NULL")));
        // Stops the test if the column did not take its old width, as everything after it would
        // then prove nothing.
        ASSERT_EQ(largura(k), k.antes) << k.tabela << "." << k.coluna;
    }
    for (auto it = versoes.cbegin(); it != versoes.cend(); ++it) {
        GravarVersao(schema, QStringLiteral("VERSAO_BD_") + it.key().toUpper(), QString::number(it.value() - 1));
    }
    // The list names six different tables, each set back by 1, so the sum falls by 6, not by the
    // number of columns.
    GravarVersao(schema, QStringLiteral("VERSAO_BD"), QString::number(versaoBD - int(versoes.size())));
    // Rows as the former program stored them, at its widths.
    for (const char *sql : {
             "INSERT INTO `%1`.pessoas (idPessoa, razaoSocial, bairro, logradouro, numero) VALUES (7, 'ANA D''ÁVILA', "
             "'JARDIM DAS ACÁCIAS', 'RUA SÃO JOÃO', '10')",
             "INSERT INTO `%1`.vendas (idVenda, idCliente, razaoSocial, nomeRT) VALUES (3, 7, 'ANA D''ÁVILA', "
             "'DRA. CONCEIÇÃO')",
             "INSERT INTO `%1`.movimentacao (idMovimentacao, idPessoa, nomePessoa, bairro, logradouro, numero, "
             "dtMovimentacao, dtEmissao) VALUES (4, 7, 'ANA D''ÁVILA', 'JARDIM DAS ACÁCIAS', 'RUA SÃO JOÃO', '123456', "
             "'2026-01-05', '2026-01-05')",
             "INSERT INTO `%1`.empresa (razaoSocial, nomeFantasia, cnpj, bairro, logradouro, numero, complemento) "
             "VALUES ('PET FELIZ COMÉRCIO LTDA', 'PET FELIZ', '11222333000181', 'CENTRO', 'RUA A', '12345', "
             "'SALA 2')",
             "INSERT INTO `%1`.caixas (idCaixa, tipo, razaoSocial, bairro, logradouro, numero) VALUES (2, 'B', "
             "'PET FELIZ COMÉRCIO LTDA', 'CENTRO', 'RUA A', '12345')",
             "INSERT INTO `%1`.servicos (idServico, idPessoa, bairro, logradouro, numero) VALUES (5, 7, "
             "'JARDIM DAS ACÁCIAS', 'RUA SÃO JOÃO', '10')",
         }) {
        // Read as UTF-8 because the texts contain accents; fromLatin1, which serves for the plain
        // statements elsewhere, would garble them.
        Exec(QString::fromUtf8(sql).arg(schema));
    }
    // Builds one text for each table with the values of its listed columns, in the order of the
    // list. It is called before and after the migration, so a truncated or re-encoded text shows
    // up as a difference.
    const auto linhas = [this, &colunas] {
        QStringList r;
        QSet<QString> vistas;
        for (const Coluna &k : colunas) {
            // A table is handled at its first entry, where the inner loop collects all of its
            // columns; later entries are skipped.
            if (vistas.contains(QLatin1String(k.tabela))) {
                continue;
            }
            vistas << QLatin1String(k.tabela);
            QStringList nomes;
            for (const Coluna &o : colunas) {
                if (qstrcmp(o.tabela, k.tabela) == 0) {
                    // CONCAT_WS leaves NULLs out, which would move the following values to the
                    // left. The dash keeps each value in its place.
                    nomes << QStringLiteral("COALESCE(`%1`, '-')").arg(QLatin1String(o.coluna));
                }
            }
            r << QLatin1String(k.tabela) + QLatin1Char('=') +
                     Texto(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', %1)) FROM `%2`.`%3`")
                               .arg(nomes.join(QStringLiteral(", ")), schema, QLatin1String(k.tabela)));
        }
        return r;
    };
    const QStringList antes = linhas();
    // Guards the comparison itself: were the accents already lost on the way in, both readings
    // would agree and the test would pass for the wrong reason. The number 123456 fills the old
    // width of 6 completely.
    EXPECT_TRUE(antes.contains(QStringLiteral("movimentacao=ANA D'ÁVILA|JARDIM DAS ACÁCIAS|RUA SÃO JOÃO|123456")))
        << antes.join(QLatin1Char('\n')).toStdString();

    Migrar(schema);
    for (const Coluna &k : colunas) {
        EXPECT_EQ(largura(k), larguras.value(QLatin1String(k.tabela) + QLatin1Char('.') + QLatin1String(k.coluna)))
            << k.tabela << "." << k.coluna;
    }
    // Widening rewrites the column, so it could drop the null rule or the primary key without any
    // error. Both are checked on the column where it would matter.
    EXPECT_EQ(Texto(QStringLiteral("SELECT IS_NULLABLE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
                                   "AND TABLE_NAME = 'empresa' AND COLUMN_NAME = 'razaoSocial'")
                        .arg(schema)),
              QStringLiteral("NO"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME) FROM information_schema.STATISTICS WHERE "
                                   "TABLE_SCHEMA = '%1' AND TABLE_NAME = 'empresa' AND INDEX_NAME = 'PRIMARY'")
                        .arg(schema)),
              QStringLiteral("razaoSocial"));
    EXPECT_EQ(linhas(), antes);
    for (auto it = versoes.cbegin(); it != versoes.cend(); ++it) {
        EXPECT_EQ(Versao(schema, QStringLiteral("VERSAO_BD_") + it.key().toUpper()), QString::number(it.value()));
    }
    EXPECT_EQ(Versao(schema, QStringLiteral("VERSAO_BD")), QString::number(versaoBD));

    // What the former widths refused now goes in whole.
    const QString nome = QStringLiteral("AÇOUGUE E PET SHOP D'ÁVILA & FILHOS COMÉRCIO DE RAÇÕES LTDA.");
    ASSERT_EQ(nome.size(), 60);
    QSqlQuery q(TestDb::Database());
    // The old columns held 50 and 6 characters; the values have 60 and 12. They are bound as
    // parameters because the name contains an apostrophe.
    ASSERT_TRUE(q.prepare(QStringLiteral("UPDATE `%1`.movimentacao SET nomePessoa = ?, numero = ? WHERE "
                                         "idMovimentacao = 4")
                              .arg(schema)));
    q.addBindValue(nome);
    q.addBindValue(QStringLiteral("1500 BLOCO B"));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    EXPECT_EQ(Texto(QStringLiteral("SELECT CONCAT(nomePessoa, '|', numero) FROM `%1`.movimentacao").arg(schema)),
              nome + QStringLiteral("|1500 BLOCO B"));

    // A further start widens nothing again.
    const QStringList deNovo = Migrar(schema);
    EXPECT_TRUE(deNovo.filter(QStringLiteral("MODIFY COLUMN")).isEmpty())
        << deNovo.join(QLatin1Char('\n')).toStdString();
}

TEST_F(UDefZUVOTest, CatalogueThatCannotBeReadStopsBeforeAnythingIsRecorded)
{
    Migrar(schema);
    // Gives the migration work to do on itens, so that a wrongly continued run would have a record
    // to raise. That it is still 13 at the end is the proof that nothing was recorded.
    Exec(QStringLiteral("UPDATE `%1`.configuracoes SET valor = '13' WHERE grupo = 'MYSQL' AND chave = "
                        "'VERSAO_BD_ITENS'")
             .arg(schema));
    auto c = Conexao(schema);
    // Makes the program's connection fail at login, while the checks go over the shared connection
    // and still work.
    c->Password += QStringLiteral("-errada");
    TDefZUVO def(*c, false);
    try {
        def.CriarBD();
        FAIL() << "the migration went on";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TDefZUVO.CriarBD:\r"))) << e.message().toStdString();
    }
    // The model is given up on failure too, as it is after a completed run.
    EXPECT_EQ(def.DadosTabela(), nullptr);
    EXPECT_EQ(
        Texto(QStringLiteral("SELECT valor FROM `%1`.configuracoes WHERE grupo = 'MYSQL' AND chave = 'VERSAO_BD_ITENS'")
                  .arg(schema)),
        QStringLiteral("13"));
}

TEST_F(UDefZUVOTest, TwoMigrationsAtOnceEndWithOneSetOfInitialRows)
{
    // One list for each thread, indexed by its number, so the two need no lock. They are read
    // after both joins.
    QStringList falhas[2];
    auto migrar = [&](int i) {
        // Qt SQL connections belong to the thread that made them.
        std::unique_ptr<TConexao> c = Conexao(schema);
        // An exception that leaves a thread's function ends the whole test program, so the failure
        // is stored here and reported by the main thread.
        try {
            TDefZUVO def(*c, false);
            // The backup shows a progress window, which only the GUI thread may do; each real
            // workstation is a process of its own with one thread.
            def.Eventos().Backup = nullptr;
            def.CriarBD();
        } catch (const Exception &e) {
            falhas[i] << e.message();
        }
    };
    std::thread a(migrar, 0);
    std::thread b(migrar, 1);
    a.join();
    b.join();
    EXPECT_EQ(falhas[0], QStringList());
    EXPECT_EQ(falhas[1], QStringList());

    // A migration run alone is the measure for the one that ran twice at once. Equal row counts in
    // every table mean that no seed was inserted twice; the schema name with _b is one that
    // TearDown drops.
    const QString referencia = schema + QStringLiteral("_b");
    Migrar(referencia);
    EXPECT_EQ(Contagens(schema), Contagens(referencia));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM `%1`.estoque").arg(schema)), QStringLiteral("1"));
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM `%1`.categorias").arg(schema)), QStringLiteral("1"));
}

// What a shop has before ConfigInicial runs, and which settings and rows it must have afterwards.
struct ConfigCase
{
    const char *nome;
    const char *tpEmissaoAntes; // nullptr: no row
    bool pastaSchemas;
    bool baseSistema;
    // expected afterwards
    const char *portaEmail; // nullptr: no row
    // Relative to the home directory; null means that no such setting may exist.
    const char *pastaGravada;
    int bancos;
};

// A stored emission type marks a shop that was set up before. The last case therefore expects
// nothing to be written, although both the folder and the base rows are available. The second
// shows that a missing folder leaves out that one setting and no other.
const ConfigCase configCases[] = {
    {"first run", nullptr, true, false, "587", "Schemas/", 0},
    {"first run without schemas folder, with base rows", nullptr, false, true, "587", nullptr, 2},
    {"run before", "1", true, true, nullptr, nullptr, 0},
};

TEST_F(UDefZUVOTest, ConfigInicialWritesTheFirstRunSettingsAndBaseRowsOnce)
{
    // A reference schema of this test's own: the server is shared with the tests running beside
    // it, whose first use may read the default one while this test makes and drops it.
    const QString base = schema + QStringLiteral("_base");
    qputenv("KELMORA_BASE_SISTEMA", base.toUtf8());
    // Unset by a guard, since a failed assertion leaves the function early and the variable would
    // then reach the tests that follow in this process.
    const auto restaurar = qScopeGuard([] { qunsetenv("KELMORA_BASE_SISTEMA"); });
    Migrar(schema);
    for (const ConfigCase &cc : configCases) {
        SCOPED_TRACE(cc.nome);
        // Puts the schema back to the state before a first run. The MYSQL group is spared, because
        // it holds the version records of the migration.
        Exec(QStringLiteral("DELETE FROM `%1`.configuracoes WHERE grupo <> 'MYSQL'").arg(schema));
        Exec(QStringLiteral("DELETE FROM `%1`.bancos").arg(schema));
        Apagar(base);
        QDir(home.path() + QStringLiteral("/Schemas")).removeRecursively();
        if (cc.tpEmissaoAntes) {
            Exec(QStringLiteral("INSERT INTO `%1`.configuracoes VALUES ('INFOGERAL', 'TPEMISSAO', '%2')")
                     .arg(schema, QString::fromLatin1(cc.tpEmissaoAntes)));
        }
        if (cc.pastaSchemas) {
            QDir().mkpath(home.path() + QStringLiteral("/Schemas"));
        }
        if (cc.baseSistema) {
            Exec(QStringLiteral("CREATE DATABASE `%1`").arg(base));
            // LIKE copies the structure from the migrated schema, so the source tables always fit
            // the model. Ten tables exist in the base, but just bancos receives rows, and it is
            // the one that is counted.
            for (const char *t : {"bancos", "cest", "cfops", "cidades", "cnaes", "contas_caixa", "cps", "nat_receita",
                                  "ncm", "paises"}) {
                Exec(QStringLiteral("CREATE TABLE `%1`.%3 LIKE `%2`.%3").arg(base, schema, QString::fromLatin1(t)));
            }
            Exec(QStringLiteral("INSERT INTO `%1`.bancos (codBanco, nome) VALUES ('001', 'BANCO DO BRASIL'), "
                                "('104', 'CAIXA')")
                     .arg(base));
        }

        auto c = Conexao(schema);
        c->Connect();
        TDefZUVO::ConfigInicial(*c);
        EXPECT_EQ(GetConfig("InfoGeral", "tpEmissao", QString(), *c).toString(), QStringLiteral("1"));
        const QString porta = GetConfig("Email", "PortaEmail", QStringLiteral("<none>"), *c).toString();
        EXPECT_EQ(porta, cc.portaEmail ? QString::fromLatin1(cc.portaEmail) : QStringLiteral("<none>"));
        // Has no column of its own in the cases: it is written in the same first run as the mail
        // port, so it is expected exactly where the port is.
        EXPECT_EQ(GetConfig("InfoGeral", "BloquearEstoqueNegativo", QStringLiteral("<none>"), *c).toString(),
                  cc.portaEmail ? QStringLiteral("True") : QStringLiteral("<none>"));
        const QString pasta = GetConfig("NFe", "pastaSchemas", QStringLiteral("<none>"), *c).toString();
        EXPECT_EQ(pasta, cc.pastaGravada ? home.path() + QLatin1Char('/') + QString::fromLatin1(cc.pastaGravada)
                                         : QStringLiteral("<none>"));
        EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM `%1`.bancos").arg(schema)), QString::number(cc.bancos));

        if (cc.bancos > 0) {
            // A second copy keeps what is there and adds nothing twice.
            Exec(QStringLiteral("UPDATE `%1`.bancos SET nome = 'ALTERADO' WHERE codBanco = '001'").arg(schema));
            TDefZUVO::InserirRegistros(*c);
            // The checks read over another connection, which does not see the copied rows before
            // the commit.
            c->Commit();
            EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM `%1`.bancos").arg(schema)),
                      QString::number(cc.bancos));
            EXPECT_EQ(Texto(QStringLiteral("SELECT nome FROM `%1`.bancos WHERE codBanco = '001'").arg(schema)),
                      QStringLiteral("ALTERADO"));
        }
    }
    Apagar(base);
}

TEST_F(UDefZUVOTest, SettingsTableMigratesAgainWithoutWaitingOnItsOwnCatalogueRead)
{
    // In synchronised mode the settings table has journal triggers, which its clean-up drops and
    // its trigger extra creates again: DDL on the table the migration reads its versions from.
    MigrarSemBackup(schema, true);
    const QStringList antes = Tudo(schema);
    // The model has this table at version 2, so 1 makes the migration clean it up.
    GravarVersao(schema, QStringLiteral("VERSAO_BD_CONFIGURACOES"), QStringLiteral("1"));

    const QStringList executados =
        MigrarSemBackup(schema, true, [](TDefZUVO &def) { def.DadosTabela()->SegundosEsperaBloqueio = 5; });
    // Three is the number of journal triggers on a table, and all of them must have been dropped
    // for the rebuild to be put to the test.
    EXPECT_TRUE(executados.filter(QStringLiteral("DROP TRIGGER")).size() >= 3) << executados.join('\n').toStdString();
    EXPECT_EQ(Versao(schema, QStringLiteral("VERSAO_BD_CONFIGURACOES")), QStringLiteral("2"));
    EXPECT_EQ(CatalogoTeste::Diferenca(antes, Tudo(schema)), QStringList());
}

struct BloqueioCase
{
    const char *nome;
    const char *chaveRebaixada; // the version record lowered to 0
    const char *bloqueio;       // what another workstation holds in its open transaction
    const char *mensagem;       // what the failure says
};

// The first two cases hold a table through a mere read: in MySQL and MariaDB a transaction keeps a
// metadata lock on each table it has read, and DDL waits for it. The third locks a single row, so
// the UPDATE of the version record waits; the message must then name configuracoes, the table
// waited for, and not categorias, the one being migrated.
const BloqueioCase bloqueioCases[] = {
    {"a trigger of a table another workstation has read", "VERSAO_BD_CONFIGURACOES",
     "SELECT COUNT(*) FROM `%1`.configuracoes", "A tabela configuracoes está em uso por outra conexão"},
    {"a column added to a table another workstation has read", "VERSAO_BD_MARCAS", "SELECT COUNT(*) FROM `%1`.marcas",
     "A tabela marcas está em uso por outra conexão"},
    {"a version row another workstation holds", "VERSAO_BD_CATEGORIAS",
     "SELECT valor FROM `%1`.configuracoes WHERE grupo = 'MYSQL' AND chave = 'VERSAO_BD_CATEGORIAS' FOR UPDATE",
     "A tabela configuracoes está em uso por outra conexão"},
};

TEST_F(UDefZUVOTest, AStatementThatCannotGetItsTableFailsInBoundedTimeNamingTheTable)
{
    MigrarSemBackup(schema, true);
    const QStringList antes = Tudo(schema);
    for (const BloqueioCase &bc : bloqueioCases) {
        SCOPED_TRACE(bc.nome);
        const QString chave = QString::fromLatin1(bc.chaveRebaixada);
        GravarVersao(schema, chave, QStringLiteral("0"));
        if (chave == QLatin1String("VERSAO_BD_MARCAS")) {
            // A column the database lacks: the migration adds it to a table in use.
            Exec(QStringLiteral("ALTER TABLE `%1`.marcas DROP COLUMN descricao").arg(schema));
        }
        auto outra = Conexao(schema);
        outra->Connect();
        QSqlQuery leitura(outra->Db());
        ASSERT_TRUE(leitura.exec(QString::fromUtf8(bc.bloqueio).arg(schema)))
            << leitura.lastError().text().toStdString();
        // Ends the result set but not the transaction, so the lock stays in place until the
        // Rollback below.
        leitura.finish();

        try {
            // The limit is 1 second so that the test stays short. The same figure must appear in
            // the message, which proves that this setting was the one that ended the wait.
            MigrarSemBackup(schema, true, [](TDefZUVO &def) { def.DadosTabela()->SegundosEsperaBloqueio = 1; });
            ADD_FAILURE() << "the migration did not wait for the table";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("TDB.CriarDB:\r"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(bc.mensagem))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("1 segundos"))) << e.message().toStdString();
        }
        // Nothing recorded: the next start does the work again.
        EXPECT_EQ(Versao(schema, chave), QStringLiteral("0"));

        // The lock has to be released before the next start, which must then finish the work and
        // arrive at the same database as before the case.
        outra->Rollback();
        outra->Disconnect();
        MigrarSemBackup(schema, true);
        EXPECT_EQ(CatalogoTeste::Diferenca(antes, Tudo(schema)), QStringList());
    }
}

// A kill point: before the statement number `fracao` (of the whole migration's statements) or
// before the first statement holding `texto`; neither: a migration that runs through.
struct InterrupcaoCase
{
    // Picks the mode, and with it the test that runs the case.
    bool sincronizar;
    // Between 0 and 1; -1 where the text decides and no share is used.
    double fracao;
    const char *texto;
};

const InterrupcaoCase interrupcaoCases[] = {
    {true, -1, "CREATE TRIGGER"},      // the first journal trigger
    {true, -1, "getId"},               // the key function
    {true, -1, "'VERSAO_BD_TIPO_PG'"}, // some versions recorded, the rest not
    {false, -1, "'VERSAO_BD_TIPO_PG'"},
    {false, -1, "(2, 'VENDA', 'S')"}, // the second seed row of a table seeded when empty
    {true, -1, "('NFCE', '1', 'NFCE')"},
    {true, 0.1, nullptr}, // among the new tables
    {true, 0.5, nullptr}, // among the journal triggers
    {true, 0.95, nullptr},
    {false, 0.25, nullptr},
    {false, 0.5, nullptr},
};

// What a migration stopped at a kill point and then started twice more did; run on a thread of
// its own (Qt connections stay on the thread that made them).
struct UDefZUVOTeste_Retomada
{
    int comandos = 0;     // statements of the first run up to the kill point
    bool parou = false;   // the first run stopped at the kill point
    QString falha;        // any other failure
    QStringList terceira; // what the third run executed
};

// Plays a program that dies and is started twice more, with a fresh connection and definition each
// time. A text, if given, sets the kill point; otherwise the statement number n does, counted from
// 1. With n = 0 and no text the first run is never stopped and just yields its statement count.
// Failures derived from std::exception are returned in the result, since the function runs on
// worker threads.
UDefZUVOTeste_Retomada UDefZUVOTeste_Retomar(const QString &nome, bool sincronizar, int n, const char *texto)
{
    UDefZUVOTeste_Retomada r;
    const auto migrar = [&](const std::function<void(TTipoComando, const QString &)> &comando) {
        auto c = MakeTestConexao();
        c->Database = nome;
        TDefZUVO def(*c, sincronizar);
        def.Eventos().Backup = nullptr;
        def.Eventos().Comando = comando;
        def.CriarBD();
    };
    try {
        try {
            migrar([&](TTipoComando tipo, const QString &sql) {
                if (tipo != tcExecucao) {
                    return;
                }
                // Counts executed statements, the session switch among them, and no queries. The
                // total taken from the uninterrupted run is counted in the same way, so a share of
                // it points at the same place in a stopped run.
                ++r.comandos;
                if (texto ? sql.contains(QLatin1String(texto)) : r.comandos == n) {
                    throw UDefZUVOTeste_Interrupcao();
                }
            });
        } catch (const Exception &e) {
            // The thrown interruption is expected to arrive wrapped in an Exception that carries
            // its text. Any other error goes on to the outer handler, is kept as the failure, and
            // the two later starts are skipped.
            r.parou = e.message().contains(QLatin1String("migracao interrompida"));
            if (!r.parou) {
                throw;
            }
        }
        // The second start runs without a hook and has to complete what the first left undone. The
        // third then records what is still executed, which should be nothing.
        migrar(nullptr);
        migrar([&](TTipoComando tipo, const QString &sql) {
            if (tipo == tcExecucao && !sql.startsWith(QLatin1String("SET @exec_trigger"))) {
                r.terceira << sql;
            }
        });
    } catch (const std::exception &e) {
        r.falha = QString::fromUtf8(e.what());
    }
    return r;
}

// The kill points of one mode, each in a schema of its own, a few at a time. Job 0 is the
// migration that runs through: it gives the statement count of the kill points and the database
// to compare with.
void UDefZUVOTeste_PontosDeInterrupcao(const QString &base, bool sincronizar, QStringList &schemas)
{
    QList<const InterrupcaoCase *> casos;
    for (const InterrupcaoCase &ic : interrupcaoCases) {
        if (ic.sincronizar == sincronizar) {
            casos << &ic;
        }
    }
    const int jobs = static_cast<int>(casos.size()) + 1;
    const auto nomeDo = [&base](int job) { return base + QStringLiteral("_k%1").arg(job); };
    // Done on the main thread before the workers start: the list is not protected by a lock, and
    // with the names entered now, TearDown drops the schemas even if an assertion ends the test
    // early.
    for (int job = 0; job < jobs; ++job) {
        TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(nomeDo(job)));
        schemas << nomeDo(job);
    }
    // Hands the statement count of job 0 to the workers that wait for it. It is a shared future
    // because several of them may read the value.
    std::promise<int> contagem;
    const std::shared_future<int> total = contagem.get_future().share();
    // Both vectors have their full size from the start and each job writes to its own position, so
    // the threads need no lock.
    std::vector<UDefZUVOTeste_Retomada> resultados(jobs);
    std::vector<int> pontos(jobs, 0);
    std::atomic<int> proximo{0};
    std::vector<std::thread> trabalho;
    for (int w = 0; w < 3; ++w) {
        trabalho.emplace_back([&] {
            for (int job = proximo++; job < jobs; job = proximo++) {
                if (job == 0) {
                    resultados[0] = UDefZUVOTeste_Retomar(nomeDo(0), sincronizar, 0, nullptr);
                    // Reached even when the migration failed, as Retomar reports errors in its
                    // result. Otherwise the waiting workers would hang for good.
                    contagem.set_value(resultados[0].comandos);
                    continue;
                }
                const InterrupcaoCase &ic = *casos[job - 1];
                if (!ic.texto) {
                    // Jobs are taken in order, so the migration this waits for is running already.
                    pontos[job] = qMax(1, static_cast<int>(std::lround(ic.fracao * total.get())));
                }
                resultados[job] = UDefZUVOTeste_Retomar(nomeDo(job), sincronizar, pontos[job], ic.texto);
            }
        });
    }
    // All threads are joined before the first assertion, because a failed ASSERT returns at once
    // and destroying a running thread would end the program.
    for (std::thread &t : trabalho) {
        t.join();
    }

    // The uninterrupted run is the yardstick for the others, so it has to be sound itself. More
    // than 100 statements are demanded so that the shares land at clearly different places.
    ASSERT_EQ(resultados[0].falha, QString());
    ASSERT_EQ(resultados[0].terceira, QStringList());
    ASSERT_GT(resultados[0].comandos, 100);
    const QStringList esperado = UDefZUVOTeste_Tudo(nomeDo(0));
    for (int job = 1; job < jobs; ++job) {
        const InterrupcaoCase &ic = *casos[job - 1];
        SCOPED_TRACE(ic.texto ? QString::fromLatin1(ic.texto).toStdString() : std::to_string(pontos[job]));
        const UDefZUVOTeste_Retomada &r = resultados[job];
        EXPECT_EQ(r.falha, QString());
        // Without this check a text that no longer occurs in any statement would let the migration
        // run through, and the case would pass without testing anything.
        EXPECT_TRUE(r.parou) << "the kill point was not reached";
        EXPECT_EQ(CatalogoTeste::Diferenca(esperado, UDefZUVOTeste_Tudo(nomeDo(job))), QStringList());
        // A start after the completed migration finds nothing to do.
        EXPECT_EQ(r.terceira, QStringList());
    }
}

TEST_F(UDefZUVOTest, SynchronisedMigrationStoppedAtAnyStatementCompletesAtTheNextStartToTheSameDatabase)
{
    UDefZUVOTeste_PontosDeInterrupcao(schema, true, outros);
}

TEST_F(UDefZUVOTest, NormalMigrationStoppedAtAnyStatementCompletesAtTheNextStartToTheSameDatabase)
{
    UDefZUVOTeste_PontosDeInterrupcao(schema, false, outros);
}

// The tables of the model in groups within which no table holds a foreign key to another: the
// clean-ups of one group, run together, each meet the keys that point at their tables as a clean-up
// run alone would.
QList<QStringList> UDefZUVOTeste_GruposSemChaves(const TDB &db)
{
    // Holds each foreign key in both directions, since a table may share a group neither with its
    // masters nor with the tables that point at it. Names are lower-cased so that differing case
    // in a key does not hide a link.
    QHash<QString, QSet<QString>> vizinhos;
    for (const TTabela &t : db.Tabelas()) {
        for (const TChaveEstrangeira &fk : t.ChavesEstrangeiras) {
            vizinhos[t.Nome.toLower()].insert(fk.TabelaMestre.toLower());
            vizinhos[fk.TabelaMestre.toLower()].insert(t.Nome.toLower());
        }
    }
    QList<QStringList> grupos;
    QList<QSet<QString>> membros;
    for (const TTabela &t : db.Tabelas()) {
        const QString nome = t.Nome.toLower();
        qsizetype g = 0;
        // Each table goes into the first group that holds none of its neighbours. For instance
        // contas has a key to tipo_pg, so whichever comes second cannot join the other's group. A
        // table with a key to itself causes no trouble, because it is not yet a member when the
        // groups are searched.
        while (g < grupos.size() && !(membros[g] & vizinhos.value(nome)).isEmpty()) {
            ++g;
        }
        if (g == grupos.size()) {
            grupos << QStringList();
            membros << QSet<QString>();
        }
        grupos[g] << t.Nome;
        membros[g].insert(nome);
    }
    return grupos;
}

TEST_F(UDefZUVOTest, EveryTableCleanedUpAgainEndsWithTheSameDatabase)
{
    for (bool sincronizar : {true, false}) {
        SCOPED_TRACE(sincronizar ? "sincronizado" : "normal");
        Apagar(schema);
        MigrarSemBackup(schema, sincronizar);
        const QStringList antes = Tudo(schema);
        auto c = Conexao(schema);
        const TDefZUVO def(*c, sincronizar);
        const QList<QStringList> grupos = UDefZUVOTeste_GruposSemChaves(*def.DadosTabela());
        // Keeps the running time in check: each group costs one migration, where going table by
        // table would take 109 in each mode.
        ASSERT_LT(grupos.size(), 20);
        for (const QStringList &grupo : grupos) {
            SCOPED_TRACE(grupo.join(QLatin1Char(' ')).toStdString());
            QStringList chaves;
            for (const QString &t : grupo) {
                chaves << QStringLiteral("'VERSAO_BD_") + t.toUpper() + QLatin1Char('\'');
            }
            // Each table one version behind the model, as after the program was updated.
            Exec(QStringLiteral("SET @exec_trigger = 0"));
            // The value is stored as text, hence the cast before subtracting. Lowering the whole
            // group in one statement also leaves the version sum alone, so just the tables of the
            // group count as outdated.
            Exec(QStringLiteral("UPDATE `%1`.configuracoes SET valor = CAST(valor AS SIGNED) - 1 "
                                "WHERE grupo = 'MYSQL' AND chave IN (%2)")
                     .arg(schema, chaves.join(QStringLiteral(", "))));
            Exec(QStringLiteral("SET @exec_trigger = NULL"));
            const QStringList executados = MigrarSemBackup(schema, sincronizar);
            EXPECT_FALSE(executados.isEmpty());
            // Compared with the first state after every group, so a difference is put down to the
            // group that caused it and the next one starts from a correct database.
            EXPECT_EQ(CatalogoTeste::Diferenca(antes, Tudo(schema)), QStringList());
        }
    }
}

// Something foreign is attached to tipo_pg before its clean-up; the other fields say what must be
// left of the key, the unique index and the columns.
struct DependenteCase
{
    const char *nome;
    const char *preparo; // statements separated by ";", "%1" the schema
    const char *chave;   // the key of the table outside the model afterwards ("" gone)
    const char *unico;   // unique indexes of tipo_pg afterwards
    const char *colunas; // columns of tipo_pg afterwards
};

// The second and third cases mark the limit: a key from a table outside the model is kept while
// its column belongs to the model, and is lost along with a column that does not. In each case
// tipo_pg itself must end up with the same columns and the same unique index.
const DependenteCase dependenteCases[] = {
    {"the keys of the model that need the unique index are dropped and made again", "", "", "IDX_CodTipoPg",
     "codTipoPg,descricao,idPessoa,idTipoPg,parcelado,taxa,tPag"},
    {"a key of a table outside the model keeps the index it needs",
     "CREATE TABLE `%1`.fora (cod VARCHAR(2), CONSTRAINT FK_fora_tipo_pg FOREIGN KEY (cod) REFERENCES "
     "`%1`.tipo_pg (codTipoPg))",
     "FK_fora_tipo_pg", "IDX_CodTipoPg", "codTipoPg,descricao,idPessoa,idTipoPg,parcelado,taxa,tPag"},
    {"a key on a column the model no longer has goes with the column",
     "ALTER TABLE `%1`.tipo_pg ADD COLUMN antiga INT, ADD UNIQUE IDX_Antiga (antiga);"
     "CREATE TABLE `%1`.fora (antiga INT, CONSTRAINT FK_fora_antiga FOREIGN KEY (antiga) REFERENCES "
     "`%1`.tipo_pg (antiga))",
     "", "IDX_CodTipoPg", "codTipoPg,descricao,idPessoa,idTipoPg,parcelado,taxa,tPag"},
    {"a plain index that serves the keys lets the unique index go and come back",
     "ALTER TABLE `%1`.tipo_pg ADD INDEX IDX_Codigo (codTipoPg);"
     "CREATE TABLE `%1`.fora (cod VARCHAR(2), CONSTRAINT FK_fora_tipo_pg FOREIGN KEY (cod) REFERENCES "
     "`%1`.tipo_pg (codTipoPg))",
     "FK_fora_tipo_pg", "IDX_CodTipoPg", "codTipoPg,descricao,idPessoa,idTipoPg,parcelado,taxa,tPag"},
};

TEST_F(UDefZUVOTest, CleanUpOfAReferencedTableKeepsTheKeysThatPointAtIt)
{
    MigrarSemBackup(schema, false);
    for (const DependenteCase &dc : dependenteCases) {
        SCOPED_TRACE(dc.nome);
        // The table fora goes first, as its key would hold on to an index or a column of tipo_pg
        // left from an earlier round.
        Exec(QStringLiteral("DROP TABLE IF EXISTS `%1`.fora").arg(schema));
        for (const QString &sql : QString::fromLatin1(dc.preparo).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            Exec(sql.arg(schema));
        }
        // Version 1 against the model's 2 sets off the clean-up of tipo_pg alone; the tables that
        // point at it count as up to date. Their keys still have to come back, which the last
        // check confirms.
        GravarVersao(schema, QStringLiteral("VERSAO_BD_TIPO_PG"), QStringLiteral("1"));
        MigrarSemBackup(schema, false);

        EXPECT_EQ(Versao(schema, QStringLiteral("VERSAO_BD_TIPO_PG")), QStringLiteral("2"));
        EXPECT_EQ(Texto(QStringLiteral("SELECT COALESCE(GROUP_CONCAT(CONSTRAINT_NAME), '') FROM "
                                       "information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '%1' "
                                       "AND TABLE_NAME = 'fora'")
                            .arg(schema)),
                  QString::fromLatin1(dc.chave));
        // DISTINCT, because the catalogue has one row for each column of an index. The plain index
        // of the last case is left out by NON_UNIQUE = 0.
        EXPECT_EQ(Texto(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT INDEX_NAME) FROM information_schema.STATISTICS "
                                       "WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'tipo_pg' AND NON_UNIQUE = 0 "
                                       "AND INDEX_NAME <> 'PRIMARY'")
                            .arg(schema)),
                  QString::fromLatin1(dc.unico));
        EXPECT_EQ(
            Texto(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY COLUMN_NAME) FROM "
                                 "information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'tipo_pg'")
                      .arg(schema)),
            QString::fromLatin1(dc.colunas));
        // The keys of the model that point at the table are all there again.
        EXPECT_EQ(Texto(QStringLiteral("SELECT GROUP_CONCAT(CONSTRAINT_NAME ORDER BY CONSTRAINT_NAME) FROM "
                                       "information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '%1' "
                                       "AND REFERENCED_TABLE_NAME = 'tipo_pg' AND TABLE_NAME <> 'fora'")
                            .arg(schema)),
                  QStringLiteral("FK_contas_tipoPg,FK_livro_caixa_4,FK_PlanoVendas_tipoPg_1,FK_PlanoVendas_tipoPg_2"));
        Exec(QStringLiteral("DROP TABLE IF EXISTS `%1`.fora").arg(schema));
        // IF EXISTS, because one case alone adds this index. It is dropped after fora, whose key
        // may rest on it.
        Exec(QStringLiteral("ALTER TABLE `%1`.tipo_pg DROP INDEX IF EXISTS IDX_Codigo").arg(schema));
    }
}

} // namespace

namespace {

// A new database in synchronised mode journals the migration from its very first statement, and
// a row written afterwards on another connection reaches the journal through its table's trigger.
TEST_F(UDefZUVOTest, FreshSynchronisedMigrationJournalsFromItsFirstStatementAndThenEveryWrite)
{
    QStringList executados;
    {
        auto c = Conexao(schema);
        TDefZUVO def(*c, true);
        def.Eventos().Backup = nullptr;
        def.Eventos().Comando = [&executados](TTipoComando tipo, const QString &sql) {
            // Just the table creations are collected, by their first line; they are easy to match
            // with journal rows, and the very first of them falls in the time when the journal
            // itself has to exist already.
            if (tipo == tcExecucao && sql.startsWith(QLatin1String("CREATE TABLE"))) {
                executados << sql.section(QLatin1Char('\n'), 0, 0);
            }
        };
        def.CriarBD();
    }
    ASSERT_FALSE(executados.isEmpty());
    // Every table's CREATE, the first one included, has its journal row.
    const QString criadas = Texto(QStringLiteral("SELECT COUNT(*) FROM `%1`.sql_sync WHERE transacao = 4 AND "
                                                 "`sql` LIKE 'CREATE TABLE%%'")
                                      .arg(schema));
    EXPECT_EQ(criadas, QString::number(executados.size()));
    // 0x60 is the backtick. Splitting the line at it and taking the last piece but one gives the
    // table's name, with or without a schema before it: "CREATE TABLE `a`.`b` (" yields b.
    const QString primeira = executados.first().section(QLatin1Char(0x60), -2, -2);
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM `%1`.sql_sync WHERE transacao = 4 AND `sql` LIKE "
                                   "'CREATE TABLE `%2` (%%'")
                        .arg(schema, primeira)),
              QStringLiteral("1"))
        << primeira.toStdString();

    // A write of another workstation after the migration.
    auto outra = Conexao(schema);
    // The row is written with a plain query, past the program's own code, so a journal row can
    // come from the trigger alone. The table needs no schema before its name, as the connection's
    // default database is the test schema.
    outra->Connect();
    QSqlQuery q(outra->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO marcas (descricao) VALUES ('MARCA SINCRONIZADA')")))
        << q.lastError().text().toStdString();
    // Needed before the check, which reads over the shared connection and would not see an open
    // transaction's rows.
    outra->Commit();
    EXPECT_EQ(Texto(QStringLiteral("SELECT COUNT(*) FROM `%1`.sql_sync WHERE tabela = 'marcas' AND transacao = 0 "
                                   "AND `sql` LIKE '%%MARCA SINCRONIZADA%%'")
                        .arg(schema)),
              QStringLiteral("1"));
}

} // namespace

} // namespace Teste_UDefZUVO
