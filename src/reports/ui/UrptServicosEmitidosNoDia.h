// "Serviços prestados no dia": the live items of the service documents not cancelled, per
// emission date, with the day's and the whole period's subtotals.
#pragma once

#include "reports/ui/UrptGerencial.h"

class QDateTimeEdit;
class QLineEdit;
class QPushButton;

class TrptServicosEmitidosNoDia : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptServicosEmitidosNoDia(QWidget *parent = nullptr);

    void btnVendedorClick();
    void btnServicoClick();

    QLineEdit *edtVendedor;
    QPushButton *btnVendedor;
    QLineEdit *edtServico;
    QPushButton *btnServico;
    QDateTimeEdit *dpInicio;
    QDateTimeEdit *dpFim;

protected:
    void Filtrar() override;
};
