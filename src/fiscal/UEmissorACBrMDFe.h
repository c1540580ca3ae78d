// The system's own MDF-e transmitter: it signs the loaded manifest and its events with the
// company's A1 certificate and talks to the national MDF-e web services itself (SOAP 1.2 over
// mutual TLS, the addresses from the table file). The manifest is in the archive as a pending
// file, signed, before its first byte leaves; an authority's protocol is taken only when its
// digest is the one of the signed bytes kept. One operation at a time.
#pragma once

#include "fiscal/UEmissorMDFe.h"

#include <QDateTime>
#include <functional>
#include <memory>

class TCertificadoNFe;
class TConexao;
class TNoXML;

class TEmissorACBrMDFe : public TEmissorMDFe
{
public:
    // Raises "Informe a pasta para armazenar as MDFe enviadas.", "Informe a pasta de retorno.",
    // "Informe a pasta dos schemas da MDFe." or the certificate settings' message, except for
    // toEnvioEmail; then the common configuration.
    static TEmissorMDFe *GetInstance(TConexao &conector, TTipoOperacao tipoOperacao);

    // The cancel event of the one loaded manifest; the reason must have 15 to 255 characters.
    TReturnInteger CancelarMDFe(const QString &motivo) override;
    TReturnInteger EncerrarMDFe(int UF, int Cidade) override;
    // Signs (unless a pending file of the key is there) and sends the first loaded manifest in
    // batch ALote; the receipt is polled by the wait settings.
    TReturnBoolean Enviar(int ALote, bool Imprimir) override;
    // Value true only for an authorised manifest whose protocol digest is that of the signed
    // manifest kept; then it is archived with the protocol. 217 (unknown) gives HasError false
    // and Value false.
    TReturnBoolean VerificarMDFe() override;
    bool DuplicidadeMDFe() override;
    TReturnBoolean ConsultaServico() override;

    // The pause between the polls of a receipt; by default a local event loop.
    using TDormir = std::function<void(int ms)>;
    static void SetDormir(TDormir dormir);
    // The clock of the events' dhEvento and of the certificate check.
    using TAgora = std::function<QDateTime()>;
    static void SetAgora(TAgora agora);

protected:
    TSituacaoMDFe TransmitirMDFe(const TManifestoMDFe &manifesto, const QByteArray &xml, int ALote) override;
    TSituacaoMDFe ConsultarSituacao(const QString &chave) override;

private:
    friend class TEmissorMDFe;
    TEmissorACBrMDFe();
    ~TEmissorACBrMDFe() override;

    const TCertificadoNFe *Certificado(QString &erro);
    // Posts a message to a national MDF-e service and reads its answer element; nullopt with the
    // reason when no readable answer came (`semConexao`: the request never left).
    std::optional<TNoXML> Chamar(const QString &servico, const QString &operacao, const QByteArray &mensagem,
                                 QString &erro, bool *semConexao = nullptr);
    // The signed digest the authority's protocol of a key must carry: that of the pending file,
    // else of the loaded manifest's own signature.
    QString DigestAssinado(const QString &chave, std::optional<TManifestoMDFe> *assinado = nullptr);
    TSituacaoMDFe DoProtocolo(const TNoXML &protMDFe, const QString &chave, const QString &digest);
    TReturnInteger EnviarEvento(TEventoMDFe evento);
    TEventoMDFe EventoDoManifesto(const TManifestoMDFe &m, int tipo) const;

    QString m_pastaCertificados;
    QString m_senhaPasta; // secret: handed only to the certificate loader
    QString m_arquivoEnderecos;
    std::unique_ptr<TCertificadoNFe> m_certificado;
    bool m_ocupado = false;
    QString m_cStatEnvio, m_cStatRecibo;
};
