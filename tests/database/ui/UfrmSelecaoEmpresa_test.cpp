// The company choice: which settings files it lists and by which names, what it preselects, when it confirms
// itself and what it remembers in empresa.ini.
#include "ScriptedPresenter.h"
#include "core/FileUtils.h"
#include "core/UConfig.h"
#include "core/UIniFile.h"
#include "core/ui/ComboBoxEx2.h"
#include "database/UDM1.h"
#include "database/ui/UfrmSelecaoEmpresa.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace Teste_UfrmSelecaoEmpresa {

namespace {

class SelecaoEmpresaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("KELMORA_HOME", home.path().toUtf8());
        presenter = &ScriptedPresenter::Install();
    }
    void TearDown() override { qunsetenv("KELMORA_HOME"); }

    QString touch(const QString &name)
    {
        QFile f(home.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QDir::cleanPath(f.fileName());
    }
    QString remembered() const
    {
        return TIniFile(home.filePath(QStringLiteral("empresa.ini")))
            .ReadString(GetProductCode(), QStringLiteral("arquivo"), QStringLiteral("<none>"));
    }

    QTemporaryDir home;
    ScriptedPresenter *presenter = nullptr;
};

TEST_F(SelecaoEmpresaTest, ListsOnlyTheProductsSettingsFiles)
{
    const QString a = touch(QStringLiteral("ZUVO.cfg"));
    const QString b = touch(QStringLiteral("ZUVO-loja2.cfg"));
    touch(QStringLiteral("ZUVO.cfg.bak"));
    touch(QStringLiteral("empresa.ini"));
    touch(QStringLiteral("outro.cfg"));
    QStringList listed = TfrmSelecaoEmpresa::ListarArquivosCfg(home.path());
    listed.sort();
    QStringList expected{a, b};
    expected.sort();
    EXPECT_EQ(listed, expected);
}

TEST_F(SelecaoEmpresaTest, IndexOfAFileIsZeroWhenItIsNotListed)
{
    const QStringList list{QStringLiteral("/a/ZUVO.cfg"), QStringLiteral("/a/ZUVO2.cfg")};
    EXPECT_EQ(TfrmSelecaoEmpresa::IndiceDoArquivo(QStringLiteral("/a/ZUVO2.cfg"), list), 1);
    EXPECT_EQ(TfrmSelecaoEmpresa::IndiceDoArquivo(QStringLiteral("/a/zuvo2.cfg"), list), 0);
    EXPECT_EQ(TfrmSelecaoEmpresa::IndiceDoArquivo(QStringLiteral("/gone/ZUVO.cfg"), list), 0);
}

// With one file or none the list is locked and the timer confirms as soon as the dialog's loop
// runs, without touching empresa.ini.
TEST_F(SelecaoEmpresaTest, ConfirmsItselfWithOneFileOrNone)
{
    struct Case
    {
        const char *file;
    };
    const Case cases[] = {{"ZUVO.cfg"}, {nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file ? c.file : "none");
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        const QString path = c.file ? touch(QLatin1String(c.file)) : QString();
        TfrmSelecaoEmpresa dlg;
        dlg.show();
        auto *cb = dlg.findChild<TComboBoxEx2 *>(QStringLiteral("cbEmpresas"));
        auto *timer = dlg.findChild<QTimer *>(QStringLiteral("TimerFechaForm"));
        ASSERT_TRUE(cb && timer);
        EXPECT_FALSE(cb->isEnabled());
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), 0);
        EXPECT_EQ(dlg.result(), 0);
        dlg.TimerFechaFormTimer();
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
        EXPECT_EQ(dlg.Escolha(), path);
        EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("empresa.ini"))));
    }
}

TEST_F(SelecaoEmpresaTest, TheTimerItselfEndsTheModalDialog)
{
    touch(QStringLiteral("ZUVO.cfg"));
    TfrmSelecaoEmpresa dlg;
    dlg.open();
    EXPECT_TRUE(dlg.isVisible());
    for (int i = 0; i < 1000 && dlg.result() != QDialog::Accepted; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_FALSE(dlg.isVisible());
}

// The start asks only when there is a choice: with one settings file or none no dialog shows.
TEST_F(SelecaoEmpresaTest, TheStartShowsNoDialogWithoutAChoice)
{
    struct Case
    {
        const char *file;
    };
    const Case cases[] = {{"ZUVO.cfg"}, {nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file ? c.file : "none");
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        const QString path = c.file ? touch(QLatin1String(c.file)) : QString();
        // A dialog run modally would let this run while it shows.
        bool mostrou = false;
        QTimer::singleShot(0, [&mostrou] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                mostrou = mostrou || (qobject_cast<TfrmSelecaoEmpresa *>(w) && w->isVisible());
            }
        });
        QString chosen = QStringLiteral("<unset>");
        ASSERT_TRUE(SelecionarEmpresa(chosen));
        EXPECT_EQ(chosen, path);
        QCoreApplication::processEvents();
        EXPECT_FALSE(mostrou);
        EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("empresa.ini"))));
    }
}

TEST_F(SelecaoEmpresaTest, TwoFilesWaitForTheUserAndRememberTheChoice)
{
    const QString a = touch(QStringLiteral("ZUVO.cfg"));
    const QString b = touch(QStringLiteral("ZUVO-loja2.cfg"));
    {
        TfrmSelecaoEmpresa dlg;
        dlg.show();
        auto *cb = dlg.findChild<TComboBoxEx2 *>(QStringLiteral("cbEmpresas"));
        EXPECT_TRUE(cb->isEnabled());
        EXPECT_FALSE(dlg.findChild<QTimer *>(QStringLiteral("TimerFechaForm"))->isActive());
        EXPECT_EQ(cb->currentIndex(), 0); // no empresa.ini: the first entry
        cb->setCurrentIndex(1);
        const QString other = dlg.Escolha();
        EXPECT_TRUE(other == a || other == b);
        EXPECT_EQ(NomeEmpresaDoArquivo(other), cb->currentText());
        QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btnGerar")), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
        EXPECT_EQ(remembered(), other);
    }
    // The next start preselects the remembered file.
    TfrmSelecaoEmpresa dlg;
    dlg.show();
    EXPECT_EQ(dlg.Escolha(), remembered());
    EXPECT_TRUE(dlg.Escolha() == a || dlg.Escolha() == b);
}

// The list shows the companies by name, never a path: the name kept in the file, else what its
// file name says after the product code; two files of one name are told apart by file name.
TEST_F(SelecaoEmpresaTest, TheListShowsTheCompaniesByName)
{
    struct Case
    {
        const char *arquivo;
        const char *nomeGuardado;
        const char *mostrado;
    };
    const Case cases[] = {
        {"ZUVO.cfg", nullptr, "Empresa principal"},
        {"ZUVO-loja2.cfg", nullptr, "loja2"},
        {"ZUVO Pet Centro.cfg", "Pet Centro", "Pet Centro"},
        {"ZUVO Centro.cfg", "Clínica Sul", "Clínica Sul (ZUVO Centro.cfg)"},
        {"ZUVO Sul.cfg", "Clínica Sul", "Clínica Sul (ZUVO Sul.cfg)"},
    };
    QStringList esperados;
    for (const Case &c : cases) {
        const QString path = touch(QLatin1String(c.arquivo));
        if (c.nomeGuardado) {
            GravarNomeEmpresa(path, QString::fromUtf8(c.nomeGuardado));
        }
        esperados << QString::fromUtf8(c.mostrado);
    }
    TfrmSelecaoEmpresa dlg;
    dlg.show();
    auto *cb = dlg.findChild<TComboBoxEx2 *>(QStringLiteral("cbEmpresas"));
    QStringList mostrados = cb->Items();
    for (int i = 0; i < cb->count(); ++i) {
        cb->setCurrentIndex(i);
        // Behind each name, its own file.
        const QString arquivo = dlg.Escolha();
        ASSERT_TRUE(QFile::exists(arquivo)) << arquivo.toStdString();
        const QString nome = NomeEmpresaDoArquivo(arquivo);
        EXPECT_TRUE(cb->currentText().startsWith(nome)) << cb->currentText().toStdString();
        EXPECT_FALSE(cb->currentText().contains(home.path()));
    }
    mostrados.sort();
    esperados.sort();
    EXPECT_EQ(esperados, mostrados);
}

TEST_F(SelecaoEmpresaTest, ARememberedFileThatIsGoneSelectsTheFirst)
{
    touch(QStringLiteral("ZUVO.cfg"));
    touch(QStringLiteral("ZUVO-2.cfg"));
    TIniFile ini(home.filePath(QStringLiteral("empresa.ini")));
    ini.WriteString(GetProductCode(), QStringLiteral("arquivo"), home.filePath(QStringLiteral("ZUVO-velho.cfg")));
    ini.UpdateFile();
    TfrmSelecaoEmpresa dlg;
    dlg.show();
    EXPECT_EQ(dlg.findChild<TComboBoxEx2 *>(QStringLiteral("cbEmpresas"))->currentIndex(), 0);
}

TEST_F(SelecaoEmpresaTest, SairCancels)
{
    touch(QStringLiteral("ZUVO.cfg"));
    touch(QStringLiteral("ZUVO-2.cfg"));
    TfrmSelecaoEmpresa dlg;
    dlg.show();
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btnSair")), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("empresa.ini"))));
}

} // namespace

} // namespace Teste_UfrmSelecaoEmpresa
