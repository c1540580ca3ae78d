// The cash flow screen: the range cut into days, weeks, months or years with the forecast beside
// the realised sums (finance/FluxoCaixa), a printable grid, two charts, and from a row the
// accounts or the cash book of that row's period.
#pragma once

#include "finance/FluxoCaixa.h"
#include "shell/ui/UBaseForm.h"

class QAction;
class QChartView;
class QDateEdit;
class QMenu;
class QStandardItemModel;
class QTabWidget;
class QTableView;

class TfrmFluxoCaixa : public TBaseForm
{
    Q_OBJECT
public:
    TfrmFluxoCaixa();

    QDateEdit *dtpInicio = nullptr;
    QDateEdit *dtpFim = nullptr;
    QPushButton *btnDia = nullptr;
    QPushButton *btnSemana = nullptr;
    QPushButton *btnMes = nullptr;
    QPushButton *btnAno = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *tsPlaninha = nullptr;
    QWidget *tsGrafico = nullptr;
    QTableView *cxGrid1 = nullptr;
    QStandardItemModel *cdsFluxo = nullptr;
    QChartView *DBChartCredDeb = nullptr;
    QChartView *DBChartSaldo = nullptr;
    QPushButton *btnSair = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *ContasaReceber1 = nullptr;
    QAction *ContasRecebidas1 = nullptr;
    QAction *ContasaPagar1 = nullptr;
    QAction *ContasPagas1 = nullptr;
    QAction *LivroCaixa1 = nullptr;
    QPushButton *Imprimir() const { return BtnPrint; }

    const QList<TLinhaFluxo> &Linhas() const { return m_linhas; }
    void CalcularFluxo(TPeriodoFluxo tipo);
    // The drill-down of the grid's current row.
    void AbrirContas(const QString &tipo, int situacao);
    void AbrirLivroCaixa();
    void BtnPrintClick();

private:
    void MostrarGrade();
    void MostrarGraficos();
    const TLinhaFluxo *LinhaAtual() const;

    QList<TLinhaFluxo> m_linhas;
};
