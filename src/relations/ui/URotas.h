// The routes: their list over the shared route dataset (a route that still holds customers is
// not deleted; "Montar rota" opens the composition on the current route) and their record with
// the name and the seller.
#pragma once

#include "shell/ui/UfchBase.h"
#include "shell/ui/UlstBase.h"

class QComboBox;
class QPushButton;

// The route screens' buttons in the rights group "Rotas".
void RegistrarDireitosRotas();

class TlstRotas : public TlstBase
{
    Q_OBJECT
public:
    TlstRotas();

    void BtnDeleteRotaClick();
    void btnMontarRotaClick();

    QPushButton *btnMontarRota = nullptr;

protected:
    void FormShow() override;
};

class TfchRotas : public TfchBase
{
    Q_OBJECT
public:
    TfchRotas();

    void BtnOkRotaClick();

    TDBEditEx *edtNome = nullptr;
    QComboBox *cbVendedor = nullptr;
};
