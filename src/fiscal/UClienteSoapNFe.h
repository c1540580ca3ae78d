// The SOAP 1.2 client of the authorities' NF-e web services on libcurl: mutual TLS with the
// company's A1 certificate handed from memory (never written to a file), TLS 1.2 at the least,
// the server's certificate and host name checked against the configured CA bundle, a time-out
// and a cap on the answer's size. It tells apart an answer that came from one that did not:
// only an HTTP 200 answer with a readable body is an answer.
#pragma once

#include "fiscal/UXMLNFe.h"

#include <QByteArray>
#include <QString>

class TCertificadoNFe;

struct TRespostaSoapNFe
{
    enum class TResultado {
        Resposta,      // HTTP 200 and the body of nfeResultMsg
        SemConexao,    // refused before the request could leave (address, connection, TLS)
        TempoEsgotado, // the request may have reached the server: outcome unknown
        Interrompida,  // the line dropped or the answer was cut: outcome unknown
        ErroHttp,      // the server answered an HTTP error: outcome unknown
        Invalida       // an answer that is not the service's message, or too large
    };
    TResultado Resultado = TResultado::SemConexao;
    long StatusHttp = 0;
    QByteArray Corpo; // the service's answer element (retEnviNFe, retConsSitNFe, ...)
    QString Erro;
    bool Ok() const { return Resultado == TResultado::Resposta; }
};

struct TConfigSoapNFe
{
    QString ArquivoCA; // PEM bundle of the authorities' roots; empty: the system's
    const TCertificadoNFe *Certificado = nullptr;
    int TimeOutMs = 15000;
    qint64 TamanhoMaximo = TamanhoMaximoXML;
};

class TClienteSoapNFe
{
public:
    // The SOAP 1.2 namespace of a service's WSDL, e.g. ".../wsdl/NFeAutorizacao4".
    static QString NamespaceServico(const QString &servicoWsdl);

    // Posts `mensagem` (the layout's message, without its XML declaration or with it) inside
    // nfeDadosMsg to `url`, the action being the service's namespace and `operacao`.
    static TRespostaSoapNFe Chamar(const TConfigSoapNFe &cfg, const QString &url, const QString &servicoWsdl,
                                   const QString &operacao, const QByteArray &mensagem);

    // The envelope as it is posted (kept apart for the tests and the local server).
    static QByteArray Envelope(const QString &servicoWsdl, const QByteArray &mensagem);
    // The distribution service's form: nfeDadosMsg inside nfeDistDFeInteresse.
    static QByteArray EnvelopeDistribuicao(const QByteArray &mensagem);
    // The MDF-e services' form: the state and the layout version in mdfeCabecMsg, the message in
    // mdfeDadosMsg, both under the service's MDF-e namespace.
    static QString NamespaceServicoMDFe(const QString &servicoWsdl);
    static QByteArray EnvelopeMDFe(const QString &servicoWsdl, const QString &cUF, const QByteArray &mensagem);
    static TRespostaSoapNFe ChamarMDFe(const TConfigSoapNFe &cfg, const QString &url, const QString &servicoWsdl,
                                       const QString &operacao, const QString &cUF, const QByteArray &mensagem);
    // The content of nfeResultMsg (or of an MDF-e service's Result) (or of the Body) of an answer; empty when it is none.
    static QByteArray ConteudoResposta(const QByteArray &envelope, QString *erro = nullptr);

private:
    static TRespostaSoapNFe Postar(const TConfigSoapNFe &cfg, const QString &url, const QByteArray &acao,
                                   const QByteArray &corpo);
};
