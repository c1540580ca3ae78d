// The program's start: the splash shown while the data module runs its start check (company,
// connection, migration), then the main window and the message loop.
#include "app/UEmissorProprioNFe.h"
#include "app/UEmissoresNFe.h"
#include "app/UTelas.h"
#include "core/UConexao.h"
#include "database/UAtualizacao.h"
#include "database/UDM1.h"
#include "database/UDM1Ligacoes.h"
#include "database/UDefZUVO.h"
#include "database/ui/UfrmSelecaoEmpresa.h"
#include "devices/Blo.ConfigSAT.h"
#include "devices/UControleCaixa.h"
#include "devices/USat.h"
#include "devices/USatFactory.h"
#include "devices/UTEFFactory.h"
#include "devices/ui/UDialogosSiTef.h"
#include "devices/ui/UExtratoCFePagina.h"
#include "devices/ui/USpooler.h"
#include "fiscal/ui/UDANFEImpressao.h"
#include "shell/ui/UAplicacao.h"
#include "shell/ui/UPrincipal.h"
#include "shell/ui/UfrmAbertura.h"

#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/FileUtilsWidgets.h"
#include "core/ui/UMensagensQt.h"

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

int main(int argc, char *argv[])
{
    // Floating-point exceptions stay masked, as they are by default on this platform:
    // arithmetic on invalid values gives infinities and not-a-number values, never a trap.
    // A handler's error that nothing else caught is logged and shown; the program goes on.
    TAplicacao app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(KELMORA_VERSION));
    // The engine's dialogs and status windows are the widgets library's: installed here, once.
    InstallQtPresenters();
    // Receipts on printers of the print system go through the spooler drivers.
    RegistrarImpressorasSpooler();
    // The SiTef client's menu, field entry and waiting window.
    InstalarDialogosSiTef();
    // The CF-e extract of those printers is the page layout.
    InstalarExtratoCFePagina();
    InstalarImpressaoDANFE();
    // The system's own NF-e transmitter (setting NFe/EmissorNFe 0).
    RegistrarEmissorProprioNFe();

    auto splash = std::make_unique<TfrmAbertura>();
    frmAbertura = splash.get();
    splash->show();
    SetStatusLabel(splash->Label1);
    // The splash shows while the data module connects and checks the database; the start never
    // waits for its animation. One pass of the event loop paints it first.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QApplication::setApplicationName(QStringLiteral("Kelmora"));

    TDM1 dm;
    LigarDefinicaoEAtualizador(dm);
    dm.EscolherEmpresa = SelecionarEmpresa;
    dm.ObterControleCaixa = [](TConexao &conexao) { TControleCaixa::GetInstance(&conexao); };
    dm.ChkBanco();

    std::unique_ptr<TfrmPrincipal> principal;
    if (StartupOk) {
        dm.CriaUpdateSQL();
        try {
            TfrmPrincipal::RegistrarTelas = RegistrarTelas;
            RegistrarDriversSat();
            InstalarFabricaSat();
            RegistrarEmissoresExternosNFe();
            FabricaTef = [](TConexao &conexao) -> std::unique_ptr<ITefAtual> { return TTEFFactory::GetTTEF(conexao); };
            principal = std::make_unique<TfrmPrincipal>(dm);
        } catch (const Exception &e) {
            dm.ZConnection->Rollback();
            ShowMessageBox(e.message(), QStringLiteral("Kelmora"), MsgFlags::Error);
        }
    }
    splash->hide();
    splash.reset();
    frmAbertura = nullptr;
    SetStatusLabel(nullptr);

    int rc = 1;
    if (principal) {
        // Without a window manager (a bare X server) maximising is only a hint: take the screen too.
        if (QScreen *tela = QGuiApplication::primaryScreen()) {
            principal->setGeometry(tela->availableGeometry());
        }
        principal->showMaximized();
        rc = app.exec();
        principal.reset();
    }
    // The driver ends with the process's last reference to it.
    TSat::DeleteInstance();
    TConfigSATBlo::DeleteInstance();
    TControleCaixa::DeleteInstance();
    return rc;
}
