/*
 * Uploads a file in two POSTs: the first asks the configured service for an upload address, the
 * second sends the scrambled CNPJ, the scrambled period and the file to that address. Both go
 * through USendSpedFile_Tentar, which retries USendSpedFile_Postar, where the libcurl handle lives
 * and dies within one call. Network failures and refusals end up in Resultado, while a failure to
 * prepare the data is thrown, so a caller has to handle both.
 */
#include "accountingexport/USendSpedFile.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "shell/UVariaveisGlobais.h"

#include <QFileInfo>
#include <curl/curl.h>
#include <functional>

namespace {

// An answer longer than this is no upload address nor a service's reply.
constexpr qsizetype kLimiteResposta = 64 * 1024;

// libcurl calls this for each piece of the body, with `p` being the array set as WRITEDATA.
// Returning less than the size received makes the transfer fail: with 65000 bytes held, a piece of
// 600 would pass 65536 and is refused.
size_t USendSpedFile_Gravar(char *dados, size_t tamanho, size_t n, void *p)
{
    auto *corpo = static_cast<QByteArray *>(p);
    const size_t k = tamanho * n;
    if (corpo->size() + qsizetype(k) > kLimiteResposta) {
        return 0; // aborts the transfer
    }
    corpo->append(dados, qsizetype(k));
    return k;
}

// One POST of the form `montar` fills; the answer's body, or the failure's text in `falha`.
QString USendSpedFile_Postar(const QString &url, const std::function<void(CURL *, curl_mime *)> &montar, QString &falha)
{
    falha.clear();
    // This also covers the upload address, which comes from the service's answer. It runs before
    // curl_easy_init, so there is nothing to release on return.
    if (!url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        falha = QStringLiteral("Endereço recusado, só https é aceito: ") + url;
        return QString();
    }
    CURL *curl = curl_easy_init();
    if (!curl) {
        falha = QStringLiteral("Falha ao iniciar o envio.");
        return QString();
    }
    curl_mime *mime = curl_mime_init(curl);
    montar(curl, mime);
    QByteArray corpo;
    char erro[CURL_ERROR_SIZE] = {0};
    const QByteArray u = url.toUtf8();
    const QByteArray ca = SendSpedFileArquivoCA.toLocal8Bit();
    curl_slist *cab = curl_slist_append(nullptr, "Accept: text/html, */*");
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cab);
    curl_easy_setopt(curl, CURLOPT_USERAGENT,
                     "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:25.0) Gecko/20100101 Firefox/25.0");
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Redirects stay on https.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, USendSpedFile_Gravar);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &corpo);
    // An HTTP status of 400 or above becomes a failure, so a server's error page is not mistaken
    // for an answer.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // In seconds, for the whole transfer including the upload. Three tries can therefore take up
    // to 900 seconds per POST.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 300L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
    const CURLcode res = curl_easy_perform(curl);
    // The header list and the form must outlive curl_easy_perform, so they are released only now.
    curl_slist_free_all(cab);
    curl_mime_free(mime);
    curl_easy_cleanup(curl);
    if (res != CURLE_OK) {
        // `erro` starts zeroed, so a non-empty first character means libcurl left a detailed
        // message; otherwise the generic text of the code is used.
        falha = QString::fromUtf8(erro[0] ? erro : curl_easy_strerror(res));
        return QString();
    }
    return QString::fromUtf8(corpo);
}

// Up to three tries, a box per failed one; the first non-empty answer.
QString USendSpedFile_Tentar(const QString &url, const std::function<void(CURL *, curl_mime *)> &montar)
{
    for (int i = 0; i < 3; ++i) {
        QString falha;
        const QString resposta = USendSpedFile_Postar(url, montar, falha);
        if (!falha.isEmpty()) {
            ShowMessageBox(falha, QStringLiteral("Envio de arquivo"), MsgFlags::Information);
            continue;
        }
        // A blank answer is not a failure with a text, so it is retried without a message box.
        if (!resposta.trimmed().isEmpty()) {
            return resposta;
        }
    }
    return QString();
}

} // namespace

void SendSpedFile(const QString &Arquivo, const QString &Periodo, TConexao &Conexao, TReturnBoolean &Resultado)
{
    // Value stays false on every early return and on a throw; only the last lines set it to true.
    Resultado.Clear();
    Resultado.Value = false;
    QByteArray p1, p2;
    QString servico;
    try {
        servico = CfgText(Conexao, Cfg::InfoGeral_url).trimmed();
        // Letters of an alphanumeric CNPJ go in capitals.
        p1 = ScrambleText(Empresa.CNPJ.toUpper(), SendSpedFileChave, SendSpedFileTabela).toUtf8();
        p2 = ScrambleText(Periodo, SendSpedFileChave, SendSpedFileTabela).toUtf8();
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("Error SendSpedFile: ") + QString::fromUtf8(e.what()));
    }

    const QString destino = USendSpedFile_Tentar(servico, [](CURL *, curl_mime *mime) {
        curl_mimepart *p = curl_mime_addpart(mime);
        curl_mime_name(p, "serv");
        curl_mime_data(p, "enviosped", CURL_ZERO_TERMINATED);
    });
    if (destino.trimmed().isEmpty()) {
        Resultado.Mensage = QStringLiteral("Não foi possível obter a URL para envio do arquivo.");
        return;
    }

    // The path is in the local encoding because libcurl opens the file itself; the name travels in
    // the form, so it is UTF-8.
    const QByteArray caminho = QFileInfo(Arquivo).absoluteFilePath().toLocal8Bit();
    const QByteArray nome = QFileInfo(Arquivo).fileName().toUtf8();
    // The form is built anew on each try, so this lambda must be repeatable, and a blank answer
    // sends the file again.
    const QString resposta = USendSpedFile_Tentar(destino.trimmed(), [&](CURL *, curl_mime *mime) {
        curl_mimepart *a = curl_mime_addpart(mime);
        curl_mime_name(a, "p1");
        curl_mime_data(a, p1.constData(), size_t(p1.size()));
        curl_mimepart *b = curl_mime_addpart(mime);
        curl_mime_name(b, "p2");
        curl_mime_data(b, p2.constData(), size_t(p2.size()));
        curl_mimepart *c = curl_mime_addpart(mime);
        curl_mime_name(c, "p3");
        curl_mime_filedata(c, caminho.constData());
        // Must follow curl_mime_filedata, which sets a file name of its own from the path.
        curl_mime_filename(c, nome.constData());
        curl_mime_type(c, "text/plain");
    });
    if (resposta.trimmed().isEmpty()) {
        Resultado.Mensage = QStringLiteral("Não foi possível enviar o arquivo, servidor não responde.");
        return;
    }
    // The match is case-sensitive and anywhere in the reply, which then becomes the message as it
    // is. Any other non-blank reply counts as success.
    if (resposta.contains(QLatin1String("ERRO"))) {
        Resultado.Mensage = resposta;
        return;
    }
    Resultado.HasError = false;
    Resultado.Value = true;
}
