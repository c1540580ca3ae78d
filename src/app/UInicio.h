// The program's start as main() runs it: the hooks of the widgets' libraries, the splash while the
// data module chooses the company and checks the database, and the main window shown.
#pragma once

#include <memory>

class TDM1;
class TfrmPrincipal;

// Installs the program's hooks (presenters, printers, dialogs, transmitters); once per process is
// enough, again does no harm.
void PrepararPrograma();

// What a start leaves: the data module and, when the start check passed, the main window shown.
// The window goes before the module it reads through.
struct TProgramaIniciado
{
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TfrmPrincipal> principal;
    TProgramaIniciado();
    TProgramaIniciado(TProgramaIniciado &&) noexcept;
    TProgramaIniciado &operator=(TProgramaIniciado &&) noexcept;
    ~TProgramaIniciado();
};

// The splash, the start check, the update statements and the main window, shown maximised; no
// window when the start check failed or the user left the company choice.
TProgramaIniciado IniciarPrograma();

// The process-wide devices and controllers, released at the end of a run.
void EncerrarPrograma();
