// "Percentual de Pagamento em Dia/Atrasado": the paid credit accounts due in a period, written
// off by the end of their due day plus the tolerance "DiasAtrazo" ("Em Dia", green) or later
// ("Atrazados", red).
#pragma once

#include "reports/ui/UrptGraficoPizza.h"

class QLabel;

class TrptRecebimentoDiaAtrazado : public TrptGraficoPizza
{
    Q_OBJECT
public:
    TrptRecebimentoDiaAtrazado();

    QLabel *lblDiasAtrazo;
    int DiasTolerancia = 0;

protected:
    void Calcular(TConexao &conexao) override;
    void FormShow() override;
};
