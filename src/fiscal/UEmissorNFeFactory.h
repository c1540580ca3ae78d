// Which NF-e emitter the company uses, as the settings screen stores it ("NFe" / "EmissorNFe"):
// the system's own, the outside transmitter UniNFe through the company's folders, or the outside
// monitor program through command files. The emitters themselves live beside this unit.
#pragma once

#include "fiscal/UEmissorNFe.h"
#include "shell/UVariaveisGlobais.h"

#include <QList>
#include <QString>
#include <functional>

class TConexao;

enum class TTipoEmissorNFe : int { Proprio = 0, UniNFe = 1, Monitor = 2 };

// A folder of the company's that an emitter demands before it is made: the field of the company
// record, its caption on the settings' NF-e tab and the emitter's refusal without it.
struct TPastaEmissorNFe
{
    QString TEmpresa::*Pasta = nullptr;
    QString Rotulo;
    QString Mensagem;
};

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

    // The folders a kind demands, in the order it checks them; the schemas' folder comes after
    // them ("Informe a pasta dos schemas da NFe.").
    static QList<TPastaEmissorNFe> Pastas(TTipoEmissorNFe aTipo);
    // Raises the refusal of the first of them that `empresa` names no folder of this machine for,
    // then that of the schemas' folder.
    static void ExigirPastas(TTipoEmissorNFe aTipo, const TEmpresa &empresa, const QString &pastaSchemas);
    static void RemoverEmissor(TTipoEmissorNFe aTipo);

    // The emitter of the stored choice for the model and the purpose; none (nullptr, nothing
    // raised) when the stored value names no kind. A kind without a registered emitter, an
    // emitter that could not be made, or any failure on the way (bad company data among them)
    // raises "TEmissorNFeFactory.GetEmissorNFe: " followed by the reason.
    static TEmissorNFe *GetEmissorNFe(TTipoVendaXML aTipoVenda, TConexao &aConector, TTipoOperacao aTipoOperacao);
};
