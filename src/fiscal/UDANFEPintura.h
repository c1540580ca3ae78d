// The drawing pieces the printed fiscal forms share (boxes, fonts, Code 128 bars, QR code, the
// cancelled mark, the formats of money, documents and dates), in tenths of a millimetre after
// Escalar.
#pragma once

#include <QRectF>
#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace UDANFE {

QString Moeda(const QString &valor, int casas);
QString Documento(const QString &doc);
QString DataBr(const QString &dh);
void Fonte(QPainter &p, int decimos, bool negrito);
void Caixa(QPainter &p, const QRectF &r, const QString &rotulo, const QString &valor, int tamanho,
           Qt::Alignment alinhamento);
void Barras128(QPainter &p, const QString &codigo, const QRectF &area);
void QRCode(QPainter &p, const QString &texto, const QRectF &area);
void Marca(QPainter &p, const QRectF &pagina, const QString &texto);
void Escalar(QPainter &p, QPagedPaintDevice &d);

} // namespace UDANFE
