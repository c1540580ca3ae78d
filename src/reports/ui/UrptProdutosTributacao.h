// "Produtos por Tributação": the tax set-up of the registered products (NCM, CSTs, rates,
// prices) filtered by tax codes, one block per product.
#pragma once

#include "reports/ui/UrptGerencial.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TComboBoxEx2;

class TrptProdutosTributacao : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptProdutosTributacao(QWidget *parent = nullptr);

    void BitBtn1Click();
    void bitNCMClick();
    void Button1Click();

    QLineEdit *edtProduto;
    QPushButton *BitBtn1;
    TComboBoxEx2 *cbGrupoProduto;
    QLineEdit *edNCM;
    QPushButton *bitNCM;
    QComboBox *cbStatus;
    QComboBox *cbICMS;
    QComboBox *cbPIS;
    QComboBox *cbCOFINS;
    TComboBoxEx2 *cbTabelaPrecos;
    QPushButton *Button1;

protected:
    void Filtrar() override;

private:
    void habilitarFiltros(bool sim);
};
