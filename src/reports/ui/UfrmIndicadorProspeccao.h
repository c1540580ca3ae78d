// "Indicador de Prospecção": for a period (the current week by default) and all sellers or one,
// the visits that did and did not ask for a quote, the quotes that did and did not become
// finished sales, and the number of visits against the weekly target.
#pragma once

#include "reports/UMapaVenda.h"
#include "shell/ui/UBaseForm.h"

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPieSeries;

class TfrmIndicadorProspeccao : public TBaseForm
{
    Q_OBJECT
public:
    TfrmIndicadorProspeccao();
    ~TfrmIndicadorProspeccao() override;

    void Calcular();
    const TIndicadorProspeccao &Indicador() const { return m_indicador; }
    QPieSeries *SerieProspeccoes() const { return m_prospeccoes; }
    QPieSeries *SeriePropostas() const { return m_propostas; }

    QDateEdit *dpInicio;
    QDateEdit *dpFim;
    QComboBox *cbVendedor;
    QChartView *chtProspeccoes;
    QChartView *chtPropostas;
    QLabel *lblQuantidade;
    QLabel *lblMeta;
    QPushButton *BtnSair;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    TIndicadorProspeccao m_indicador;
    QPieSeries *m_prospeccoes;
    QPieSeries *m_propostas;
    bool m_mostrado = false;
};
