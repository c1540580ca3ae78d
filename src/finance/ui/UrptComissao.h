// The printout of a seller's commissions up to a closing date, as the closing window lists them,
// with the window's totals in its summary.
#pragma once

#include "core/Currency.h"
#include "shell/ui/UrptFiltrado.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class TrptComissao : public TrptBase
{
    Q_OBJECT
public:
    // `modoStatus`: the account's status and instalment columns print, as the window shows them.
    explicit TrptComissao(bool modoStatus, QWidget *parent = nullptr);

    // The seller (its code and the text the window shows), the closing date and the window's
    // totals, caption and value, in order.
    void Preparar(qint32 idVendedor, const QString &vendedor, const QDate &fechamento,
                  const QList<QPair<QString, Currency>> &resumo);

protected:
    void Filtrar() override;

private:
    qint32 m_idVendedor = 0;
    QDate m_fechamento;
};
