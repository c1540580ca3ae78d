#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "database/UBackupRestore.h"
#include "database/ui/UfrmBackup.h"
#include "database/ui/UfrmRestore.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace Teste_UfrmBackup {

namespace {

// Answers the jobs' file dialogs from a queue and keeps what they were asked.
struct ScriptedChooser
{
    QList<TBackupFileRequest> asked;
    QStringList answers;
};

class BackupScreensTest : public ConexaoFixture
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        ConexaoFixture::SetUp();
        presenter = &ScriptedPresenter::Install();
        ASSERT_TRUE(dir.isValid());
        TestDb::Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS configuracoes (grupo VARCHAR(50) NOT NULL, "
                                    "chave VARCHAR(50) NOT NULL, valor VARCHAR(500), PRIMARY KEY (grupo, chave))"));
        TestDb::Exec(QStringLiteral("DELETE FROM configuracoes"));
        TestDb::Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS racas (id INT PRIMARY KEY, nome VARCHAR(40))"));
        TestDb::Exec(QStringLiteral("DELETE FROM racas"));
        TestDb::Exec(QStringLiteral("INSERT INTO racas VALUES (1, 'Poodle'), (2, 'Vira-lata')"));
        chooser = std::make_shared<ScriptedChooser>();
        SetBackupFileChooser([c = chooser](const TBackupFileRequest &r) {
            c->asked << r;
            return c->answers.isEmpty() ? QString() : c->answers.takeFirst();
        });
    }
    void TearDown() override
    {
        SetBackupFileChooser(nullptr);
        ConexaoFixture::TearDown();
    }

    template <class T> static T *Find(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // A dump to restore, under the name the backup dialog proposes; the rows it holds are then
    // deleted. Empty when the dump failed.
    QString DumpToRestore()
    {
        const QString file = dir.filePath(QStringLiteral("LOJA 20240301 174502.sql"));
        TBackup backup;
        backup.Conector = conexao.get();
        backup.Local = file;
        if (!backup.Execute(true)) {
            ADD_FAILURE() << backup.Mensage().toStdString();
            return QString();
        }
        TestDb::Exec(QStringLiteral("DELETE FROM racas"));
        return file;
    }
    static QString Text(QWidget &w, const char *name)
    {
        QLabel *l = Find<QLabel>(w, name);
        return l ? l->text() : QString();
    }

    QTemporaryDir dir;
    ScriptedPresenter *presenter = nullptr;
    std::shared_ptr<ScriptedChooser> chooser;
};

TEST_F(BackupScreensTest, BackupDialogProposesItsNameAndRecordsTheDate)
{
    TfrmBackup frm(conexao.get());
    frm.show();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Backup"));
    EXPECT_EQ(Text(frm, "lblBaseDados"), TestDb::Connection().database);
    EXPECT_EQ(
        Text(frm, "lblQtdeTabelas"),
        ScalarOnSecond(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE table_schema = DATABASE()"))
            .toString());
    EXPECT_EQ(Text(frm, "lblUltimoBackup"), QString());
    EXPECT_EQ(Text(frm, "lblStatus"), QStringLiteral("Aguardando"));

    // Cancelled choice: nothing happens.
    QTest::mouseClick(Find<QPushButton>(frm, "btnBackup"), Qt::LeftButton);
    ASSERT_EQ(chooser->asked.size(), 1);
    const TBackupFileRequest &r = chooser->asked[0];
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.title, QStringLiteral("Backup do Banco de dados"));
    EXPECT_EQ(r.defaultSuffix, QStringLiteral("sql"));
    EXPECT_EQ(r.filter, QStringLiteral("Backup (*.sql)"));
    const QRegularExpression proposed(QStringLiteral("^%1 \\d{8} \\d{6}\\.sql$")
                                          .arg(QRegularExpression::escape(TestDb::Connection().database.toUpper())));
    EXPECT_TRUE(proposed.match(r.proposedName).hasMatch()) << r.proposedName.toStdString();
    EXPECT_TRUE(r.proposedName.contains(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    EXPECT_EQ(Text(frm, "lblStatus"), QStringLiteral("Aguardando."));
    EXPECT_TRUE(presenter->shown.isEmpty());

    // A chosen file in a folder that does not exist yet.
    const QString file = dir.filePath(QStringLiteral("novo/") + r.proposedName);
    chooser->answers << file;
    QTest::mouseClick(Find<QPushButton>(frm, "btnBackup"), Qt::LeftButton);
    EXPECT_EQ(Text(frm, "lblStatus"), QStringLiteral("Concluido!"));
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    EXPECT_TRUE(presenter->shown.isEmpty());
    // Recorded and committed: another workstation sees it.
    EXPECT_EQ(
        ScalarOnSecond(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'BACKUP' AND chave = 'DATA'"))
            .toString(),
        QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

TEST_F(BackupScreensTest, BackupDialogRecordsNothingWhenTheDumpFails)
{
    conexao->Password = QStringLiteral("errada"); // the live session stays; the dump tool is refused
    TfrmBackup frm(conexao.get());
    frm.show();
    chooser->answers << dir.filePath(QStringLiteral("falha.sql"));
    QTest::mouseClick(Find<QPushButton>(frm, "btnBackup"), Qt::LeftButton);
    EXPECT_EQ(Text(frm, "lblStatus"), QStringLiteral("Aguardando."));
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Backup"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("falha.sql"))));
    EXPECT_FALSE(ScalarOnSecond(QStringLiteral("SELECT COUNT(*) FROM configuracoes")).toInt() > 0);
}

// A backup the dialog refuses (a row too big to load again) ends the reads it made on the
// workstation's connection: another workstation's ALTER TABLE of the table it read, waiting one
// second at most for its metadata lock, goes through at once.
TEST_F(BackupScreensTest, ARefusedBackupLeavesNoLockOnTheTablesItRead)
{
    const qint64 limite = MaiorConteudoRestauravel(*conexao);
    ASSERT_GT(limite, 0);
    TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS anexos"));
    TestDb::Exec(QStringLiteral("CREATE TABLE anexos (id INT PRIMARY KEY, conteudo LONGBLOB) ENGINE=InnoDB"));
    struct Apagar
    {
        TConexao &c;
        ~Apagar()
        {
            // Whatever the connection still holds goes first: the table's drop would wait for it.
            if (c.Connected()) {
                c.Rollback();
            }
            TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS anexos"));
        }
    } apagar{*conexao};
    {
        QSqlQuery q(TestDb::Database());
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO anexos VALUES (1, ?)")));
        q.addBindValue(QByteArray(limite + 1, 'x'));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    TfrmBackup frm(conexao.get());
    frm.show();
    const QString arquivo = dir.filePath(QStringLiteral("LOJA 20261225 120000.sql"));
    chooser->answers << arquivo;
    presenter->shown.clear();
    QTest::mouseClick(Find<QPushButton>(frm, "btnBackup"), Qt::LeftButton);
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_TRUE(
        presenter->shown[0].text.startsWith(QStringLiteral("O backup não foi feito: um registro da tabela \"anexos\"")))
        << presenter->shown[0].text.toStdString();
    EXPECT_EQ(Text(frm, "lblStatus"), QStringLiteral("Aguardando."));
    EXPECT_FALSE(QFileInfo::exists(arquivo));

    QSqlQuery outra(TestDb::Database());
    ASSERT_TRUE(outra.exec(QStringLiteral("SET SESSION lock_wait_timeout = 1")));
    EXPECT_TRUE(outra.exec(QStringLiteral("ALTER TABLE anexos ADD COLUMN obs INT")))
        << outra.lastError().text().toStdString();
    ASSERT_TRUE(outra.exec(QStringLiteral("SET SESSION lock_wait_timeout = DEFAULT")));
}

TEST_F(BackupScreensTest, RestoreWindowShowsWhatTheFileNameTellsAndRestores)
{
    const QString file = DumpToRestore();
    ASSERT_FALSE(file.isEmpty());

    QPointer<TfrmRestore> frm = new TfrmRestore(conexao.get());
    frm->show();
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Restore"));

    // Restaurar before choosing a file.
    QTest::mouseClick(Find<QPushButton>(*frm, "btnRestaurar"), Qt::LeftButton);
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Retore"));
    EXPECT_EQ(presenter->shown[0].text, QStringLiteral("Selecione um backup para restaurar."));

    chooser->answers << file;
    QTest::mouseClick(Find<QPushButton>(*frm, "btnArquivo"), Qt::LeftButton);
    ASSERT_EQ(chooser->asked.size(), 1);
    EXPECT_FALSE(chooser->asked[0].save);
    EXPECT_EQ(chooser->asked[0].title, QStringLiteral("Restore do Banco de dados"));
    EXPECT_EQ(chooser->asked[0].filter, QStringLiteral("Restore (*.sql)"));
    EXPECT_EQ(Text(*frm, "lblArquivo"), file);
    EXPECT_EQ(Text(*frm, "lblBaseDados"), QStringLiteral("LOJA"));
    EXPECT_EQ(Text(*frm, "lblUltimoBackup"), QStringLiteral("01/03/2024 17:45:02"));

    presenter->shown.clear();
    QTest::mouseClick(Find<QPushButton>(*frm, "btnRestaurar"), Qt::LeftButton);
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(presenter->shown[0].text, QStringLiteral("Restore concluído"));
    EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Restore"));
    EXPECT_EQ(presenter->shown[0].flags, MsgFlags::Information);
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT COUNT(*) FROM racas")).toInt(), 2);

    // Sair closes and releases the window.
    QTest::mouseClick(Find<QPushButton>(*frm, "btnSair"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frm.isNull());
}

// The tools in the program's "Dados" folder, so each start of the client and of the dump tool
// is counted in a file before the real tool runs.
class ToolsCounted
{
public:
    explicit ToolsCounted(const QString &home) : m_home(home), m_old(qgetenv("KELMORA_HOME"))
    {
        qputenv("KELMORA_HOME", home.toLocal8Bit());
        const QString bin = home + QStringLiteral("/Dados/bin/");
        QDir().mkpath(bin);
        for (const char *tool : {"mariadb-dump", "mariadb"}) {
            const QString real = QStandardPaths::findExecutable(QLatin1String(tool));
            EXPECT_FALSE(real.isEmpty()) << tool;
            QFile f(bin + QLatin1String(tool));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QStringLiteral("#!/bin/sh\necho %1 >> '%2'\nexec '%3' \"$@\"\n")
                        .arg(QLatin1String(tool), Log(), real)
                        .toLocal8Bit());
            f.close();
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
    ~ToolsCounted() { qputenv("KELMORA_HOME", m_old); }
    QString Log() const { return m_home + QStringLiteral("/starts.log"); }
    QStringList Starts() const
    {
        QFile f(Log());
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   : QStringList();
    }

private:
    QString m_home;
    QByteArray m_old;
};

// Another window of the program while a job runs: its button and edit take no input.
struct OtherWindow
{
    OtherWindow()
    {
        auto *layout = new QHBoxLayout(&window);
        button = new QPushButton(QStringLiteral("Menu"), &window);
        edit = new QLineEdit(&window);
        layout->addWidget(button);
        layout->addWidget(edit);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
    }
    QWidget window;
    QPushButton *button;
    QLineEdit *edit;
    int clicks = 0;
};

TEST_F(BackupScreensTest, ASecondRestoreWhileOneRunsIsRefusedAndNoWindowTakesInput)
{
    ToolsCounted tools(dir.path());
    const QString file = DumpToRestore();
    ASSERT_FALSE(file.isEmpty());
    QFile::remove(tools.Log());

    OtherWindow other;
    QPointer<TfrmRestore> frm = new TfrmRestore(conexao.get());
    frm->show();
    chooser->answers << file;
    QTest::mouseClick(Find<QPushButton>(*frm, "btnArquivo"), Qt::LeftButton);

    bool during = false;
    bool enabledDuring = true;
    bool secondJob = true;
    bool backupDuring = true;
    QTimer::singleShot(0, frm, [&] {
        during = BackupRestoreEmAndamento();
        QPushButton *restaurar = Find<QPushButton>(*frm, "btnRestaurar");
        enabledDuring = restaurar->isEnabled() || Find<QPushButton>(*frm, "btnSair")->isEnabled();
        QTest::mouseClick(restaurar, Qt::LeftButton);
        QTest::mouseClick(other.button, Qt::LeftButton);
        QTest::keyClicks(other.edit, QStringLiteral("abc"));
        frm->close();
        // The engine refuses a second start of its own, whoever asks.
        TRestore second;
        second.Conector = conexao.get();
        second.Arquivo = file;
        secondJob = second.Execute();
        TBackup another;
        another.Conector = conexao.get();
        another.Local = dir.filePath(QStringLiteral("outro.sql"));
        backupDuring = another.Execute(false);
    });
    presenter->shown.clear();
    QTest::mouseClick(Find<QPushButton>(*frm, "btnRestaurar"), Qt::LeftButton);

    EXPECT_TRUE(during);
    EXPECT_FALSE(enabledDuring);
    EXPECT_FALSE(secondJob);
    EXPECT_FALSE(backupDuring);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("outro.sql"))));
    EXPECT_EQ(tools.Starts(), QStringList{QStringLiteral("mariadb")});
    ASSERT_EQ(presenter->shown.size(), 2);
    EXPECT_EQ(presenter->shown[0].text, QStringLiteral("Já existe um backup ou restore em andamento."));
    EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Restore"));
    EXPECT_EQ(presenter->shown[1].text, QStringLiteral("Restore concluído"));
    EXPECT_EQ(other.clicks, 0);
    EXPECT_EQ(other.edit->text(), QString());
    ASSERT_FALSE(frm.isNull()); // closing was refused while it ran
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT COUNT(*) FROM racas")).toInt(), 2);

    // Afterwards everything takes input again.
    EXPECT_FALSE(BackupRestoreEmAndamento());
    EXPECT_TRUE(Find<QPushButton>(*frm, "btnRestaurar")->isEnabled());
    QTest::mouseClick(other.button, Qt::LeftButton);
    EXPECT_EQ(other.clicks, 1);
    delete frm.data();
}

TEST_F(BackupScreensTest, ASecondBackupWhileOneRunsIsRefused)
{
    ToolsCounted tools(dir.path());
    OtherWindow other;
    TfrmBackup frm(conexao.get());
    frm.show();
    const QString file = dir.filePath(QStringLiteral("um.sql"));
    chooser->answers << file << dir.filePath(QStringLiteral("dois.sql"));

    bool during = false;
    bool secondJob = true;
    QTimer::singleShot(0, &frm, [&] {
        during = BackupRestoreEmAndamento();
        QTest::mouseClick(Find<QPushButton>(frm, "btnBackup"), Qt::LeftButton);
        QTest::mouseClick(other.button, Qt::LeftButton);
        QTest::keyClick(&frm, Qt::Key_Escape);
        frm.reject();
        TBackup another;
        another.Conector = conexao.get();
        another.Local = dir.filePath(QStringLiteral("tres.sql"));
        secondJob = another.Execute(true);
    });
    QTest::mouseClick(Find<QPushButton>(frm, "btnBackup"), Qt::LeftButton);

    EXPECT_TRUE(during);
    EXPECT_FALSE(secondJob);
    EXPECT_EQ(chooser->asked.size(), 1); // the second click never reached the dialog
    EXPECT_EQ(tools.Starts(), QStringList{QStringLiteral("mariadb-dump")});
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("dois.sql"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("tres.sql"))));
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(presenter->shown[0].text, QStringLiteral("Já existe um backup ou restore em andamento."));
    EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Backup"));
    EXPECT_EQ(Text(frm, "lblStatus"), QStringLiteral("Concluido!"));
    EXPECT_TRUE(frm.isVisible()); // neither Esc nor reject closed it while it ran
    EXPECT_EQ(other.clicks, 0);
}

} // namespace

} // namespace Teste_UfrmBackup
