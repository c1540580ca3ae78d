// The income statement screen: the statement of a period as a read-only tree of fixed-width lines
// with the break-even point (finance/Demonstrativo), a month-by-month bar chart of revenue,
// expenses and profit, and the print of the statement.
#pragma once

#include "finance/Demonstrativo.h"
#include "shell/ui/UBaseForm.h"

class QChartView;
class QDateEdit;
class QLabel;
class QTabWidget;
class QTreeWidget;

class TfrmDRE : public TBaseForm
{
    Q_OBJECT
public:
    TfrmDRE();

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QDateEdit *dtpInicioDRG = nullptr;
    QDateEdit *dtpFimDRG = nullptr;
    QPushButton *btnCalcularDRG = nullptr;
    QTreeWidget *tvDO = nullptr;
    QLabel *lPE = nullptr;
    QDateEdit *dtpInicioGrafico = nullptr;
    QDateEdit *dtpFimGrafico = nullptr;
    QPushButton *btnCalcularGrafico = nullptr;
    QChartView *DBChart1 = nullptr;
    QPushButton *BtnSair = nullptr;
    QPushButton *Imprimir() const { return BtnPrint; }

    Currency cReceita, cDO;
    QList<TMesDRE> cdsGraficoDRG;

    virtual void MontaDemonstrativo();
    virtual void MontaGrafico();
    void BtnPrintClick();
    // The tree's lines in display order.
    QStringList LinhasArvore() const;

protected:
    // Esc closes the screen (the DRG's tree keeps it while a line is being edited).
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;
    // The tree filled from the statement's lines; the chart from the month table.
    void MostrarLinhas(const QList<TLinhaDRE> &linhas);
    void MostrarGrafico();
};

// The management statement screen: the same layout with the accrual statement, the
// profitability label and a tree whose lines may be edited before printing.
class TfrmDRG : public TfrmDRE
{
    Q_OBJECT
public:
    TfrmDRG();

    QLabel *lLucratividade = nullptr;

    void MontaDemonstrativo() override;
    void MontaGrafico() override;
};
