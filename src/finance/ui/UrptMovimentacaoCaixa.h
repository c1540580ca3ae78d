// The print of the cash book's movement: the entries the list's filter chose, in zebra rows,
// with the four balances of the list in the summary; an empty movement still previews.
#pragma once

#include "shell/ui/UrptSimples.h"

#include <QStringList>
#include <QVariantMap>

class TrptMovimentacaoCaixa : public TrptSimples
{
    Q_OBJECT
public:
    explicit TrptMovimentacaoCaixa(QWidget *parent = nullptr);

    // The query to print, with the values of its parameters.
    QStringList FSQLBase;
    QVariantMap FParametros;
    // The texts of the list's balance boxes, the register and payment line and the filter line.
    QString QRCredito;
    QString QRDebito;
    QString QRSaldoAnterior;
    QString QRTotal;
    QString qrlCaixa;
    QString QRLabelFiltro;

    // The query opened on FSQLBase and the preview (modal: the caller releases the screen after).
    void BtnPrintClick() override;
};
