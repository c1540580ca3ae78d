// Which NF-e emitter the company uses, as the settings screen stores it ("NFe" / "EmissorNFe"):
// the system's own, the outside transmitter UniNFe through the company's folders, or the outside
// monitor program through command files. The emitters themselves live beside this unit.
#pragma once

#include "fiscal/UEmissorNFe.h"

#include <functional>

class TConexao;

enum class TTipoEmissorNFe : int { Proprio = 0, UniNFe = 1, Monitor = 2 };

class TEmissorNFeFactory
{
public:
    // The stored choice (1, UniNFe, while none is stored). A value that names no emitter, or a
    // failure to read it, raises "TEmissorNFeFactory.GetEmissorNFe:", a carriage return and the reason.
    static TTipoEmissorNFe GetEmissorNFe(TConexao &conexao);

    // How the emitter of a kind is obtained: the emitter the process keeps for the run (not the
    // caller's to free), configured for the model and the purpose; raises with the reason when
    // it cannot be made.
    using TObterEmissor = std::function<TEmissorNFe *(TTipoVendaXML, TConexao &, TTipoOperacao)>;
    static void RegistrarEmissor(TTipoEmissorNFe aTipo, TObterEmissor aObter);
    static void RemoverEmissor(TTipoEmissorNFe aTipo);

    // The emitter of the stored choice for the model and the purpose. A kind without a
    // registered emitter, an emitter that could not be made, or any failure on the way raises
    // "TEmissorNFeFactory.GetEmissorNFe: " followed by the reason.
    static TEmissorNFe *GetEmissorNFe(TTipoVendaXML aTipoVenda, TConexao &aConector, TTipoOperacao aTipoOperacao);
};
