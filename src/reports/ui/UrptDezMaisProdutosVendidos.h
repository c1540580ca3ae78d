// "Relação dos Dez Produtos Mais Vendidos": the products of the finished sales of a period ranked
// by quantity, cost or sale value, the first N and "Outros", as a pie and as a sheet; "Buscar"
// (F3) finds a listed product in the sheet, and the sheet prints as a report of its own.
#pragma once

#include "reports/ui/UrptGraficoPizza.h"

#include <QList>

class QSpinBox;
class TRadioGroupEx;

class TrptDezMaisProdutosVendidos : public TrptGraficoPizza
{
    Q_OBJECT
public:
    TrptDezMaisProdutosVendidos();

    void BtnPrintClick() override;
    void btnBuscarClick();
    // The caption of the chosen measure: "Quant.", "V. Custo" or "V. Venda".
    QString Medida() const;

    TRadioGroupEx *rgTipo;
    QSpinBox *SpinEdit1;
    QPushButton *btnBuscar;
    // The products of the last computation, for "Buscar".
    QList<qint64> ProdutosListados;

protected:
    void Calcular(TConexao &conexao) override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void ImprimirPlanilha();
};
