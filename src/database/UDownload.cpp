#include "database/UDownload.h"

#include "core/Exception.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <curl/curl.h>
#include <mutex>

namespace {

void UDownload_Init()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UDownload_Curl
{
    CURL *h = nullptr;
    curl_mime *mime = nullptr;
    curl_slist *headers = nullptr;
    char erro[CURL_ERROR_SIZE] = {};
    UDownload_Curl()
    {
        UDownload_Init();
        h = curl_easy_init();
        if (!h) {
            throw Exception(QStringLiteral("Não foi possível iniciar o cliente HTTP."));
        }
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
        // A redirect must not lead the client to files or other protocols.
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 15L);
        curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    }
    ~UDownload_Curl()
    {
        curl_slist_free_all(headers);
        curl_mime_free(mime);
        curl_easy_cleanup(h);
    }
    QString texto(CURLcode c) const
    {
        return erro[0] ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(c));
    }
};

size_t UDownload_Acumular(char *data, size_t size, size_t n, void *user)
{
    static_cast<QByteArray *>(user)->append(data, qsizetype(size * n));
    return size * n;
}

size_t UDownload_Gravar(char *data, size_t size, size_t n, void *user)
{
    auto *f = static_cast<QSaveFile *>(user);
    return f->write(data, qint64(size * n)) == qint64(size * n) ? size * n : 0;
}

int UDownload_Progresso(void *user, curl_off_t total, curl_off_t recebido, curl_off_t, curl_off_t)
{
    auto *d = static_cast<TDownload *>(user);
    if (d->Progresso) {
        d->Progresso(qint64(total), qint64(recebido));
    }
    QCoreApplication::processEvents();
    return 0;
}

} // namespace

bool TDownload::Execute()
{
    if (URLDownload.trimmed().isEmpty()) {
        throw Exception(QStringLiteral("Informe a URL"));
    }
    if (FileName.trimmed().isEmpty()) {
        throw Exception(QStringLiteral("Informe o arquivo de destino"));
    }
    m_erro.clear();
    QSaveFile arquivo(FileName);
    if (!arquivo.open(QIODevice::WriteOnly)) {
        m_erro = arquivo.errorString();
        return false;
    }
    UDownload_Curl c;
    const QByteArray url = URLDownload.trimmed().toUtf8();
    curl_easy_setopt(c.h, CURLOPT_URL, url.constData());
    curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, UDownload_Gravar);
    curl_easy_setopt(c.h, CURLOPT_WRITEDATA, &arquivo);
    curl_easy_setopt(c.h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c.h, CURLOPT_XFERINFOFUNCTION, UDownload_Progresso);
    curl_easy_setopt(c.h, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(c.h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c.h, CURLOPT_LOW_SPEED_TIME, long(SegundosSemDados));
    const CURLcode rc = curl_easy_perform(c.h);
    if (rc != CURLE_OK) {
        m_erro = c.texto(rc);
        arquivo.cancelWriting();
        return false;
    }
    if (!arquivo.commit()) {
        m_erro = arquivo.errorString();
        return false;
    }
    return true;
}

TRespostaHTTP PostMultipart(const TPostMultipart &pedido)
{
    TRespostaHTTP r;
    if (pedido.Url.trimmed().isEmpty()) {
        r.Erro = QStringLiteral("Informe a URL");
        return r;
    }
    UDownload_Curl c;
    const QByteArray url = pedido.Url.trimmed().toUtf8();
    curl_easy_setopt(c.h, CURLOPT_URL, url.constData());
    c.mime = curl_mime_init(c.h);
    for (const auto &campo : pedido.Campos) {
        curl_mimepart *part = curl_mime_addpart(c.mime);
        curl_mime_name(part, campo.first.toUtf8().constData());
        const QByteArray valor = campo.second.toUtf8();
        curl_mime_data(part, valor.constData(), size_t(valor.size()));
    }
    curl_easy_setopt(c.h, CURLOPT_MIMEPOST, c.mime);
    c.headers = curl_slist_append(c.headers, ("Accept: " + pedido.Accept.toUtf8()).constData());
    curl_easy_setopt(c.h, CURLOPT_HTTPHEADER, c.headers);
    const QByteArray agente = pedido.UserAgent.toUtf8();
    if (!agente.isEmpty()) {
        curl_easy_setopt(c.h, CURLOPT_USERAGENT, agente.constData());
    }
    curl_easy_setopt(c.h, CURLOPT_TIMEOUT, long(pedido.SegundosLimite));
    QByteArray corpo;
    curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, UDownload_Acumular);
    curl_easy_setopt(c.h, CURLOPT_WRITEDATA, &corpo);
    const CURLcode rc = curl_easy_perform(c.h);
    if (rc != CURLE_OK) {
        r.Erro = c.texto(rc);
        return r;
    }
    r.Ok = true;
    r.Texto = QString::fromUtf8(corpo);
    return r;
}
