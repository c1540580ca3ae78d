// The print form of a consumption request: "Normal" prints the page report of the request with
// its items, shaded lines and counts; "Mini-Impressora" the request ticket on the receipt printer.
#pragma once

#include "shell/ui/UrptFiltrado.h"

class QRadioButton;

class TrptSolicitacaoUSOCONSUMO : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptSolicitacaoUSOCONSUMO(QWidget *parent = nullptr);

    void BtnPrintClick() override;
    // The ticket of the current request (nothing when the receipt-printer maker is "Nenhuma").
    void ImprimirMiniImpressora();

    QRadioButton *rbMiniImpressora;
    QRadioButton *rbNormal;
    // The report's items (its rows).
    TDataSet *zqItens = nullptr;
};
