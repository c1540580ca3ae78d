// The NF-e and NFC-e emitter as the rest of the system reaches it: the model a caller is about
// to handle, why it wants the emitter, and the operations of an emitter. The emitters of each
// kind (the system's own, UniNFe through folders, the monitor program through command files)
// derive from TEmissorNFe and are registered with TEmissorNFeFactory by their kind.
#pragma once

#include "core/uReturnCustom.h"

#include <QString>

// The model of the documents the caller is about to handle: 55 or 65.
enum TTipoVendaXML : int { toNFe, toNFCe };
// Why the emitter is wanted: emission and events, downloading supplier notes, only mailing.
enum TTipoOperacao : int { toEmissao, toDownload, toEnvioEmail };

class TEmissorNFe
{
public:
    virtual ~TEmissorNFe() = default;

    // Voids the numbers ANumeroInicial..ANumeroFinal of a series at the tax authority. HasError
    // false on success; otherwise Mensage holds the authority's reason, or one of "Informe o
    // CNPJ.", "Informe a Justificativa.", "Informe o Modelo.", "Informe a Série.", "Informe o
    // número inicial." for a missing argument. ACNPJ is the company's without punctuation
    // (an alphanumeric CNPJ keeps its letters, in upper case); AModelo is 55 or 65.
    virtual TReturnBoolean InutilizarSequencia(const QString &ACNPJ, const QString &AJustificativa, int AModelo,
                                               int ASerie, int ANumeroInicial, int ANumeroFinal) = 0;
};
