// "Produtos à baixo do Estoque Mínimo": the active products whose stored stock is below their
// minimum, by supplier, with the quantity and the cost to replenish.
#pragma once

#include "reports/ui/UrptGerencial.h"

class QLineEdit;
class QPushButton;

class TrptProdutoEstoqueMinimo : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptProdutoEstoqueMinimo(QWidget *parent = nullptr);

    void BitBtn1Click();

    QLineEdit *edtFornecedor;
    QPushButton *BitBtn1;
    qint64 IdFornecedor = 0;

protected:
    void Filtrar() override;
};
