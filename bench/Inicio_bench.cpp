// The program's start as main() runs it, on the offscreen platform: the splash, the data module's
// connect and start check on an up-to-date database of a company, the company choice with one
// company, the update statements and the main window, until its login window is on screen; beside
// the floor of the same connection opened and an empty dialog shown, and the connection alone.
// Prints the ratio and the start's time beyond the connection (target under 1 s).
#include "BenchSupport.h"
#include "app/UInicio.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "database/UDM1.h"
#include "shell/ui/UAplicacao.h"
#include "shell/ui/UPrincipal.h"
#include "shell/ui/UfrmLogin.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> g_home;
std::unique_ptr<TConexao> g_admin;
QString g_base;
bool g_mensagem = false; // a message box met during a start: the start is not the one measured

// A start that meets a message box would wait for a user: the box's text is told and the box closed.
void VigiarMensagens()
{
    auto *vigia = new QTimer(qApp);
    vigia->setInterval(100);
    QObject::connect(vigia, &QTimer::timeout, [] {
        if (auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "bench: mensagem durante o início: %s\n", qPrintable(caixa->text()));
            g_mensagem = true;
            caixa->reject();
        }
    });
    vigia->start();
}

// The connection the company file names, as the start check sets it (a host other than
// "localhost" goes over TCP).
void ConexaoDaEmpresa(TConexao &c)
{
    BenchSupport::Configurar(c, g_base);
    c.Socket.clear();
}

TfrmLoginWindow *Login(TfrmPrincipal &principal)
{
    TfrmLoginWindow *login = principal.findChild<TfrmLoginWindow *>();
    return login && login->isVisible() ? login : nullptr;
}

// The event loop until the start has put the login window on screen, and one pass more to paint it.
bool AteOLogin(TProgramaIniciado &inicio)
{
    if (!inicio.principal) {
        return false;
    }
    while (!Login(*inicio.principal) && !g_mensagem) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents();
    return !g_mensagem;
}

void Encerrar(TProgramaIniciado &inicio)
{
    if (inicio.principal) {
        for (QMdiSubWindow *sw : inicio.principal->MdiArea()->subWindowList()) {
            sw->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        inicio.principal.reset();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (inicio.dm) {
        inicio.dm->TimerSPED->stop();
        inicio.dm->ZConnection->Rollback();
    }
    EncerrarPrograma();
    inicio.dm.reset();
}

bool Prepare()
{
    g_home = std::make_unique<QTemporaryDir>();
    qputenv("KELMORA_HOME", g_home->path().toUtf8());
    g_base = QStringLiteral("kb_inicio_%1").arg(QCoreApplication::applicationPid());
    g_admin = BenchSupport::NovaConexao(QString());
    try {
        g_admin->Connect();
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return false;
    }
    BenchSupport::Exec(*g_admin, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(g_base));

    // The company's settings file, the only one of the program folder.
    TConexao empresa;
    ConexaoDaEmpresa(empresa);
    SetConfigFileName(g_home->filePath(QStringLiteral("ZUVO.cfg")));
    TConfigIni *ini = TConfigIni::GetInstance();
    TConectorZeos *s = ini->ConectorServidor();
    s->SetHostName(empresa.HostName);
    s->SetPort(empresa.Port);
    s->SetUser(empresa.User);
    s->SetPassword(empresa.Password);
    s->SetDatabase(g_base);
    ini->SetBackupAutomatico(false);
    ini->SetTelaInicial(0);
    ini->SetSincronizar(false);
    ini->TEF()->SetAtivarTEF(false);
    TConfigIni::DeleteInstance();

    PrepararPrograma();
    VigiarMensagens();
    // The first start creates the database and records its version; the company goes in after it.
    TProgramaIniciado primeiro = IniciarPrograma();
    const bool ok = AteOLogin(primeiro);
    if (ok) {
        TConexao &c = *primeiro.dm->ZConnection;
        BenchSupport::Exec(c, QStringLiteral("DELETE FROM empresa"));
        BenchSupport::Exec(c, QStringLiteral("INSERT INTO empresa (razaoSocial, nomeFantasia, cnpj, ie, uf, crt) "
                                             "VALUES ('PET SHOP AMIGO LTDA', 'AMIGO', '11222333000181', 'ISENTO', "
                                             "'SP', 1)"));
        BenchSupport::Confirmar(c);
    } else {
        std::fprintf(stderr, "bench: the first start did not reach the login\n");
    }
    Encerrar(primeiro);
    return ok;
}

void Cleanup()
{
    if (g_admin && g_admin->Connected()) {
        BenchSupport::Exec(*g_admin, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(g_base));
    }
    g_admin.reset();
    TConfigIni::DeleteInstance();
    g_home.reset();
}

void BM_Inicio_Programa(benchmark::State &state)
{
    for (auto _ : state) {
        TProgramaIniciado inicio = IniciarPrograma();
        const bool ok = AteOLogin(inicio);
        state.PauseTiming();
        Encerrar(inicio);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the start did not reach the login");
            break;
        }
    }
}

// The floor: the same connection opened and an empty dialog put on screen.
void BM_Inicio_Piso(benchmark::State &state)
{
    for (auto _ : state) {
        TConexao c;
        ConexaoDaEmpresa(c);
        QDialog dialogo;
        try {
            c.Connect();
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        dialogo.show();
        while (!dialogo.isVisible()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        QCoreApplication::processEvents();
        state.PauseTiming();
        dialogo.hide();
        c.Disconnect();
        state.ResumeTiming();
    }
}

// The connection alone: what the start spends beyond it is the start's own.
void BM_Inicio_Conexao(benchmark::State &state)
{
    for (auto _ : state) {
        TConexao c;
        ConexaoDaEmpresa(c);
        try {
            c.Connect();
        } catch (const Exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        state.PauseTiming();
        c.Disconnect();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_Inicio_Programa)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7);
BENCHMARK(BM_Inicio_Piso)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(7);
BENCHMARK(BM_Inicio_Conexao)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(7);

int Report(RatioReporter &r)
{
    const double programa = r.TimeOf("BM_Inicio_Programa"), conexao = r.TimeOf("BM_Inicio_Conexao");
    const double programaMed = r.MedianOf("BM_Inicio_Programa"), conexaoMed = r.MedianOf("BM_Inicio_Conexao");
    if (programa <= 0 || conexao <= 0) {
        std::printf("Inicio: a side did not run\n");
        LinhaTabela("inicio ate o login: alem da conexao", TRazao{}, "< 1000 ms", false);
        return 1;
    }
    // The reporter keeps times in the benchmarks' unit: milliseconds.
    const double alem = programa - conexao, alemMed = programaMed - conexaoMed;
    const TRazao razao = r.Razao("BM_Inicio_Programa", "BM_Inicio_Piso");
    std::printf("Inicio: program %.1f ms (median %.1f), floor %.1f ms, connection %.1f ms (median %.1f)\n", programa,
                programaMed, r.TimeOf("BM_Inicio_Piso"), conexao, conexaoMed);
    std::printf("Inicio: beyond the connection %.1f ms (median %.1f ms); program/floor %.2fx (median %.2fx)\n", alem,
                alemMed, razao.rapida, razao.mediana);
    LinhaTabela("inicio ate o login (programa/piso)", razao);
    const bool ok = LinhaTabela("inicio ate o login: alem da conexao", razao, "< 1000 ms", alem < 1000.0, alem);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::Main<TAplicacao>(argc, argv, Prepare, Cleanup, Report);
}
