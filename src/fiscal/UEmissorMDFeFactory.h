// Which MDF-e emitter serves the company: the same stored choice that picks the NF-e emitter
// ("NFe" / "EmissorNFe"): 0 the system's own transmitter, 1 the outside transmitter UniNFe, 2 the
// outside monitor program. The back-ends register how they are obtained.
#pragma once

#include "fiscal/UEmissorMDFe.h"

#include <functional>

class TConexao;

class TEmissorMDFeFactory
{
public:
    using TObterEmissor = std::function<TEmissorMDFe *(TConexao &, TTipoOperacao)>;
    static void RegistrarEmissor(int aTipo, TObterEmissor aObter);
    static void RemoverEmissor(int aTipo);

    // The emitter of the stored choice; none (nullptr, nothing raised) when the value names no
    // back-end. Any failure on the way (bad company data, a back-end not registered, its own
    // checks) raises "TEmissorMDFeFactory.GetEmissorMDFe: " followed by the reason.
    static TEmissorMDFe *GetEmissorMDFe(TConexao &Conector, TTipoOperacao TipoOperacao);
};
