#include "fiscal/UEmissorNFeFactory.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"

TTipoEmissorNFe TEmissorNFeFactory::GetEmissorNFe(TConexao &conexao)
{
    try {
        const int tipo = CfgInt(conexao, Cfg::NFe_EmissorNFe);
        if (tipo < int(TTipoEmissorNFe::Proprio) || tipo > int(TTipoEmissorNFe::Monitor)) {
            throw Exception(QStringLiteral("Emissor de NFe desconhecido: %1").arg(tipo));
        }
        return TTipoEmissorNFe(tipo);
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TEmissorNFeFactory.GetEmissorNFe:"), e.message());
    }
}
