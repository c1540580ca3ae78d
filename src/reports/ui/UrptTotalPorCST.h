// "Relatório de total por CST": the value of the emitted items of a period per ICMS CST or CSOSN,
// with "Detalhe Notas" the notes behind each total and with "Detalhe Itens" every item of them.
#pragma once

#include "reports/ui/ULinhasRelatorio.h"
#include "reports/ui/UrptGerencial.h"

class QCheckBox;
class QComboBox;
class QDateEdit;

class TrptTotalPorCST : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptTotalPorCST(QWidget *parent = nullptr);

    void BtnPrintClick() override;

    QComboBox *cbOperacao;
    QComboBox *cbCST;
    QDateEdit *dtpInicio;
    QDateEdit *dtpFim;
    QCheckBox *cbDetalheNotas;
    QCheckBox *cbDetalheItens;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<TLinhaRelatorio> m_linhas;
};
