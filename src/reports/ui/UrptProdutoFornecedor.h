// "Produto por Fornecedor": the products grouped by their suppliers, with stored stock, minimum
// stock and purchase price; a product of two suppliers stands under each.
#pragma once

#include "reports/ui/UrptGerencial.h"

class QLineEdit;
class QPushButton;

class TrptProdutoFornecedor : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptProdutoFornecedor(QWidget *parent = nullptr);

    void BitBtn1Click();

    QLineEdit *edtFornecedor;
    QPushButton *BitBtn1;
    qint64 IdFornecedor = 0;

protected:
    void Filtrar() override;
};
