// The NF-e and NFC-e page forms on the print system (a CUPS queue by name, the default printer
// otherwise) or in the preview, the manifest's form in the preview, and the file dialog the
// emitters ask for a note, manifest or event file.
#pragma once

#include "fiscal/UDANFE.h"
#include "fiscal/UDocumentoMDFe.h"

// Prints the page form; with `destino.Previsualizar` the preview opens first.
void ImprimirPaginasDANFE(const TDocumentoDANFE &doc, const TDestinoDANFE &destino);
// The manifest's printed form straight to the DAMDFE queue the workstation's settings file names,
// otherwise in the preview, whose print goes to the print system.
void ImprimirDAMDFE(const TManifestoMDFe &manifesto, bool cancelado);
// Installs the page printing and the file dialog for the emitter (called by the program's start).
void InstalarImpressaoDANFE();
