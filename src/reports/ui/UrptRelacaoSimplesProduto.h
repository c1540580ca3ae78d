// "Relação Simples de Produtos": every product, active or not, with group, unit and the sale
// price of a chosen price table.
#pragma once

#include "reports/ui/UrptGerencial.h"

class TComboBoxEx2;

class TrptRelacaoSimplesProduto : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptRelacaoSimplesProduto(QWidget *parent = nullptr);

    TComboBoxEx2 *cbGrupoProdutos;
    TComboBoxEx2 *cbTabelaPrecos;

protected:
    void Filtrar() override;
};
