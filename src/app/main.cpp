// The program's start: the splash shown while the data module runs its start check (company,
// connection, migration), then the main window and the message loop.
#include "app/UInicio.h"
#include "shell/ui/UAplicacao.h"
#include "shell/ui/UPrincipal.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Floating-point exceptions stay masked, as they are by default on this platform:
    // arithmetic on invalid values gives infinities and not-a-number values, never a trap.
    // A handler's error that nothing else caught is logged and shown; the program goes on.
    TAplicacao app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(KELMORA_VERSION));
    PrepararPrograma();

    TProgramaIniciado inicio = IniciarPrograma();
    int rc = 1;
    if (inicio.principal) {
        rc = app.exec();
        inicio.principal.reset();
    }
    EncerrarPrograma();
    return rc;
}
