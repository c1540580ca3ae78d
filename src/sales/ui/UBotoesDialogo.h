// The OK and Cancel bar of the counter sale's small card dialogs, and their keys: Enter runs OK
// and Esc runs Cancel, each only while its button is enabled.
#pragma once

#include <functional>

class QBoxLayout;
class QDialog;
class QEvent;
class QKeyEvent;
class QPushButton;
class QWidget;

struct TBotoesDialogo
{
    QPushButton *Ok = nullptr;
    QPushButton *Cancelar = nullptr;
};

// "OK" (BtnOk) and "Cancelar" (BtnCancelar) at the right of a new row of `layout`.
TBotoesDialogo CriarBotoesDialogo(QWidget *dialogo, QBoxLayout *layout);
// True when the key was Enter or Esc (then handled: the action runs while its button is enabled).
bool TeclaDialogo(const QKeyEvent *tecla, const TBotoesDialogo &botoes, const std::function<void()> &ok,
                  const std::function<void()> &cancelar);
// Enter or Esc pressed in one of the dialog's controls, handed to the dialog's own key handler
// (`dialogo`) so that the dialog sees them first; true when the event was one of them.
bool TeclaDialogoEmControle(QEvent *event, const std::function<void(QKeyEvent *)> &dialogo);

// The printout dialogs' layout (sale proposal, contract): the kind and the copies side by side,
// the matrix printer's label and choice below, the print and cancel buttons at the right.
void DisporDialogoImpressao(QDialog *dialogo, QWidget *tipo, QWidget *copias, QWidget *rotuloPorta, QWidget *porta,
                            QWidget *imprimir, QWidget *cancelar);
