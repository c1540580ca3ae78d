// "Detalhes da Conta": the sale items behind the accounts folded into the accounts paid in a
// period, per product, with the count and subtotal of each and the whole total.
#pragma once

#include "reports/ui/UrptGerencial.h"

class QDateTimeEdit;

class TrptDetalhesdaConta : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptDetalhesdaConta(QWidget *parent = nullptr);

    QDateTimeEdit *dpInicio;
    QDateTimeEdit *dpFim;

protected:
    void Filtrar() override;
    // The period goes back to the month every time the window is shown.
    void showEvent(QShowEvent *event) override;
};
