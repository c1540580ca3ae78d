// "Relatório de total por CFOP": the value of the emitted items of a period per CFOP, with
// "Detalhamento" the notes behind each total.
#pragma once

#include "reports/ui/ULinhasRelatorio.h"
#include "reports/ui/UrptGerencial.h"

class QCheckBox;
class QDateEdit;
class TComboBoxEx2;

class TrptTotalPorCFOP : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptTotalPorCFOP(QWidget *parent = nullptr);

    void BtnPrintClick() override;

    TComboBoxEx2 *cbCFOP;
    QDateEdit *dtpInicio;
    QDateEdit *dtpFim;
    QCheckBox *cbDetalhamento;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<TLinhaRelatorio> m_linhas;
};
