// What came in beside what went out, month by month, with the balance.
#pragma once

#include "finance/ui/UfrmComparativoContas.h"

class TfrmComparativoRecebidoPago : public TfrmComparativoBase
{
    Q_OBJECT
public:
    TfrmComparativoRecebidoPago();

protected:
    QList<TMesComparativo> Calcular(QDate &inicio, QDate &fim) override;
    void Desenhar() override;
};
