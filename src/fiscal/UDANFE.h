// The printed forms of NF-e and NFC-e: the A4 DANFE, the 80 mm NFC-e form, the cancelled mark
// and the correction-letter print, painted with QPainter on any paged device (a PDF here, the
// print system's printer or the preview from the screens), and the NFC-e form on the receipt
// printer through its driver.
#pragma once

#include "fiscal/UDocumentoNFe.h"

#include <QByteArray>
#include <QString>
#include <functional>

class AMiniImpressora;
class QPagedPaintDevice;

struct TDocumentoDANFE
{
    const TNotaNFe *Nota = nullptr;
    const TEventoNFe *Evento = nullptr; // a correction letter to print
    bool Cancelado = false;
};

struct TDestinoDANFE
{
    enum class TForma { A4, NFCe80mm, Bobina };
    TForma Forma = TForma::A4;
    QString Impressora; // print-system queue of the page forms; the default one when empty
    bool Previsualizar = false;
};

// Paints the form on the device, page after page (the device's page size is set here).
void PintarDANFE(const TDocumentoDANFE &doc, TDestinoDANFE::TForma forma, QPagedPaintDevice &dispositivo);
// The form as a PDF file's bytes; empty when it cannot be made.
QByteArray GerarPDFDANFE(const TDocumentoDANFE &doc, TDestinoDANFE::TForma forma);
// The NFC-e form as receipt-printer lines, the key as Code 128 and the QR code.
void ImprimirBobinaDANFE(const TDocumentoDANFE &doc, AMiniImpressora &impressora);

// Prints on the destination: the receipt printer of the settings through its driver (freed on
// every path), or the page forms through the print system. Raises on failure.
void ImprimirDANFE(const TDocumentoDANFE &doc, const TDestinoDANFE &destino);

// How the page forms reach the print system or the preview: set by the screens' library.
using TImpressaoPaginasDANFE = std::function<void(const TDocumentoDANFE &, const TDestinoDANFE &)>;
void SetImpressaoPaginasDANFE(TImpressaoPaginasDANFE f);

// The key in groups of four digits, as the forms print it.
QString ChaveFormatadaDANFE(const QString &chave);
// The NFC-e consult URL for the QR code: the note's own when it carries one.
QString QRCodeNFCe(const TNotaNFe &nota);
