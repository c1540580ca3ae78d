// The composition screen: one component of a product made in-house or of a kit, on the row
// of the shared composition query that the product screen appended or put into edit. The
// quantity is typed net of the loss and stored with it.
#pragma once

#include "registries/ui/UCatalogos.h"

#include <functional>

class QPushButton;
class TDBEditEx;
class TEditNumericEx;
class TlstAuxiliar;

class TfchComposicao : public TfchCatalogo
{
    Q_OBJECT
public:
    TfchComposicao();

    // How the component lookup is run: exec() unless a test answers it.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    // The component lookup: active products bought from third parties.
    void btnComponenteClick();

protected:
    void FormShow() override;
    void FormClose() override;
    bool Validar() override;

private:
    void CarregarEditores();
    void Recalcular();

    TDBEditEx *dbeNome, *dbeUn, *dbeValCompra, *dbeSubtotal;
    TEditNumericEx *edtQuantidade, *edtPerda;
    QPushButton *btnComponente;
    bool m_carregando = false;
    bool m_fechado = false;
};
