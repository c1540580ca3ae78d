#include "devices/UPortaDispositivo.h"

#include "core/Exception.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSerialPort>
#include <QStringList>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr int UPortaDispositivo_TempoEscrita = 10000;
constexpr int UPortaDispositivo_TempoConexao = 5000;

QString UPortaDispositivo_Erro()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool UPortaDispositivo_NomeDeHost(const QString &host)
{
    if (host.isEmpty() || host.size() > 253) {
        return false;
    }
    static const QRegularExpression rotulo(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    const QStringList partes = host.split(QLatin1Char('.'));
    for (const QString &p : partes) {
        if (!rotulo.match(p).hasMatch()) {
            return false;
        }
    }
    // A dotted text of digits alone must be a whole IPv4 address.
    static const QRegularExpression numerico(QStringLiteral("^[0-9.]+$"));
    if (numerico.match(host).hasMatch()) {
        QHostAddress endereco;
        return partes.size() == 4 && endereco.setAddress(host) && endereco.protocol() == QAbstractSocket::IPv4Protocol;
    }
    return true;
}

} // namespace

TTipoDispositivo TipoDispositivo(const QString &caminho)
{
    if (!caminho.startsWith(QLatin1Char('/'))) {
        return TTipoDispositivo::Nenhum;
    }
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        return TTipoDispositivo::Nenhum;
    }
    const unsigned maior = major(st.st_rdev);
    const unsigned menor = minor(st.st_rdev);
    // Parallel printers (lp) and USB printers (usb/lp0 to lp15).
    if (maior == 6 || (maior == 180 && menor < 16)) {
        return TTipoDispositivo::Impressora;
    }
    // Serial lines: on-board ports (ttyS, past the virtual consoles), pseudo-terminals, USB modems
    // (ttyACM), USB serial adapters (ttyUSB) and the serial ports of embedded boards.
    if ((maior == 4 && menor >= 64) || (maior >= 136 && maior <= 143) || maior == 166 || maior == 188 || maior == 204) {
        return TTipoDispositivo::Serial;
    }
    return TTipoDispositivo::Nenhum;
}

TParametrosSerial LerParametrosSerial(const QString &parametros)
{
    TParametrosSerial p;
    const QStringList itens = parametros.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &item : itens) {
        const qsizetype igual = item.indexOf(QLatin1Char('='));
        const QString chave = item.left(igual).trimmed().toUpper();
        const QString valor = igual < 0 ? QString() : item.mid(igual + 1).trimmed().toUpper();
        bool ok = false;
        if (chave == QLatin1String("BAUD")) {
            p.Baud = valor.toInt(&ok);
            ok = ok && p.Baud > 0;
        } else if (chave == QLatin1String("DATA")) {
            p.DataBits = valor.toInt(&ok);
            ok = ok && p.DataBits >= 5 && p.DataBits <= 8;
        } else if (chave == QLatin1String("PARITY")) {
            ok = valor.size() == 1 && QStringLiteral("NOEMS").contains(valor);
            if (ok) {
                p.Paridade = valor.at(0).toLatin1();
            }
        } else if (chave == QLatin1String("STOP")) {
            p.StopBits = valor == QLatin1String("1.5") ? 3 : valor.toInt(&ok);
            ok = valor == QLatin1String("1.5") || (ok && (p.StopBits == 1 || p.StopBits == 2));
        } else if (chave == QLatin1String("HANDSHAKE")) {
            ok = true;
            if (valor == QLatin1String("DTR/DSR")) {
                p.Handshake = TParametrosSerial::THandshake::DtrDsr;
            } else if (valor == QLatin1String("RTS/CTS")) {
                p.Handshake = TParametrosSerial::THandshake::RtsCts;
            } else if (valor == QLatin1String("XON/XOFF")) {
                p.Handshake = TParametrosSerial::THandshake::XonXoff;
            } else if (valor == QLatin1String("NENHUM") || valor == QLatin1String("NONE") || valor.isEmpty()) {
                p.Handshake = TParametrosSerial::THandshake::Nenhum;
            } else {
                ok = false;
            }
        }
        if (!ok) {
            throw Exception(QStringLiteral("Parâmetro de porta serial inválido: %1").arg(item));
        }
    }
    return p;
}

bool EnderecoDeRede(const QString &texto, QString *host, quint16 *porta, quint16 portaPadrao)
{
    QString resto = texto.trimmed();
    if (resto.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) {
        resto = resto.mid(4);
    }
    QString nome;
    QString numero;
    if (resto.startsWith(QLatin1Char('['))) {
        const qsizetype fim = resto.indexOf(QLatin1Char(']'));
        if (fim < 0) {
            return false;
        }
        nome = resto.mid(1, fim - 1);
        const QString depois = resto.mid(fim + 1);
        if (!depois.isEmpty()) {
            if (!depois.startsWith(QLatin1Char(':'))) {
                return false;
            }
            numero = depois.mid(1);
        }
        QHostAddress endereco;
        if (!endereco.setAddress(nome) || endereco.protocol() != QAbstractSocket::IPv6Protocol) {
            return false;
        }
    } else {
        const qsizetype doisPontos = resto.indexOf(QLatin1Char(':'));
        nome = doisPontos < 0 ? resto : resto.left(doisPontos);
        if (doisPontos >= 0) {
            numero = resto.mid(doisPontos + 1);
        }
        if (!UPortaDispositivo_NomeDeHost(nome)) {
            return false;
        }
    }
    quint16 valorPorta = portaPadrao;
    if (!numero.isNull()) {
        static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,5}$"));
        bool ok = false;
        const int n = numero.toInt(&ok);
        if (!digitos.match(numero).hasMatch() || !ok || n < 1 || n > 65535) {
            return false;
        }
        valorPorta = quint16(n);
    }
    if (host) {
        *host = nome;
    }
    if (porta) {
        *porta = valorPorta;
    }
    return true;
}

std::unique_ptr<TPortaDispositivo> CriarPortaDispositivo(const QString &porta, const QString &parametros)
{
    const QString texto = porta.trimmed();
    static const QRegularExpression com(QStringLiteral("^COM([0-9]{1,3})$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lpt(QStringLiteral("^LPT([1-9])$"), QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = com.match(texto); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        if (n < 1) {
            throw Exception(QStringLiteral("Porta inválida: %1").arg(porta));
        }
        return std::make_unique<TPortaSerial>(QStringLiteral("/dev/ttyS%1").arg(n - 1),
                                              LerParametrosSerial(parametros));
    }
    if (texto.compare(QLatin1String("USB"), Qt::CaseInsensitive) == 0) {
        return std::make_unique<TPortaArquivo>(QStringLiteral("/dev/usb/lp0"));
    }
    if (const QRegularExpressionMatch m = lpt.match(texto); m.hasMatch()) {
        return std::make_unique<TPortaArquivo>(QStringLiteral("/dev/lp%1").arg(m.captured(1).toInt() - 1));
    }
    if (texto.contains(QLatin1Char('/'))) {
        switch (TipoDispositivo(texto)) {
        case TTipoDispositivo::Serial:
            return std::make_unique<TPortaSerial>(texto, LerParametrosSerial(parametros));
        case TTipoDispositivo::Impressora:
            return std::make_unique<TPortaArquivo>(texto);
        case TTipoDispositivo::Nenhum:
            break;
        }
        throw Exception(
            QStringLiteral("A porta %1 não é uma porta serial nem uma impressora deste computador.").arg(porta));
    }
    QString host;
    quint16 numero = 0;
    if (EnderecoDeRede(texto, &host, &numero)) {
        return std::make_unique<TPortaRede>(host, numero);
    }
    throw Exception(QStringLiteral("Porta inválida: %1").arg(porta));
}

// Serial port -----------------------------------------------------------------------------------

TPortaSerial::TPortaSerial(QString caminho, const TParametrosSerial &parametros)
    : m_caminho(std::move(caminho)), m_parametros(parametros)
{
}

TPortaSerial::~TPortaSerial()
{
    Fechar();
}

void TPortaSerial::Abrir()
{
    if (Aberta()) {
        return;
    }
    auto porta = std::make_unique<QSerialPort>();
    porta->setPortName(m_caminho);
    if (!porta->open(QIODevice::ReadWrite)) {
        throw Exception(QStringLiteral("Não foi possível abrir a porta %1: %2").arg(m_caminho, porta->errorString()));
    }
    QSerialPort::Parity paridade = QSerialPort::NoParity;
    switch (m_parametros.Paridade) {
    case 'O':
        paridade = QSerialPort::OddParity;
        break;
    case 'E':
        paridade = QSerialPort::EvenParity;
        break;
    case 'M':
        paridade = QSerialPort::MarkParity;
        break;
    case 'S':
        paridade = QSerialPort::SpaceParity;
        break;
    default:
        break;
    }
    const bool ok =
        porta->setBaudRate(m_parametros.Baud) &&
        porta->setDataBits(static_cast<QSerialPort::DataBits>(m_parametros.DataBits)) && porta->setParity(paridade) &&
        porta->setStopBits(m_parametros.StopBits == 2   ? QSerialPort::TwoStop
                           : m_parametros.StopBits == 3 ? QSerialPort::OneAndHalfStop
                                                        : QSerialPort::OneStop) &&
        porta->setFlowControl(
            m_parametros.Handshake == TParametrosSerial::THandshake::RtsCts    ? QSerialPort::HardwareControl
            : m_parametros.Handshake == TParametrosSerial::THandshake::XonXoff ? QSerialPort::SoftwareControl
                                                                               : QSerialPort::NoFlowControl);
    if (!ok) {
        throw Exception(
            QStringLiteral("Não foi possível configurar a porta %1: %2").arg(m_caminho, porta->errorString()));
    }
    // DTR/DSR: the printer holds DSR while it can take data; the line is raised for it. Lines
    // without modem signals (a pseudo-terminal) refuse the request, which changes nothing there.
    if (m_parametros.Handshake == TParametrosSerial::THandshake::DtrDsr) {
        porta->setDataTerminalReady(true);
        porta->clearError();
    }
    m_porta = std::move(porta);
}

void TPortaSerial::Fechar()
{
    if (m_porta) {
        m_porta->close();
        m_porta.reset();
    }
}

bool TPortaSerial::Aberta() const
{
    return m_porta && m_porta->isOpen();
}

void TPortaSerial::Escrever(const QByteArray &dados)
{
    if (!Aberta()) {
        throw Exception(QStringLiteral("A porta %1 não está aberta.").arg(m_caminho));
    }
    if (m_porta->write(dados) != dados.size()) {
        throw Exception(QStringLiteral("Erro ao enviar para a porta %1: %2").arg(m_caminho, m_porta->errorString()));
    }
    while (m_porta->bytesToWrite() > 0) {
        if (!m_porta->waitForBytesWritten(UPortaDispositivo_TempoEscrita)) {
            throw Exception(
                QStringLiteral("Erro ao enviar para a porta %1: %2").arg(m_caminho, m_porta->errorString()));
        }
    }
}

QByteArray TPortaSerial::Ler(int maximo, int tempoMs)
{
    if (!Aberta()) {
        return {};
    }
    if (m_porta->bytesAvailable() == 0 && !m_porta->waitForReadyRead(tempoMs)) {
        m_porta->clearError();
        return {};
    }
    return m_porta->read(maximo);
}

void TPortaSerial::LimparEntrada()
{
    if (Aberta()) {
        m_porta->clear(QSerialPort::Input);
        m_porta->readAll();
    }
}

// Printer device file ---------------------------------------------------------------------------

TPortaArquivo::TPortaArquivo(QString caminho) : m_caminho(std::move(caminho)) {}

TPortaArquivo::~TPortaArquivo()
{
    Fechar();
}

void TPortaArquivo::Abrir()
{
    if (Aberta()) {
        return;
    }
    const QByteArray nome = QFile::encodeName(m_caminho);
    m_fd = ::open(nome.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0 && errno == EACCES) {
        m_fd = ::open(nome.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    if (m_fd < 0) {
        throw Exception(
            QStringLiteral("Não foi possível abrir a porta %1: %2").arg(m_caminho, UPortaDispositivo_Erro()));
    }
}

void TPortaArquivo::Fechar()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void TPortaArquivo::Escrever(const QByteArray &dados)
{
    if (!Aberta()) {
        throw Exception(QStringLiteral("A porta %1 não está aberta.").arg(m_caminho));
    }
    qsizetype enviado = 0;
    while (enviado < dados.size()) {
        const ssize_t n = ::write(m_fd, dados.constData() + enviado, size_t(dados.size() - enviado));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw Exception(
                QStringLiteral("Erro ao enviar para a porta %1: %2").arg(m_caminho, UPortaDispositivo_Erro()));
        }
        enviado += n;
    }
}

QByteArray TPortaArquivo::Ler(int maximo, int tempoMs)
{
    if (!Aberta() || maximo <= 0) {
        return {};
    }
    pollfd p{m_fd, POLLIN, 0};
    int r = 0;
    do {
        r = ::poll(&p, 1, tempoMs);
    } while (r < 0 && errno == EINTR);
    if (r <= 0 || !(p.revents & POLLIN)) {
        return {};
    }
    QByteArray dados(maximo, '\0');
    const ssize_t n = ::read(m_fd, dados.data(), size_t(maximo));
    if (n <= 0) {
        return {};
    }
    dados.resize(n);
    return dados;
}

void TPortaArquivo::LimparEntrada()
{
    while (!Ler(256, 0).isEmpty()) {
    }
}

// Network printer -------------------------------------------------------------------------------

TPortaRede::TPortaRede(QString host, quint16 porta) : m_host(std::move(host)), m_portaRede(porta) {}

TPortaRede::~TPortaRede()
{
    Fechar();
}

QString TPortaRede::Descricao() const
{
    return m_host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2").arg(m_host).arg(m_portaRede)
                                             : QStringLiteral("%1:%2").arg(m_host).arg(m_portaRede);
}

void TPortaRede::Abrir()
{
    if (Aberta()) {
        return;
    }
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(m_host, m_portaRede);
    if (!socket->waitForConnected(UPortaDispositivo_TempoConexao)) {
        throw Exception(
            QStringLiteral("Não foi possível conectar à impressora em %1: %2").arg(Descricao(), socket->errorString()));
    }
    m_socket = std::move(socket);
}

void TPortaRede::Fechar()
{
    if (m_socket) {
        if (m_socket->state() == QAbstractSocket::ConnectedState) {
            m_socket->disconnectFromHost();
            if (m_socket->state() != QAbstractSocket::UnconnectedState) {
                m_socket->waitForDisconnected(1000);
            }
        }
        m_socket.reset();
    }
}

bool TPortaRede::Aberta() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void TPortaRede::Escrever(const QByteArray &dados)
{
    if (!Aberta()) {
        throw Exception(QStringLiteral("A conexão com a impressora em %1 não está aberta.").arg(Descricao()));
    }
    if (m_socket->write(dados) != dados.size()) {
        throw Exception(
            QStringLiteral("Erro ao enviar para a impressora em %1: %2").arg(Descricao(), m_socket->errorString()));
    }
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(UPortaDispositivo_TempoEscrita)) {
            throw Exception(
                QStringLiteral("Erro ao enviar para a impressora em %1: %2").arg(Descricao(), m_socket->errorString()));
        }
    }
}

QByteArray TPortaRede::Ler(int maximo, int tempoMs)
{
    if (!Aberta()) {
        return {};
    }
    if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(tempoMs)) {
        return {};
    }
    return m_socket->read(maximo);
}

void TPortaRede::LimparEntrada()
{
    if (m_socket) {
        m_socket->readAll();
    }
}
