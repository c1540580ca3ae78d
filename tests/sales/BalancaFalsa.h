// A fake scale on the master side of a pseudo-terminal: the reader under test opens the slave
// side's path (the scale's Porta); each request (ENQ) the fake receives is answered with the next
// answer of its table (an empty answer is silence), or with its standing reading when the table
// is empty, and the test can stream frames unasked. It
// answers from a thread of its own, since the reader waits for its answer on the test's thread.
#pragma once

#include "PtyTeste.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

class BalancaFalsa
{
public:
    BalancaFalsa()
    {
        m_thread = std::thread([this] { rodar(); });
    }
    ~BalancaFalsa()
    {
        m_parar = true;
        m_thread.join();
    }
    BalancaFalsa(const BalancaFalsa &) = delete;
    BalancaFalsa &operator=(const BalancaFalsa &) = delete;

    bool Valida() const { return m_pty.Valido(); }
    QString Porta() const { return m_pty.Caminho(); }

    // The answer to the next request (raw bytes, frame delimiters included; empty: silence),
    // sent `atrasoMs` milliseconds after the request (a scale that answers late).
    void Responder(const QByteArray &resposta, int atrasoMs = 0)
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_respostas.push_back({resposta, atrasoMs});
    }
    // What the scale answers to requests when no answer is queued (its standing reading; empty:
    // it stays silent).
    void SetAtual(const QByteArray &resposta)
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_atual = resposta;
    }
    // A frame STX <campo> ETX.
    static QByteArray Quadro(const QByteArray &campo) { return QByteArray(1, 0x02) + campo + QByteArray(1, 0x03); }
    // Bytes sent unasked, as a scale in continuous mode does.
    void Enviar(const QByteArray &dados) { m_pty.Escrever(dados); }
    int Pedidos() const { return m_pedidos; }

private:
    void rodar()
    {
        char buf[256];
        while (!m_parar) {
            pollfd p{m_pty.Mestre(), POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) {
                continue;
            }
            const ssize_t n = ::read(m_pty.Mestre(), buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] != 0x05) {
                    continue;
                }
                ++m_pedidos;
                Resposta resposta;
                {
                    std::lock_guard<std::mutex> l(m_mutex);
                    if (m_respostas.empty()) {
                        resposta.bytes = m_atual;
                    } else {
                        resposta = m_respostas.front();
                        m_respostas.pop_front();
                    }
                }
                if (resposta.atrasoMs > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(resposta.atrasoMs));
                }
                if (!resposta.bytes.isEmpty()) {
                    m_pty.Escrever(resposta.bytes);
                }
            }
        }
    }

    struct Resposta
    {
        QByteArray bytes;
        int atrasoMs = 0;
    };
    PtyTeste m_pty;
    std::mutex m_mutex;
    std::deque<Resposta> m_respostas;
    QByteArray m_atual;
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_pedidos{0};
    std::thread m_thread;
};
