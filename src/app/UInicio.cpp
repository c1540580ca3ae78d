#include "app/UInicio.h"

#include "app/UEmissorProprioNFe.h"
#include "app/UEmissoresNFe.h"
#include "app/UTelas.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/ui/FileUtilsWidgets.h"
#include "core/ui/UMensagensQt.h"
#include "database/UDM1.h"
#include "database/UDM1Ligacoes.h"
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
#include "shell/ui/UPrincipal.h"
#include "shell/ui/UfrmAbertura.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

TProgramaIniciado::TProgramaIniciado() = default;
TProgramaIniciado::TProgramaIniciado(TProgramaIniciado &&) noexcept = default;
TProgramaIniciado &TProgramaIniciado::operator=(TProgramaIniciado &&) noexcept = default;
TProgramaIniciado::~TProgramaIniciado()
{
    principal.reset();
    dm.reset();
}

void PrepararPrograma()
{
    // The engine's dialogs and status windows are the widgets library's.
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
}

TProgramaIniciado IniciarPrograma()
{
    TProgramaIniciado inicio;
    auto splash = std::make_unique<TfrmAbertura>();
    frmAbertura = splash.get();
    splash->show();
    SetStatusLabel(splash->Label1);
    // The splash shows while the data module connects and checks the database; the start never
    // waits for its animation. One pass of the event loop paints it first.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QApplication::setApplicationName(QStringLiteral("Kelmora"));

    inicio.dm = std::make_unique<TDM1>();
    TDM1 &dm = *inicio.dm;
    LigarDefinicaoEAtualizador(dm);
    dm.EscolherEmpresa = SelecionarEmpresa;
    dm.ObterControleCaixa = [](TConexao &conexao) { TControleCaixa::GetInstance(&conexao); };
    dm.ChkBanco();

    if (StartupOk) {
        dm.CriaUpdateSQL();
        try {
            TfrmPrincipal::RegistrarTelas = RegistrarTelas;
            RegistrarDriversSat();
            InstalarFabricaSat();
            RegistrarEmissoresExternosNFe();
            FabricaTef = [](TConexao &conexao) -> std::unique_ptr<ITefAtual> { return TTEFFactory::GetTTEF(conexao); };
            inicio.principal = std::make_unique<TfrmPrincipal>(dm);
        } catch (const Exception &e) {
            dm.ZConnection->Rollback();
            ShowMessageBox(e.message(), QStringLiteral("Kelmora"), MsgFlags::Error);
        }
    }
    splash->hide();
    splash.reset();
    frmAbertura = nullptr;
    SetStatusLabel(nullptr);

    if (TfrmPrincipal *principal = inicio.principal.get()) {
        // Without a window manager (a bare X server) maximising is only a hint: take the screen too.
        if (QScreen *tela = QGuiApplication::primaryScreen()) {
            principal->setGeometry(tela->availableGeometry());
        }
        principal->showMaximized();
    }
    return inicio;
}

void EncerrarPrograma()
{
    // The driver ends with the process's last reference to it.
    TSat::DeleteInstance();
    TConfigSATBlo::DeleteInstance();
    TControleCaixa::DeleteInstance();
}
