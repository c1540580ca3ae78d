// An HTTPS server on 127.0.0.1 for the tests of web clients, with certificates the test makes:
// a test authority (whose certificate file the client is told to trust) and a server
// certificate for 127.0.0.1 and localhost signed by it, or by another authority the client does
// not know. It answers each request from a handler in a thread of its own, since the client
// blocks the test's thread, and keeps the requests it got.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QString>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ServidorHttpsTeste {

// A key and its certificate.
struct Certificado
{
    EVP_PKEY *chave = nullptr;
    X509 *cert = nullptr;
    Certificado() = default;
    Certificado(const Certificado &) = delete;
    Certificado &operator=(const Certificado &) = delete;
    ~Certificado()
    {
        X509_free(cert);
        EVP_PKEY_free(chave);
    }
    QByteArray Pem() const
    {
        BIO *b = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(b, cert);
        char *dados = nullptr;
        const long n = BIO_get_mem_data(b, &dados);
        QByteArray pem(dados, int(n));
        BIO_free(b);
        return pem;
    }
};

inline void Extensao(X509 *cert, X509 *emissor, int nid, const char *valor)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, emissor, cert, nullptr, nullptr, 0);
    X509_EXTENSION *e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    X509_add_ext(cert, e, -1);
    X509_EXTENSION_free(e);
}

// An authority's own certificate when `emissor` is null, else a server certificate signed by it.
inline void Emitir(Certificado &c, const char *nome, const Certificado *emissor, long serie)
{
    c.chave = EVP_EC_gen("P-256");
    c.cert = X509_new();
    X509_set_version(c.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c.cert), serie);
    X509_gmtime_adj(X509_getm_notBefore(c.cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c.cert), 7 * 24 * 3600);
    X509_set_pubkey(c.cert, c.chave);
    X509_NAME *n = X509_get_subject_name(c.cert);
    X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(nome), -1, -1, 0);
    X509 *assinante = emissor ? emissor->cert : c.cert;
    X509_set_issuer_name(c.cert, X509_get_subject_name(assinante));
    if (!emissor) {
        Extensao(c.cert, c.cert, NID_basic_constraints, "critical,CA:TRUE");
        Extensao(c.cert, c.cert, NID_key_usage, "critical,keyCertSign,cRLSign");
        Extensao(c.cert, c.cert, NID_subject_key_identifier, "hash");
    } else {
        Extensao(c.cert, assinante, NID_basic_constraints, "critical,CA:FALSE");
        Extensao(c.cert, assinante, NID_key_usage, "critical,digitalSignature");
        Extensao(c.cert, assinante, NID_ext_key_usage, "serverAuth");
        Extensao(c.cert, assinante, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        Extensao(c.cert, assinante, NID_authority_key_identifier, "keyid");
    }
    X509_sign(c.cert, emissor ? emissor->chave : c.chave, EVP_sha256());
}

// One request as the server read it: the request line, the headers and the body.
struct Pedido
{
    QByteArray Linha;
    QByteArray Cabecalhos;
    QByteArray Corpo;
    QByteArray Cabecalho(const QByteArray &nome) const
    {
        for (const QByteArray &l : Cabecalhos.split('\n')) {
            const int dp = l.indexOf(':');
            if (dp > 0 && l.left(dp).trimmed().toLower() == nome.toLower()) {
                return l.mid(dp + 1).trimmed();
            }
        }
        return {};
    }
};

// The answer to a request: status and body (JSON); none holds the connection without answering.
struct Resposta
{
    int Status = 200;
    QByteArray Corpo;
};

class Servidor
{
public:
    // `confiavel` false signs the server's certificate with an authority the client is not told of.
    explicit Servidor(std::function<std::optional<Resposta>(const Pedido &)> atender, bool confiavel = true)
        : m_atender(std::move(atender))
    {
        Emitir(m_ca, "Autoridade de Teste Kelmora", nullptr, 1);
        Emitir(m_outraCa, "Outra Autoridade", nullptr, 2);
        Emitir(m_servidor, "127.0.0.1", confiavel ? &m_ca : &m_outraCa, 3);
        ArquivoCA = m_pasta.filePath(QStringLiteral("ca.pem"));
        QFile f(ArquivoCA);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(m_ca.Pem());
        }
        f.close();
        m_ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_ctx, m_servidor.cert);
        SSL_CTX_use_PrivateKey(m_ctx, m_servidor.chave);
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        const int um = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), n) == 0 && ::listen(m_fd, 8) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &n) == 0) {
            Porta = ntohs(a.sin_port);
        }
        m_thread = std::thread([this] { laco(); });
    }
    ~Servidor()
    {
        m_parar = true;
        m_thread.join();
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        SSL_CTX_free(m_ctx);
    }
    Servidor(const Servidor &) = delete;
    Servidor &operator=(const Servidor &) = delete;

    quint16 Porta = 0;
    QString ArquivoCA; // the test authority's certificate (PEM)

    QString Url(const QString &caminho = QStringLiteral("/ws/{cep}/json/")) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(Porta).arg(caminho);
    }
    QList<Pedido> Pedidos() const
    {
        QMutexLocker l(&m_mutex);
        return m_pedidos;
    }

private:
    void laco()
    {
        while (!m_parar) {
            pollfd p{m_fd, POLLIN, 0};
            if (m_fd < 0 || ::poll(&p, 1, 50) != 1) {
                continue;
            }
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c >= 0) {
                conversa(c);
                ::close(c);
            }
        }
    }

    void conversa(int c)
    {
        timeval limite{5, 0};
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
        SSL *ssl = SSL_new(m_ctx);
        SSL_set_fd(ssl, c);
        if (SSL_accept(ssl) != 1) {
            ERR_clear_error();
            SSL_free(ssl);
            return;
        }
        QByteArray dados;
        char buf[4096];
        while (!dados.contains("\r\n\r\n")) {
            const int r = SSL_read(ssl, buf, sizeof buf);
            if (r <= 0) {
                break;
            }
            dados.append(buf, r);
        }
        Pedido pedido;
        const int fim = dados.indexOf("\r\n");
        pedido.Linha = dados.left(fim);
        pedido.Cabecalhos = dados.mid(fim + 2, dados.indexOf("\r\n\r\n") - fim - 2).replace("\r\n", "\n");
        // The body as long as the request says, so that the answer never races unread data.
        pedido.Corpo = dados.mid(dados.indexOf("\r\n\r\n") + 4);
        const qsizetype tamanho = pedido.Cabecalho("Content-Length").toLongLong();
        while (pedido.Corpo.size() < tamanho) {
            const int r = SSL_read(ssl, buf, sizeof buf);
            if (r <= 0) {
                break;
            }
            pedido.Corpo.append(buf, r);
        }
        {
            QMutexLocker l(&m_mutex);
            m_pedidos << pedido;
        }
        const std::optional<Resposta> r = m_atender(pedido);
        if (!r) {
            // Holds the connection without a word until the client gives up.
            while (!m_parar) {
                pollfd p{c, POLLIN, 0};
                if (::poll(&p, 1, 50) == 1 && SSL_read(ssl, buf, sizeof buf) <= 0) {
                    break;
                }
            }
        } else {
            const QByteArray resposta = "HTTP/1.1 " + QByteArray::number(r->Status) +
                                        " X\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                                        QByteArray::number(r->Corpo.size()) + "\r\nConnection: close\r\n\r\n" +
                                        r->Corpo;
            SSL_write(ssl, resposta.constData(), int(resposta.size()));
            SSL_shutdown(ssl);
        }
        ERR_clear_error();
        SSL_free(ssl);
    }

    std::function<std::optional<Resposta>(const Pedido &)> m_atender;
    QTemporaryDir m_pasta;
    Certificado m_ca;
    Certificado m_outraCa;
    Certificado m_servidor;
    SSL_CTX *m_ctx = nullptr;
    int m_fd = -1;
    std::atomic<bool> m_parar{false};
    std::thread m_thread;
    mutable QMutex m_mutex;
    QList<Pedido> m_pedidos;
};

} // namespace ServidorHttpsTeste
