// What the label tests share: a pseudo-terminal standing for the label printer's character
// device (the test reads on the master side what the printer would receive), and the label
// settings and products of the examples.
#pragma once

#include "core/Exception.h"
#include "stock/uEtiqueta.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include "ImpressaoQt.h"

namespace EtiquetaTeste {

// A pty pair in raw mode; a thread drains the master side while the test prints.
class Pty
{
public:
    Pty()
    {
        char nome[256] = {};
        if (openpty(&m_mestre, &m_escravo, nome, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed";
            return;
        }
        termios t{};
        tcgetattr(m_escravo, &t);
        cfmakeraw(&t);
        tcsetattr(m_escravo, TCSANOW, &t);
        m_caminho = QString::fromLocal8Bit(nome);
        m_leitor = std::thread([this] { ler(); });
    }
    ~Pty()
    {
        m_parar = true;
        if (m_leitor.joinable()) {
            m_leitor.join();
        }
        if (m_escravo >= 0) {
            close(m_escravo);
        }
        if (m_mestre >= 0) {
            close(m_mestre);
        }
    }
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    // The slave's device path: the port the printer layer is given.
    QString Caminho() const { return m_caminho; }

    // What arrived so far, once nothing more has come for a moment; and cleared.
    QByteArray Lidos()
    {
        for (int vazio = 0; vazio < 5;) {
            const qsizetype antes = tamanho();
            usleep(20000);
            vazio = tamanho() == antes ? vazio + 1 : 0;
        }
        std::lock_guard<std::mutex> l(m_mutex);
        QByteArray r = m_lidos;
        m_lidos.clear();
        return r;
    }

private:
    qsizetype tamanho()
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_lidos.size();
    }
    void ler()
    {
        char buf[4096];
        while (!m_parar) {
            pollfd p{m_mestre, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) {
                continue;
            }
            const ssize_t n = read(m_mestre, buf, sizeof buf);
            if (n > 0) {
                std::lock_guard<std::mutex> l(m_mutex);
                m_lidos.append(buf, n);
            }
        }
    }

    int m_mestre = -1;
    int m_escravo = -1;
    QString m_caminho;
    std::thread m_leitor;
    std::atomic<bool> m_parar{false};
    std::mutex m_mutex;
    QByteArray m_lidos;
};

// The example run: column 2 of 3 of the issue, 203 dpi.
inline void Configurar(TImprimeEtiqueta &imp, TTipoEtiqueta tipo, int colunas)
{
    TConfigEtq &c = imp.ConfigEtq();
    c.Tipo = tipo;
    c.QtdeCol = colunas;
    c.Borda = 4;
    c.MrgEsquerda = 1;
    c.Intervalo = 3;
    c.Largura = 30;
    c.Altura = 20;
    c.MrgSuperior = 1;
    c.Empresa = QStringLiteral("PET SHOP AMIGO FIEL DO BAIRRO");
    c.Telefone = QStringLiteral("(11) 5555-0101");
    imp.SetAvanco(600);
    imp.SetTemperatura(10);
    imp.SetDPI(dpi203);
}

// A product with a name of 60 characters and a valid EAN-13.
inline std::shared_ptr<TEtiqueta> Produto(qint32 id = 42, qint16 qtde = 1)
{
    auto e = std::make_shared<TEtiqueta>();
    e->ID = id;
    e->Nome = QStringLiteral("RACAO PREMIUM CAES ADULTOS RACAS GRANDES SABOR CARNE 15KG XY");
    e->CodBarras = QStringLiteral("7891234567895");
    e->Referencia = QStringLiteral("RP-1 REFERENCIA DO FORNECEDOR 12345 LINHA PREMIUM");
    e->Descricao = QStringLiteral("ALIMENTO COMPLETO");
    e->Localizacao = QStringLiteral("CORREDOR 3");
    e->ValVenda = Currency::fromSql(QStringLiteral("12.5"));
    e->Qtde = qtde;
    return e;
}

} // namespace EtiquetaTeste

namespace EtiquetaTeste {

// The run printed on the pty's port: the bytes the printer received, as command lines
// (split at the line end of the language).
inline QStringList Linhas(const QByteArray &bytes, char fim, char antesDoFim = 0)
{
    QStringList l;
    for (const QByteArray &b : bytes.split(fim)) {
        QByteArray t = b;
        if (antesDoFim && t.endsWith(antesDoFim)) {
            t.chop(1);
        }
        l << QString::fromLatin1(t).replace(QLatin1Char('\x02'), QStringLiteral("<STX>"));
    }
    return l;
}

inline QByteArray ImprimirNaPty(TImprimeEtiqueta &imp, Pty &pty)
{
    imp.SetPorta(pty.Caminho());
    TReturnBoolean r;
    imp.Imprimir(r);
    EXPECT_FALSE(r.HasError);
    return pty.Lidos();
}

} // namespace EtiquetaTeste

namespace EtiquetaTeste {

// A one-column clothing run stops at its first label: nothing reaches the printer.
template <class TImpressora> void RoupaUmaColunaNaoImplementada()
{
    Pty pty;
    TImpressora imp;
    Configurar(imp, Roupa, 1);
    imp.LstEtiquetas() << Produto();
    imp.SetPorta(pty.Caminho());
    TReturnBoolean r;
    try {
        imp.Imprimir(r);
        ADD_FAILURE() << "printed";
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("Não implementado"), e.message());
    }
    EXPECT_TRUE(pty.Lidos().isEmpty());
}

// A port that names no printer target (a regular file, a folder, a missing path, none) is
// refused, and the file is left as it was.
template <class TImpressora> void PortaQueNaoEDispositivo()
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("impressora"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("dados do usuario");
    }
    TImpressora imp;
    Configurar(imp, Simples, 3);
    imp.LstEtiquetas() << Produto();
    TReturnBoolean r;
    for (const QString &porta : {arquivo, QStringLiteral("/tmp"), QStringLiteral("/nonexistent/printer"), QString(),
                                 QStringLiteral("fila;rm -rf")}) {
        imp.SetPorta(porta);
        EXPECT_THROW(imp.Imprimir(r), Exception) << porta.toStdString();
        EXPECT_FALSE(imp.ETQ().Ativo());
    }
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("dados do usuario"), f.readAll());
}

// A CUPS queue takes the job through "lp -d QUEUE -o raw" (a stand-in lp first on PATH
// records its arguments and input); the bytes are those a device would get.
template <class TImpressora> void FilaCups()
{
    QTemporaryDir dir;
    const QByteArray path = qgetenv("PATH");
    const QString lp = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../core/lp");
    qputenv("PATH", QFile::encodeName(lp) + ':' + path);
    qputenv("KELMORA_LP_SAIDA", QFile::encodeName(dir.path()));
    Pty pty;
    QByteArray porDispositivo;
    for (const QString &porta : {QStringLiteral("ARGOX"), pty.Caminho()}) {
        TImpressora imp;
        Configurar(imp, Simples, 3);
        imp.LstEtiquetas() << Produto();
        imp.SetPorta(porta);
        TReturnBoolean r;
        imp.Imprimir(r);
        EXPECT_FALSE(r.HasError);
    }
    porDispositivo = pty.Lidos();
    qputenv("PATH", path);
    qunsetenv("KELMORA_LP_SAIDA");
    QFile args(dir.filePath(QStringLiteral("args")));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("-d\nARGOX\n-o\nraw\n"), args.readAll());
    QFile entrada(dir.filePath(QStringLiteral("stdin")));
    ASSERT_TRUE(entrada.open(QIODevice::ReadOnly));
    EXPECT_EQ(porDispositivo, entrada.readAll());
    EXPECT_FALSE(porDispositivo.isEmpty());
}

} // namespace EtiquetaTeste
