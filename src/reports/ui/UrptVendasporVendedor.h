// "Percentual de vendas por vendedor": the finished sales of a period per seller, less what was
// returned on them, the ten first and "Outros".
#pragma once

#include "reports/ui/UrptGraficoPizza.h"

class TrptVendasporVendedor : public TrptGraficoPizza
{
    Q_OBJECT
public:
    TrptVendasporVendedor();

protected:
    void Calcular(TConexao &conexao) override;
};
