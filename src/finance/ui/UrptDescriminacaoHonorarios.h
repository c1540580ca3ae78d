// The itemised lines of the fee accounts per customer, by competence month or by due date, with
// the fee total (lines 0 and 1), the sales total (lines 2 and above) and their sum.
#pragma once

#include "shell/ui/UrptFiltrado.h"

class QLabel;
class TDateEditEx;
class TRadioGroupEx;

class TrptDescriminacaoHonorarios : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptDescriminacaoHonorarios(QWidget *parent = nullptr);

    void RadioGroup1Click();

    TRadioGroupEx *RadioGroup1 = nullptr;
    QLabel *lblInicio = nullptr;
    QLabel *lblFim = nullptr;
    TDateEditEx *dtpInicio = nullptr;
    TDateEditEx *dtpFim = nullptr;

protected:
    void Filtrar() override;
};
