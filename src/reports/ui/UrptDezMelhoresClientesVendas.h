// "Relação do Dez Melhores Cliente em Vendas": the customers of the finished sales of a period
// ranked by value, the first N and "Outros", as a pie and as a sheet.
#pragma once

#include "reports/ui/UrptGraficoPizza.h"

class QSpinBox;

class TrptDezMelhoresClientesVendas : public TrptGraficoPizza
{
    Q_OBJECT
public:
    TrptDezMelhoresClientesVendas();

    QSpinBox *SpinEdit1;

protected:
    void Calcular(TConexao &conexao) override;
};
