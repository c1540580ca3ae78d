// A stand-in for an authority's NF-e web services: HTTPS on 127.0.0.1 (an ephemeral port) with
// a server certificate of the test PKI, requiring a client certificate of the test authority.
// Each request (path, SOAP action, the message inside nfeDadosMsg, the client's certificate
// subject) goes to a handler in the server's thread, since the client blocks the test's thread;
// the handler answers from the test's script: a status and a body, a dropped line after the
// request was read, or silence until the client gives up.
#pragma once

#include "PkiTeste.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ServidorSefazTeste {

struct Pedido
{
    QByteArray Caminho;
    QByteArray Acao;     // the action parameter of the Content-Type
    QByteArray Envelope; // the whole body
    QByteArray Mensagem; // the content of nfeDadosMsg
    QString ClienteCN;   // the client certificate's subject CN
};

struct Resposta
{
    enum class Tipo { Normal, Derrubar, Segurar };
    Tipo tipo = Tipo::Normal;
    int Status = 200;
    QByteArray Corpo; // the answer message (it goes inside nfeResultMsg) or a raw body
    bool Cru = false; // Corpo is the body as it goes, without the envelope
    static Resposta Ok(const QByteArray &retorno) { return {Tipo::Normal, 200, retorno, false}; }
    static Resposta Http(int status) { return {Tipo::Normal, status, QByteArrayLiteral("erro"), true}; }
    static Resposta Derrubada() { return {Tipo::Derrubar, 0, {}, false}; }
    static Resposta Silencio() { return {Tipo::Segurar, 0, {}, false}; }
};

inline QByteArray EntreTags(const QByteArray &texto, const QByteArray &abre, const QByteArray &fecha)
{
    const qsizetype i = texto.indexOf(abre);
    if (i < 0) {
        return {};
    }
    const qsizetype inicio = texto.indexOf('>', i) + 1;
    const qsizetype fim = texto.lastIndexOf(fecha);
    return fim > inicio ? texto.mid(inicio, fim - inicio) : QByteArray();
}

class Servidor
{
public:
    // `servidor`: the PKI name of the server certificate and key ("servidor", "servidor-nome",
    // "outro-servidor"); `ca`: the authority whose client certificates are accepted.
    explicit Servidor(std::function<Resposta(const Pedido &)> atender,
                      const QString &servidor = QStringLiteral("servidor"),
                      const QString &ca = QStringLiteral("ca.pem"))
        : m_atender(std::move(atender))
    {
        // A client that hangs up first must not end the test program.
        ::signal(SIGPIPE, SIG_IGN);
        m_ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
        SSL_CTX_use_certificate_chain_file(
            m_ctx, PkiTeste::Arquivo(servidor + QStringLiteral(".pem")).toLocal8Bit().constData());
        SSL_CTX_use_PrivateKey_file(
            m_ctx, PkiTeste::Arquivo(servidor + QStringLiteral(".key")).toLocal8Bit().constData(), SSL_FILETYPE_PEM);
        SSL_CTX_load_verify_locations(m_ctx, PkiTeste::Arquivo(ca).toLocal8Bit().constData(), nullptr);
        SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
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

    QString Url(const QString &caminho) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(Porta).arg(caminho);
    }
    QList<Pedido> Pedidos() const
    {
        QMutexLocker l(&m_mutex);
        return m_pedidos;
    }
    // Connections whose TLS handshake the server refused. The client may see the refusal before the
    // server's thread has counted it, so this waits up to two seconds for at least `minimo`.
    int Recusadas(int minimo = 0) const
    {
        for (int i = 0; i < 200 && m_recusadas < minimo; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return m_recusadas;
    }

private:
    void laco()
    {
        while (!m_parar) {
            pollfd p{m_fd, POLLIN, 0};
            if (m_fd < 0 || ::poll(&p, 1, 20) != 1) {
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
            ++m_recusadas;
            ERR_clear_error();
            SSL_free(ssl);
            return;
        }
        QByteArray dados;
        char buf[16384];
        qsizetype fimCab = -1;
        qsizetype tamanho = -1;
        while (true) {
            if (fimCab < 0 && (fimCab = dados.indexOf("\r\n\r\n")) >= 0) {
                const QByteArray cab = dados.left(fimCab).toLower();
                const qsizetype i = cab.indexOf("content-length:");
                tamanho = i >= 0 ? cab.mid(i + 15, cab.indexOf("\r\n", i) - i - 15).trimmed().toLongLong() : 0;
            }
            if (fimCab >= 0 && dados.size() >= fimCab + 4 + tamanho) {
                break;
            }
            const int r = SSL_read(ssl, buf, sizeof buf);
            if (r <= 0) {
                break;
            }
            dados.append(buf, r);
        }
        if (fimCab < 0) {
            // The client gave up (a refused certificate under TLS 1.3 shows here).
            ++m_recusadas;
            ERR_clear_error();
            SSL_free(ssl);
            return;
        }
        Pedido pedido;
        const QByteArray cab = dados.left(fimCab);
        pedido.Caminho = cab.left(cab.indexOf("\r\n")).split(' ').value(1);
        const qsizetype ia = cab.indexOf("action=\"");
        pedido.Acao = ia >= 0 ? cab.mid(ia + 8, cab.indexOf('"', ia + 8) - ia - 8) : QByteArray();
        pedido.Envelope = dados.mid(fimCab + 4);
        pedido.Mensagem = EntreTags(pedido.Envelope, "<nfeDadosMsg", "</nfeDadosMsg>");
        if (X509 *peer = SSL_get1_peer_certificate(ssl)) {
            char cn[256] = {};
            X509_NAME_get_text_by_NID(X509_get_subject_name(peer), NID_commonName, cn, sizeof cn);
            pedido.ClienteCN = QString::fromUtf8(cn);
            X509_free(peer);
        }
        {
            QMutexLocker l(&m_mutex);
            m_pedidos << pedido;
        }
        const Resposta r = m_atender(pedido);
        if (r.tipo == Resposta::Tipo::Segurar) {
            while (!m_parar) {
                pollfd p{c, POLLIN, 0};
                if (::poll(&p, 1, 20) == 1 && SSL_read(ssl, buf, sizeof buf) <= 0) {
                    break;
                }
            }
        } else if (r.tipo == Resposta::Tipo::Normal) {
            const QByteArray corpo =
                r.Cru ? r.Corpo
                      : QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                          "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                                          "<nfeResultMsg xmlns=\"") +
                            pedido.Acao.left(qMax<qsizetype>(0, pedido.Acao.lastIndexOf('/'))) + "\">" + r.Corpo +
                            "</nfeResultMsg></soap:Body></soap:Envelope>";
            const QByteArray resposta = "HTTP/1.1 " + QByteArray::number(r.Status) +
                                        " X\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                                        QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo;
            SSL_write(ssl, resposta.constData(), int(resposta.size()));
            SSL_shutdown(ssl);
        }
        // Derrubar: the request was read and the line goes down without a word.
        ERR_clear_error();
        SSL_free(ssl);
    }

    std::function<Resposta(const Pedido &)> m_atender;
    SSL_CTX *m_ctx = nullptr;
    int m_fd = -1;
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_recusadas{0};
    std::thread m_thread;
    mutable QMutex m_mutex;
    QList<Pedido> m_pedidos;
};

} // namespace ServidorSefazTeste
