// "Relatório de tributação PIS/COFINS": the quantities and values of the items of emitted
// entries or exits of a period that carry one PIS CST, per product.
#pragma once

#include "reports/ui/UrptGerencial.h"

class QComboBox;
class QDateEdit;

class TrptTributacaoPisCofins : public TrptGerencial
{
    Q_OBJECT
public:
    explicit TrptTributacaoPisCofins(QWidget *parent = nullptr);

    void BtnPrintClick() override;
    // The CST list of the chosen operation; the chosen CST is lost.
    void Filtrar2();

    QComboBox *cbMovimentacao;
    QComboBox *cbCST;
    QDateEdit *dtpInicio;
    QDateEdit *dtpFim;

protected:
    void Filtrar() override;
    void showEvent(QShowEvent *event) override;
};
