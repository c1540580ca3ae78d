// Which NF-e emitter the company uses, as the settings screen stores it ("NFe" / "EmissorNFe"):
// the system's own, the outside transmitter UniNFe through the company's folders, or the outside
// monitor program through command files. The emitters themselves live beside this unit.
#pragma once

class TConexao;

enum class TTipoEmissorNFe : int { Proprio = 0, UniNFe = 1, Monitor = 2 };

class TEmissorNFeFactory
{
public:
    // The stored choice (1, UniNFe, while none is stored). A value that names no emitter, or a
    // failure to read it, raises "TEmissorNFeFactory.GetEmissorNFe:", a carriage return and the reason.
    static TTipoEmissorNFe GetEmissorNFe(TConexao &conexao);
};
