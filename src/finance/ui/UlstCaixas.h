// The registers and bank accounts: the list over the shared register dataset with its search and
// the "Acesso ao caixa" entry, which opens the operators of the register under the cursor.
#pragma once

#include "shell/ui/UlstBase.h"

#include <functional>

class QAction;
class QMenuBar;
class TfrmOperadorCaixa;
class TlstAuxiliar;

// The registers' screens' buttons in the rights group "Caixas".
void RegistrarDireitosCaixas();

class TlstCaixas : public TlstBase
{
    Q_OBJECT
public:
    TlstCaixas();

    void BtnLocalizarClick();
    // "Acesso ao caixa": the operators dialog of the current register, modally.
    void Acessoaocaixa1Click();

    // How the search and the operators dialog are run: exec() unless a test answers them.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;
    static inline std::function<int(TfrmOperadorCaixa &)> ExecutarAcesso;

    QMenuBar *MainMenu1 = nullptr;
    QAction *Acessoaocaixa1 = nullptr;

protected:
    void FormShow() override;
};
