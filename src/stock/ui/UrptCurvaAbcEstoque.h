// The stock ABC curve window ("Curva ABC do estoque"): the active products ranked by their net
// stock movement in a period, in quantity, at cost or at sale value, with each one's share and
// the running share, as a sheet and as a pie chart; the first N products and "Outros". The
// curve is computed by stock/URelatoriosEstoque; the sheet prints through the print form below,
// the chart as a landscape page of its own.
#pragma once

#include "core/ui/UReport.h"
#include "shell/ui/UBaseForm.h"
#include "stock/URelatoriosEstoque.h"

#include <QList>

class QChartView;
class QLineEdit;
class QPieSeries;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class TDateEditEx;
class TRadioGroupEx;
class TSpinEditEx;

// The printed sheet: its own copy of the lines, shaded, with the count of lines at the end.
class TrptCurvaAbcEstoqueImpressao
{
public:
    TrptCurvaAbcEstoqueImpressao();
    // Copies the lines and titles the measure's column.
    void Preparar(const QString &tituloQtde, const QList<TLinhaCurvaAbc> &linhas);
    // The report's preview (modal).
    void Visualizar(QWidget *parent);

    QList<TLinhaCurvaAbc> cdsProdutos;
    TReport QuickRep;
};

class TrptCurvaAbcEstoque : public TBaseForm
{
    Q_OBJECT
public:
    TrptCurvaAbcEstoque();
    ~TrptCurvaAbcEstoque() override;

    void CalcularCurva();
    void BtnPrintClick();
    void btnClentesClick();
    void BtnOkClick();

    TDateEditEx *dpInicio;
    TDateEditEx *dpFim;
    TSpinEditEx *SpinEdit1;
    TRadioGroupEx *rgTipo;
    QLineEdit *edtLocalEstocagem;
    QPushButton *btnClentes;
    QPushButton *btnLimpar;
    QTabWidget *PageControl1;
    QTableView *cxGrid1;
    QChartView *Chart1;
    QPushButton *BtnPrint;
    QPushButton *BtnOk;

    // The curve shown (the sheet's and the chart's lines).
    const QList<TLinhaCurvaAbc> &cdsProdutos() const { return m_linhas; }
    QPieSeries *Serie() const { return m_serie; }
    QString TituloGrafico() const;

protected:
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void ImprimirGrafico();
    TFiltroCurvaAbc Filtro() const;

    QList<TLinhaCurvaAbc> m_linhas;
    QStandardItemModel *m_modelo;
    QPieSeries *m_serie;
    qint32 m_idEstoque = 0;
};
