// A pseudo-terminal in raw mode standing in for a device's serial line or a printer's character
// device: the code under test opens the slave side's path, the test reads and writes the bytes
// on the master side.
#pragma once

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class PtyTeste
{
public:
    PtyTeste()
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
    }
    ~PtyTeste()
    {
        if (m_escravo >= 0) {
            ::close(m_escravo);
        }
        if (m_mestre >= 0) {
            ::close(m_mestre);
        }
    }
    bool Valido() const { return m_mestre >= 0; }
    QString Caminho() const { return m_caminho; }
    // The master side, for a stand-in that answers the code under test.
    int Mestre() const { return m_mestre; }
    // Writes the bytes on the master side, as the device sends them.
    bool Escrever(const QByteArray &dados)
    {
        qsizetype feito = 0;
        while (feito < dados.size()) {
            const ssize_t n = ::write(m_mestre, dados.constData() + feito, size_t(dados.size() - feito));
            if (n <= 0) {
                return false;
            }
            feito += n;
        }
        return true;
    }
    QByteArray Ler()
    {
        QByteArray b;
        char buf[4096];
        pollfd p{m_mestre, POLLIN, 0};
        while (::poll(&p, 1, 200) > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(m_mestre, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            b.append(buf, n);
        }
        return b;
    }

private:
    int m_mestre = -1;
    int m_escravo = -1;
    QString m_caminho;
};
