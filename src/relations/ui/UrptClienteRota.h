// "Clientes por rota": the customers of one route in their order, with a blank for the date and
// time of each visit.
#pragma once

#include "shell/ui/UrptFiltrado.h"

class QComboBox;

class TrptClienteRota : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptClienteRota(QWidget *parent = nullptr);

    void BtnPrintClick() override;

    QComboBox *cbRota = nullptr;

protected:
    void Filtrar() override;
};
