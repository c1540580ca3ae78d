#include "fiscal/UEmissorMDFeFactory.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"

#include <QMap>

namespace {

QMap<int, TEmissorMDFeFactory::TObterEmissor> &UEmissorMDFeFactory_Emissores()
{
    static QMap<int, TEmissorMDFeFactory::TObterEmissor> emissores;
    return emissores;
}

} // namespace

void TEmissorMDFeFactory::RegistrarEmissor(int aTipo, TObterEmissor aObter)
{
    UEmissorMDFeFactory_Emissores().insert(aTipo, std::move(aObter));
}

void TEmissorMDFeFactory::RemoverEmissor(int aTipo)
{
    UEmissorMDFeFactory_Emissores().remove(aTipo);
}

TEmissorMDFe *TEmissorMDFeFactory::GetEmissorMDFe(TConexao &Conector, TTipoOperacao TipoOperacao)
{
    try {
        const int tipo = CfgInt(Conector, Cfg::NFe_EmissorNFe);
        if (tipo < 0 || tipo > 2) {
            return nullptr;
        }
        const auto it = UEmissorMDFeFactory_Emissores().constFind(tipo);
        if (it == UEmissorMDFeFactory_Emissores().constEnd() || !*it) {
            throw Exception(QStringLiteral("O emissor de MDF-e %1 não está disponível.").arg(tipo));
        }
        return (*it)(Conector, TipoOperacao);
    } catch (const std::exception &e) {
        const auto *ex = dynamic_cast<const Exception *>(&e);
        throw Exception(QStringLiteral("TEmissorMDFeFactory.GetEmissorMDFe: ") +
                        (ex ? ex->message() : QString::fromLocal8Bit(e.what())));
    }
}
