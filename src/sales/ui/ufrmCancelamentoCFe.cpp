/*
 * Turns the shared coupon list into the cancellation screen, with its own title, query and columns
 * for the current TipoEmissao.
 */
#include "sales/ui/ufrmCancelamentoCFe.h"

#include "core/UDataSet.h"
#include "sales/CuponsEmitidos.h"

#include <QTableView>

TfrmCancelamentoCFe::TfrmCancelamentoCFe(QWidget *parent) : TfrmCuponsEmitidos(true, parent)
{
    setObjectName(QStringLiteral("frmCancelamentoCFe"));
}

// Column 0 is set on each call, so it reappears when TipoEmissao is no longer CFe.
void TfrmCancelamentoCFe::Consultar()
{
    setWindowTitle(CuponsEmitidos::TituloCancelamento(TipoEmissao));
    CuponsEmitidos::PrepararCancelamento(*zqCFe, TipoEmissao);
    zqCFe->FieldByName(QStringLiteral("dtEmissao"))->SetDisplayLabel(QStringLiteral("Dt. Emissão"));
    // The CF-e's window is short enough that the day says nothing.
    DBGridEx1->setColumnHidden(0, TipoEmissao == TTipoEmissaoDocumento::CFe);
}
