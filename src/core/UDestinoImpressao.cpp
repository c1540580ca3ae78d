#include "core/UDestinoImpressao.h"

#include "core/Exception.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString UDestinoImpressao_Ajuda()
{
    return QStringLiteral("Informe um dispositivo de impressora (como /dev/usb/lp0) ou o nome de uma fila de impressão.");
}

QString UDestinoImpressao_Errno()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// How long lp may take to accept a job.
constexpr int UDestinoImpressao_EsperaMs = 60000;

} // namespace

bool TDestinoImpressao::FilaValida(const QString &nome)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_.\\-]{0,126}$"));
    return re.match(nome).hasMatch();
}

TDestinoImpressao::TDestinoImpressao(const QString &porta) : m_porta(porta.trimmed())
{
    if (m_porta.isEmpty()) {
        m_erro = QStringLiteral("Informe a porta da impressora.");
        return;
    }
    if (m_porta.startsWith(QLatin1Char('/'))) {
        const QFileInfo info(m_porta);
        if (!info.exists()) {
            m_erro = QStringLiteral("A porta \"%1\" não existe. ").arg(m_porta) + UDestinoImpressao_Ajuda();
            return;
        }
        // The link's target is the one checked and opened.
        const QString alvo = info.canonicalFilePath();
        struct stat st{};
        if (alvo.isEmpty() || ::stat(QFile::encodeName(alvo).constData(), &st) != 0 || !S_ISCHR(st.st_mode)) {
            m_erro = QStringLiteral("A porta \"%1\" não é um dispositivo de impressora. ").arg(m_porta) +
                     UDestinoImpressao_Ajuda();
            return;
        }
        m_dispositivo = alvo;
        m_tipo = TTipo::Dispositivo;
        return;
    }
    if (FilaValida(m_porta)) {
        m_fila = m_porta;
        m_tipo = TTipo::Fila;
        return;
    }
    m_erro = QStringLiteral("A porta \"%1\" não é válida. ").arg(m_porta) + UDestinoImpressao_Ajuda();
}

void TDestinoImpressao::Enviar(const QByteArray &dados) const
{
    switch (m_tipo) {
    case TTipo::Invalido:
        throw Exception(m_erro);
    case TTipo::Dispositivo:
        EnviarDispositivo(dados);
        return;
    case TTipo::Fila:
        EnviarFila(dados);
        return;
    }
}

void TDestinoImpressao::EnviarPara(const QString &porta, const QByteArray &dados)
{
    TDestinoImpressao(porta).Enviar(dados);
}

void TDestinoImpressao::EnviarDispositivo(const QByteArray &dados) const
{
    // Never created nor truncated; the opened file is checked again, so a device swapped for a
    // file after the first check gets nothing either.
    const int fd = ::open(QFile::encodeName(m_dispositivo).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        throw Exception(QStringLiteral("Não foi possível abrir a porta \"%1\": ").arg(m_porta) + UDestinoImpressao_Errno());
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        throw Exception(QStringLiteral("A porta \"%1\" não é um dispositivo de impressora. ").arg(m_porta) +
                        UDestinoImpressao_Ajuda());
    }
    qsizetype feito = 0;
    while (feito < dados.size()) {
        const ssize_t n = ::write(fd, dados.constData() + feito, size_t(dados.size() - feito));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const QString erro = UDestinoImpressao_Errno();
            ::close(fd);
            throw Exception(QStringLiteral("Erro ao enviar para a porta \"%1\": ").arg(m_porta) + erro);
        }
        feito += n;
    }
    if (::close(fd) != 0 && errno != EINTR) {
        throw Exception(QStringLiteral("Erro ao enviar para a porta \"%1\": ").arg(m_porta) + UDestinoImpressao_Errno());
    }
}

void TDestinoImpressao::EnviarFila(const QByteArray &dados) const
{
    // An argument list, no shell: the queue name was checked, and the job's bytes go on stdin.
    QProcess lp;
    lp.setProgram(QStringLiteral("lp"));
    lp.setArguments({QStringLiteral("-d"), m_fila, QStringLiteral("-o"), QStringLiteral("raw")});
    lp.start(QIODevice::ReadWrite);
    if (!lp.waitForStarted(UDestinoImpressao_EsperaMs)) {
        throw Exception(QStringLiteral("Não foi possível executar o comando lp para a fila \"%1\": ").arg(m_fila) +
                        lp.errorString());
    }
    qsizetype feito = 0;
    while (feito < dados.size()) {
        const qint64 n = lp.write(dados.constData() + feito, dados.size() - feito);
        if (n < 0) {
            break;
        }
        feito += n;
        lp.waitForBytesWritten(UDestinoImpressao_EsperaMs);
    }
    lp.closeWriteChannel();
    if (!lp.waitForFinished(UDestinoImpressao_EsperaMs)) {
        lp.kill();
        lp.waitForFinished(5000);
        throw Exception(QStringLiteral("A impressão na fila \"%1\" não terminou.").arg(m_fila));
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const QString erro = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        throw Exception(QStringLiteral("A impressão na fila \"%1\" falhou (código %2)").arg(m_fila).arg(lp.exitCode()) +
                        (erro.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + erro));
    }
    if (feito < dados.size()) {
        throw Exception(QStringLiteral("A impressão na fila \"%1\" falhou: o trabalho não foi enviado inteiro.").arg(m_fila));
    }
}
