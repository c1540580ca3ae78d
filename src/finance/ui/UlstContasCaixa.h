// The chart of cash accounts: the list over the shared chart dataset, ordered by code, its sum
// accounts drawn in bold, and its search.
#pragma once

#include "shell/ui/UlstBase.h"

#include <functional>

class TlstAuxiliar;

// The chart's screens' buttons in the rights group "Contas do Caixa".
void RegistrarDireitosContasCaixa();

class TlstContasCaixa : public TlstBase
{
    Q_OBJECT
public:
    TlstContasCaixa();

    void BtnLocalizarClick();
    // Whether a row of the grid is drawn in bold: a sum account ("S"), when the grid shows the kind.
    bool LinhaNegrito(int row) const;

    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

protected:
    void FormShow() override;
};
