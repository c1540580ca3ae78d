// The electronic coupons the counter sale issued, as its cancel and reprint pick lists read them
// from movimentacao: effective movements of one kind (NFC-e or CF-e) issued in a period. The
// cancel period ends at the server's NOW() and starts the kind's window before it, both on the
// server's clock, so a workstation with a wrong clock offers neither too many nor too few.
#pragma once

#include "sales/uVenda.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TDataSet;

namespace CuponsEmitidos {

// Minutes a coupon can still be cancelled: 24 hours for an NFC-e, 30 minutes for a CF-e.
int JanelaCancelamento(TTipoEmissaoDocumento tipo);
// The captions and the text shown when OK finds no coupon ("" for other kinds).
QString TituloCancelamento(TTipoEmissaoDocumento tipo);
QString TituloReimpressao(TTipoEmissaoDocumento tipo);
QString SemCupom(bool cancelamento, TTipoEmissaoDocumento tipo);
// The query of the coupons to cancel: the kind, and the issue moment within the window up to the
// server's NOW(); values bound.
void PrepararCancelamento(TDataSet &ds, TTipoEmissaoDocumento tipo);
// The query of the coupons to reprint: the kind and the issue moment between the two moments.
void PrepararReimpressao(TDataSet &ds, TTipoEmissaoDocumento tipo, const QDateTime &inicio, const QDateTime &fim);
// The issue month of the current row as "yyyymm" and its key.
QString Chave(const TDataSet &ds, int linha);
QString Mes(const TDataSet &ds, int linha);

} // namespace CuponsEmitidos
