// "Lista de Pedidos de Compras": the purchase orders of a period, of one situation and one
// supplier when they are chosen, with the supplier's contacts, city and the order's total.
#pragma once

#include "shell/ui/UrptFiltrado.h"

class QLineEdit;
class QPushButton;
class TDateEditEx;
class TRadioGroupEx;

class TrptCompras : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptCompras(QWidget *parent = nullptr);

    void btnFornecedorClick();

    QLineEdit *edtFornecedor;
    QPushButton *btnFornecedor;
    TDateEditEx *edtDtInicio;
    TDateEditEx *edtDtFim;
    TRadioGroupEx *rgStatus;
    // The chosen supplier; 0 for all.
    qint64 IdFornecedor = 0;

protected:
    void Filtrar() override;
};
