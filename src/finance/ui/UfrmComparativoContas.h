// The monthly comparative charts: what was received beside what there was to receive (for all
// receivables or one cash account), and, in UfrmComparativoRecebidoPago, what came in beside
// what went out. The sums are finance/ComparativoContas'.
#pragma once

#include "finance/ComparativoContas.h"
#include "shell/ui/UBaseForm.h"

class QChartView;
class QDateEdit;
class QLineEdit;
class QPushButton;

// The range, the button, the chart and the month table both screens share.
class TfrmComparativoBase : public TBaseForm
{
    Q_OBJECT
public:
    TfrmComparativoBase();

    QDateEdit *dtpInicioGrafico = nullptr;
    QDateEdit *dtpFimGrafico = nullptr;
    QPushButton *btnCalcularGrafico = nullptr;
    QChartView *DBChart1 = nullptr;
    QPushButton *BtnSair = nullptr;
    QWidget *pnlTopo = nullptr;

    // The month table of the last calculation.
    const QList<TMesComparativo> &cdsGrafico() const { return m_meses; }
    void btnCalcularGraficoClick();

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    // The months of the range with their sums, and the chart drawn from them.
    virtual QList<TMesComparativo> Calcular(QDate &inicio, QDate &fim) = 0;
    virtual void Desenhar() = 0;

    QList<TMesComparativo> m_meses;
};

class TfrmComparativoContas : public TfrmComparativoBase
{
    Q_OBJECT
public:
    TfrmComparativoContas();

    QLineEdit *edtContas = nullptr;
    QPushButton *BitBtn1 = nullptr;

    void BitBtn1Click();

protected:
    QList<TMesComparativo> Calcular(QDate &inicio, QDate &fim) override;
    void Desenhar() override;
};
