#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "database/UBackupRestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets an environment variable for the scope of a test and restores it afterwards.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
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

void WriteFile(const QString &path, const QByteArray &text, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    if (executable) {
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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

class BackupRestoreTest : public ConexaoFixture
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        ConexaoFixture::SetUp();
        presenter = &ScriptedPresenter::Install();
        ASSERT_TRUE(home.isValid());
        homeEnv = std::make_unique<ScopedEnv>("KELMORA_HOME", home.path().toLocal8Bit());
        SetBackupFileChooser(nullptr);
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS pets"));
        TestDb::Exec(QStringLiteral("CREATE TABLE pets (id INT PRIMARY KEY, nome VARCHAR(60)) "
                                    "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"));
        TestDb::Exec(QStringLiteral("INSERT INTO pets VALUES (1, 'Rex'), (2, 'Pé de Moleque'), (3, 'Lua 🐈')"));
    }
    void TearDown() override
    {
        ConexaoFixture::TearDown();
        homeEnv.reset();
    }

    QString Out(const QString &name) const { return home.filePath(QStringLiteral("out/") + name); }
    QStringList Leftovers() const
    {
        return QDir(home.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    QTemporaryDir home;
    std::unique_ptr<ScopedEnv> homeEnv;
    ScriptedPresenter *presenter = nullptr;
};

const QStringList ExpectedPets = {QStringLiteral("Rex"), QStringLiteral("Pé de Moleque"), QStringLiteral("Lua 🐈")};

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
        EXPECT_EQ(out.startsWith("-- "), c.neutralised) << c.line;
        EXPECT_FALSE(out.endsWith('\r')) << c.line;
    }
}

TEST_F(BackupRestoreTest, DumpDropRestoreGivesTheRowsBack)
{
    TBackup backup;
    backup.Conector = conexao.get();
    backup.Local = Out(QStringLiteral("LOJA 20240301 174502.sql"));
    EXPECT_GE(backup.QuantidadeTabelas(), 1);
    ASSERT_TRUE(backup.Execute(true)) << backup.Mensage().toStdString();
    EXPECT_TRUE(presenter->shown.isEmpty());
    EXPECT_EQ(Leftovers(), QStringList{QStringLiteral("LOJA 20240301 174502.sql")});
    // The dump carries no database of its own.
    const QByteArray text = ReadFile(backup.Local);
    EXPECT_TRUE(text.contains("CREATE TABLE `pets`"));
    EXPECT_FALSE(text.contains("CREATE DATABASE"));
    EXPECT_FALSE(text.contains("\nUSE "));
    EXPECT_EQ(QFileInfo(backup.Local).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    TestDb::Exec(QStringLiteral("DROP TABLE pets"));
    TRestore restore;
    restore.Conector = conexao.get();
    restore.Arquivo = backup.Local;
    ASSERT_TRUE(restore.Execute()) << restore.Mensage().toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT nome FROM pets ORDER BY id")), ExpectedPets);
}

TEST_F(BackupRestoreTest, ADumpNamingAnotherDatabaseRestoresIntoTheChosenOne)
{
    const QString victim = TestDb::Connection().database + QStringLiteral("_outra");
    TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(victim));
    TestDb::Exec(QStringLiteral("CREATE DATABASE `%1`").arg(victim));
    TestDb::Exec(QStringLiteral("CREATE TABLE `%1`.marca (x INT)").arg(victim));
    TestDb::Exec(QStringLiteral("DROP TABLE pets"));
    const QString pwned = home.filePath(QStringLiteral("pwned"));

    struct Case
    {
        const char *name;
        QByteArray text;
        bool ok;
    };
    const QByteArray v = victim.toUtf8();
    const QByteArray body = "DROP TABLE IF EXISTS `pets`;\n"
                            "CREATE TABLE `pets` (`id` int NOT NULL, `nome` varchar(60), PRIMARY KEY (`id`))"
                            " DEFAULT CHARSET=utf8mb4;\n"
                            "INSERT INTO `pets` VALUES (1,'Rex'),(2,'Pé de Moleque'),(3,'Lua 🐈');\n";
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
        EXPECT_EQ(Rows(QStringLiteral("SELECT table_name FROM information_schema.TABLES WHERE table_schema = '%1'")
                           .arg(victim)),
                  QStringList{QStringLiteral("marca")});
    }
    TestDb::Exec(QStringLiteral("DROP DATABASE `%1`").arg(victim));
}

TEST_F(BackupRestoreTest, AFailingDumpIsReportedAndLeavesNoFile)
{
    struct Case
    {
        const char *name;
        const char *standIn; // a dump tool in the program's "Dados" folder; null for the real one
        bool noTools;
        const char *password;
    };
    const Case cases[] = {
        {"wrong password", nullptr, false, "errada"},
        {"tool missing", nullptr, true, nullptr},
        {"non-zero exit", "#!/bin/sh\necho 'CREATE TABLE `meia` ('\nexit 2\n", false, nullptr},
        {"crash", "#!/bin/sh\necho 'CREATE TABLE `meia` ('\nkill -9 $$\n", false, nullptr},
        {"error on stderr", "#!/bin/sh\necho 'CREATE TABLE `meia` ('\necho 'mariadb-dump: Got error: 2013' >&2\n",
         false, nullptr},
    };
    const QString dadosTool = home.filePath(QStringLiteral("Dados/bin/mariadb-dump"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dadosTool);
        if (c.standIn) {
            WriteFile(dadosTool, c.standIn, true);
        }
        std::unique_ptr<ScopedEnv> path;
        if (c.noTools) {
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

TEST_F(BackupRestoreTest, TheBuildBackupIsMadeOnceAndNotFromAFailedDump)
{
    const TestDb::Params &p = TestDb::Connection();
    const QString file = NomeBackupVersao(p.database);
    EXPECT_TRUE(file.startsWith(home.path() + QStringLiteral("/Backup/") + p.database + QStringLiteral("_v")));
    EXPECT_TRUE(file.endsWith(QStringLiteral(".sql")));

    EXPECT_FALSE(CriaBackupVersao(p.database, p.host, p.port, p.user, QStringLiteral("errada"), p.socket));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(presenter->shown.size(), 1);

    ASSERT_TRUE(CriaBackupVersao(p.database, p.host, p.port, p.user, p.password, p.socket));
    EXPECT_TRUE(ReadFile(file).contains("CREATE TABLE `pets`"));
    // Once per build: an existing file is left as it is.
    WriteFile(file, "-- feito antes\n");
    EXPECT_TRUE(CriaBackupVersao(p.database, p.host, p.port, p.user, QStringLiteral("errada"), p.socket));
    EXPECT_EQ(ReadFile(file), QByteArray("-- feito antes\n"));
}

TEST_F(BackupRestoreTest, SecretsAndFileNamesNeverReachACommandLine)
{
    const TestDb::Params &p = TestDb::Connection();
    const QString senha = QStringLiteral("p\"a#s\\w 'rd;$(x)`y`");
    QString escaped = senha;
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

    const auto checkArguments = [&](const QStringList &args) {
        ASSERT_FALSE(args.isEmpty());
        EXPECT_TRUE(args[0].startsWith(QStringLiteral("--defaults-extra-file=")));
        for (const QString &a : args) {
            EXPECT_FALSE(a.contains(senha)) << a.toStdString();
            EXPECT_FALSE(a.contains(QStringLiteral("a#s"))) << a.toStdString();
        }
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

    for (const QString &dir : {home.path(), home.filePath(QStringLiteral("out")), QDir::currentPath()}) {
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/pwned")));
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/pwned2")));
    }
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
    const Case cases[] = {
        {"no file", nullptr, "Retore", "Selecione um backup para restaurar."},
        {"syntax error", "CREATE TABLE `x` (;\n", "Restore", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        presenter->shown.clear();
        TRestore restore;
        restore.Conector = conexao.get();
        restore.Arquivo = Out(QStringLiteral("r.sql"));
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
    }
}

} // namespace
