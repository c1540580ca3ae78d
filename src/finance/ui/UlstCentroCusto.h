// The cost centres to which receivables and payables are charged: the list over the shared
// cost-centre dataset with its search.
#pragma once

#include "shell/ui/UlstBase.h"

#include <functional>

class TlstAuxiliar;

// The cost centres' screens' buttons in the rights group "Centro de Custo".
void RegistrarDireitosCentroCusto();

class TlstCentroCusto : public TlstBase
{
    Q_OBJECT
public:
    TlstCentroCusto();

    void BtnLocalizarClick();

    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

protected:
    void FormShow() override;
};
