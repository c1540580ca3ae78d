#include "fiscal/UEmissorNFeFactory.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "fiscal/UTrocaArquivosNFe.h"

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

QList<TPastaEmissorNFe> TEmissorNFeFactory::Pastas(TTipoEmissorNFe aTipo)
{
    switch (aTipo) {
    case TTipoEmissorNFe::Proprio:
        return {{&TEmpresa::Enviadas, QStringLiteral("Enviadas"),
                 QStringLiteral("Informe a pasta para armazenar as NFe enviadas.")},
                {&TEmpresa::Retorno, QStringLiteral("Retorno"), QStringLiteral("Informe a pasta de retorno.")}};
    case TTipoEmissorNFe::UniNFe:
        return {
            {&TEmpresa::Enviar, QStringLiteral("Enviar"), QStringLiteral("Informe a pasta de envio do UniNFe.")},
            {&TEmpresa::Enviadas, QStringLiteral("Enviadas"),
             QStringLiteral("Informe a pasta para armazenar as NFe enviadas do UniNFe.")},
            {&TEmpresa::Recusadas, QStringLiteral("Recusadas"), QStringLiteral("Informe a pasta de erro do UniNFe.")},
            {&TEmpresa::Retorno, QStringLiteral("Retorno"), QStringLiteral("Informe a pasta de retorno do UniNFe.")},
            {&TEmpresa::Aguardando, QStringLiteral("Aguardando"),
             QStringLiteral("Informe a pasta de aguardando do UniNFe.")}};
    case TTipoEmissorNFe::Monitor:
        return {
            {&TEmpresa::Enviar, QStringLiteral("Enviar"), QStringLiteral("Informe a pasta de envio do Monitor.")},
            {&TEmpresa::Enviadas, QStringLiteral("Enviadas"),
             QStringLiteral("Informe a pasta para armazenar as NFe enviadas.")},
            {&TEmpresa::Retorno, QStringLiteral("Retorno"), QStringLiteral("Informe a pasta de retorno do Monitor.")},
            {&TEmpresa::Aguardando, QStringLiteral("XML Temporário"),
             QStringLiteral("Informe a pasta de XML temporária do Monitor.")}};
    }
    return {};
}

void TEmissorNFeFactory::ExigirPastas(TTipoEmissorNFe aTipo, const TEmpresa &empresa, const QString &pastaSchemas)
{
    for (const TPastaEmissorNFe &p : Pastas(aTipo)) {
        if (!TrocaArquivosNFe::PastaExiste(empresa.*p.Pasta)) {
            throw Exception(p.Mensagem);
        }
    }
    if (!TrocaArquivosNFe::PastaExiste(pastaSchemas)) {
        throw Exception(QStringLiteral("Informe a pasta dos schemas da NFe."));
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
    try {
        // A stored value that names no kind gives no emitter.
        const int valor = CfgInt(aConector, Cfg::NFe_EmissorNFe);
        if (valor < int(TTipoEmissorNFe::Proprio) || valor > int(TTipoEmissorNFe::Monitor)) {
            return nullptr;
        }
        const TTipoEmissorNFe tipo = TTipoEmissorNFe(valor);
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
