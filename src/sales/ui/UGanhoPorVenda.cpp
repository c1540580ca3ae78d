/*
 * Creates the report window through the binding, gives it the sale and presses its print button;
 * the window is destroyed on return. An unset binding and a binding that returns null both end in
 * the message.
 */
#include "sales/ui/UGanhoPorVenda.h"

#include "core/UMensagens.h"

void ImprimirGanhoPorVenda(QWidget *parent, qint64 idVenda, const QString &titulo)
{
    std::unique_ptr<TJanelaGanhoPorVenda> rpt = CriarGanhoPorVenda ? CriarGanhoPorVenda(parent) : nullptr;
    if (!rpt) {
        ShowMessageBox(QStringLiteral("O detalhamento da venda (MC) não está disponível: o relatório de ganho por "
                                      "venda ainda não faz parte do sistema."),
                       titulo, MsgFlags::Information);
        return;
    }
    // The click takes no argument, so the sale must be set before it.
    rpt->IdVenda = QString::number(idVenda);
    rpt->BtnImprimirClick();
}
