#include "sales/UBalanca.h"

#include "core/Exception.h"
#include "core/UConfig.h"
#include "devices/UPortaDispositivo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSerialPort>
#include <QThread>
#include <QTimer>
#include <QVariant>

namespace {

constexpr char UBalanca_ENQ = 0x05;
constexpr char UBalanca_STX = 0x02;
constexpr char UBalanca_ETX = 0x03;
// The longest field a frame carries; anything longer before its ETX is not a frame.
constexpr int UBalanca_CampoMaximo = 6;
constexpr int UBalanca_CampoMinimo = 5;
// How often a monitored scale is asked.
constexpr int UBalanca_IntervaloMonitor = 500;
constexpr int UBalanca_TempoEscrita = 1000;

std::unique_ptr<TBalancaACBr> &UBalanca_Instancia()
{
    static std::unique_ptr<TBalancaACBr> instancia;
    return instancia;
}

void UBalanca_Liberar()
{
    TBalancaACBr::DeleteInstance();
}

// The serial device a setting names: "COMn" is the workstation's n-th serial port, an absolute
// path must be a serial line of this computer; nothing else is opened.
QString UBalanca_Caminho(const QString &porta)
{
    const QString texto = porta.trimmed();
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = com.match(texto); m.hasMatch()) {
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    }
    if (texto.startsWith(QLatin1Char('/'))) {
        if (TipoDispositivo(texto) != TTipoDispositivo::Serial) {
            throw Exception(QStringLiteral("A porta %1 não é uma porta serial deste computador.").arg(porta));
        }
        return texto;
    }
    throw Exception(QStringLiteral("Porta inválida: %1").arg(porta));
}

bool UBalanca_Repetido(const QByteArray &campo, char c)
{
    for (char x : campo) {
        if (x != c) {
            return false;
        }
    }
    return true;
}

} // namespace

Currency InterpretarCampoBalanca(TModeloBalanca modelo, const QByteArray &campo)
{
    if (modelo != mbFilizola && modelo != mbToledo) {
        return CodigoBalanca::SemComunicacao;
    }
    if (campo.size() < UBalanca_CampoMinimo || campo.size() > UBalanca_CampoMaximo) {
        return CodigoBalanca::SemComunicacao;
    }
    if (UBalanca_Repetido(campo, 'I')) {
        return CodigoBalanca::Instavel;
    }
    if (UBalanca_Repetido(campo, 'N')) {
        return CodigoBalanca::Negativo;
    }
    if (UBalanca_Repetido(campo, 'S')) {
        return CodigoBalanca::SobrePeso;
    }
    // Digits and at most one separator, nothing else.
    int separadores = 0;
    int posicao = -1;
    for (int i = 0; i < campo.size(); ++i) {
        const char c = campo.at(i);
        if (c == '.' || c == ',') {
            ++separadores;
            posicao = i;
        } else if (c < '0' || c > '9') {
            return CodigoBalanca::SemComunicacao;
        }
    }
    if (separadores > 1 || posicao == 0 || posicao == campo.size() - 1) {
        return CodigoBalanca::SemComunicacao;
    }
    QByteArray inteira = posicao < 0 ? campo : campo.left(posicao);
    QByteArray decimais = posicao < 0 ? QByteArray() : campo.mid(posicao + 1);
    if (posicao < 0) {
        // Grams: the last three digits are the decimals of the kilogram.
        decimais = inteira.right(3);
        inteira.chop(3);
    }
    if (decimais.size() > 4) {
        return CodigoBalanca::SemComunicacao;
    }
    const qint64 kg = inteira.isEmpty() ? 0 : inteira.toLongLong();
    qint64 fracao = decimais.isEmpty() ? 0 : decimais.toLongLong();
    for (qsizetype i = decimais.size(); i < 4; ++i) {
        fracao *= 10;
    }
    return Currency::fromRaw(kg * Currency::Scale + fracao);
}

// Device ----------------------------------------------------------------------------------------

TDispositivoBalanca::TDispositivoBalanca(QObject *parent) : QObject(parent)
{
    m_monitor = new QTimer(this);
    m_monitor->setInterval(UBalanca_IntervaloMonitor);
    connect(m_monitor, &QTimer::timeout, this, [this] {
        try {
            pedir();
        } catch (const std::exception &) {
            // A request that cannot be written now is asked again at the next tick.
        }
    });
}

TDispositivoBalanca::~TDispositivoBalanca()
{
    Desativar();
}

bool TDispositivoBalanca::Ativo() const
{
    return m_porta && m_porta->isOpen();
}

void TDispositivoBalanca::Ativar()
{
    if (Ativo()) {
        return;
    }
    if (Modelo != mbFilizola && Modelo != mbToledo) {
        throw Exception(QStringLiteral("Modelo de balança não suportado: %1.").arg(Modelo));
    }
    const QString caminho = UBalanca_Caminho(Porta);
    auto porta = std::make_unique<QSerialPort>();
    porta->setPortName(caminho);
    if (!porta->open(QIODevice::ReadWrite)) {
        throw Exception(QStringLiteral("Não foi possível abrir a porta %1: %2").arg(caminho, porta->errorString()));
    }
    QSerialPort::Parity paridade = QSerialPort::NoParity;
    switch (Parity) {
    case 1:
        paridade = QSerialPort::OddParity;
        break;
    case 2:
        paridade = QSerialPort::EvenParity;
        break;
    case 3:
        paridade = QSerialPort::MarkParity;
        break;
    case 4:
        paridade = QSerialPort::SpaceParity;
        break;
    default:
        break;
    }
    const QSerialPort::StopBits parada = Stop == 2   ? QSerialPort::TwoStop
                                         : Stop == 1 ? QSerialPort::OneAndHalfStop
                                                     : QSerialPort::OneStop;
    const QSerialPort::FlowControl fluxo = HandShake == 1   ? QSerialPort::SoftwareControl
                                           : HandShake == 2 ? QSerialPort::HardwareControl
                                                            : QSerialPort::NoFlowControl;
    if (Data < 5 || Data > 8 || !porta->setBaudRate(Baud) ||
        !porta->setDataBits(static_cast<QSerialPort::DataBits>(Data)) || !porta->setParity(paridade) ||
        !porta->setStopBits(parada) || !porta->setFlowControl(fluxo)) {
        throw Exception(
            QStringLiteral("Não foi possível configurar a porta %1: %2").arg(caminho, porta->errorString()));
    }
    if (HandShake == 3) {
        // DTR/DSR: the line is raised for the scale; lines without modem signals refuse it.
        porta->setDataTerminalReady(true);
        porta->clearError();
    }
    m_entrada.clear();
    connect(porta.get(), &QSerialPort::readyRead, this, [this] { processarEntrada(); });
    m_porta = std::move(porta);
    if (MonitorarBalanca) {
        m_monitor->start();
    }
}

void TDispositivoBalanca::Desativar()
{
    m_monitor->stop();
    if (m_porta) {
        m_porta->disconnect(this);
        m_porta->close();
        m_porta.reset();
    }
    m_entrada.clear();
}

void TDispositivoBalanca::pedir()
{
    if (!Ativo()) {
        return;
    }
    if (m_porta->write(QByteArray(1, UBalanca_ENQ)) != 1 || !m_porta->waitForBytesWritten(UBalanca_TempoEscrita)) {
        const QString erro = m_porta->errorString();
        m_porta->clearError();
        throw Exception(QStringLiteral("Erro ao enviar para a porta %1: %2").arg(m_porta->portName(), erro));
    }
}

void TDispositivoBalanca::LePeso(int timeOutMs)
{
    if (!Ativo()) {
        throw Exception(QStringLiteral("A balança não está conectada."));
    }
    // What came before the request (a late answer to an earlier one) is not this reading.
    m_porta->clear(QSerialPort::Input);
    m_porta->readAll();
    m_entrada.clear();
    const int antes = m_quadros;
    pedir();
    const QDeadlineTimer prazo(timeOutMs);
    while (m_quadros == antes && !prazo.hasExpired()) {
        if (!m_porta->waitForReadyRead(int(qMax<qint64>(1, prazo.remainingTime())))) {
            m_porta->clearError();
            break;
        }
        processarEntrada();
    }
    if (m_quadros == antes) {
        // Silence or a frame cut short: the frame begun is dropped with the reading.
        m_entrada.clear();
        ++m_quadros;
        emit leitura(CodigoBalanca::SemComunicacao);
    }
}

void TDispositivoBalanca::processarEntrada()
{
    if (!Ativo()) {
        return;
    }
    m_entrada += m_porta->readAll();
    for (;;) {
        const qsizetype inicio = m_entrada.indexOf(UBalanca_STX);
        if (inicio < 0) {
            m_entrada.clear();
            return;
        }
        m_entrada.remove(0, inicio);
        // A later STX before the ETX starts a new frame: the one before it was cut short.
        qsizetype fim = -1;
        qsizetype novoInicio = -1;
        for (qsizetype i = 1; i < m_entrada.size(); ++i) {
            if (m_entrada.at(i) == UBalanca_ETX) {
                fim = i;
                break;
            }
            if (m_entrada.at(i) == UBalanca_STX) {
                novoInicio = i;
                break;
            }
        }
        if (novoInicio > 0) {
            m_entrada.remove(0, novoInicio);
            continue;
        }
        if (fim < 0) {
            if (m_entrada.size() > UBalanca_CampoMaximo + 1) {
                // No ETX where one must be: garbled.
                m_entrada.remove(0, 1);
                ++m_quadros;
                emit leitura(CodigoBalanca::SemComunicacao);
                continue;
            }
            return; // the rest of the frame is still on its way
        }
        const QByteArray campo = m_entrada.mid(1, fim - 1);
        m_entrada.remove(0, fim + 1);
        ++m_quadros;
        emit leitura(InterpretarCampoBalanca(TModeloBalanca(Modelo), campo));
    }
}

// Reader ----------------------------------------------------------------------------------------

TBalancaACBr::TBalancaACBr()
{
    throw Exception(QStringLiteral("Para obter um TBalancaACBr invoque o método GetIntance"));
}

TBalancaACBr::TBalancaACBr(Privado)
{
    m_dispositivo = new TDispositivoBalanca(this);
    connect(m_dispositivo, &TDispositivoBalanca::leitura, this, &TBalancaACBr::RegistrarLeitura);
}

TBalancaACBr::~TBalancaACBr() = default;

TBalancaACBr *TBalancaACBr::GetInstance(bool Limpar)
{
    try {
        auto &instancia = UBalanca_Instancia();
        if (!instancia) {
            instancia.reset(new TBalancaACBr(Privado{}));
            // Closed before the application object goes, with the port it may hold.
            if (QCoreApplication::instance()) {
                qAddPostRoutine(UBalanca_Liberar);
            }
        }
        if (Limpar) {
            instancia->configurar(*TConfigIni::GetInstance()->Balanca());
        }
        return instancia.get();
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("TBalancaACBr.GetInstance: ") + QString::fromUtf8(e.what()));
    }
}

void TBalancaACBr::DeleteInstance()
{
    UBalanca_Instancia().reset();
}

void TBalancaACBr::configurar(const TBalanca &cfg)
{
    if (m_dispositivo->Ativo()) {
        m_dispositivo->Desativar();
    }
    m_dispositivo->Modelo = int(cfg.Modelo());
    m_dispositivo->Porta = cfg.Porta();
    m_dispositivo->Baud = cfg.Baud();
    m_dispositivo->Data = cfg.Data();
    m_dispositivo->Parity = int(cfg.Parity());
    m_dispositivo->Stop = int(cfg.Stop());
    m_dispositivo->HandShake = int(cfg.HandShake());
    m_dispositivo->MonitorarBalanca = true;
    m_peso = Currency();
}

void TBalancaACBr::Conectar()
{
    try {
        if (m_dispositivo->Modelo == mbNenhum) {
            m_peso = Currency();
            return;
        }
        if (m_dispositivo->Ativo()) {
            m_dispositivo->Desativar();
        }
        m_dispositivo->Ativar();
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("TBalancaACBr.Conectar: ") + QString::fromUtf8(e.what()));
    }
}

void TBalancaACBr::Desconectar()
{
    m_dispositivo->Desativar();
}

void TBalancaACBr::LerPeso()
{
    try {
        m_dispositivo->LePeso(TempoLeituraMs);
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("TBalancaACBr.LerPeso: ") + QString::fromUtf8(e.what()));
    }
}

TTipoSituacao TBalancaACBr::GetSituacao() const
{
    if (m_dispositivo->Modelo == mbNenhum) {
        return tsNaoConfigurado;
    }
    if (m_peso > Currency()) {
        return tsOk;
    }
    // The whole kilograms, truncated towards zero.
    switch (m_peso.raw() / Currency::Scale) {
    case 0:
        return tsSemProduto;
    case -1:
        return tsPesoInstavel;
    case -2:
        return tsPesoNegativo;
    case -10:
        return tsSobrePeso;
    default:
        return tsSemComunicacao;
    }
}

QString TBalancaACBr::Mensagem(TTipoSituacao situacao)
{
    switch (situacao) {
    case tsNaoConfigurado:
        return QStringLiteral("Balança não configurada.");
    case tsOk:
        return QStringLiteral("Leitura Ok.");
    case tsSemProduto:
        return QStringLiteral("Coloque o produto sobre a Balança.");
    case tsPesoInstavel:
        return QStringLiteral("Peso Instável.");
    case tsPesoNegativo:
        return QStringLiteral("Peso Negativo.");
    case tsSobrePeso:
        return QStringLiteral("Sobrepeso.");
    case tsSemComunicacao:
        break;
    }
    return QStringLiteral("Sem comunicação com a Balança.");
}

QString TBalancaACBr::GetMensagem() const
{
    return Mensagem(GetSituacao());
}

QString TBalancaACBr::TextoPeso(const Currency &peso)
{
    return peso.toPlain(QLatin1Char(','));
}

void TBalancaACBr::RegistrarLeitura(const Currency &peso)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, peso] { RegistrarLeitura(peso); }, Qt::QueuedConnection);
        return;
    }
    m_peso = peso;
    const TTipoSituacao situacao = GetSituacao();
    if (m_edit) {
        m_edit->setProperty("text", situacao == tsOk ? TextoPeso(m_peso) : QStringLiteral("0"));
    }
    if (m_label) {
        m_label->setProperty("visible", situacao != tsOk);
        m_label->setProperty("text", Mensagem(situacao));
    }
}
