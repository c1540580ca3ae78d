// An SMTP server on 127.0.0.1 for the tests of the mail of notes: it offers STARTTLS with a
// certificate signed by a test authority (whose file the client is told to trust), or no TLS at
// all, takes any login after TLS, and keeps every line it read, each marked as read in the
// clear or under TLS, and the message of each DATA.
#pragma once

#include "ServidorHttpsTeste.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <thread>

class ServidorSmtpTeste
{
public:
    struct Linha
    {
        QByteArray texto;
        bool tls = false;
    };

    explicit ServidorSmtpTeste(bool oferecerTls = true) : m_tls(oferecerTls)
    {
        using namespace ServidorHttpsTeste;
        Emitir(m_ca, "Autoridade SMTP de Teste", nullptr, 11);
        Emitir(m_servidor, "127.0.0.1", &m_ca, 12);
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
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), n) == 0 && ::listen(m_fd, 4) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &n) == 0) {
            Porta = ntohs(a.sin_port);
        }
        m_thread = std::thread([this] { laco(); });
    }
    ~ServidorSmtpTeste()
    {
        m_parar = true;
        m_thread.join();
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        SSL_CTX_free(m_ctx);
    }
    ServidorSmtpTeste(const ServidorSmtpTeste &) = delete;
    ServidorSmtpTeste &operator=(const ServidorSmtpTeste &) = delete;

    quint16 Porta = 0;
    QString ArquivoCA;

    QList<Linha> Linhas() const
    {
        QMutexLocker l(&m_mutex);
        return m_linhas;
    }
    QList<QByteArray> Mensagens() const
    {
        QMutexLocker l(&m_mutex);
        return m_mensagens;
    }
    // Everything the client sent, in the clear or not.
    QByteArray Tudo() const
    {
        QMutexLocker l(&m_mutex);
        return m_tudo;
    }

private:
    struct Conexao
    {
        int fd = -1;
        SSL *ssl = nullptr;
        QByteArray buffer;
        bool Escrever(const QByteArray &b)
        {
            if (ssl) {
                return SSL_write(ssl, b.constData(), int(b.size())) > 0;
            }
            return ::write(fd, b.constData(), size_t(b.size())) == b.size();
        }
        // One line without its CRLF; false when the client went away.
        bool Ler(QByteArray &linha, std::atomic<bool> &parar, QByteArray &tudo, QMutex &mutex)
        {
            while (!buffer.contains("\r\n")) {
                char buf[4096];
                int r = 0;
                if (ssl) {
                    r = SSL_read(ssl, buf, sizeof buf);
                } else {
                    pollfd p{fd, POLLIN, 0};
                    if (::poll(&p, 1, 100) != 1) {
                        if (parar) {
                            return false;
                        }
                        continue;
                    }
                    r = int(::read(fd, buf, sizeof buf));
                }
                if (r <= 0) {
                    return false;
                }
                buffer.append(buf, r);
                QMutexLocker l(&mutex);
                tudo.append(buf, r);
            }
            const int fim = buffer.indexOf("\r\n");
            linha = buffer.left(fim);
            buffer.remove(0, fim + 2);
            return true;
        }
    };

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

    void conversa(int fd)
    {
        timeval limite{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
        Conexao c;
        c.fd = fd;
        c.Escrever("220 127.0.0.1 ESMTP teste\r\n");
        QByteArray linha;
        while (c.Ler(linha, m_parar, m_tudo, m_mutex)) {
            {
                QMutexLocker l(&m_mutex);
                m_linhas << Linha{linha, c.ssl != nullptr};
            }
            const QByteArray cmd = linha.left(4).toUpper();
            if (cmd == "EHLO" || cmd == "HELO") {
                if (m_tls && !c.ssl) {
                    c.Escrever("250-127.0.0.1\r\n250 STARTTLS\r\n");
                } else {
                    c.Escrever("250-127.0.0.1\r\n250 AUTH PLAIN\r\n");
                }
            } else if (linha.toUpper() == "STARTTLS" && m_tls && !c.ssl) {
                c.Escrever("220 Pronto para TLS\r\n");
                c.ssl = SSL_new(m_ctx);
                SSL_set_fd(c.ssl, fd);
                if (SSL_accept(c.ssl) != 1) {
                    ERR_clear_error();
                    break;
                }
            } else if (cmd == "AUTH") {
                if (linha.trimmed().toUpper() == "AUTH PLAIN") {
                    // The credentials come on the next line.
                    c.Escrever("334 \r\n");
                    if (!c.Ler(linha, m_parar, m_tudo, m_mutex)) {
                        break;
                    }
                    QMutexLocker l(&m_mutex);
                    m_linhas << Linha{linha, c.ssl != nullptr};
                }
                c.Escrever("235 Autenticado\r\n");
            } else if (cmd == "MAIL" || cmd == "RCPT") {
                c.Escrever("250 Ok\r\n");
            } else if (cmd == "DATA") {
                c.Escrever("354 Fim com ponto\r\n");
                QByteArray mensagem;
                while (c.Ler(linha, m_parar, m_tudo, m_mutex) && linha != ".") {
                    mensagem += linha + "\r\n";
                }
                {
                    QMutexLocker l(&m_mutex);
                    m_mensagens << mensagem;
                }
                c.Escrever("250 Aceita\r\n");
            } else if (cmd == "QUIT") {
                c.Escrever("221 Tchau\r\n");
                break;
            } else {
                c.Escrever("502 Comando desconhecido\r\n");
            }
        }
        if (c.ssl) {
            SSL_shutdown(c.ssl);
            SSL_free(c.ssl);
        }
        ERR_clear_error();
    }

    bool m_tls;
    QTemporaryDir m_pasta;
    ServidorHttpsTeste::Certificado m_ca;
    ServidorHttpsTeste::Certificado m_servidor;
    SSL_CTX *m_ctx = nullptr;
    int m_fd = -1;
    std::atomic<bool> m_parar{false};
    std::thread m_thread;
    mutable QMutex m_mutex;
    QList<Linha> m_linhas;
    QList<QByteArray> m_mensagens;
    QByteArray m_tudo;
};
