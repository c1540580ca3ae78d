#include "fiscal/UClienteSoapNFe.h"

#include "fiscal/UCertificadoNFe.h"

#include <QUrl>
#include <curl/curl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace UClienteSoapNFe {

struct Recepcao
{
    QByteArray dados;
    qint64 limite = 0;
    bool excedeu = false;
};

size_t Receber(char *p, size_t tam, size_t n, void *ud)
{
    auto *r = static_cast<Recepcao *>(ud);
    const size_t total = tam * n;
    if (r->dados.size() + qint64(total) > r->limite) {
        r->excedeu = true;
        return 0; // aborts the transfer
    }
    r->dados.append(p, qsizetype(total));
    return total;
}

// The client certificate and key go straight from memory into the TLS context.
CURLcode ContextoTls(CURL *, void *sslctx, void *ud)
{
    const auto *cert = static_cast<const TCertificadoNFe *>(ud);
    auto *ctx = static_cast<SSL_CTX *>(sslctx);
    if (!cert || SSL_CTX_use_certificate(ctx, cert->Certificado()) != 1 ||
        SSL_CTX_use_PrivateKey(ctx, cert->Chave()) != 1 || SSL_CTX_check_private_key(ctx) != 1) {
        return CURLE_SSL_CERTPROBLEM;
    }
    return CURLE_OK;
}

// Starts libcurl once; false when its TLS layer is not OpenSSL's, which the client certificate
// handed from memory needs.
bool Iniciar()
{
    static const bool openssl = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        const curl_version_info_data *v = curl_version_info(CURLVERSION_NOW);
        return v && v->ssl_version && QByteArray(v->ssl_version).startsWith("OpenSSL");
    }();
    return openssl;
}

QByteArray SemDeclaracao(const QByteArray &xml)
{
    QByteArray r = xml.trimmed();
    if (r.startsWith("<?xml")) {
        const qsizetype fim = r.indexOf("?>");
        r = fim >= 0 ? r.mid(fim + 2).trimmed() : QByteArray();
    }
    return r;
}

// The MDF-e services answer inside "<operation>Result" (mdfeRecepcaoLoteResult, ...).
bool ResultadoMDFe(const xmlChar *nome)
{
    const QByteArray n(reinterpret_cast<const char *>(nome));
    return n.startsWith("mdfe") && n.endsWith("Result");
}

xmlNodePtr PrimeiroElemento(xmlNodePtr n)
{
    for (; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE) {
            return n;
        }
    }
    return nullptr;
}

} // namespace UClienteSoapNFe

QString TClienteSoapNFe::NamespaceServico(const QString &servicoWsdl)
{
    return QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/") + servicoWsdl;
}

QByteArray TClienteSoapNFe::Envelope(const QString &servicoWsdl, const QByteArray &mensagem)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                             "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
                             "<nfeDadosMsg xmlns=\"") +
           NamespaceServico(servicoWsdl).toUtf8() + QByteArrayLiteral("\">") +
           UClienteSoapNFe::SemDeclaracao(mensagem) +
           QByteArrayLiteral("</nfeDadosMsg></soap12:Body></soap12:Envelope>");
}

QByteArray TClienteSoapNFe::EnvelopeDistribuicao(const QByteArray &mensagem)
{
    // The distribution service wraps its message in the operation's element.
    const QByteArray ns = NamespaceServico(QStringLiteral("NFeDistribuicaoDFe")).toUtf8();
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                             "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
                             "<nfeDistDFeInteresse xmlns=\"") +
           ns + QByteArrayLiteral("\"><nfeDadosMsg>") + UClienteSoapNFe::SemDeclaracao(mensagem) +
           QByteArrayLiteral("</nfeDadosMsg></nfeDistDFeInteresse></soap12:Body></soap12:Envelope>");
}

QByteArray TClienteSoapNFe::ConteudoResposta(const QByteArray &envelope, QString *erro)
{
    if (envelope.size() > TamanhoMaximoXML) {
        if (erro) {
            *erro = QStringLiteral("A resposta do serviço é grande demais.");
        }
        return {};
    }
    xmlDocPtr doc = xmlReadMemory(envelope.constData(), int(envelope.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc || doc->intSubset) {
        xmlFreeDoc(doc);
        if (erro) {
            *erro = QStringLiteral("A resposta do serviço não é um XML válido.");
        }
        return {};
    }
    QByteArray r;
    xmlNodePtr raiz = xmlDocGetRootElement(doc);
    xmlNodePtr corpo = nullptr;
    if (raiz && xmlStrcmp(raiz->name, reinterpret_cast<const xmlChar *>("Envelope")) == 0) {
        for (xmlNodePtr n = raiz->children; n; n = n->next) {
            if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar *>("Body")) == 0) {
                corpo = n;
            }
        }
    }
    xmlNodePtr conteudo = corpo ? UClienteSoapNFe::PrimeiroElemento(corpo->children) : nullptr;
    if (conteudo && xmlStrcmp(conteudo->name, reinterpret_cast<const xmlChar *>("Fault")) == 0) {
        xmlChar *t = xmlNodeGetContent(conteudo);
        if (erro) {
            *erro = QStringLiteral("O serviço respondeu com uma falha SOAP: %1")
                        .arg(QString::fromUtf8(reinterpret_cast<const char *>(t)).simplified().left(500));
        }
        xmlFree(t);
        xmlFreeDoc(doc);
        return {};
    }
    if (conteudo && (xmlStrcmp(conteudo->name, reinterpret_cast<const xmlChar *>("nfeResultMsg")) == 0 ||
                     UClienteSoapNFe::ResultadoMDFe(conteudo->name))) {
        conteudo = UClienteSoapNFe::PrimeiroElemento(conteudo->children);
    } else if (conteudo &&
               xmlStrcmp(conteudo->name, reinterpret_cast<const xmlChar *>("nfeDistDFeInteresseResponse")) == 0) {
        xmlNodePtr resultado = UClienteSoapNFe::PrimeiroElemento(conteudo->children);
        conteudo = resultado ? UClienteSoapNFe::PrimeiroElemento(resultado->children) : nullptr;
    }
    if (conteudo) {
        xmlBufferPtr buf = xmlBufferCreate();
        xmlNodeDump(buf, doc, conteudo, 0, 0);
        r = QByteArray(reinterpret_cast<const char *>(xmlBufferContent(buf)), xmlBufferLength(buf));
        xmlBufferFree(buf);
    } else if (erro) {
        *erro = QStringLiteral("A resposta do serviço não traz a mensagem de retorno.");
    }
    xmlFreeDoc(doc);
    return r;
}

TRespostaSoapNFe TClienteSoapNFe::Chamar(const TConfigSoapNFe &cfg, const QString &url, const QString &servicoWsdl,
                                         const QString &operacao, const QByteArray &mensagem)
{
    const QByteArray corpo = servicoWsdl == QLatin1String("NFeDistribuicaoDFe") ? EnvelopeDistribuicao(mensagem)
                                                                                : Envelope(servicoWsdl, mensagem);
    return Postar(cfg, url, NamespaceServico(servicoWsdl).toUtf8() + '/' + operacao.toUtf8(), corpo);
}

QString TClienteSoapNFe::NamespaceServicoMDFe(const QString &servicoWsdl)
{
    return QStringLiteral("http://www.portalfiscal.inf.br/mdfe/wsdl/") + servicoWsdl;
}

QByteArray TClienteSoapNFe::EnvelopeMDFe(const QString &servicoWsdl, const QString &cUF, const QByteArray &mensagem)
{
    const QByteArray ns = NamespaceServicoMDFe(servicoWsdl).toUtf8();
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                             "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Header>"
                             "<mdfeCabecMsg xmlns=\"") +
           ns + QByteArrayLiteral("\"><cUF>") + cUF.toUtf8() +
           QByteArrayLiteral("</cUF><versaoDados>3.00</versaoDados></mdfeCabecMsg></soap12:Header><soap12:Body>"
                             "<mdfeDadosMsg xmlns=\"") +
           ns + QByteArrayLiteral("\">") + UClienteSoapNFe::SemDeclaracao(mensagem) +
           QByteArrayLiteral("</mdfeDadosMsg></soap12:Body></soap12:Envelope>");
}

TRespostaSoapNFe TClienteSoapNFe::ChamarMDFe(const TConfigSoapNFe &cfg, const QString &url, const QString &servicoWsdl,
                                             const QString &operacao, const QString &cUF, const QByteArray &mensagem)
{
    return Postar(cfg, url, NamespaceServicoMDFe(servicoWsdl).toUtf8() + '/' + operacao.toUtf8(),
                  EnvelopeMDFe(servicoWsdl, cUF, mensagem));
}

TRespostaSoapNFe TClienteSoapNFe::Postar(const TConfigSoapNFe &cfg, const QString &url, const QByteArray &acao,
                                         const QByteArray &corpo)
{
    using R = TRespostaSoapNFe::TResultado;
    TRespostaSoapNFe r;
    if (!url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        r.Erro = QStringLiteral("O endereço do serviço da NFe deve ser HTTPS: %1").arg(url);
        return r;
    }
    if (!cfg.Certificado) {
        r.Erro = QStringLiteral("Nenhum certificado digital carregado para a conexão com a SEFAZ.");
        return r;
    }
    if (!UClienteSoapNFe::Iniciar()) {
        r.Erro = QStringLiteral("A biblioteca HTTPS (libcurl) não usa o OpenSSL: o certificado não pode ser usado.");
        return r;
    }
    CURL *c = curl_easy_init();
    if (!c) {
        r.Erro = QStringLiteral("Não foi possível iniciar a conexão HTTPS.");
        return r;
    }
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray tipo =
        QByteArrayLiteral("Content-Type: application/soap+xml; charset=utf-8; action=\"") + acao + '"';
    const QByteArray ca = cfg.ArquivoCA.toLocal8Bit();
    curl_slist *cab = curl_slist_append(nullptr, tipo.constData());
    cab = curl_slist_append(cab, "Expect:");
    UClienteSoapNFe::Recepcao rec;
    rec.limite = cfg.TamanhoMaximo;
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Signals stay on: libcurl then ignores SIGPIPE while it runs, so a peer that hangs up
    // mid-write is an error of the call, not the end of the program.
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpo.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cab);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &UClienteSoapNFe::ContextoTls);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, const_cast<TCertificadoNFe *>(cfg.Certificado));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(qMax(1, cfg.TimeOutMs)));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, cfg.TimeOutMs)));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &UClienteSoapNFe::Receber);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &rec);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.StatusHttp);
    curl_off_t enviados = 0;
    curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &enviados);
    curl_slist_free_all(cab);
    curl_easy_cleanup(c);
    // libcurl's own texts are English and name its internals: the operator reads what failed and
    // what to do, in one sentence, and libcurl's code for support.
    const QString host = QUrl(url).host();
    switch (rc) {
    case CURLE_OK:
        break;
    case CURLE_OPERATION_TIMEDOUT:
        r.Resultado = R::TempoEsgotado;
        r.Erro = QStringLiteral("Tempo esgotado esperando a resposta da SEFAZ (%1 ms).").arg(cfg.TimeOutMs);
        return r;
    case CURLE_WRITE_ERROR:
        r.Resultado = rec.excedeu ? R::Invalida : R::Interrompida;
        r.Erro = rec.excedeu ? QStringLiteral("A resposta da SEFAZ passou do tamanho máximo aceito.")
                             : QStringLiteral("A resposta da SEFAZ foi interrompida (código %1).").arg(int(rc));
        return r;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        r.Resultado = enviados > 0 ? R::Interrompida : R::SemConexao;
        r.Erro =
            QStringLiteral("Não foi possível conectar à SEFAZ (%1); verifique a conexão com a internet.").arg(host);
        return r;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        r.Resultado = enviados > 0 ? R::Interrompida : R::SemConexao;
        r.Erro = QStringLiteral("O endereço do serviço da SEFAZ é inválido: %1").arg(url);
        return r;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        r.Resultado = enviados > 0 ? R::Interrompida : R::SemConexao;
        r.Erro = QStringLiteral("Não foi possível conectar com segurança à SEFAZ (%1): confira o certificado digital "
                                "e o arquivo de autoridades certificadoras (código %2).")
                     .arg(host)
                     .arg(int(rc));
        return r;
    default:
        // A TLS alert after the handshake (a client certificate refused under TLS 1.3), a reset
        // or a cut answer: what the server did with the request is not known.
        r.Resultado = enviados > 0 ? R::Interrompida : R::SemConexao;
        r.Erro = QStringLiteral("Falha na comunicação com a SEFAZ (%1, código %2).").arg(host).arg(int(rc));
        return r;
    }
    if (r.StatusHttp != 200) {
        r.Resultado = R::ErroHttp;
        r.Erro = QStringLiteral("A SEFAZ respondeu com o erro HTTP %1.").arg(r.StatusHttp);
        return r;
    }
    QString erro;
    r.Corpo = ConteudoResposta(rec.dados, &erro);
    if (r.Corpo.isEmpty()) {
        r.Resultado = R::Invalida;
        r.Erro = erro;
        return r;
    }
    r.Resultado = R::Resposta;
    return r;
}
