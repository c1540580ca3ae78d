#include "fiscal/uArquivosNFSe.h"

#include "core/Exception.h"
#include "core/UMensagens.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

void NfseProcessarEventos()
{
    if (QCoreApplication::instance()) {
        QCoreApplication::processEvents();
    }
}

QStringList LerLinhasArquivoNfse(const QString &arquivo)
{
    const QFileInfo info(arquivo);
    if (!info.exists() || !info.isFile()) {
        throw Exception(QStringLiteral("O arquivo \"") + arquivo + QStringLiteral("\" não foi encontrado."));
    }
    if (info.size() > NfseTamanhoMaximoArquivo) {
        throw Exception(QStringLiteral("O arquivo \"") + arquivo +
                        QStringLiteral("\" é grande demais para um arquivo da NFS-e."));
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        throw Exception(QStringLiteral("O arquivo \"") + arquivo + QStringLiteral("\" não pôde ser lido: ") +
                        f.errorString());
    }
    // Read one byte past the cap: a file that grew after the check is still refused.
    const QByteArray bytes = f.read(NfseTamanhoMaximoArquivo + 1);
    if (bytes.size() > NfseTamanhoMaximoArquivo) {
        throw Exception(QStringLiteral("O arquivo \"") + arquivo +
                        QStringLiteral("\" é grande demais para um arquivo da NFS-e."));
    }
    QString texto;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        texto = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        texto = d.decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        texto = d.decode(bytes.mid(2));
    } else {
        QStringDecoder d("Windows-1252");
        texto = d.isValid() ? QString(d.decode(bytes)) : QString::fromLatin1(bytes);
    }
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty()) {
        linhas.removeLast();
    }
    return linhas;
}

void AArquivosNFSe::ConfigurarProgresso(int minimo, int maximo, int posicao)
{
    if (fProgressBar) {
        fProgressBar->Configurar(minimo, maximo, posicao);
        NfseProcessarEventos();
    }
}

void AArquivosNFSe::Mensagem(const QString &texto, bool caixa)
{
    if (fDisplayLabel) {
        fDisplayLabel->SetText(texto);
        NfseProcessarEventos();
    } else if (caixa) {
        ShowMessageBox(texto, QStringLiteral("NFSe"), MsgFlags::Information);
    }
}

void AArquivosNFSe::Passo()
{
    if (fProgressBar) {
        fProgressBar->Avancar();
        NfseProcessarEventos();
    }
}

void NfseErroNaLinha(int indice, const std::exception &e)
{
    const auto *nosso = dynamic_cast<const Exception *>(&e);
    const QString mensagem = nosso ? nosso->message() : QString::fromUtf8(e.what());
    throw Exception(QStringLiteral("Linha %1: ").arg(indice + 1) + mensagem);
}

QStringList AArquivosNFSe::CarregarArquivo(const QString &arquivo, int camposCabecalho)
{
    Mensagem(QStringLiteral("Lendo o arquivo..."));
    QStringList linhas = LerLinhasArquivoNfse(arquivo);
    Mensagem(QStringLiteral("Validando arquivo..."));
    const int campos = linhas.isEmpty() ? 0 : int(linhas.first().count(QLatin1Char('|'))) + 1;
    if (campos != camposCabecalho) {
        Mensagem(QStringLiteral("Quantidade de campos do cabeçalho diverge do especificado"), true);
    }
    return linhas;
}
