// "Ficha de itens": one item of a delivery, its quantity and the quantity that came back
// typed by hand, on the shared items dataset.
#pragma once

#include "shell/ui/UfchBase.h"

class TDBEditEx;

class TfchEntrega : public TfchBase
{
    Q_OBJECT
public:
    TfchEntrega();

    TDBEditEx *edtIdItem = nullptr;
    TDBEditEx *edtProduto = nullptr;
    TDBEditEx *edtUn = nullptr;
    TDBEditEx *edtQtde = nullptr;
    TDBEditEx *edtQtdeDevolvida = nullptr;
};
