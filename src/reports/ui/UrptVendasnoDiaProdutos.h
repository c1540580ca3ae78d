// "Produtos Vendidos por Dia": the products of the emitted exits that move stock, per movement
// date, with the day's and the whole period's subtotals.
#pragma once

#include "reports/ui/UrptGerencial.h"

class QDateTimeEdit;
class QLineEdit;
class QPushButton;

class TrptVendasnoDiaProdutos : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptVendasnoDiaProdutos(QWidget *parent = nullptr);

    void btnVendedorClick();
    void btnProdutoClick();

    QLineEdit *edtVendedor;
    QPushButton *btnVendedor;
    QLineEdit *edtProduto;
    QPushButton *btnProduto;
    QDateTimeEdit *dpInicio;
    QDateTimeEdit *dpFim;

protected:
    void Filtrar() override;
};
