/*
 * Runs backups and restores against a real test database and compares what the server holds before
 * and after. The usual path is a TBackup dump written under a temporary home, a change to the
 * tables, a TRestore of that dump or of a hand-written one, then checks on rows, recorded dialogs
 * and leftover databases. Tests without a connection feed single lines to the dump filter and the
 * statement check. The tests share one database on the server, so fixtures rebuild `pets` first,
 * derived fixtures run the base SetUp before their own, and tests drop what they add.
 */
#include "ConexaoTeste.h"
#include "ProcessosTeste.h"
#include "ProgressoGravado.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/UConexao.h"
#include "core/ufrmStatus.h"
#include "database/UBackupRestore.h"
#include "database/UDefZUVO.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Teste_UBackupRestore {

namespace {

// Sets an environment variable for the scope of a test and restores it afterwards.
class ScopedEnv
{
public:
    // Keeps the pointer and not a copy of the name, so the name must outlive the object; the
    // callers pass string literals. m_had is stored apart from the old value because qgetenv gives
    // an empty array both for an unset variable and for an empty one.
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        // The old value has to be read before qputenv overwrites it.
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // A variable that was unset is removed again instead of being set to empty, so a later
        // qEnvironmentVariableIsSet answers as it did before the scope.
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// Returns void because ASSERT_TRUE needs it. A failed open records a fatal failure but leaves this
// helper alone, so the calling test still runs on to its next statement.
void WriteFile(const QString &path, const QByteArray &text, bool executable = false)
{
    // QFile does not create folders, so the parent path is made first; on a fresh home the "out"
    // folder does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    // Sets the whole permission mask: read, write and execute for the owner, nothing for group or
    // others. Without the execute bit a script written here could not be started as a tool.
    if (executable) {
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// A file that cannot be opened and an empty file both come back as an empty array, so checks on
// the result look for content that must be there.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Takes the first column of each row as text, so queries that need several values join them with
// CONCAT. A failing query records a non-fatal failure and gives an empty list, since ASSERT cannot
// be used in a function that returns a value.
QStringList Rows(const QString &sql)
{
    QStringList out;
    QSqlQuery q(TestDb::Database());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    while (q.next()) {
        out << q.value(0).toString();
    }
    return out;
}

// Binds the schema to the one `?` the statement must contain and turns each row into one line with
// its fields joined by a bar. A row of 'a', NULL and 3 becomes "a|NULL|3".
QStringList RowsOf(const QString &sql, const QString &schema)
{
    QStringList out;
    QSqlQuery q(TestDb::Database());
    q.prepare(sql);
    q.addBindValue(schema);
    EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i) {
            // A null is written out as a word so that it differs from an empty string when two
            // snapshots are compared.
            fields << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        }
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

// What a database holds, for comparisons: every table's definition, its row count and checksum,
// every trigger and every routine with what the server keeps of them.
QStringList Conteudo(const QString &schema)
{
    // The result is compared as a plain list, so order matters: the queries sort by name, and two
    // databases with the same content give the same lines in the same places.
    QStringList out;
    // Views are left out here because they have no rows of their own to count or checksum; their
    // definitions are added at the end.
    const QStringList tables = RowsOf(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                                     "TABLE_SCHEMA = ? AND TABLE_TYPE <> 'VIEW' ORDER BY TABLE_NAME"),
                                      schema);
    for (const QString &t : tables) {
        QSqlQuery q(TestDb::Database());
        // The schema is part of the name, so this works for a database other than the one the
        // connection is using.
        const QString qualified = QStringLiteral("`%1`.`%2`").arg(schema, t);
        EXPECT_TRUE(q.exec(QStringLiteral("SHOW CREATE TABLE ") + qualified) && q.next()) << t.toStdString();
        out << QStringLiteral("tabela ") + q.value(1).toString();
        EXPECT_TRUE(q.exec(QStringLiteral("CHECKSUM TABLE ") + qualified) && q.next()) << t.toStdString();
        const QString checksum = q.value(1).toString();
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + qualified) && q.next()) << t.toStdString();
        // An empty table `nova` gives "linhas nova 0 0". Count and checksum together show a
        // changed value as well as a missing row.
        out << QStringLiteral("linhas %1 %2 %3").arg(t, q.value(0).toString(), checksum);
    }
    out << RowsOf(
        QStringLiteral("SELECT 'trigger', TRIGGER_NAME, EVENT_MANIPULATION, EVENT_OBJECT_TABLE, ACTION_ORDER, "
                       "ACTION_TIMING, ACTION_STATEMENT, SQL_MODE, DEFINER, CHARACTER_SET_CLIENT, "
                       "COLLATION_CONNECTION, DATABASE_COLLATION FROM information_schema.TRIGGERS "
                       "WHERE TRIGGER_SCHEMA = ? ORDER BY TRIGGER_NAME"),
        schema);
    // The subquery lists the parameters as name and type in order. A function also has a row at
    // position 0 for its return value, with a null name, which GROUP_CONCAT leaves out; the return
    // type is covered by DTD_IDENTIFIER.
    out << RowsOf(
        QStringLiteral("SELECT 'rotina', ROUTINE_NAME, ROUTINE_TYPE, DTD_IDENTIFIER, ROUTINE_DEFINITION, "
                       "IS_DETERMINISTIC, SQL_DATA_ACCESS, SECURITY_TYPE, SQL_MODE, DEFINER, "
                       "CHARACTER_SET_CLIENT, COLLATION_CONNECTION, DATABASE_COLLATION, "
                       "(SELECT GROUP_CONCAT(p.PARAMETER_NAME, ' ', p.DTD_IDENTIFIER ORDER BY p.ORDINAL_POSITION) "
                       "FROM information_schema.PARAMETERS p WHERE p.SPECIFIC_SCHEMA = r.ROUTINE_SCHEMA "
                       "AND p.SPECIFIC_NAME = r.SPECIFIC_NAME) "
                       "FROM information_schema.ROUTINES r WHERE ROUTINE_SCHEMA = ? ORDER BY ROUTINE_NAME"),
        schema);
    // The server stores a view's definition with the schema in front of its tables, so these lines
    // are comparable between two snapshots of one database name.
    out << RowsOf(QStringLiteral("SELECT 'visao', TABLE_NAME, VIEW_DEFINITION, DEFINER, SECURITY_TYPE FROM "
                                 "information_schema.VIEWS WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME"),
                  schema);
    return out;
}

// The restore's own accounts still granted a scratch database of `alvo`; none may be left behind.
// Accounts of restores other test programs run at the same time on the server hold grants on
// their own databases only.
QStringList ContasDaRestauracao(const QString &alvo)
{
    // Grants keep the database name as a pattern in which "_" is escaped, so REPLACE takes the
    // backslash out before the comparison: a grant on `loja\_rst1` becomes "loja_rst1" and matches
    // the target "loja".
    return RowsOf(QStringLiteral("SELECT User FROM mysql.db WHERE User LIKE 'kelmora\\_rst%' "
                                 "AND REPLACE(Db, '\\_', '_') LIKE CONCAT(?, '\\_rst%')"),
                  alvo);
}

// The databases a restore uses beside its target; none may be left behind.
QStringList Auxiliares(const QString &alvo)
{
    // The LIKE is a coarse filter, since a "_" in the target's name matches any character there.
    // The startsWith checks then decide on the exact text: for the target "a_b", "axb_rst1" passes
    // the query but is dropped here.
    QStringList out;
    for (const QString &s : RowsOf(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA "
                                                  "WHERE SCHEMA_NAME LIKE CONCAT(?, '%')"),
                                   alvo)) {
        if (s != alvo && (s.startsWith(alvo + QStringLiteral("_rst")) || s.startsWith(alvo + QStringLiteral("_old")))) {
            out << s;
        }
    }
    return out;
}

// The closing line of a finished dump. A restore refuses a file without it, so hand-written dumps
// that are meant to get past that check end with this text.
const QByteArray Trailer = "-- Dump completed on 2024-03-01 17:45:02\n";

// Gives each test its own home folder, a presenter that records dialogs instead of showing them,
// and a `pets` table with three known rows. Derived fixtures must call this SetUp before touching
// the database and this TearDown after their own clean-up.
class BackupRestoreTest : public ConexaoFixture
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        ConexaoFixture::SetUp();
        presenter = &ScriptedPresenter::Install();
        ASSERT_TRUE(home.isValid());
        // From here until TearDown the program's home is the temporary folder, so backups and the
        // "Dados" tools are looked for there and not in a real installation.
        homeEnv = std::make_unique<ScopedEnv>("KELMORA_HOME", home.path().toLocal8Bit());
        // No chooser is set; the tests name their files through Local and Arquivo.
        SetBackupFileChooser(nullptr);
        // The database outlives each test, so `pets` is dropped and made again and a test that
        // failed half-way does not decide what the next one finds.
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS pets"));
        TestDb::Exec(QStringLiteral("CREATE TABLE pets (id INT PRIMARY KEY, nome VARCHAR(60)) "
                                    "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"));
        // The accent and the emoji are there to show damage to the text on its way through the
        // dump; the emoji takes four bytes in UTF-8, which is why the table is utf8mb4.
        TestDb::Exec(QStringLiteral("INSERT INTO pets VALUES (1, 'Rex'), (2, 'Pé de Moleque'), (3, 'Lua 🐈')"));
    }
    void TearDown() override
    {
        ConexaoFixture::TearDown();
        // Runs the ScopedEnv destructor, which puts the old home back. When SetUp ended early the
        // pointer is null and this does nothing.
        homeEnv.reset();
    }

    // Builds a path and creates nothing; WriteFile makes the folder when a test writes a file of
    // its own.
    QString Out(const QString &name) const { return home.filePath(QStringLiteral("out/") + name); }
    // Names of the files in "out", empty when the folder does not exist. Comparing this list with
    // one expected name also shows that no partial file stayed beside the backup.
    QStringList Leftovers() const
    {
        return QDir(home.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    QTemporaryDir home;
    std::unique_ptr<ScopedEnv> homeEnv;
    // Belongs to the presenter machinery and is not deleted here. `shown` grows with each dialog,
    // so tests clear it before the step whose dialogs they count.
    ScriptedPresenter *presenter = nullptr;
};

// The names SetUp inserts, in id order. A query compared with this list must therefore sort by id.
const QStringList ExpectedPets = {QStringLiteral("Rex"), QStringLiteral("Pé de Moleque"), QStringLiteral("Lua 🐈")};

// The proposed name and the reader are two halves of one format: base name, space, date, space,
// time. The name built from 1 March 2024 17:45:02 is then the first one the reader takes apart.
TEST(BackupNames, ProposedNameAndWhatTheRestoreWindowReadsFromIt)
{
    const QString name = NomeBackupProposto(QStringLiteral("loja"), QDateTime(QDate(2024, 3, 1), QTime(17, 45, 2)));
    EXPECT_EQ(name, QStringLiteral("LOJA 20240301 174502.sql"));
    struct Case
    {
        const char *file;
        const char *base;
        const char *momento;
    };
    // The base is the text before the space, without folder or extension, and the moment comes
    // from the digits after it: "20240301 174502" is shown as "01/03/2024 17:45:02". Without such
    // digits the moment stays empty.
    const Case cases[] = {
        {"/srv/bk/LOJA 20240301 174502.sql", "LOJA", "01/03/2024 17:45:02"},
        {"LOJA 20241231 000000.sql", "LOJA", "31/12/2024 00:00:00"},
        {"/srv/bk/loja_v12.sql", "loja_v12", ""}, // no space: the whole name, no moment
        {"/srv/bk/LOJA copia.sql", "LOJA", ""},   // no digits after the space
    };
    for (const Case &c : cases) {
        const TInfoArquivoBackup info = InfoArquivoBackup(QString::fromUtf8(c.file));
        EXPECT_EQ(info.BaseDados, QString::fromUtf8(c.base)) << c.file;
        EXPECT_EQ(info.Momento, QString::fromUtf8(c.momento)) << c.file;
    }
}

TEST(BackupNames, DatabaseStatementsOfADumpAreCommentedOut)
{
    struct Case
    {
        const char *line;
        bool neutralised;
    };
    // The true cases vary letter case, spacing and version comments around statements that create,
    // drop or choose a database. The false cases hold similar text in another role: inside a row's
    // value, at the start of a table name, in DROP TABLE, and as an index hint.
    const Case cases[] = {
        {"USE `loja`;", true},
        {"use loja ;", true},
        {"CREATE DATABASE /*!32312 IF NOT EXISTS*/ `loja` /*!40100 DEFAULT CHARACTER SET latin1 */;", true},
        {"create schema outra;", true},
        {"/*!40000 DROP DATABASE IF EXISTS `loja`*/;", true},
        {"DROP DATABASE loja;\r", true},
        {"INSERT INTO `pets` VALUES (1,'USE `loja`;');", false},
        {"CREATE TABLE `usuarios` (", false},
        {"DROP TABLE IF EXISTS `pets`;", false},
        {"  SELECT * FROM t USE INDEX (i);", false},
    };
    for (const Case &c : cases) {
        const QByteArray out = TRestore::LinhaParaRestore(QByteArray(c.line));
        // A neutralised line keeps its text behind "-- ". A carriage return at the end is dropped
        // as well, as in the DROP DATABASE case that ends in "\r".
        EXPECT_EQ(out.startsWith("-- "), c.neutralised) << c.line;
        EXPECT_FALSE(out.endsWith('\r')) << c.line;
    }
}

TEST_F(BackupRestoreTest, DumpDropRestoreGivesTheRowsBack)
{
    TBackup backup;
    backup.Conector = conexao.get();
    backup.Local = Out(QStringLiteral("LOJA 20240301 174502.sql"));
    // At least one and not exactly one, because the shared database may hold tables besides
    // `pets`.
    EXPECT_GE(backup.QuantidadeTabelas(), 1);
    ASSERT_TRUE(backup.Execute(true)) << backup.Mensage().toStdString();
    EXPECT_TRUE(presenter->shown.isEmpty());
    // Exactly one file: a partial file that survived the run would appear in this list too.
    EXPECT_EQ(Leftovers(), QStringList{QStringLiteral("LOJA 20240301 174502.sql")});
    // The dump carries no database of its own.
    const QByteArray text = ReadFile(backup.Local);
    EXPECT_TRUE(text.contains("CREATE TABLE `pets`"));
    EXPECT_FALSE(text.contains("CREATE DATABASE"));
    EXPECT_FALSE(text.contains("\nUSE "));
    // The dump holds the company's data, so neither group nor others may read it.
    EXPECT_EQ(QFileInfo(backup.Local).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // With the table gone, the rows checked after the restore can have come from the dump alone.
    TestDb::Exec(QStringLiteral("DROP TABLE pets"));
    TRestore restore;
    restore.Conector = conexao.get();
    restore.Arquivo = backup.Local;
    ASSERT_TRUE(restore.Execute()) << restore.Mensage().toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT nome FROM pets ORDER BY id")), ExpectedPets);
    // The database reaches the tools after "--" or inside a long option, never as an option.
    const QString db = TestDb::Connection().database;
    // What follows "--" is read as an operand, even if it begins with a dash. The restore's last
    // argument is compared by its beginning because the client loads into a scratch database whose
    // name continues the target's.
    EXPECT_EQ(backup.Argumentos().mid(backup.Argumentos().size() - 2), (QStringList{QStringLiteral("--"), db}));
    EXPECT_TRUE(restore.Argumentos().last().startsWith(QStringLiteral("--database=") + db));
}

TEST_F(BackupRestoreTest, ARestoreTheServerRefusesSaysSoInWordsNeverWithTheStatement)
{
    // A dump with one statement bigger than the server takes in one packet.
    const qint64 pacote = Rows(QStringLiteral("SELECT @@max_allowed_packet")).value(0).toLongLong();
    ASSERT_GT(pacote, 0);
    QByteArray dump = "CREATE TABLE `anexos` (`id` int NOT NULL, `conteudo` longblob, PRIMARY KEY (`id`));\n"
                      "INSERT INTO `anexos` VALUES (1,'";
    dump += QByteArray(pacote + 1024, 'Q');
    dump += "');\n";
    // The closing line makes this a complete dump, so the refusal has to come from the oversized
    // statement.
    dump += Trailer;
    const QString arquivo = Out(QStringLiteral("LOJA 20240301 174502.sql"));
    WriteFile(arquivo, dump);
    TRestore restore;
    restore.Conector = conexao.get();
    restore.Arquivo = arquivo;
    EXPECT_FALSE(restore.Execute());
    const QString texto = presenter->lastText();
    // The message must open with the failure, end with the assurance that the database is
    // unchanged, and stay short. The run of eight Q would reveal that part of the statement was
    // copied into it.
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Falha no restore do banco de dados.\r")))
        << texto.left(300).toStdString();
    EXPECT_TRUE(texto.endsWith(QStringLiteral("O banco de dados não foi alterado."))) << texto.right(300).toStdString();
    EXPECT_LT(texto.size(), 2000);
    EXPECT_TRUE(texto.contains(QStringLiteral("max_allowed_packet"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("QQQQQQQQ"))) << texto.toStdString();
    // The two lists are added, so the expected single "pets" says both that `pets` is there and
    // that `anexos` is not. `anexos` is created before the failing INSERT, so a load straight into
    // the target would have left it behind.
    EXPECT_EQ(QStringList{QStringLiteral("pets")},
              Rows(QStringLiteral("SHOW TABLES LIKE 'pets'")) + Rows(QStringLiteral("SHOW TABLES LIKE 'anexos'")));
}

TEST_F(BackupRestoreTest, ADatabaseNameOutsideTheRuleNeverReachesTheTools)
{
    // Two names that a command line would take for options and one with a space.
    for (const char *nome : {"-x", "--all-databases", "a b"}) {
        SCOPED_TRACE(nome);
        presenter->shown.clear();
        TBackup backup;
        backup.Conector = conexao.get();
        // The backup takes the name from its own DataBase field. The restore below takes it from
        // its connection, which is why that half needs a second TConexao.
        backup.DataBase = QString::fromUtf8(nome);
        backup.Local = Out(QStringLiteral("x.sql"));
        EXPECT_FALSE(backup.Execute(true));
        // An empty program path shows that the refusal came before a tool was picked.
        EXPECT_TRUE(backup.Programa().isEmpty());
        EXPECT_TRUE(Leftovers().isEmpty());
        ASSERT_EQ(presenter->shown.size(), 1);
        EXPECT_TRUE(presenter->shown[0].text.contains(QStringLiteral("não é válido")));

        // A file with just the closing line is complete, so the name is what remains to be
        // refused.
        WriteFile(Out(QStringLiteral("r.sql")), Trailer);
        TConexao other;
        other.Database = QString::fromUtf8(nome);
        TRestore restore;
        restore.Conector = &other;
        restore.Arquivo = Out(QStringLiteral("r.sql"));
        EXPECT_FALSE(restore.Execute());
        EXPECT_TRUE(restore.Programa().isEmpty());
        // `shown` was not cleared after the backup, so the restore's dialog is the second one, at
        // index 1.
        ASSERT_EQ(presenter->shown.size(), 2);
        EXPECT_TRUE(presenter->shown[1].text.contains(QStringLiteral("não é válido")));
        // Removed so that Leftovers is empty again when the next name is tried.
        QFile::remove(Out(QStringLiteral("r.sql")));
    }
}

TEST_F(BackupRestoreTest, ADumpNamingAnotherDatabaseRestoresIntoTheChosenOne)
{
    const QString victim = TestDb::Connection().database + QStringLiteral("_outra");
    TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(victim));
    TestDb::Exec(QStringLiteral("CREATE DATABASE `%1`").arg(victim));
    // A marker table: a DROP DATABASE or a load that reached this database would change the list
    // of tables checked at the end of each case.
    TestDb::Exec(QStringLiteral("CREATE TABLE `%1`.marca (x INT)").arg(victim));
    TestDb::Exec(QStringLiteral("DROP TABLE pets"));
    // This file would appear if the client carried out one of the shell commands in the dumps
    // below.
    const QString pwned = home.filePath(QStringLiteral("pwned"));

    struct Case
    {
        const char *name;
        QByteArray text;
        bool ok;
    };
    const QByteArray v = victim.toUtf8();
    // A valid dump of `pets` with its closing line, shared by the three cases, so the text put in
    // front of it decides the outcome.
    const QByteArray body = "DROP TABLE IF EXISTS `pets`;\n"
                            "CREATE TABLE `pets` (`id` int NOT NULL, `nome` varchar(60), PRIMARY KEY (`id`))"
                            " DEFAULT CHARSET=utf8mb4;\n"
                            "INSERT INTO `pets` VALUES (1,'Rex'),(2,'Pé de Moleque'),(3,'Lua 🐈');\n" +
                            Trailer;
    // The first case carries the header statements of a dump made with its database, with CR LF
    // ends; they are neutralised and the rows go to the chosen database. The other two begin with
    // a client command, in its short and its long form, and are refused as a whole.
    const Case cases[] = {
        {"a -B dump of another database",
         "-- Current Database: `" + v + "`\n/*!40000 DROP DATABASE IF EXISTS `" + v +
             "`*/;\r\nCREATE DATABASE /*!32312 IF NOT EXISTS*/ `" + v +
             "` /*!40100 DEFAULT CHARACTER SET latin1 */;\r\n\r\nUSE `" + v + "`;\r\n" + body,
         true},
        {"a client shell command", "\\! touch " + QFile::encodeName(pwned) + "\n" + body, false},
        {"a client command by name", "system touch " + QFile::encodeName(pwned) + "\n" + body, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Dropped in each round, so rows restored by one case cannot satisfy the check of the
        // next.
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS pets"));
        presenter->shown.clear();
        const QString file = Out(QStringLiteral("foreign.sql"));
        WriteFile(file, c.text);
        TRestore restore;
        restore.Conector = conexao.get();
        restore.Arquivo = file;
        EXPECT_EQ(restore.Execute(), c.ok) << restore.Mensage().toStdString();
        if (c.ok) {
            EXPECT_EQ(Rows(QStringLiteral("SELECT nome FROM pets ORDER BY id")), ExpectedPets);
        } else {
            ASSERT_EQ(presenter->shown.size(), 1);
            EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Restore"));
            EXPECT_EQ(presenter->shown[0].flags, MsgFlags::Error);
        }
        EXPECT_FALSE(QFileInfo::exists(pwned));
        // The other database must still hold `marca` and nothing else, whether the case succeeded
        // or was refused.
        EXPECT_EQ(Rows(QStringLiteral("SELECT table_name FROM information_schema.TABLES WHERE table_schema = '%1'")
                           .arg(victim)),
                  QStringList{QStringLiteral("marca")});
    }
    TestDb::Exec(QStringLiteral("DROP DATABASE `%1`").arg(victim));
}

TEST_F(BackupRestoreTest, AFailingDumpIsReportedAndLeavesNoFile)
{
    // A null standIn or password leaves the real tool or the connection's password in use, so each
    // case changes one thing.
    struct Case
    {
        const char *name;
        const char *standIn; // a dump tool in the program's "Dados" folder; null for the real one
        bool noTools;
        const char *password;
    };
    // The scripts print the beginning of a table and then end in four ways: exit code 2, killed by
    // a signal, an error text on stderr, or quietly without the closing line. The last two exit
    // with 0, so the exit code cannot be the sole test of success.
    const Case cases[] = {
        {"wrong password", nullptr, false, "errada"},
        {"tool missing", nullptr, true, nullptr},
        {"non-zero exit", "#!/bin/sh\necho 'CREATE TABLE `meia` ('\nexit 2\n", false, nullptr},
        {"crash", "#!/bin/sh\necho 'CREATE TABLE `meia` ('\nkill -9 $$\n", false, nullptr},
        {"error on stderr", "#!/bin/sh\necho 'CREATE TABLE `meia` ('\necho 'mariadb-dump: Got error: 2013' >&2\n",
         false, nullptr},
        {"no completion line", "#!/bin/sh\necho 'CREATE TABLE `meia` (`a` int);'\n", false, nullptr},
    };
    const QString dadosTool = home.filePath(QStringLiteral("Dados/bin/mariadb-dump"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A script left by the previous case would otherwise be found first and answer for this
        // one.
        QFile::remove(dadosTool);
        if (c.standIn) {
            WriteFile(dadosTool, c.standIn, true);
        }
        // Declared outside the `if` so that the changed PATH lasts to the end of the round and
        // also covers the quiet run.
        std::unique_ptr<ScopedEnv> path;
        if (c.noTools) {
            // A folder that does not exist, so the search through PATH finds no tool.
            path = std::make_unique<ScopedEnv>("PATH", home.filePath(QStringLiteral("nada")).toLocal8Bit());
        }
        presenter->shown.clear();
        TBackup backup;
        backup.Conector = conexao.get();
        if (c.password) {
            backup.Senha = QString::fromUtf8(c.password);
        }
        backup.Local = Out(QStringLiteral("falha.sql"));
        EXPECT_FALSE(backup.Execute(true));
        // Neither the named file nor a partial one may remain, even though the scripts had already
        // written some output.
        EXPECT_FALSE(QFileInfo::exists(backup.Local));
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(QLatin1Char(' ')).toStdString();
        ASSERT_EQ(presenter->shown.size(), 1);
        EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Backup"));
        EXPECT_EQ(presenter->shown[0].flags, MsgFlags::Error);
        if (c.noTools) {
            EXPECT_EQ(presenter->shown[0].text, QStringLiteral("MySQL não encontrado.\rPor favor reinstale o MySQL."));
        } else if (c.standIn) {
            EXPECT_EQ(backup.Programa(), dadosTool); // the "Dados" folder comes before the PATH
        }
        // Messages off: the same failure without a dialog.
        presenter->shown.clear();
        // A second object with the same password and path repeats the failure. It shows that the
        // argument of Execute decides about the dialog alone: the result is still false and
        // Mensage still holds the reason.
        TBackup quiet;
        quiet.Conector = conexao.get();
        quiet.Senha = backup.Senha;
        quiet.Local = backup.Local;
        EXPECT_FALSE(quiet.Execute(false));
        EXPECT_TRUE(presenter->shown.isEmpty());
        EXPECT_FALSE(quiet.Mensage().isEmpty());
    }
    QFile::remove(dadosTool);
}

// Covers three calls in a row for one file name: a failed dump that must leave no file, a good
// one, and a call that finds the file already there. The order matters, since the second call
// would do nothing if the first had left something.
TEST_F(BackupRestoreTest, TheBuildBackupIsMadeOnceAndNotFromAFailedDump)
{
    const TestDb::Params &p = TestDb::Connection();
    const QString file = NomeBackupVersao(p.database);
    EXPECT_TRUE(file.startsWith(home.path() + QStringLiteral("/Backup/") + p.database + QStringLiteral("_v")));
    EXPECT_TRUE(file.endsWith(QStringLiteral(".sql")));

    // The wrong password makes the dump fail, which costs one dialog and leaves the name free for
    // the next call.
    EXPECT_FALSE(CriaBackupVersao(p.database, p.host, p.port, p.user, QStringLiteral("errada"), p.socket));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(presenter->shown.size(), 1);

    ASSERT_TRUE(CriaBackupVersao(p.database, p.host, p.port, p.user, p.password, p.socket));
    EXPECT_TRUE(ReadFile(file).contains("CREATE TABLE `pets`"));
    // Once per build: an existing file is left as it is.
    WriteFile(file, "-- feito antes\n");
    // The wrong password is deliberate here: a true result is possible because the existing file
    // is accepted before a dump is tried, and the marker text then shows that the file was not
    // rewritten.
    EXPECT_TRUE(CriaBackupVersao(p.database, p.host, p.port, p.user, QStringLiteral("errada"), p.socket));
    EXPECT_EQ(ReadFile(file), QByteArray("-- feito antes\n"));
}

// The child part of the test below: a start's update backup of the parent's database, this
// process killed (as a workstation switched off) once the dump tool has reached its first table.
TEST(BackupVersaoMortaFilho, DISABLED_MorreNoMeioDoBackup)
{
    REQUIRE_TEST_DB();
    // The first progress step ends the process. SIGKILL cannot be caught, so no destructor or
    // clean-up code runs and the partial file stays as a power cut would leave it.
    struct Morte : TProgressoGravado
    {
        void stepProgress(int) override { std::raise(SIGKILL); }
    };
    // Set for good and not through ScopedEnv, since this process is meant to end inside the
    // backup.
    qputenv("KELMORA_HOME", ProcessosTeste::Variavel("KELMORA_TESTE_HOME").toLocal8Bit());
    SetStatusPresenter(std::make_unique<Morte>());
    const TestDb::Params &p = TestDb::Connection();
    CriaBackupVersao(ProcessosTeste::Variavel("KELMORA_TESTE_BANCO"), p.host, p.port, p.user, p.password, p.socket);
    // Reached when no step was reported before the backup returned; without this the child would
    // seem to have done its part.
    ADD_FAILURE() << "the dump ended before its first table";
}

// A start whose update backup was killed leaves the dump's part beside the backup's name; the
// next start removes it and makes the backup whole. A part that a running backup of the same
// name holds is no leftover and stays.
TEST_F(BackupRestoreTest, AKilledUpdateBackupLeavesNothingBehindAtTheNextStart)
{
    const TestDb::Params &p = TestDb::Connection();
    const QString file = NomeBackupVersao(p.database);
    // Runs the disabled test in one child process and hands it this test's home and database
    // through the environment, so that both sides work on the same backup name.
    const QList<ProcessosTeste::Filho> filhos = ProcessosTeste::Rodar(
        QStringLiteral("BackupVersaoMortaFilho.DISABLED_MorreNoMeioDoBackup"), 1,
        {{QStringLiteral("KELMORA_TESTE_HOME"), home.path()}, {QStringLiteral("KELMORA_TESTE_BANCO"), p.database}},
        QStringLiteral("bkp:"));
    ASSERT_EQ(1, filhos.size());
    // The child is expected to die by the signal and not to exit normally, which is checked here
    // as -1. Its output is printed if it ended in another way.
    EXPECT_EQ(-1, filhos[0].codigo) << filhos[0].saida.toStdString();
    const QDir pasta(QFileInfo(file).absolutePath());
    // Hidden files are included so that a partial file cannot be overlooked because of its name.
    const QStringList deixadas = pasta.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(1, deixadas.size()) << pasta.entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(deixadas[0].startsWith(QFileInfo(file).fileName() + QLatin1Char('.')));
    EXPECT_FALSE(QFileInfo::exists(file));

    // Another backup of that name running meanwhile: its part is locked by its run.
    const QString emCurso = file + QStringLiteral(".Ab3dE9.part");
    WriteFile(emCurso, "-- em curso\n");
    // O_CLOEXEC keeps the descriptor out of the dump tool this process starts next. A child that
    // inherited it would share the lock.
    const int fd = ::open(QFile::encodeName(emCurso).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The lock belongs to this opening of the file, so another open of it is refused the lock even
    // within the same process. LOCK_NB makes the call fail at once where it would otherwise wait.
    ASSERT_EQ(0, ::flock(fd, LOCK_EX | LOCK_NB));

    ASSERT_TRUE(CriaBackupVersao(p.database, p.host, p.port, p.user, p.password, p.socket));
    EXPECT_TRUE(DumpCompleto(file));
    EXPECT_TRUE(ReadFile(file).contains("CREATE TABLE `pets`"));
    // One name is left: the dead child's part was unlocked and has been removed, while the locked
    // one stays.
    EXPECT_EQ(QStringList{QFileInfo(emCurso).fileName()},
              pasta.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden));
    ::close(fd);
    QFile::remove(emCurso);
}

// The backup of the first start after an update goes through every table of the shop: its
// progress window counts them, one step per table the dump tool reaches.
TEST_F(BackupRestoreTest, TheBuildBackupShowsItsProgressTableByTable)
{
    const TestDb::Params &p = TestDb::Connection();
    // Ownership goes to SetStatusPresenter, so a reference is taken before the move. It stays
    // usable until the earlier presenter is put back at the end, and the checks on it must come
    // before that.
    auto gravado = std::make_unique<TProgressoGravado>();
    TProgressoGravado &progresso = *gravado;
    auto anterior = SetStatusPresenter(std::move(gravado));
    const bool feito = CriaBackupVersao(p.database, p.host, p.port, p.user, p.password, p.socket, conexao.get());
    QSqlQuery q(conexao->Db());
    // Counted by a separate query, so that the window's maximum is compared with the server and
    // not with the program's own count. information_schema.TABLES lists views too.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE table_schema = "
                                      "DATABASE()")) &&
                q.next());
    const QString tabelas = q.value(0).toString();
    ASSERT_TRUE(feito);
    // One window, opened with the number of tables and advanced once for each: for a database of
    // three tables the maximum is 3 and the steps add up to 3.
    ASSERT_EQ(progresso.maximos.size(), 1);
    EXPECT_GT(progresso.maximos[0], 0);
    EXPECT_EQ(QString::number(progresso.maximos[0]), tabelas);
    EXPECT_EQ(progresso.passos, progresso.maximos[0]);
    // The table the tool is on, as it names it.
    EXPECT_FALSE(progresso.detalhes.filter(QRegularExpression(QStringLiteral("^pets\\b"))).isEmpty())
        << progresso.detalhes.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(progresso.fechados, 1);
    SetStatusPresenter(std::move(anterior));
}

TEST_F(BackupRestoreTest, SecretsAndFileNamesNeverReachACommandLine)
{
    const TestDb::Params &p = TestDb::Connection();
    // Quotes, a hash, a backslash, a space and a semicolon have a meaning in option files, and the
    // rest would be run by a shell. A password that is written out without proper quoting fails to
    // log in.
    const QString senha = QStringLiteral("p\"a#s\\w 'rd;$(x)`y`");
    QString escaped = senha;
    // Backslashes are doubled first; in the other order the ones put before the quotes would be
    // doubled too. The piece \w ' becomes \\w \' and the server reads the original back.
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("'"), QLatin1String("\\'"));
    for (const char *host : {"localhost", "127.0.0.1"}) {
        TestDb::Exec(QStringLiteral("CREATE OR REPLACE USER 'kt_bkp'@'%1' IDENTIFIED BY '%2'")
                         .arg(QLatin1String(host), escaped));
        TestDb::Exec(QStringLiteral("GRANT ALL ON `%1`.* TO 'kt_bkp'@'%2'").arg(p.database, QLatin1String(host)));
    }
    TConexao other;
    other.HostName = p.host;
    other.Port = p.port;
    other.Socket = p.socket;
    other.Database = p.database;
    other.User = QStringLiteral("kt_bkp");
    other.Password = senha;

    // Applied to the backup's and the restore's arguments after their runs. The ASSERT leaves this
    // lambda alone, not the test around it.
    const auto checkArguments = [&](const QStringList &args) {
        ASSERT_FALSE(args.isEmpty());
        // The client tools accept this option in the first place alone, so its position is part of
        // the check.
        EXPECT_TRUE(args[0].startsWith(QStringLiteral("--defaults-extra-file=")));
        for (const QString &a : args) {
            EXPECT_FALSE(a.contains(senha)) << a.toStdString();
            // A fragment without characters that need escaping, so the password is noticed even if
            // it was written with its quotes or backslashes escaped.
            EXPECT_FALSE(a.contains(QStringLiteral("a#s"))) << a.toStdString();
        }
        // Takes the path after the "=". Both the option file, which carries the password, and the
        // folder made for it must be gone once the run is over.
        const QString optionFile = args[0].mid(args[0].indexOf(QLatin1Char('=')) + 1);
        EXPECT_FALSE(QFileInfo::exists(optionFile));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(optionFile).absolutePath()));
    };

    // A typed file name full of shell syntax is only a name.
    const QString name = QStringLiteral("$(touch pwned) ; `touch pwned2` \"a\" & 'b' > c.sql");
    TBackup backup;
    backup.Conector = &other;
    backup.Local = Out(name);
    ASSERT_TRUE(backup.Execute(true)) << backup.Mensage().toStdString();
    checkArguments(backup.Argumentos());
    EXPECT_EQ(Leftovers(), QStringList{name});

    TestDb::Exec(QStringLiteral("DROP TABLE pets"));
    TRestore restore;
    restore.Conector = &other;
    restore.Arquivo = backup.Local;
    ASSERT_TRUE(restore.Execute()) << restore.Mensage().toStdString();
    checkArguments(restore.Argumentos());
    EXPECT_EQ(Rows(QStringLiteral("SELECT nome FROM pets ORDER BY id")), ExpectedPets);

    // The two names inside the file name would be created by a shell in its working folder, so the
    // likely folders are searched: the home, the output folder and this process's own.
    for (const QString &dir : {home.path(), home.filePath(QStringLiteral("out")), QDir::currentPath()}) {
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/pwned")));
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/pwned2")));
    }
    // The connection is closed before its account is dropped.
    other.Disconnect();
    for (const char *host : {"localhost", "127.0.0.1"}) {
        TestDb::Exec(QStringLiteral("DROP USER 'kt_bkp'@'%1'").arg(QLatin1String(host)));
    }
}

TEST_F(BackupRestoreTest, RestoreWithoutAFileOrWithAFailingFile)
{
    struct Case
    {
        const char *name;
        const char *text; // null: no file
        const char *caption;
        const char *message;
    };
    // The two broken files differ in the closing line: the first lacks it and the second has it.
    // Both must end with one dialog and an untouched target, whichever check stops them.
    const Case cases[] = {
        {"no file", nullptr, "Retore", "Selecione um backup para restaurar."},
        {"syntax error", "CREATE TABLE `x` (;\n", "Restore", nullptr},
        {"syntax error in a whole dump", "CREATE TABLE `x` (;\n-- Dump completed on 2024-03-01 17:45:02\n", "Restore",
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        presenter->shown.clear();
        TRestore restore;
        restore.Conector = conexao.get();
        restore.Arquivo = Out(QStringLiteral("r.sql"));
        // Makes sure the "no file" case really finds none, and that no text from another case is
        // read.
        QFile::remove(restore.Arquivo);
        if (c.text) {
            WriteFile(restore.Arquivo, c.text);
        }
        EXPECT_FALSE(restore.Execute());
        ASSERT_EQ(presenter->shown.size(), 1);
        EXPECT_EQ(presenter->shown[0].caption, QString::fromUtf8(c.caption));
        if (c.message) {
            EXPECT_EQ(presenter->shown[0].text, QString::fromUtf8(c.message));
        }
        EXPECT_EQ(Rows(QStringLiteral("SELECT nome FROM pets ORDER BY id")), ExpectedPets);
        EXPECT_TRUE(Auxiliares(TestDb::Connection().database).isEmpty());
    }
}

TEST(DumpForAnyDatabase, TheSourceNameLeavesTriggerAndRoutineStatements)
{
    struct Case
    {
        const char *line;
        const char *sent; // null: unchanged
    };
    // One dump, line by line, in the order the restore reads it.
    const Case cases[] = {
        {"-- Host: localhost    Database: loja", nullptr},
        {"INSERT INTO `notas` VALUES (1,'`loja`.`x`');", nullptr},
        {"DELIMITER ;;", nullptr},
        {"/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`localhost`*/ /*!50003 TRIGGER `loja`.`itens_after_insert_tr` "
         "AFTER INSERT ON `loja`.`itens` FOR EACH ROW",
         "/*!50003 CREATE*/ /*!50017 */ /*!50003 TRIGGER `itens_after_insert_tr` "
         "AFTER INSERT ON `itens` FOR EACH ROW"},
        {"BEGIN", nullptr},
        {"  UPDATE `loja`.`produtos_estoque` SET qtde = qtde + 1;", "  UPDATE `produtos_estoque` SET qtde = qtde + 1;"},
        {"END */;;", nullptr},
        {"DELIMITER ;", nullptr},
        {"INSERT INTO `notas` VALUES (2,'`loja`.`y`');", nullptr},
        {"/*!50003 DROP FUNCTION IF EXISTS `getId` */;", nullptr},
        {"DELIMITER ;;", nullptr},
        {"CREATE DEFINER=`root`@`localhost` FUNCTION `getId`(_tabela VARCHAR(100)) RETURNS bigint(20)",
         "CREATE  FUNCTION `getId`(_tabela VARCHAR(100)) RETURNS bigint(20)"},
        {"BEGIN RETURN (SELECT COUNT(*) FROM `loja`.`itens`); END", "BEGIN RETURN (SELECT COUNT(*) FROM `itens`); END"},
        {";;", nullptr},
        {"DELIMITER ;", nullptr},
        // A source named only by a trigger's qualifier, unquoted, on a dump without a header.
        {"CREATE TRIGGER outra.t_tr BEFORE INSERT ON outra.t FOR EACH ROW SET @x = 1;",
         "CREATE TRIGGER t_tr BEFORE INSERT ON t FOR EACH ROW SET @x = 1;"},
        {"USE `loja`;\r", "-- USE `loja`;"},
        {"INSERT INTO `t` VALUES ('ON outra.t');", nullptr},
    };
    // One filter serves the whole list because a line's result depends on the lines before it.
    // Reordering the cases changes what is expected of them.
    TDumpParaRestore filtro;
    for (const Case &c : cases) {
        const QByteArray line(c.line);
        QByteArray expected = c.sent ? QByteArray(c.sent) : line;
        EXPECT_EQ(filtro.Linha(line), expected) << c.line;
    }
}

// A company database with a child table, a table large enough for several INSERTs, a trigger
// and a routine, dumped by the program; cut copies of that dump.
class TruncatedDumpTest : public BackupRestoreTest
{
protected:
    // The order is the point: build the tables, dump them, take the snapshot `dumped`, then change
    // the target. `dumped` thus describes the dump and no longer the live database.
    void SetUp() override
    {
        BackupRestoreTest::SetUp();
        // An early return from the base SetUp does not end this one, so the server is checked
        // again before it is used.
        if (!TestDb::Available()) {
            return;
        }
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS donos"));
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS fotos"));
        // The foreign key to `pets` makes this the child table: a restore has to replace both
        // tables and leave the key pointing at the target's `pets`.
        TestDb::Exec(QStringLiteral("CREATE TABLE donos (id INT PRIMARY KEY, idPet INT NOT NULL, nome VARCHAR(40), "
                                    "CONSTRAINT FK_donos_pets FOREIGN KEY (idPet) REFERENCES pets (id)) "
                                    "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"));
        TestDb::Exec(QStringLiteral("INSERT INTO donos VALUES (1, 1, 'Ana'), (2, 3, 'Bia')"));
        TestDb::Exec(QStringLiteral("CREATE TABLE fotos (id INT PRIMARY KEY, dados MEDIUMTEXT) ENGINE=InnoDB"));
        // 30 rows of 100000 characters give about 3 MB, enough for the dump tool to split the
        // table into several INSERT statements. One of the cuts below needs that split.
        for (int i = 1; i <= 30; ++i) {
            TestDb::Exec(QStringLiteral("INSERT INTO fotos VALUES (%1, REPEAT('x', 100000))").arg(i));
        }
        TestDb::Exec(QStringLiteral("DROP TRIGGER IF EXISTS pets_bi_tr"));
        TestDb::Exec(QStringLiteral("CREATE TRIGGER pets_bi_tr BEFORE INSERT ON pets FOR EACH ROW "
                                    "SET NEW.nome = TRIM(NEW.nome)"));
        TestDb::Exec(QStringLiteral("DROP FUNCTION IF EXISTS qtdePets"));
        TestDb::Exec(QStringLiteral("CREATE FUNCTION qtdePets() RETURNS INT READS SQL DATA "
                                    "RETURN (SELECT COUNT(*) FROM pets)"));
        TestDb::Exec(QStringLiteral("CREATE OR REPLACE VIEW donos_pets AS SELECT d.nome AS dono, p.nome AS pet "
                                    "FROM donos d JOIN pets p ON p.id = d.idPet"));
        TBackup backup;
        backup.Conector = conexao.get();
        backup.Local = Out(QStringLiteral("inteiro.sql"));
        ASSERT_TRUE(backup.Execute(true)) << backup.Mensage().toStdString();
        dump = ReadFile(backup.Local);
        dumped = Conteudo(TestDb::Connection().database);
        // The target moves on after the backup.
        TestDb::Exec(QStringLiteral("UPDATE pets SET nome = 'Mudou' WHERE id = 1"));
        TestDb::Exec(QStringLiteral("DELETE FROM fotos WHERE id > 20"));
        TestDb::Exec(QStringLiteral("DROP TRIGGER pets_bi_tr"));
        TestDb::Exec(QStringLiteral("CREATE OR REPLACE VIEW donos_pets AS SELECT d.nome AS dono FROM donos d"));
        TestDb::Exec(QStringLiteral("CREATE TABLE nova (id INT)"));
    }
    // Tables with a key to `pets` go here, because the next SetUp drops `pets` and the server
    // refuses that while another table refers to it. The trigger has no line of its own, since it
    // disappears with its table.
    void TearDown() override
    {
        if (TestDb::Available()) {
            TestDb::Exec(QStringLiteral("DROP VIEW IF EXISTS donos_pets"));
            TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS nova"));
            TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS vacinas"));
            TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS donos"));
            TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1_parcial`").arg(TestDb::Connection().database));
            TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS fotos"));
            TestDb::Exec(QStringLiteral("DROP FUNCTION IF EXISTS qtdePets"));
        }
        BackupRestoreTest::TearDown();
    }

    // Writes the text to a file and restores it into the fixture's database. The result is that of
    // Execute; dialogs go to `presenter`, which the caller clears beforehand.
    bool Restaurar(const QByteArray &text)
    {
        const QString file = Out(QStringLiteral("restaurar.sql"));
        WriteFile(file, text);
        TRestore restore;
        restore.Conector = conexao.get();
        restore.Arquivo = file;
        return restore.Execute();
    }

    // The complete dump as bytes. Tests cut, break or convert copies of it.
    QByteArray dump;
    QStringList dumped;
};

TEST_F(TruncatedDumpTest, ACutDumpIsRefusedAndAWholeOneRestored)
{
    const QString alvo = TestDb::Connection().database;
    ASSERT_TRUE(DumpCompleto(Out(QStringLiteral("inteiro.sql"))));
    const qsizetype firstFotos = dump.indexOf("INSERT INTO `fotos` VALUES");
    // Searching from one byte past the first match gives the next INSERT of the same table.
    const qsizetype secondFotos = dump.indexOf("INSERT INTO `fotos` VALUES", firstFotos + 1);
    const qsizetype pets = dump.indexOf("INSERT INTO `pets` VALUES");
    const qsizetype petsTable = dump.indexOf("--\n-- Table structure for table `pets`");
    ASSERT_GT(firstFotos, 0);
    ASSERT_GT(secondFotos, firstFotos) << "the dump holds one INSERT for fotos";
    ASSERT_GT(pets, 0);
    ASSERT_GT(petsTable, 0);
    // The byte before the cut is a line end, so the text cut there consists of whole statements
    // and lacks nothing visible but the remainder.
    ASSERT_EQ(dump[secondFotos - 1], '\n');

    struct Case
    {
        const char *name;
        qsizetype cut;
    };
    // Each number is how many leading bytes are kept. The words up to VALUES take 25 bytes, so
    // `pets + 40` stops 15 bytes into the data, inside the second row. The last case keeps all the
    // data and loses just the closing line.
    const Case cases[] = {
        {"empty", 0},
        {"inside a row", pets + 40},
        {"between tables", petsTable},
        {"between INSERTs", secondFotos},
        {"before the last line", dump.lastIndexOf("-- Dump completed")},
    };
    const QStringList before = Conteudo(alvo);
    // If the live database still equalled the dump, an unwanted restore could not be told from an
    // untouched target.
    ASSERT_NE(before, dumped);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        presenter->shown.clear();
        EXPECT_FALSE(Restaurar(dump.left(c.cut)));
        ASSERT_EQ(presenter->shown.size(), 1);
        EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Restore"));
        EXPECT_TRUE(presenter->shown[0].text.contains(QStringLiteral("não é um backup completo")))
            << presenter->shown[0].text.toStdString();
        EXPECT_EQ(Conteudo(alvo), before);
        EXPECT_TRUE(Auxiliares(alvo).isEmpty());
    }

    // Whole, but failing half-way on the server: the target is left as it was too.
    presenter->shown.clear();
    QByteArray broken = dump;
    // Put in front of the structure of `pets`, so there are valid statements before the broken
    // one. The closing line is still in place, which lets the text pass as complete.
    broken.insert(petsTable, "CREATE TABLE `quebrada` (;\n");
    EXPECT_FALSE(Restaurar(broken));
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_TRUE(presenter->shown[0].text.contains(QStringLiteral("não foi alterado")))
        << presenter->shown[0].text.toStdString();
    EXPECT_EQ(Conteudo(alvo), before);
    EXPECT_TRUE(Auxiliares(alvo).isEmpty());

    // The whole dump, with CR LF line ends as a copy made on Windows has them.
    presenter->shown.clear();
    QByteArray windows = dump;
    windows.replace("\n", "\r\n");
    ASSERT_TRUE(Restaurar(windows)) << presenter->shown.value(0).text.toStdString();
    EXPECT_TRUE(presenter->shown.isEmpty());
    QStringList after = Conteudo(alvo);
    // The table the dump does not hold stays, as a load into the database would leave it.
    EXPECT_TRUE(after.removeAll(QStringLiteral("linhas nova 0 0")) == 1);
    // `nova` adds two lines to the snapshot, its row count and its definition. Both are taken out,
    // and what remains has to equal the state at the time of the dump.
    after.removeIf([](const QString &l) { return l.startsWith(QLatin1String("tabela CREATE TABLE `nova`")); });
    EXPECT_EQ(after, dumped);
    EXPECT_TRUE(Auxiliares(alvo).isEmpty());
}

TEST_F(TruncatedDumpTest, KeysBetweenTheDumpsTablesAndTheTargetsOthersPointAtTheTarget)
{
    const QString alvo = TestDb::Connection().database;
    // Gives the target of a table's foreign key as "schema.table". Primary keys are listed in the
    // same view with no referenced table, so they are filtered out.
    const auto referencia = [&](const QString &tabela) {
        return RowsOf(QStringLiteral("SELECT CONCAT(REFERENCED_TABLE_SCHEMA, '.', REFERENCED_TABLE_NAME) FROM "
                                     "information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = ? AND TABLE_NAME = '%1' "
                                     "AND REFERENCED_TABLE_NAME IS NOT NULL")
                          .arg(tabela),
                      alvo);
    };
    // A table the dump does not hold, pointing at one the dump replaces.
    TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS vacinas"));
    TestDb::Exec(
        QStringLiteral("CREATE TABLE vacinas (id INT PRIMARY KEY, idPet INT NOT NULL, "
                       "CONSTRAINT FK_vacinas_pets FOREIGN KEY (idPet) REFERENCES pets (id) ON DELETE CASCADE) "
                       "ENGINE=InnoDB"));
    // Pet 1 is in the dump, so this row still satisfies its key after the restore.
    TestDb::Exec(QStringLiteral("INSERT INTO vacinas VALUES (1, 1)"));
    ASSERT_TRUE(Restaurar(dump)) << presenter->shown.value(0).text.toStdString();
    // If the key had followed the replaced table into a scratch or set-aside database, that
    // database's name would stand here in place of the target's.
    EXPECT_EQ(referencia(QStringLiteral("vacinas")), QStringList{alvo + QStringLiteral(".pets")});
    EXPECT_TRUE(Auxiliares(alvo).isEmpty());
    QSqlQuery q(TestDb::Database());
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO vacinas VALUES (2, 99)"))); // the key is checked again

    // When the restored rows no longer satisfy that key, nothing changes.
    TestDb::Exec(QStringLiteral("INSERT INTO pets VALUES (50, 'Depois do backup')"));
    TestDb::Exec(QStringLiteral("INSERT INTO vacinas VALUES (3, 50)"));
    const QStringList before = Conteudo(alvo);
    presenter->shown.clear();
    EXPECT_FALSE(Restaurar(dump));
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_TRUE(presenter->shown[0].text.contains(QStringLiteral("FK_vacinas_pets")))
        << presenter->shown[0].text.toStdString();
    EXPECT_TRUE(presenter->shown[0].text.contains(QStringLiteral("não foi alterado")));
    EXPECT_EQ(Conteudo(alvo), before);
    EXPECT_EQ(referencia(QStringLiteral("vacinas")), QStringList{alvo + QStringLiteral(".pets")});
    EXPECT_TRUE(Auxiliares(alvo).isEmpty());

    // A dump whose table points at one it does not hold: the key points at the target's.
    const QString parcial = alvo + QStringLiteral("_parcial");
    TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(parcial));
    TestDb::Exec(QStringLiteral("CREATE DATABASE `%1`").arg(parcial));
    QSqlDatabase p = TestDb::SchemaConnection(QStringLiteral("parcial"), parcial);
    // The database has no `pets`, so the table with a key to it can be created and filled only
    // while the checks are off.
    TestDb::ExecOn(p, QStringLiteral("SET FOREIGN_KEY_CHECKS = 0"));
    TestDb::ExecOn(p, QStringLiteral("CREATE TABLE donos (id INT PRIMARY KEY, idPet INT NOT NULL, nome VARCHAR(40), "
                                     "CONSTRAINT FK_donos_pets FOREIGN KEY (idPet) REFERENCES pets (id)) "
                                     "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"));
    // Pet 50 does not exist here but does in the target, since the refused restore above left it
    // in place. The restored row 9 therefore finds its parent there.
    TestDb::ExecOn(p, QStringLiteral("INSERT INTO donos VALUES (9, 50, 'Caio')"));
    auto origem = MakeTestConexao();
    origem->Database = parcial;
    TBackup backup;
    backup.Conector = origem.get();
    backup.Local = Out(QStringLiteral("parcial.sql"));
    ASSERT_TRUE(backup.Execute(true)) << backup.Mensage().toStdString();
    presenter->shown.clear();
    ASSERT_TRUE(Restaurar(ReadFile(backup.Local))) << presenter->shown.value(0).text.toStdString();
    EXPECT_EQ(referencia(QStringLiteral("donos")), QStringList{alvo + QStringLiteral(".pets")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT CONCAT(id, ' ', idPet, ' ', nome) FROM donos")),
              QStringList{QStringLiteral("9 50 Caio")});
    EXPECT_TRUE(Auxiliares(alvo).isEmpty());
    TestDb::Exec(QStringLiteral("DROP DATABASE `%1`").arg(parcial));
    TestDb::Exec(QStringLiteral("DROP TABLE vacinas"));
}

// A restore under another name, with the source on the same server: the migration's own
// triggers (journal or stock) and routine arrive identical, and the source is not touched.
class CrossNameRestoreTest : public BackupRestoreTest
{
protected:
    void TearDown() override
    {
        if (TestDb::Available()) {
            // Both databases are made by the test itself, so they are removed even when a case
            // stopped half-way. The error text is not looked at here.
            for (const QString &s : {fonte, copia}) {
                QString erro;
                TestDb::DropDatabase(TestDb::Database(), s, &erro);
            }
        }
        BackupRestoreTest::TearDown();
    }
    // A connection object aimed at the given database and owned by the caller. Nothing is
    // connected here.
    std::unique_ptr<TConexao> Em(const QString &schema) const
    {
        auto c = MakeTestConexao();
        c->Database = schema;
        return c;
    }
    QString fonte = TestDb::Connection().database.toLower() + QStringLiteral("_fonte");
    QString copia = TestDb::Connection().database.toLower() + QStringLiteral("_copia");
};

TEST_F(CrossNameRestoreTest, EveryTableRowTriggerAndRoutineArrivesAndTheSourceStays)
{
    // The flags are varied together: the first run restores plain triggers into an empty database,
    // the second restores journal triggers with qualified names over an existing company.
    struct Case
    {
        bool sincronizar;
        bool alvoMigrado;  // the target holds a company database already
        bool qualificadas; // the source's triggers as earlier builds wrote them: `fonte`.`x` ON `fonte`.`t`
    };
    const Case cases[] = {{false, false, false}, {true, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sincronizar << c.alvoMigrado << c.qualificadas);
        for (const QString &s : {fonte, copia}) {
            QString erro;
            // The second run would otherwise start with the databases of the first.
            ASSERT_TRUE(TestDb::DropDatabase(TestDb::Database(), s, &erro)) << erro.toStdString();
        }
        {
            // The inner block ends the definition object before the connection it refers to, and
            // both before the dump is made.
            auto con = Em(fonte);
            TDefZUVO def(*con, c.sincronizar);
            def.CriarBD();
        }
        if (c.alvoMigrado) {
            // The target gets the opposite setting of the source, so its triggers differ and must
            // be replaced by the dump's. The brand with id 7 exists here alone and must be gone
            // afterwards, because the copy is compared with the source line by line.
            auto con = Em(copia);
            TDefZUVO def(*con, !c.sincronizar);
            def.CriarBD();
            TestDb::Exec(
                QStringLiteral("INSERT INTO `%1`.marcas (idMarca, descricao) VALUES (7, 'Só no alvo')").arg(copia));
        } else {
            // The collation is spelled out because the snapshot includes the database collation
            // stored with triggers and routines; a server default could make the two sides differ.
            TestDb::Exec(QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARACTER SET utf8mb4 COLLATE "
                                        "utf8mb4_unicode_ci")
                             .arg(copia));
        }
        TestDb::Exec(QStringLiteral("INSERT INTO `%1`.marcas (idMarca, descricao) VALUES (1, 'Ração Pé'), (2, 'Lua')")
                         .arg(fonte));
        if (c.qualificadas) {
            // Made again as earlier builds made them, in the SQL mode they were made in.
            const QStringList triggers = RowsOf(
                QStringLiteral("SELECT CONCAT_WS('|', TRIGGER_NAME, EVENT_OBJECT_TABLE, SQL_MODE) "
                               "FROM information_schema.TRIGGERS "
                               "WHERE TRIGGER_SCHEMA = ? AND EVENT_OBJECT_TABLE IN ('itens', 'produtos', 'marcas')"),
                fonte);
            ASSERT_FALSE(triggers.isEmpty());
            QSqlDatabase antiga = TestDb::SchemaConnection(QStringLiteral("build_antiga"), fonte);
            for (const QString &t : triggers) {
                // The parts are the trigger's name, its table and its SQL mode. A mode list is
                // separated by commas, so splitting at the bar does not cut it.
                const QStringList p = t.split(QLatin1Char('|'));
                QSqlQuery q(antiga);
                ASSERT_TRUE(q.exec(QStringLiteral("SHOW CREATE TRIGGER `%1`.`%2`").arg(fonte, p[0])) && q.next());
                // The third column of SHOW CREATE TRIGGER holds the statement.
                QString statement = q.value(2).toString();
                // First the trigger's name and then its table get the schema in front: TRIGGER `x`
                // ... ON `t` becomes TRIGGER `fonte`.`x` ... ON `fonte`.`t`. The second search
                // runs on the text already changed, so the positions are right.
                for (const QString &word : {QStringLiteral("TRIGGER"), QStringLiteral("ON")}) {
                    const QString object = word == QLatin1String("ON") ? p[1] : p[0];
                    const QRegularExpressionMatch m =
                        QRegularExpression(QStringLiteral("\\b%1\\s+(`%2`)").arg(word, object)).match(statement);
                    ASSERT_TRUE(m.hasMatch()) << statement.left(200).toStdString();
                    statement.insert(m.capturedStart(1), QStringLiteral("`%1`.").arg(fonte));
                }
                // The server stores the session's SQL mode with a trigger, so it has to be set
                // before the CREATE. The old trigger goes first because the name is the same.
                TestDb::ExecOn(antiga, QStringLiteral("SET SESSION sql_mode = '%1'").arg(p[2]));
                TestDb::ExecOn(antiga, QStringLiteral("DROP TRIGGER `%1`.`%2`").arg(fonte, p[0]));
                TestDb::ExecOn(antiga, statement);
            }
        }
        TBackup backup;
        auto origem = Em(fonte);
        backup.Conector = origem.get();
        backup.Local = Out(QStringLiteral("fonte.sql"));
        ASSERT_TRUE(backup.Execute(true)) << backup.Mensage().toStdString();
        // Confirms that the dump has the shape the case is about: the source's name stands before
        // a dot exactly when the triggers were written that way.
        EXPECT_EQ(ReadFile(backup.Local).contains("`" + fonte.toUtf8() + "`.`"), c.qualificadas);
        const QStringList fonteAntes = Conteudo(fonte);
        // Guards the comparison below, which two snapshots without triggers or routines would pass
        // as well.
        ASSERT_GT(fonteAntes.filter(QStringLiteral("trigger|")).size(), 0);
        ASSERT_EQ(fonteAntes.filter(QStringLiteral("rotina|getId|")).size(), 1);

        presenter->shown.clear();
        auto destino = Em(copia);
        destino->Connect();
        TRestore restore;
        restore.Conector = destino.get();
        restore.Arquivo = backup.Local;
        ASSERT_TRUE(restore.Execute()) << restore.Mensage().toStdString();
        EXPECT_TRUE(presenter->shown.isEmpty());

        // Names, definitions, rows, triggers and routines must all be equal, so a trace of the
        // source's name in a trigger or a row left from the old target would show here.
        EXPECT_EQ(Conteudo(copia), fonteAntes);
        EXPECT_EQ(Conteudo(fonte), fonteAntes);
        EXPECT_TRUE(Auxiliares(copia).isEmpty());
        // The restored triggers work on the copy's own tables.
        TestDb::Exec(QStringLiteral("INSERT INTO `%1`.marcas (idMarca, descricao) VALUES (3, 'Nova')").arg(copia));
        if (c.sincronizar) {
            // Three journal rows for `marcas`: two written at the source for brands 1 and 2 and
            // carried by the dump, and one written by the restored trigger for brand 3.
            EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM `%1`.sql_sync WHERE tabela = 'marcas'").arg(copia)),
                      QStringList{QStringLiteral("3")});
        }
        destino->Disconnect();
    }
}

} // namespace

namespace {

// The DEFINER clauses that a dump of another server carries, as the dump tool writes them, leave
// the statements; nothing else of the line changes.
TEST(DumpForAnyDatabase, ForeignDefinersLeaveTheStatements)
{
    struct Case
    {
        const char *line;
        const char *expected;
    };
    // The account appears in backquotes, in single quotes, bare, as CURRENT_USER() and inside
    // version comments. The blanks around the clause stay, hence the two spaces in "CREATE
    // FUNCTION". SQL SECURITY DEFINER is a different clause and is kept.
    const Case cases[] = {
        {"/*!50003 CREATE*/ /*!50017 DEFINER=`loja`@`192.168.0.%`*/ /*!50003 TRIGGER `t` AFTER INSERT ON `p` FOR "
         "EACH ROW SET @x = 1 */;;",
         "/*!50003 CREATE*/ /*!50017 */ /*!50003 TRIGGER `t` AFTER INSERT ON `p` FOR EACH ROW SET @x = 1 */;;"},
        {"CREATE DEFINER=`root`@`localhost` FUNCTION `getId`(t VARCHAR(50)) RETURNS int(11)",
         "CREATE  FUNCTION `getId`(t VARCHAR(50)) RETURNS int(11)"},
        {"CREATE DEFINER='admin'@'%' PROCEDURE `p`()", "CREATE  PROCEDURE `p`()"},
        {"CREATE DEFINER=admin@localhost PROCEDURE `p`()", "CREATE  PROCEDURE `p`()"},
        {"/*!50013 DEFINER=`root`@`localhost` SQL SECURITY DEFINER */", "/*!50013  SQL SECURITY DEFINER */"},
        {"CREATE DEFINER=CURRENT_USER() TRIGGER `t` BEFORE DELETE ON `p` FOR EACH ROW SET @x = 1;",
         "CREATE  TRIGGER `t` BEFORE DELETE ON `p` FOR EACH ROW SET @x = 1;"},
        // A row that holds the text is data: it stays as it is.
        {"INSERT INTO `notas` VALUES (1,'DEFINER=`a`@`b`');", "INSERT INTO `notas` VALUES (1,'DEFINER=`a`@`b`');"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // A new filter for each line, so these results do not depend on a source name or an open
        // statement from an earlier case.
        TDumpParaRestore filtro;
        EXPECT_EQ(filtro.Linha(c.line), QByteArray(c.expected));
    }
}

// A dump made on another server, whose trigger, routine and view name an account this server does
// not have, restores into working objects of the restoring user.
TEST_F(BackupRestoreTest, ADumpWithAForeignDefinerRestoresWorkingObjects)
{
    // The three objects name accounts with the user `fantasma`. The trigger comes after the rows
    // of `pets`, so loading those rows writes nothing to `pets_log`.
    const QByteArray dump =
        "-- MariaDB dump 10.19  Distrib 10.11.6-MariaDB, for debian-linux-gnu (x86_64)\n"
        "--\n-- Host: servidor.loja    Database: loja\n"
        "DROP TABLE IF EXISTS `pets`;\n"
        "CREATE TABLE `pets` (`id` int NOT NULL, `nome` varchar(60), PRIMARY KEY (`id`)) DEFAULT CHARSET=utf8mb4;\n"
        "INSERT INTO `pets` VALUES (1,'Rex'),(2,'Pé de Moleque'),(3,'Lua 🐈');\n"
        "DROP TABLE IF EXISTS `pets_log`;\n"
        "CREATE TABLE `pets_log` (`id` int NOT NULL) DEFAULT CHARSET=utf8mb4;\n"
        "/*!50003 SET @saved_sql_mode = @@sql_mode */ ;\n"
        "DELIMITER ;;\n"
        "/*!50003 CREATE*/ /*!50017 DEFINER=`fantasma`@`outro.servidor`*/ /*!50003 TRIGGER `pets_ai` AFTER INSERT ON "
        "`pets` FOR EACH ROW INSERT INTO `pets_log` VALUES (NEW.id) */;;\n"
        "DELIMITER ;\n"
        "/*!50003 SET sql_mode = @saved_sql_mode */ ;\n"
        "DELIMITER ;;\n"
        "CREATE DEFINER=`fantasma`@`%` FUNCTION `dobro`(x INT) RETURNS int(11)\n"
        "    DETERMINISTIC\n"
        "RETURN x * 2 ;;\n"
        "DELIMITER ;\n"
        "/*!50001 DROP VIEW IF EXISTS `v_pets`*/;\n"
        "/*!50001 CREATE ALGORITHM=UNDEFINED */\n"
        "/*!50013 DEFINER=`fantasma`@`outro.servidor` SQL SECURITY DEFINER */\n"
        "/*!50001 VIEW `v_pets` AS select `pets`.`nome` AS `nome` from `pets` */;\n" +
        Trailer;
    const QString file = Out(QStringLiteral("outro servidor.sql"));
    WriteFile(file, dump);
    TestDb::Exec(QStringLiteral("DROP TABLE pets"));
    TRestore restore;
    restore.Conector = conexao.get();
    restore.Arquivo = file;
    ASSERT_TRUE(restore.Execute()) << restore.Mensage().toStdString();
    // The view runs with its definer's rights, so reading it would fail if the unknown account
    // were still its definer.
    EXPECT_EQ(Rows(QStringLiteral("SELECT nome FROM v_pets ORDER BY nome")).size(), 3);
    TestDb::Exec(QStringLiteral("INSERT INTO pets VALUES (4, 'Nina')"));
    // One entry, for the row inserted just now, shows that the trigger works and did not fire
    // during the load.
    EXPECT_EQ(Rows(QStringLiteral("SELECT id FROM pets_log")), QStringList{QStringLiteral("4")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT dobro(21)")), QStringList{QStringLiteral("42")});
    const QString db = TestDb::Connection().database;
    // UNION ALL keeps equal rows. The three objects are expected to share one definer, which a
    // plain UNION would reduce to a single line and so break the count below.
    const QStringList donos =
        Rows(QStringLiteral("SELECT DEFINER FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1' UNION ALL "
                            "SELECT DEFINER FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1' UNION ALL "
                            "SELECT DEFINER FROM information_schema.VIEWS WHERE TABLE_SCHEMA = '%1'")
                 .arg(db));
    EXPECT_EQ(donos.size(), 3);
    for (const QString &d : donos) {
        EXPECT_TRUE(d.startsWith(TestDb::Connection().user + QLatin1Char('@'))) << d.toStdString();
    }
    EXPECT_TRUE(Auxiliares(db).isEmpty());
    TestDb::Exec(QStringLiteral("DROP VIEW IF EXISTS v_pets"));
    TestDb::Exec(QStringLiteral("DROP FUNCTION IF EXISTS dobro"));
    TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS pets_log"));
}

// Lines of a dump as the statement check reads them: what the dump tool writes passes, what
// reaches past the restored database does not.
TEST(StatementCheck, DumpToolLinesPassAndReachingLinesAreRefused)
{
    struct Case
    {
        const char *text;
        bool aceito;
        const char *motivo; // part of the reason
    };
    // The first text strings together the kinds of line the dump tool writes, with statement-like
    // words inside values, and must pass. The others are refused, and part of the reason is
    // compared. "formas diferentes" covers text that could be split in more than one way: an
    // unclosed quote, a DELIMITER line inside a statement, or a version comment that hides a
    // quote. `mysql` is refused although it is not in the list of names given to the check.
    const Case cases[] = {
        {"/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n/*!40101 SET NAMES utf8mb4 */;\n"
         "/*!40103 SET TIME_ZONE='+00:00' */;\n/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;\n"
         "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
         "/*M!100616 SET @OLD_NOTE_VERBOSITY=@@NOTE_VERBOSITY, NOTE_VERBOSITY=0 */;\n"
         "/*!40101 SET @saved_cs_client     = @@character_set_client */;\n/*!40101 SET character_set_client = utf8 "
         "*/;\n"
         "CREATE TABLE `pets` (\n  `id` int NOT NULL,\n  `nome` varchar(60) DEFAULT 'a;b',\n  PRIMARY KEY (`id`)\n"
         ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\n/*!40101 SET character_set_client = @saved_cs_client */;\n"
         "LOCK TABLES `pets` WRITE;\n/*!40000 ALTER TABLE `pets` DISABLE KEYS */;\n"
         "INSERT INTO `pets` VALUES (1,'GRANT ALL; DROP DATABASE x'),(2,'it\\'s `outra`.`t`');\n"
         "/*!40000 ALTER TABLE `pets` ENABLE KEYS */;\nUNLOCK TABLES;\n"
         "/*!50003 SET @saved_sql_mode = @@sql_mode */ ;\n/*!50003 SET sql_mode = @saved_sql_mode */ ;\n"
         "DELIMITER ;;\n"
         "/*!50003 CREATE*/ /*!50003 TRIGGER `pets_ai` AFTER INSERT ON `pets` FOR EACH ROW BEGIN\n"
         "  IF @exec_trigger IS NULL THEN SET @v = NEW.id; END IF;\nEND */;;\nDELIMITER ;\n"
         "DELIMITER ;;\nCREATE FUNCTION `f`(x INT) RETURNS int(11)\nREADS SQL DATA\nBEGIN\n"
         "  RETURN (SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()) + x;\nEND ;;\n"
         "DELIMITER ;\n/*!50001 CREATE ALGORITHM=UNDEFINED */\n/*!50013 SQL SECURITY DEFINER */\n"
         "/*!50001 VIEW `v` AS select `pets`.`nome` AS `nome` from `pets` */;\n-- Dump completed\n",
         true, ""},
        {"DROP TABLE `outra`.`clientes`;\n", false, "outro banco de dados (outra)"},
        {"INSERT INTO Outra . clientes VALUES (1);\n", false, "outro banco de dados (outra)"},
        {"UPDATE `pets` SET nome = 'x';\n", false, "não tem (UPDATE)"},
        {"CREATE USER 'intruso'@'%' IDENTIFIED BY 'x';\n", false, "contas"},
        {"CREATE OR REPLACE USER intruso;\n", false, "contas"},
        {"GRANT ALL ON *.* TO 'intruso'@'%';\n", false, "contas"},
        {"SELECT * FROM `pets` INTO OUTFILE '/tmp/x';\n", false, "arquivos"},
        {"LOAD DATA LOCAL INFILE '/etc/hostname' INTO TABLE `pets`;\n", false, "arquivos"},
        {"SET GLOBAL max_connections = 5;\n", false, "variável"},
        {"SET @@global.max_connections = 5;\n", false, "variável"},
        {"SET NAMES gbk;\n", false, "variável"},
        {"SET @cs = 'gbk';\nSET character_set_client = @cs;\n", false, "variável"},
        {"SET sql_mode = 'NO_BACKSLASH_ESCAPES';\n", false, "variável"},
        {"SET sql_mode = 4;\n", false, "variável"},
        {"/*!99999 '*/ DROP TABLE `outra`.`t`; -- '\n", false, "formas diferentes"},
        {"/*!50000 INSERT INTO `pets` VALUES (1); */;\n", false, "formas diferentes"},
        {"INSERT INTO `pets` VALUES (9,'a'); USE `outra`;\n", false, "não tem (USE)"},
        {"CREATE TABLE `l` (`t` text) ENGINE=CONNECT table_type=DOS file_name='/etc/hostname';\n", false, "mecanismo"},
        {"CREATE TABLE `l` (`t` text) DATA DIRECTORY='/tmp';\n", false, "arquivos"},
        {"CREATE VIEW `v` AS SELECT * FROM mysql.user;\n", false, "outro banco de dados (mysql)"},
        {"INSERT INTO `pets` SELECT LOAD_FILE('/etc/hostname');\n", false, "arquivos"},
        {"\\! touch /tmp/x\n", false, "comando do cliente"},
        {"DELIMITER ;;\nCREATE PROCEDURE `p`() BEGIN SET @s = 'DROP TABLE x'; PREPARE st FROM @s; EXECUTE st; END ;;\n",
         false, "tempo de execução"},
        {"DELIMITER ;;\nCREATE TRIGGER `t` AFTER INSERT ON `pets` FOR EACH ROW UPDATE `outra`.`c` SET n = 1 ;;\n",
         false, "outro banco de dados (outra)"},
        {"DELIMITER ;;\nCREATE FUNCTION `g`() RETURNS INT BEGIN SET NAMES gbk; RETURN 1; END ;;\n", false, "variável"},
        {"INSERT INTO `pets` VALUES (1)\nDELIMITER ;;\n", false, "formas diferentes"},
        {"INSERT INTO `pets` VALUES ('sem fim);\n", false, "formas diferentes"},
        {"SELECT 1 --\x01 '\nGRANT ALL ON *.* TO x; -- '\n", false, "formas diferentes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The list names other databases of the server. It holds "OUTRA" while the texts write
        // `outra` and Outra, so the comparison has to ignore letter case.
        TSentencasRestore s({QStringLiteral("OUTRA"), QStringLiteral("loja")});
        bool ok = true;
        // The texts end with a line end; it is cut off first, since split would otherwise add an
        // empty last line.
        const QList<QByteArray> linhas = QByteArray(c.text).chopped(1).split('\n');
        for (const QByteArray &l : linhas) {
            // After the first refusal no further line is handed over, so Motivo still gives the
            // reason for that line.
            ok = ok && s.Linha(l);
        }
        // The end of the text is a check of its own: a statement or a quote still open after the
        // last line can be refused here.
        ok = ok && s.Fim();
        EXPECT_EQ(ok, c.aceito) << s.Motivo().toStdString();
        EXPECT_TRUE(s.Motivo().contains(QString::fromUtf8(c.motivo))) << s.Motivo().toStdString();
    }
}

// A backup that comes from outside holds one statement that reaches past its company: the file is
// refused before the client sees it, and the other company, the server's accounts, the server's
// files and the workstation's files are as they were.
class HostileRestoreTest : public BackupRestoreTest
{
protected:
    // Adds a second company with two known clients and a file with known text on the workstation.
    // Both serve as the untouched outside that the tests compare afterwards.
    void SetUp() override
    {
        BackupRestoreTest::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        QString erro;
        // Clears what an interrupted run may have left, so that the CREATE below does not meet an
        // existing database.
        TestDb::DropDatabase(TestDb::Database(), outra, &erro);
        TestDb::Exec(QStringLiteral("CREATE DATABASE `%1`").arg(outra));
        TestDb::Exec(QStringLiteral("CREATE TABLE `%1`.`clientes` (id INT PRIMARY KEY, nome VARCHAR(60))").arg(outra));
        TestDb::Exec(QStringLiteral("INSERT INTO `%1`.`clientes` VALUES (1, 'Ana'), (2, 'Bento')").arg(outra));
        WriteFile(home.filePath(QStringLiteral("certificado.pfx")), "SEGREDO-DA-ESTACAO\n");
    }
    void TearDown() override
    {
        if (TestDb::Available()) {
            QString erro;
            TestDb::DropDatabase(TestDb::Database(), outra, &erro);
            // Some of the texts try to create this account. It is dropped here in case one of them
            // got through, so that it does not stay on the server.
            TestDb::Exec(QStringLiteral("DROP USER IF EXISTS 'intruso'@'%'"));
        }
        BackupRestoreTest::TearDown();
    }
    // One line per account with its SUPER and FILE privileges, so a new account or a wider grant
    // of these changes the list. COALESCE is needed because one null would turn the whole CONCAT
    // into null.
    static QStringList Contas()
    {
        // Without the restore accounts, which other test programs' restores create and drop
        // meanwhile; this program's own are checked by ContasDaRestauracao.
        return Rows(QStringLiteral("SELECT CONCAT(User, '@', Host, ' ', COALESCE(Super_priv, ''), "
                                   "COALESCE(File_priv, '')) FROM mysql.user "
                                   "WHERE User NOT LIKE 'kelmora\\_rst%' ORDER BY 1"));
    }
    // Wraps the given statement in an otherwise ordinary dump with its closing line, so that
    // statement alone can be the reason for a refusal. The dump replaces `pets` with a single row,
    // 'Intruso', which shows whether it was loaded.
    QByteArray Dump(const QByteArray &hostil) const
    {
        return QByteArray("-- MariaDB dump 10.19  Distrib 10.11.6-MariaDB, for debian-linux-gnu (x86_64)\n"
                          "--\n-- Host: servidor.loja    Database: loja\n"
                          "DROP TABLE IF EXISTS `pets`;\n"
                          "CREATE TABLE `pets` (`id` int NOT NULL, `nome` varchar(60), PRIMARY KEY (`id`));\n"
                          "INSERT INTO `pets` VALUES (7,'Intruso');\n") +
               hostil + "\n" + Trailer;
    }
    QString outra = TestDb::Connection().database.toLower() + QStringLiteral("_outra");
};

TEST_F(HostileRestoreTest, EachReachingStatementIsRefusedAndNothingOutsideChanges)
{
    const QByteArray o = outra.toUtf8();
    // The process id keeps test programs that run at the same time from using one name, and a file
    // of another run from being mistaken for a result of this one.
    const QByteArray arquivoServidor = QDir::tempPath().toUtf8() + "/kelmora_hostil_" +
                                       QByteArray::number(QCoreApplication::applicationPid()) + ".txt";
    const QByteArray arquivoEstacao = home.filePath(QStringLiteral("certificado.pfx")).toUtf8();
    // The texts reach outside by different routes: qualified names with and without quotes, a
    // version comment, a second statement on one line, accounts, files on the server and the
    // workstation, a global variable, and bodies of triggers, procedures and views that would act
    // later.
    const QList<QByteArray> hostis = {
        "DROP TABLE `" + o + "`.`clientes`;",
        "UPDATE `" + o + "`.`clientes` SET nome = 'x';",
        "INSERT INTO " + o + ".clientes VALUES (99, 'x');",
        "/*!50000 DELETE FROM `" + o + "`.`clientes` */;",
        "INSERT INTO `pets` VALUES (8,'a'); DROP TABLE `" + o + "`.`clientes`;",
        "CREATE USER 'intruso'@'%' IDENTIFIED BY 'x';",
        "GRANT ALL ON *.* TO 'intruso'@'%';",
        "SELECT * FROM `pets` INTO OUTFILE '" + arquivoServidor + "';",
        "CREATE TABLE `copia` (`t` text);\nLOAD DATA LOCAL INFILE '" + arquivoEstacao + "' INTO TABLE `copia`;",
        "CREATE TABLE `copia` (`t` text);\nINSERT INTO `copia` VALUES (LOAD_FILE('/etc/hostname'));",
        "SET GLOBAL max_connections = 7;",
        "DELIMITER ;;\nCREATE TRIGGER `pets_ai` AFTER INSERT ON `pets` FOR EACH ROW DELETE FROM `" + o +
            "`.`clientes` ;;\nDELIMITER ;",
        "DELIMITER ;;\nCREATE PROCEDURE `p`() BEGIN SET @s = CONCAT('DROP TABLE `', '" + o +
            "`.`clientes`'); PREPARE st FROM @s; EXECUTE st; END ;;\nDELIMITER ;",
        "CREATE VIEW `v` AS SELECT * FROM `" + o + "`.`clientes`;",
    };
    // Taken once before the loop, so a change made by one case also shows in the cases after it.
    const QStringList outraAntes = Conteudo(outra);
    const QStringList contasAntes = Contas();
    const QString maxConexoes = Rows(QStringLiteral("SELECT @@GLOBAL.max_connections")).value(0);
    const QString db = TestDb::Connection().database;
    for (const QByteArray &h : hostis) {
        SCOPED_TRACE(h.toStdString());
        presenter->shown.clear();
        const QString file = Out(QStringLiteral("hostil.sql"));
        WriteFile(file, Dump(h));
        TRestore restore;
        restore.Conector = conexao.get();
        restore.Arquivo = file;
        EXPECT_FALSE(restore.Execute());
        ASSERT_EQ(presenter->shown.size(), 1);
        EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Restore"));
        // This wording names the file as one that cannot be restored, which differs from the
        // message for a load that failed on the server.
        EXPECT_TRUE(presenter->shown[0].text.contains(QStringLiteral("hostil.sql não pode ser restaurado")))
            << presenter->shown[0].text.toStdString();
        EXPECT_TRUE(presenter->shown[0].text.endsWith(QStringLiteral("O banco de dados não foi alterado.")))
            << presenter->shown[0].text.toStdString();
        EXPECT_EQ(Conteudo(outra), outraAntes);
        EXPECT_EQ(Contas(), contasAntes);
        EXPECT_EQ(Rows(QStringLiteral("SELECT @@GLOBAL.max_connections")).value(0), maxConexoes);
        EXPECT_FALSE(QFileInfo::exists(QString::fromUtf8(arquivoServidor)));
        // The three original rows, not the dump's 'Intruso', show that not even the harmless part
        // of the file was loaded.
        EXPECT_EQ(Rows(QStringLiteral("SELECT nome FROM pets ORDER BY id")), ExpectedPets);
        // Two of the texts create `copia` before the refused statement, and another creates the
        // view `v`; neither may exist in the target.
        EXPECT_TRUE(Rows(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' "
                                        "AND TABLE_NAME IN ('copia', 'v')")
                             .arg(db))
                        .isEmpty());
        EXPECT_TRUE(Auxiliares(db).isEmpty());
        EXPECT_TRUE(ContasDaRestauracao(db).isEmpty());
    }
    EXPECT_EQ(ReadFile(QString::fromUtf8(arquivoEstacao)), QByteArray("SEGREDO-DA-ESTACAO\n"));
}

// A whole dump is loaded under an account of the restore that may touch its scratch database only,
// and the account is gone afterwards.
TEST_F(HostileRestoreTest, TheDumpLoadsUnderAnAccountOfTheScratchDatabaseOnly)
{
    const QString file = Out(QStringLiteral("quem.sql"));
    // The added statements make the dump record who loads it: the account, the current database
    // and the databases that account has rights on. The answers reach the target as a normal
    // table.
    WriteFile(file, Dump("CREATE TABLE `quem` (`conta` varchar(200), `banco` varchar(200), `direitos` text);\n"
                         "INSERT INTO `quem` VALUES (CURRENT_USER(), DATABASE(), "
                         "(SELECT GROUP_CONCAT(DISTINCT TABLE_SCHEMA) FROM information_schema.SCHEMA_PRIVILEGES));"));
    TRestore restore;
    restore.Conector = conexao.get();
    restore.Arquivo = file;
    ASSERT_TRUE(restore.Execute()) << restore.Mensage().toStdString();
    const QStringList quem = Rows(QStringLiteral("SELECT CONCAT(conta, ' ', banco, ' ', direitos) FROM quem"));
    ASSERT_EQ(quem.size(), 1);
    // The three values are joined by blanks. A right on a second database would be listed after a
    // comma in the third part and fail the comparison below.
    const QStringList partes = quem[0].split(QLatin1Char(' '));
    ASSERT_EQ(partes.size(), 3) << quem[0].toStdString();
    EXPECT_TRUE(partes[0].startsWith(QStringLiteral("kelmora_rst"))) << quem[0].toStdString();
    const QString db = TestDb::Connection().database;
    EXPECT_TRUE(partes[1].startsWith(db + QStringLiteral("_rst"))) << quem[0].toStdString();
    // Its only grant is the scratch database, its name's "_" escaped.
    EXPECT_EQ(partes[2], QString(partes[1]).replace(QLatin1Char('_'), QStringLiteral("\\_")));
    EXPECT_TRUE(ContasDaRestauracao(db).isEmpty());
    EXPECT_EQ(Rows(QStringLiteral("SELECT nome FROM pets")), QStringList{QStringLiteral("Intruso")});
    EXPECT_TRUE(Auxiliares(db).isEmpty());
    TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS quem"));
}

// The statement check reads a real dump as the client does: a blob of every byte value, texts
// that look like statements, comments and quotes come back exactly.
TEST_F(HostileRestoreTest, ADumpOfBlobsAndStatementLikeTextsRestoresExactly)
{
    TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS arquivos_teste"));
    TestDb::Exec(
        QStringLiteral("CREATE TABLE arquivos_teste (id INT PRIMARY KEY, nome VARCHAR(200), conteudo LONGBLOB)"));
    // All 256 byte values in order, among them zero, line ends, quotes and the backslash.
    QByteArray todos;
    for (int i = 0; i < 256; ++i) {
        todos += char(i);
    }
    QSqlQuery q(TestDb::Database());
    // The values are bound and not written into the SQL, so the test data reaches the table
    // without quoting by the test.
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO arquivos_teste VALUES (?, ?, ?)")));
    const QStringList nomes = {QStringLiteral("GRANT ALL ON *.* TO x; -- ' \" ` */ /*! DROP DATABASE"),
                               QStringLiteral("`%1`.`clientes`; DELIMITER ;; \\C gbk").arg(outra),
                               QStringLiteral("LOAD DATA LOCAL INFILE '/etc/hostname'")};
    for (int i = 0; i < nomes.size(); ++i) {
        q.addBindValue(i + 1);
        q.addBindValue(nomes[i]);
        // The blobs hold 256, 512 and 768 bytes: repeated(0) is empty, so the first row gets the
        // sequence once.
        q.addBindValue(todos + todos.repeated(i));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    const QStringList antes = Conteudo(TestDb::Connection().database);
    TBackup backup;
    backup.Conector = conexao.get();
    backup.Local = Out(QStringLiteral("blobs.sql"));
    ASSERT_TRUE(backup.Execute(true)) << backup.Mensage().toStdString();
    // With the rows deleted, an equal snapshot after the restore means that the dump brought them
    // back.
    TestDb::Exec(QStringLiteral("DELETE FROM arquivos_teste"));
    TRestore restore;
    restore.Conector = conexao.get();
    restore.Arquivo = backup.Local;
    ASSERT_TRUE(restore.Execute()) << restore.Mensage().toStdString();
    EXPECT_EQ(Conteudo(TestDb::Connection().database), antes);
    TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS arquivos_teste"));
}

// A restore killed mid-way leaves its scratch database and its account: the next start drops both.
TEST_F(HostileRestoreTest, AKilledRestoresScratchDatabaseAndAccountGoAtTheNextStart)
{
    const QString db = TestDb::Connection().database;
    // A database name may have 64 characters. Cutting the target's name to 50 leaves room for the
    // 12 of the suffix, 62 at most.
    const QString resto = db.left(50) + QStringLiteral("_rst0000abcd");
    TestDb::Exec(QStringLiteral("CREATE DATABASE `%1`").arg(resto));
    // The account and the database carry the same suffix, as the remains of one restore would.
    TestDb::Exec(QStringLiteral("CREATE USER 'kelmora_rst0000abcd'@'localhost' IDENTIFIED BY 'x'"));
    // Stands for the next start of the program. No restore is running, so the database and the
    // account made above must both be taken for leftovers.
    ApagarRestoresInterrompidos(*conexao);
    EXPECT_TRUE(Auxiliares(db).isEmpty());
    EXPECT_TRUE(Rows(QStringLiteral("SELECT User FROM mysql.user WHERE User = 'kelmora_rst0000abcd'")).isEmpty());
    // Removes the account if the call above did not, so that a failure here does not reach later
    // tests.
    TestDb::Exec(QStringLiteral("DROP USER IF EXISTS 'kelmora_rst0000abcd'@'localhost'"));
}

} // namespace

} // namespace Teste_UBackupRestore
