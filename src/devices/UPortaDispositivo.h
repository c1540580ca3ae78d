// The ports a counter device is reached through: a serial port (Qt SerialPort), a printer device
// file (USB or parallel) and a network printer's raw TCP port, chosen from the port setting the
// way the settings store it ("COM1", "USB", "LPT1", a device path, or a network address).
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QSerialPort;
class QTcpSocket;

class TPortaDispositivo
{
public:
    virtual ~TPortaDispositivo() = default;
    // Raises with the reason when the device cannot be opened.
    virtual void Abrir() = 0;
    virtual void Fechar() = 0;
    virtual bool Aberta() const = 0;
    // Everything is written or an error raised.
    virtual void Escrever(const QByteArray &dados) = 0;
    // What arrives within `tempoMs` milliseconds, at most `maximo` bytes; empty when nothing did.
    virtual QByteArray Ler(int maximo, int tempoMs) = 0;
    // Drops what the device sent before (an answer to an earlier request).
    virtual void LimparEntrada() = 0;
    // The device as the user knows it (path, or host and port).
    virtual QString Descricao() const = 0;
};

// What a device path is: only serial ports and printer device files are ever opened.
enum class TTipoDispositivo { Nenhum, Serial, Impressora };
TTipoDispositivo TipoDispositivo(const QString &caminho);

// Serial parameters as the settings write them: "BAUD=38400 DATA=8 PARITY=N STOP=1
// HANDSHAKE=DTR/DSR" (any of them, in any order; missing ones keep 9600 8N1 without handshake).
struct TParametrosSerial
{
    enum class THandshake { Nenhum, DtrDsr, RtsCts, XonXoff };
    int Baud = 9600;
    int DataBits = 8;
    char Paridade = 'N';
    int StopBits = 1;
    THandshake Handshake = THandshake::Nenhum;
};
// Raises on a value it does not know.
TParametrosSerial LerParametrosSerial(const QString &parametros);

// A network address "host", "host:porta" or "tcp:host:porta" (host a name, an IPv4 address or an
// IPv6 address in brackets); false for anything else. The port defaults to `portaPadrao`.
bool EnderecoDeRede(const QString &texto, QString *host = nullptr, quint16 *porta = nullptr,
                    quint16 portaPadrao = 9100);

// The port a setting names, not yet opened: "COMn" is the workstation's n-th serial port
// (/dev/ttyS<n-1>), "USB" the first USB printer, "LPTn" the n-th parallel printer, an absolute
// path a serial or printer device, and a network address the printer's raw port (9100 unless
// given). Raises for anything else, so that nothing else is ever opened.
std::unique_ptr<TPortaDispositivo> CriarPortaDispositivo(const QString &porta, const QString &parametros);

class TPortaSerial : public TPortaDispositivo
{
public:
    TPortaSerial(QString caminho, const TParametrosSerial &parametros);
    ~TPortaSerial() override;
    void Abrir() override;
    void Fechar() override;
    bool Aberta() const override;
    void Escrever(const QByteArray &dados) override;
    QByteArray Ler(int maximo, int tempoMs) override;
    void LimparEntrada() override;
    QString Descricao() const override { return m_caminho; }
    const TParametrosSerial &Parametros() const { return m_parametros; }

private:
    QString m_caminho;
    TParametrosSerial m_parametros;
    std::unique_ptr<QSerialPort> m_porta;
};

// A printer device file (/dev/usb/lp0, /dev/lp0): written and, where the printer answers, read.
class TPortaArquivo : public TPortaDispositivo
{
public:
    explicit TPortaArquivo(QString caminho);
    ~TPortaArquivo() override;
    void Abrir() override;
    void Fechar() override;
    bool Aberta() const override { return m_fd >= 0; }
    void Escrever(const QByteArray &dados) override;
    QByteArray Ler(int maximo, int tempoMs) override;
    void LimparEntrada() override;
    QString Descricao() const override { return m_caminho; }

private:
    QString m_caminho;
    int m_fd = -1;
};

class TPortaRede : public TPortaDispositivo
{
public:
    TPortaRede(QString host, quint16 porta);
    ~TPortaRede() override;
    void Abrir() override;
    void Fechar() override;
    bool Aberta() const override;
    void Escrever(const QByteArray &dados) override;
    QByteArray Ler(int maximo, int tempoMs) override;
    void LimparEntrada() override;
    QString Descricao() const override;

private:
    QString m_host;
    quint16 m_portaRede;
    std::unique_ptr<QTcpSocket> m_socket;
};
