#include "fiscal/UEmissorNFeFactory.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"

#include <QMap>

namespace UEmissorNFeFactory {

QMap<int, TEmissorNFeFactory::TObterEmissor> &Emissores()
{
    static QMap<int, TEmissorNFeFactory::TObterEmissor> emissores;
    return emissores;
}

QString NomeDoTipo(TTipoEmissorNFe tipo)
{
    switch (tipo) {
    case TTipoEmissorNFe::Proprio:
        return QStringLiteral("próprio");
    case TTipoEmissorNFe::UniNFe:
        return QStringLiteral("UniNFe");
    case TTipoEmissorNFe::Monitor:
        return QStringLiteral("ACBrMonitor");
    }
    return QString::number(int(tipo));
}

} // namespace UEmissorNFeFactory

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

void TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe aTipo, TObterEmissor aObter)
{
    UEmissorNFeFactory::Emissores().insert(int(aTipo), std::move(aObter));
}

void TEmissorNFeFactory::RemoverEmissor(TTipoEmissorNFe aTipo)
{
    UEmissorNFeFactory::Emissores().remove(int(aTipo));
}

TEmissorNFe *TEmissorNFeFactory::GetEmissorNFe(TTipoVendaXML aTipoVenda, TConexao &aConector,
                                               TTipoOperacao aTipoOperacao)
{
    const QString prefixo = QStringLiteral("TEmissorNFeFactory.GetEmissorNFe: ");
    // A stored kind that cannot be read raises with the prefix already.
    const TTipoEmissorNFe tipo = GetEmissorNFe(aConector);
    try {
        const auto obter = UEmissorNFeFactory::Emissores().constFind(int(tipo));
        if (obter == UEmissorNFeFactory::Emissores().constEnd() || !*obter) {
            throw Exception(QStringLiteral("O emissor de NFe %1 não está disponível nesta instalação.")
                                .arg(UEmissorNFeFactory::NomeDoTipo(tipo)));
        }
        TEmissorNFe *emissor = (*obter)(aTipoVenda, aConector, aTipoOperacao);
        if (!emissor) {
            throw Exception(QStringLiteral("O emissor de NFe %1 não foi criado.").arg(UEmissorNFeFactory::NomeDoTipo(tipo)));
        }
        return emissor;
    } catch (const std::exception &e) {
        throw Exception(prefixo + QString::fromUtf8(e.what()));
    }
}
