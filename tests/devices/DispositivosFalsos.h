// The other end of a receipt printer for the device tests: a pseudo-terminal pair whose master a
// thread reads, and a TCP listener on 127.0.0.1 in a thread of its own; both answer the status
// request with the given bytes (nothing, for a printer that stays silent) and keep all they got.
// And the settings file of each test, in a folder of its own.
#pragma once

#include "core/UConfig.h"

#include <QByteArray>
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace DispositivosFalsos {

// Bytes written as numbers.
inline QByteArray B(std::initializer_list<int> bytes)
{
    QByteArray b;
    for (int v : bytes) {
        b.append(char(v));
    }
    return b;
}

// Answers every occurrence of `pedido` in what arrived since the last answer.
inline void Responder(QByteArray &pendente, const QByteArray &pedido, const QByteArray &resposta,
                      const std::function<void(const QByteArray &)> &enviar)
{
    if (pedido.isEmpty()) {
        return;
    }
    qsizetype i = 0;
    while ((i = pendente.indexOf(pedido)) >= 0) {
        if (!resposta.isEmpty()) {
            enviar(resposta);
        }
        pendente = pendente.mid(i + pedido.size());
    }
    if (pendente.size() > pedido.size()) {
        pendente = pendente.right(pedido.size());
    }
}

} // namespace DispositivosFalsos

class TImpressoraPty
{
public:
    TImpressoraPty(QByteArray pedido, QByteArray resposta)
        : m_pedido(std::move(pedido)), m_resposta(std::move(resposta))
    {
        char nome[256] = {};
        if (::openpty(&m_mestre, &m_escravo, nome, nullptr, nullptr) != 0) {
            return;
        }
        termios t{};
        ::tcgetattr(m_escravo, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_escravo, TCSANOW, &t);
        m_caminho = QString::fromLocal8Bit(nome);
        m_thread = std::thread([this] { Ler(); });
    }
    ~TImpressoraPty()
    {
        Encerrar();
        if (m_escravo >= 0) {
            ::close(m_escravo);
        }
        if (m_mestre >= 0) {
            ::close(m_mestre);
        }
    }
    bool Valida() const { return m_mestre >= 0; }
    QString Caminho() const { return m_caminho; }
    // Stops reading and gives everything the printer got.
    QByteArray Encerrar()
    {
        if (m_thread.joinable()) {
            m_parar = true;
            m_thread.join();
            // What is still in the terminal's buffer.
            char buf[4096];
            pollfd p{m_mestre, POLLIN, 0};
            while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
                const ssize_t n = ::read(m_mestre, buf, sizeof buf);
                if (n <= 0) {
                    break;
                }
                std::lock_guard<std::mutex> trava(m_mutex);
                m_recebido.append(buf, n);
            }
        }
        std::lock_guard<std::mutex> trava(m_mutex);
        return m_recebido;
    }

private:
    void Ler()
    {
        QByteArray pendente;
        char buf[4096];
        while (!m_parar) {
            pollfd p{m_mestre, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) {
                continue;
            }
            const ssize_t n = ::read(m_mestre, buf, sizeof buf);
            if (n <= 0) {
                continue;
            }
            {
                std::lock_guard<std::mutex> trava(m_mutex);
                m_recebido.append(buf, n);
            }
            pendente.append(buf, n);
            DispositivosFalsos::Responder(pendente, m_pedido, m_resposta, [this](const QByteArray &r) {
                [[maybe_unused]] const ssize_t w = ::write(m_mestre, r.constData(), size_t(r.size()));
            });
        }
    }

    QByteArray m_pedido;
    QByteArray m_resposta;
    int m_mestre = -1;
    int m_escravo = -1;
    QString m_caminho;
    std::thread m_thread;
    std::atomic<bool> m_parar{false};
    std::mutex m_mutex;
    QByteArray m_recebido;
};

// A network printer on 127.0.0.1: one connection after the other, until Encerrar.
class TImpressoraRede : public QThread
{
public:
    TImpressoraRede(QByteArray pedido, QByteArray resposta)
        : m_pedido(std::move(pedido)), m_resposta(std::move(resposta))
    {
        start();
        std::unique_lock<std::mutex> trava(m_mutex);
        m_pronta.wait(trava, [this] { return m_iniciada; });
    }
    ~TImpressoraRede() override { Encerrar(); }
    quint16 Porta() const { return m_porta; }
    QString Endereco() const { return QStringLiteral("127.0.0.1:%1").arg(m_porta); }
    // Waits until `conexoes` connections have been closed by the driver, then stops.
    QByteArray Encerrar(int conexoes = 0)
    {
        if (isRunning()) {
            for (int i = 0; i < 500 && m_fechadas < conexoes; ++i) {
                QThread::msleep(10);
            }
            m_parar = true;
            wait();
        }
        std::lock_guard<std::mutex> trava(m_mutex);
        return m_recebido;
    }
    int Fechadas() const { return m_fechadas; }
    // What arrived so far, the listener left running.
    QByteArray Recebido()
    {
        std::lock_guard<std::mutex> trava(m_mutex);
        return m_recebido;
    }

protected:
    void run() override
    {
        QTcpServer servidor;
        servidor.listen(QHostAddress::LocalHost, 0);
        {
            std::lock_guard<std::mutex> trava(m_mutex);
            m_porta = servidor.serverPort();
            m_iniciada = true;
        }
        m_pronta.notify_all();
        QTcpSocket *socket = nullptr;
        QByteArray pendente;
        while (!m_parar) {
            if (!socket) {
                if (servidor.waitForNewConnection(20)) {
                    socket = servidor.nextPendingConnection();
                    pendente.clear();
                }
                continue;
            }
            socket->waitForReadyRead(20);
            const QByteArray dados = socket->readAll();
            if (!dados.isEmpty()) {
                {
                    std::lock_guard<std::mutex> trava(m_mutex);
                    m_recebido += dados;
                }
                pendente += dados;
                DispositivosFalsos::Responder(pendente, m_pedido, m_resposta, [socket](const QByteArray &r) {
                    socket->write(r);
                    socket->waitForBytesWritten(1000);
                });
            } else if (socket->state() == QAbstractSocket::UnconnectedState) {
                delete socket;
                socket = nullptr;
                ++m_fechadas;
            }
        }
        delete socket;
    }

private:
    QByteArray m_pedido;
    QByteArray m_resposta;
    std::mutex m_mutex;
    std::condition_variable m_pronta;
    bool m_iniciada = false;
    quint16 m_porta = 0;
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_fechadas{0};
    QByteArray m_recebido;
};

// The settings file of one test, in a program folder of its own (KELMORA_HOME).
class TConfigTeste
{
public:
    explicit TConfigTeste(const QString &pasta = QDir::tempPath()) : m_pasta(pasta + QStringLiteral("/cfgXXXXXX"))
    {
        qputenv("KELMORA_HOME", m_pasta.path().toUtf8());
        SetConfigFileName(m_pasta.filePath(QStringLiteral("ZUVO.cfg")));
        TConfigIni::DeleteInstance();
    }
    ~TConfigTeste()
    {
        TConfigIni::DeleteInstance();
        SetConfigFileName(QString());
        qunsetenv("KELMORA_HOME");
    }
    QString Pasta() const { return m_pasta.path(); }
    QString Arquivo(const QString &nome) const { return m_pasta.filePath(nome); }
    TMiniImpressora *Mini() const { return TConfigIni::GetInstance()->MiniImpressora(); }

private:
    QTemporaryDir m_pasta;
};
