// The program's start as main() runs it: one company settings file, the splash, the start check,
// the main window and its login window, with no dialog or message on the way; the first start
// makes the database, the next one finds it up to date.
#include "InicioProgramaTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "app/UInicio.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "database/UDM1.h"
#include "shell/ui/UPrincipal.h"
#include "shell/ui/UfrmAbertura.h"
#include "shell/ui/UfrmLogin.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace Teste_UInicio {

TEST(UInicio, OneCompanyStartsToTheLoginWithoutAQuestion)
{
    REQUIRE_TEST_DB();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString schema = TestDb::Connection().database.toLower() + QStringLiteral("_inicio");
    const QString arquivo = InicioPrograma_ArquivoEmpresa(home, schema);
    SetConfigFileName(arquivo);
    TConfigIni *ini = TConfigIni::GetInstance();
    ini->SetBackupAutomatico(false);
    ini->SetTelaInicial(0);
    ini->TEF()->SetAtivarTEF(false);
    TConfigIni::DeleteInstance();

    PrepararPrograma();
    ScriptedPresenter &presenter = ScriptedPresenter::Install();
    for (const char *partida : {"a new database", "an up-to-date database"}) {
        SCOPED_TRACE(partida);
        presenter.shown.clear();
        TProgramaIniciado inicio = IniciarPrograma();
        ASSERT_TRUE(StartupOk);
        ASSERT_NE(inicio.principal, nullptr);
        EXPECT_EQ(frmAbertura, nullptr);
        EXPECT_TRUE(inicio.principal->isVisible());
        EXPECT_TRUE(InicioPrograma_Espera([&] {
            auto *login = inicio.principal->findChild<TfrmLoginWindow *>();
            return login && login->isVisible();
        }));
        // The one company file was taken without the choice's dialog or any other.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(presenter.shown.isEmpty()) << presenter.lastText().toStdString();
        EXPECT_EQ(inicio.dm->ZConnection->Database, schema);

        for (QMdiSubWindow *sw : inicio.principal->MdiArea()->subWindowList()) {
            sw->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        inicio.principal.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        inicio.dm->TimerSPED->stop();
        inicio.dm->ZConnection->Rollback();
        EncerrarPrograma();
    }
    TConfigIni::DeleteInstance();
    TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(schema));
    qunsetenv("KELMORA_HOME");
}

} // namespace Teste_UInicio
