// A road manifest of the layout filled the way the builder fills it, its protocol, the folder of
// the official MDF-e schemas the tests validate against, and a back-end whose answers a test writes.
#pragma once

#include "fiscal/UDocumentoMDFe.h"
#include "fiscal/UEmissorMDFe.h"

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

namespace ManifestoTeste {

// Supplies what manifest tests need without a real authority: the schema folder, a filled manifest
// with its key and QR code, an authorisation protocol for a given key, and a back-end that replies
// from queues. A test usually builds the manifest, queues answers that may carry the protocol made
// for its key, and then checks what the back-end noted during the send.
inline QString PastaSchemas()
{
    // An empty variable counts as unset. Otherwise its value is used as it stands, without a check
    // that the folder exists.
    const QByteArray env = qgetenv("KELMORA_SCHEMAS_MDFE");
    if (!env.isEmpty()) {
        return QString::fromLocal8Bit(env);
    }
    // The two steps up leave the NF-e schema folder and its parent:
    // "a/nfe/X/../../mdfe/PL_MDFe_300a" is cleaned to "a/mdfe/PL_MDFe_300a".
    return QDir::cleanPath(QStringLiteral(KELMORA_SCHEMAS_NFE_DIR) + QStringLiteral("/../../mdfe/PL_MDFe_300a"));
}

// A road manifest of the layout, filled the way the builder fills it.
inline TManifestoMDFe Manifesto(int numero = 7)
{
    // Only the number varies between calls; the other fields filled here are fixed.
    TManifestoMDFe m;
    m.Grupo(QStringLiteral("ide"))
        .Campo(QStringLiteral("cUF"), QStringLiteral("35"))
        .Campo(QStringLiteral("tpAmb"), QStringLiteral("2"))
        .Campo(QStringLiteral("tpEmit"), QStringLiteral("2"))
        .Campo(QStringLiteral("mod"), QStringLiteral("58"))
        .Campo(QStringLiteral("serie"), QStringLiteral("1"))
        .Campo(QStringLiteral("nMDF"), numero)
        .Campo(QStringLiteral("cMDF"), QStringLiteral("48213377"))
        .Campo(QStringLiteral("cDV"), QStringLiteral("0"))
        .Campo(QStringLiteral("modal"), QStringLiteral("1"))
        .Campo(QStringLiteral("dhEmi"), QStringLiteral("2026-03-10T14:03:22-03:00"))
        .Campo(QStringLiteral("tpEmis"), QStringLiteral("1"))
        .Campo(QStringLiteral("procEmi"), QStringLiteral("0"))
        .Campo(QStringLiteral("verProc"), QStringLiteral("1.0"))
        .Campo(QStringLiteral("UFIni"), QStringLiteral("SP"))
        .Campo(QStringLiteral("UFFim"), QStringLiteral("RJ"))
        .Grupo(QStringLiteral("infMunCarrega"))
        .Campo(QStringLiteral("cMunCarrega"), QStringLiteral("3550308"))
        .Campo(QStringLiteral("xMunCarrega"), QStringLiteral("Sao Paulo"));
    TNoXML &emitente = m.Grupo(QStringLiteral("emit"));
    emitente.Campo(QStringLiteral("CNPJ"), QStringLiteral("11222333000181"))
        .Campo(QStringLiteral("IE"), QStringLiteral("110042490114"))
        .Campo(QStringLiteral("xNome"), QStringLiteral("PET SHOP AMIGO FIEL LTDA"));
    emitente.Grupo(QStringLiteral("enderEmit"))
        .Campo(QStringLiteral("xLgr"), QStringLiteral("Rua das Flores"))
        .Campo(QStringLiteral("nro"), QStringLiteral("100"))
        .Campo(QStringLiteral("xBairro"), QStringLiteral("Centro"))
        .Campo(QStringLiteral("cMun"), QStringLiteral("3550308"))
        .Campo(QStringLiteral("xMun"), QStringLiteral("Sao Paulo"))
        .Campo(QStringLiteral("UF"), QStringLiteral("SP"));
    TNoXML &modal = m.Grupo(QStringLiteral("infModal"));
    modal.Atributo(QStringLiteral("versaoModal"), VersaoMDFe);
    // The reference is kept because the driver's chain ends inside condutor, while tpRod and tpCar
    // belong to the vehicle. They are added after the driver because the schema fixes the order of
    // the elements.
    TNoXML &veic = modal.Grupo(QStringLiteral("rodo")).Grupo(QStringLiteral("veicTracao"));
    veic.Campo(QStringLiteral("placa"), QStringLiteral("ABC1D23"))
        .Campo(QStringLiteral("tara"), QStringLiteral("8000"));
    veic.Grupo(QStringLiteral("condutor"))
        .Campo(QStringLiteral("xNome"), QStringLiteral("CARLOS MOTORISTA"))
        .Campo(QStringLiteral("CPF"), QStringLiteral("52998224725"));
    veic.Campo(QStringLiteral("tpRod"), QStringLiteral("03")).Campo(QStringLiteral("tpCar"), QStringLiteral("02"));
    m.Grupo(QStringLiteral("infDoc"))
        .Grupo(QStringLiteral("infMunDescarga"))
        .Campo(QStringLiteral("cMunDescarga"), QStringLiteral("3304557"))
        .Campo(QStringLiteral("xMunDescarga"), QStringLiteral("Rio de Janeiro"))
        .Grupo(QStringLiteral("infNFe"))
        .Campo(QStringLiteral("chNFe"), QStringLiteral("35260311222333000181550010000001231000000017"));
    // The totals are written by hand, not counted: qNFe is 1 because infDoc holds one infNFe. A
    // second note there needs a 2 here.
    m.Grupo(QStringLiteral("tot"))
        .Campo(QStringLiteral("qNFe"), QStringLiteral("1"))
        .Campo(QStringLiteral("vCarga"), QStringLiteral("100.00"))
        .Campo(QStringLiteral("cUnid"), QStringLiteral("01"))
        .Campo(QStringLiteral("qCarga"), QStringLiteral("10.0000"));
    QString erro;
    // The key is built from fields set above and the QR code carries the key, so both come last
    // and in this order. EXPECT is used because ASSERT can't return from a function that gives
    // back a value; after a failure the manifest is still returned.
    EXPECT_TRUE(m.GerarChave(erro)) << erro.toStdString();
    m.DefinirQRCode();
    return m;
}

// Only the key comes from the caller, so protocols made for two manifests share the same nProt.
// The environment matches the manifest's tpAmb, and the receipt time is 98 seconds after its
// dhEmi.
inline TProtMDFe Protocolo(const QString &chave)
{
    TProtMDFe p;
    p.tpAmb = QStringLiteral("2");
    p.verAplic = QStringLiteral("SVRS");
    p.chMDFe = chave;
    p.dhRecbto = QStringLiteral("2026-03-10T14:05:00-03:00");
    p.nProt = QStringLiteral("935260000000001");
    p.digVal = QStringLiteral("q83vEjRWeJq83vEjRWeJq83vEjQ=");
    p.cStat = QStringLiteral("100");
    p.xMotivo = QStringLiteral("Autorizado o uso do MDF-e");
    return p;
}

// A back-end whose answers the test writes; it notes what it saw when asked.
class EmissorScript : public TEmissorMDFe
{
public:
    // Answers are taken from the front, one per call; once a queue is empty, a default
    // TSituacaoMDFe is returned.
    QList<TSituacaoMDFe> envios, consultas;
    QList<bool> pendenteAoEnviar;
    QList<QByteArray> bytesEnviados;
    int nConsultas = 0;

    static TEmissorMDFe *Obter(TConexao &c, TTipoOperacao t) { return CreateInstance<EmissorScript>(c, t); }

    TReturnInteger CancelarMDFe(const QString &) override { return {}; }
    TReturnInteger EncerrarMDFe(int, int) override { return {}; }
    TReturnBoolean VerificarMDFe() override { return {}; }
    bool DuplicidadeMDFe() override { return false; }
    TReturnBoolean ConsultaServico() override { return {}; }

protected:
    TSituacaoMDFe TransmitirMDFe(const TManifestoMDFe &m, const QByteArray &xml, int) override
    {
        // Asked while the send is still under way, so a test can tell whether the manifest was
        // already held as unanswered before any reply came. This list and bytesEnviados grow
        // together, so the same index in both means the same send.
        pendenteAoEnviar << EnvioSemResposta(m.Chave());
        bytesEnviados << xml;
        return envios.isEmpty() ? TSituacaoMDFe{} : envios.takeFirst();
    }
    TSituacaoMDFe ConsultarSituacao(const QString &) override
    {
        // The key is ignored: answers go out in queue order, whichever manifest is consulted.
        ++nConsultas;
        return consultas.isEmpty() ? TSituacaoMDFe{} : consultas.takeFirst();
    }
};

class OutroEmissor : public EmissorScript
{
public:
    // Hides the inherited Obter, which would create an EmissorScript even when called through this
    // class.
    static TEmissorMDFe *Obter(TConexao &c, TTipoOperacao t) { return CreateInstance<OutroEmissor>(c, t); }
};

} // namespace ManifestoTeste
