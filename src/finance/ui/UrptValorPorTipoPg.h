// The values by payment type ("Valor por forma de pagamento"): for a date and time range and each
// payment type, what was sold in cash, as down payments and as instalments, what was received and
// what is open, with the totals facing a legend at the end.
#pragma once

#include "finance/RelatoriosCaixa.h"
#include "shell/ui/UrptFiltrado.h"

class QDateTimeEdit;

class TrptValorPorTipoPg : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptValorPorTipoPg(QWidget *parent = nullptr);

    void BtnPrintClick() override;

    QDateTimeEdit *dpInicio = nullptr;
    QDateTimeEdit *dpFim = nullptr;
    // The totals of the last print.
    TTotaisValorTipoPg Totais;

private:
    QList<TLinhaValorTipoPg> m_linhas;
};
