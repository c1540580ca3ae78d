// "Relação dos Dez Melhores Clientes em Pagamento": the paid credit accounts due in a period per
// person, all of them or only those paid by their due date, the ten first and "Outros".
#pragma once

#include "reports/ui/UrptGraficoPizza.h"

class TRadioGroupEx;

class TrptDezMelhoresClientesContas : public TrptGraficoPizza
{
    Q_OBJECT
public:
    TrptDezMelhoresClientesContas();

    TRadioGroupEx *rgTipo;

protected:
    void Calcular(TConexao &conexao) override;
};
