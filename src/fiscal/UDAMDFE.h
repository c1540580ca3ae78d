// The printed form of the cargo manifest (DAMDFE): one A4 page painted with QPainter on any
// paged device (a PDF here, the print system's printer or the preview from the screens), with
// the key as Code 128 and the QR code of the consultation, the route, the vehicles and drivers,
// the totals and the authorisation protocol.
#pragma once

#include "fiscal/UDocumentoMDFe.h"

#include <QByteArray>

class QPagedPaintDevice;

// Paints the form on the device (its page size is set here); raises when it cannot.
void PintarDAMDFE(const TManifestoMDFe &manifesto, bool cancelado, QPagedPaintDevice &dispositivo);
// The form as a PDF file's bytes; empty when it cannot be made.
QByteArray GerarPDFDAMDFE(const TManifestoMDFe &manifesto, bool cancelado = false);
// Sends the form as a PDF to the print-system (CUPS) queue `fila` through the `lp` command, or to
// its default destination when `fila` is empty; raises with the reason when the job is not taken.
void ImprimirDAMDFENaFila(const TManifestoMDFe &manifesto, bool cancelado, const QString &fila);
