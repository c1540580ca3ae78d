// The list of sale plans over the shared plan query, with its search, and the plan screens'
// buttons in the rights group "Plano de Vendas".
#pragma once

#include "shell/ui/UlstBase.h"

#include <functional>

class TlstAuxiliar;

// The plan list's and record's buttons in the rights catalogue.
void RegistrarDireitosPlanoVendas();

class TlstPlanoVendas : public TlstBase
{
    Q_OBJECT
public:
    TlstPlanoVendas();
    // Buscar: the search titled "Busca" over every plan; the chosen plan is located.
    void BtnLocalizarClick();
    // How the search dialog is run: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

protected:
    void FormShow() override;
};
