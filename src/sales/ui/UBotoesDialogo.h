// The OK and Cancel bar of the counter sale's small card dialogs, and their keys: Enter runs OK
// and Esc runs Cancel, each only while its button is enabled.
#pragma once

#include <functional>

class QBoxLayout;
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
