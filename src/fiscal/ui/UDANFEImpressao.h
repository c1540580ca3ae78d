// The NF-e and NFC-e page forms on the print system (a CUPS queue by name, the default printer
// otherwise) or in the preview, and the file dialog the emitter asks for a note or event file.
#pragma once

#include "fiscal/UDANFE.h"

// Prints the page form; with `destino.Previsualizar` the preview opens first.
void ImprimirPaginasDANFE(const TDocumentoDANFE &doc, const TDestinoDANFE &destino);
// Installs the page printing and the file dialog for the emitter (called by the program's start).
void InstalarImpressaoDANFE();
