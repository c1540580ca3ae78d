// The system's own NF-e and NFC-e transmitter: it signs the loaded notes, events and voiding
// requests with the company's A1 certificate and talks to the authority's web services itself
// (SOAP 1.2 over mutual TLS, the addresses from the table file). A note is in the archive as a
// pending file, signed, before its first byte leaves; an answer that decides nothing keeps it
// pending and the next Enviar of that key asks the authority before sending again. One
// operation at a time: a second one while a call is on the wire is refused.
// Certificates come from a PKCS#12 file (kind 0) or, by serial number, from the certificate
// folder of the settings (kind 1); A3 tokens and smart cards are not supported.
#pragma once

#include "fiscal/UEmissorNFe.h"

#include <QDateTime>
#include <functional>
#include <memory>

class TCertificadoNFe;
class TConexao;

class TEmissorACBrNFe : public TEmissorNFe
{
public:
    // Raises "Informe a pasta para armazenar as NFe enviadas.", "Informe a pasta de retorno.",
    // "Informe a pasta dos schemas da NFe." or the certificate settings' message (kind 0 without
    // a file, kind 1 without a serial), except for toEnvioEmail; then the shared configuration.
    static TEmissorNFe *GetInstance(TTipoVendaXML tipoVenda, TConexao &conector, TTipoOperacao tipoOperacao);

    // The cancellation of the one loaded note (its protocol taken from it); Value is the event
    // answer's cStat, HasError false only for 135 and 155.
    TReturnInteger CancelarNFe(const QString &motivo) override;
    // A correction letter of the loaded note; HasError false only for 135.
    TReturnInteger CartaCorrecaoEletronica(int nSeqEvento, const QString &texto) override;
    // Signs and sends the loaded notes (an NFC-e gets its QR code after signing). Synchronous
    // when asked, except for companies in SP, GO and BA, whose answer (103) is polled by the
    // wait settings. HasError false and Value true only for an authorised note (100 or 150),
    // which is then archived as nfeProc; anything else leaves the note unauthorised.
    TReturnBoolean Enviar(int ALote, bool Imprimir, bool Sincrono) override;
    TReturnBoolean InutilizarSequencia(const QString &ACNPJ, const QString &AJustificativa, int AModelo, int ASerie,
                                       int ANumeroInicial, int ANumeroFinal) override;
    // Asks the authority about the loaded note. Only Value true means authorised (cStat 100 or
    // 150; the protocol is then set on the loaded note for GravarXML). A note the authority does
    // not know (217) answers HasError false and Value false: it is NOT authorised and must never
    // be archived or finalised on that answer. Any other negative answer has HasError true.
    TReturnBoolean VerificarNFe() override;
    // The last sending or batch answer was 204 (duplicate).
    bool DuplicidadeNFe() override;
    TReturnBoolean ConsultaServico() override;
    TReturnBoolean AssinarNota() override;

    // The pause between the polls of a batch answer; the tests run it without waiting.
    using TDormir = std::function<void(int ms)>;
    static void SetDormir(TDormir dormir);
    // The moment the certificate's dates are checked against.
    using TAgora = std::function<QDateTime()>;
    static void SetAgora(TAgora agora);

    // The NFC-e QR code text (layout 2.00) of a signed note: online (tpEmis 1) with the token and
    // the CSC's hash, offline (other forms) with the day, the total and the digest too.
    static QString QRCodeNFCe(const TNotaNFe &nota, const QString &urlQRCode, const QString &idToken,
                              const QString &csc);

protected:
    TSituacaoNFe TransmitirNota(const TNotaNFe &nota, const QByteArray &xml, int ALote, bool Sincrono) override;
    TSituacaoNFe ConsultarSituacao(const QString &chave) override;

private:
    friend class TEmissorNFe;
    friend class TServicoWebNFeProprio;
    TEmissorACBrNFe();
    ~TEmissorACBrNFe() override;

    struct TChamada; // the busy guard of one operation
    // The certificate of the settings, checked for signing at this moment; nullptr with the reason.
    const TCertificadoNFe *Certificado(QString &erro);
    // A service's address for the company's UF (or `uf`) and environment, of the configured
    // model (or `modelo`); empty with the reason.
    QString Url(const QString &servico, QString &erro, const QString &uf = QString(), int modelo = 0) const;
    // Posts a message to a service and reads its answer; nullopt with the reason when no answer
    // came; `semConexao` tells whether the request could not even leave.
    std::optional<TRetornoNFe> Chamar(const QString &servico, const QString &wsdl, const QString &operacao,
                                      const QByteArray &mensagem, QString &erro, bool *semConexao = nullptr,
                                      int modelo = 0);
    TSituacaoNFe Situacao(const TRetornoNFe &ret, const QString &chave);
    // An event goes as a pending file of its exact request before it leaves; while that file is
    // there, the next attempt asks the authority by the note's key before anything is sent.
    TReturnInteger EnviarEvento(TEventoNFe evento, bool aceita155);
    TReturnString CaminhoEventoPendente(const TEventoNFe &evento);
    // The event as the authority registered it for that key, type and sequence, with its answer,
    // read from the consultation of the note; nullopt when it is not there (`respondeu` tells
    // whether the consultation answered at all, `cStatNota` its status, `erro` why not).
    std::optional<TEventoNFe> EventoRegistrado(const TEventoNFe &evento, bool aceita155, bool &respondeu,
                                               QString &cStatNota, QString &erro);
    bool AssinarNotas(QString &erro);

    QString m_pastaCertificados;
    QString m_senhaPasta; // secret: handed only to the certificate loader
    QString m_arquivoEnderecos;
    std::unique_ptr<TCertificadoNFe> m_certificado;
    QString m_origemCertificado;
    bool m_avisouVencimento = false;
    bool m_ocupado = false;
    QString m_cStatEnvio, m_cStatLote;
    QByteArray m_ultimaResposta; // the last service answer's element, as read
};
