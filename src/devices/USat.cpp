#include "devices/USat.h"

#include "core/Exception.h"

// ---- TSatStatus

TSatStatus::TSatStatus(const QString &aNumeroSerie, const QString &aLanMac, TSatStatusLan aLanStatus,
                       TSatNivelBateria aNivelBateria, const QString &aMtTotal, const QString &aMtUsada,
                       const QDateTime &aDhAtual, const QString &aVersaoSB, const QString &aVersaoLayout,
                       const QString &aUltimoCFe, const QString &aListaInicial, const QString &aListaFinal,
                       const QDateTime &aDhCFe, const QDateTime &aDhUltima, const QDateTime &aCertEmissao,
                       const QDateTime &aCertVencimento, TSatEstadoOperacao aEstadoOperacao)
    : fNumeroSerie(aNumeroSerie), fLanMac(aLanMac), fLanStatus(aLanStatus), fNivelBateria(aNivelBateria),
      fMtTotal(aMtTotal), fMtUsada(aMtUsada), fDhAtual(aDhAtual), fVersaoSB(aVersaoSB), fVersaoLayout(aVersaoLayout),
      fUltimoCFe(aUltimoCFe), fListaInicial(aListaInicial), fListaFinal(aListaFinal), fDhCFe(aDhCFe),
      fDhUltima(aDhUltima), fCertEmissao(aCertEmissao), fCertVencimento(aCertVencimento),
      fEstadoOperacao(aEstadoOperacao)
{
}

QString TSatStatus::EstadoOperacaoToStr(TSatEstadoOperacao aValor)
{
    switch (aValor) {
    case sepDESBLOQUEADO:
        return QStringLiteral("Desbloqueado");
    case sepBLOQUEIO_SEFAZ:
        return QStringLiteral("Bloqueio SEFAZ");
    case sepBLOQUEIO_CONTRIBUINTE:
        return QStringLiteral("Bloqueio contribuinte");
    case sepBLOQUEIO_AUTONOMO:
        return QStringLiteral("Bloqueio autonomo");
    case sepBLOQUEIO_DESATIVACAO:
        return QStringLiteral("BLoqueio desativação");
    }
    return QString();
}

QString TSatStatus::StatusLanToStr(TSatStatusLan aValor)
{
    switch (aValor) {
    case sslCONECTADO:
        return QStringLiteral("Conectado");
    case sslNAO_CONECTADO:
        return QStringLiteral("Não Conectado");
    }
    return QString();
}

QString TSatStatus::NivelBateriaToStr(TSatNivelBateria aValor)
{
    switch (aValor) {
    case snbALTO:
        return QStringLiteral("Alto");
    case snbMEDIO:
        return QStringLiteral("Médio");
    case snbBAIXO:
        return QStringLiteral("Baixo");
    }
    return QString();
}

// ---- TResposta

TResposta::TResposta(int aNumeroSessao, const QString &aChaveCFe, int aCodigoDeRetorno, int aCodigoDeErro,
                     const QString &aMensagemRetorno, int aCodigoSEFAZ, const QString &aMensagemSEFAZ,
                     const QStringList &aRetornoLst, const QString &aRetornoStr, const QString &aDados)
    : fNumeroSessao(aNumeroSessao), fChaveCFe(aChaveCFe), fCodigoDeRetorno(aCodigoDeRetorno),
      fCodigoDeErro(aCodigoDeErro), fMensagemRetorno(aMensagemRetorno), fCodigoSEFAZ(aCodigoSEFAZ),
      fMensagemSEFAZ(aMensagemSEFAZ), fRetornoLst(aRetornoLst), fRetornoStr(aRetornoStr), fDados(aDados)
{
    // An owned copy, not a view that shares the caller's buffer.
    fRetornoLst.detach();
}

void TResposta::Clear()
{
    fCodigoDeRetorno = 0;
    fMensagemRetorno.clear();
}

// ---- Configuration records

void TEmitente::Clear()
{
    *this = TEmitente();
}

void TConfigSat::Clear()
{
    *this = TConfigSat();
}

void USat::TLan::Clear()
{
    *this = TLan();
}

void USat::TProxy::Clear()
{
    *this = TProxy();
}

void TConfigRede::Clear()
{
    *this = TConfigRede();
}

void TRespVPFE::Clear()
{
    *this = TRespVPFE();
}

// ---- TSat

TSat::TSat()
{
    throw Exception(QStringLiteral("Para obter um TSat invoque o método GetIntance"));
}

TSat::TSat(TCriacao) {}

TSat::~TSat() = default;

ISat &TSat::instanciaAtual()
{
    static ISat instancia;
    return instancia;
}

void TSat::DeleteInstance()
{
    instanciaAtual().reset();
}

bool TSat::InstanceIsNull()
{
    return !instanciaAtual();
}
