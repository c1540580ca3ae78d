/*
 * Adds a layout choice to the boleto dialog and passes it, with the account ids, to the emission
 * when Configurar is called.
 */
#include "finance/ui/UrptUnicoBoleto.h"

#include "core/ui/RadioGroupEx.h"

#include <QLayout>

TrptUnicoBoleto::TrptUnicoBoleto(TConexao &conexao, QWidget *parent)
    : TrptBoleto(conexao, QStringLiteral("Único de Boleto"), parent)
{
    rgModelo = new TRadioGroupEx(m_extra);
    rgModelo->setObjectName(QStringLiteral("rgModelo"));
    rgModelo->setTitle(QStringLiteral("Modelo"));
    rgModelo->AddItem(QStringLiteral("Recibo de entrega"), int(lPadraoEntrega));
    rgModelo->AddItem(QStringLiteral("Carne de boletos"), int(lCarne));
    rgModelo->AddItem(QStringLiteral("Descriminada"), int(lFaturaDetal));
    rgModelo->SetItemIndex(0);
    m_extra->layout()->addWidget(rgModelo);
}

void TrptUnicoBoleto::Configurar(TEmissaoBoleto &e)
{
    e.Selecao = TEmissaoBoleto::sUnico;
    e.IDs = IDs;
    const int i = rgModelo->ItemIndex();
    // The indexes follow the AddItem order above: 1 is lCarne, 2 is lFaturaDetal. Anything else,
    // including no selection (-1), falls back to lPadraoEntrega.
    e.Layout = i == 1 ? lCarne : i == 2 ? lFaturaDetal : lPadraoEntrega;
}
