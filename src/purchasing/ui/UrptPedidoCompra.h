// The printed purchase order: the order's number, supplier and payment plan over its items with
// quantity, unit value and subtotal, the item count, the total and the notes.
#pragma once

#include "shell/ui/UrptSimples.h"

class TrptPedidoCompra : public TrptSimples
{
    Q_OBJECT
public:
    explicit TrptPedidoCompra(QWidget *parent = nullptr);

    // Prints order `idCompra` through the preview; an order without items says "Não existe dados
    // para exibir." and prints nothing (false). The preview is modal, so the caller may free the
    // report as soon as this returns.
    bool ImprimirPedido(qint64 idCompra);
    // The print button: the current order of the shared order query.
    void BtnPrintClick() override;
};
