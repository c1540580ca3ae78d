// "Custo por Veículo": the cash-book entries of a vehicle's expense account (and its
// sub-accounts) in a period, with the kilometres run and the cost per kilometre.
#pragma once

#include "reports/URelatoriosProdutos.h"
#include "reports/ui/UrptGerencial.h"

class QDateTimeEdit;
class QLineEdit;
class QPushButton;

class TrptCustoVeiculo : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptCustoVeiculo(QWidget *parent = nullptr);

    void BtnPrintClick() override;
    void BitBtn1Click();

    QLineEdit *edtContas;
    QPushButton *BitBtn1;
    QDateTimeEdit *dpInicio;
    QDateTimeEdit *dpFim;
    // The summary of the last print.
    TCustoVeiculo Custo;

protected:
    void Filtrar() override;
};
