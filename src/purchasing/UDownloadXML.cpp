/*
 * Fetches an NF-e's XML over HTTPS in two calls, one for the captcha image and one for the text,
 * and stores the result on disk. Both go through EnviarRequisicao, which first asks the configured
 * service for the current address and then posts the fields there; tentar repeats a request and
 * postar performs a single transfer with libcurl. An empty answer means that nothing came and is
 * passed on without an error. The downloaded text is written by GravarXMLBaixado, whose folder
 * normally comes from PastaDownloadXML. The requests are synchronous and block the calling thread.
 */
#include "purchasing/UDownloadXML.h"

#include "core/UMensagens.h"
#include "fiscal/uValidarChave.h"
#include "purchasing/ULeitorNFeFornecedor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The write callback of libcurl, called once per chunk received. Returning fewer bytes than were
// offered makes the transfer fail, so a body that passes the limit arrives as an error and not as
// a shortened text.
size_t UDownloadXML_Gravar(char *dados, size_t tamanho, size_t n, void *p)
{
    auto *corpo = static_cast<QByteArray *>(p);
    const size_t k = tamanho * n;
    if (corpo->size() + qsizetype(k) > TamanhoMaximoRespostaDownloadXML) {
        return 0; // aborts the transfer
    }
    corpo->append(dados, qsizetype(k));
    return k;
}

// Strict parsing rejects a malformed address instead of repairing it. Both the configured address
// and the one the service answers pass through here.
bool UDownloadXML_Https(const QString &url)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    return u.isValid() && u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && !u.host().isEmpty();
}

} // namespace

// The explicit test for codes above 127 is needed because QChar::isDigit also accepts the digits
// of other scripts. The last digit is compared with the one computed from the first 43.
bool ValidarDigitoChave(const QString &chave)
{
    if (chave.size() != 44) {
        return false;
    }
    for (const QChar c : chave) {
        if (!c.isDigit() || c.unicode() > 127) {
            return false;
        }
    }
    return DigitoChaveNFe(chave.left(43)) == chave.at(43).digitValue();
}

TClienteDownloadXML::TClienteDownloadXML(QString servico, QString arquivoCA)
    : m_servico(std::move(servico)), m_arquivoCA(std::move(arquivoCA))
{
}

// One POST, as multipart or as a URL-encoded form. An empty falha means the transfer succeeded,
// even if the body is empty, so callers must look at falha and not at the returned text.
QString TClienteDownloadXML::postar(const QString &url, bool multipart, const QList<QPair<QString, QString>> &campos,
                                    QString &falha)
{
    falha.clear();
    if (!UDownloadXML_Https(url)) {
        falha = QStringLiteral("Endereço recusado, só https é aceito: ") + url.left(200);
        return QString();
    }
    CURL *curl = curl_easy_init();
    if (!curl) {
        falha = QStringLiteral("Falha ao iniciar a requisição.");
        return QString();
    }
    curl_mime *mime = nullptr;
    // Declared outside the branch because CURLOPT_POSTFIELDS keeps the pointer without copying:
    // the bytes must live until the transfer is over.
    QByteArray formulario;
    if (multipart) {
        mime = curl_mime_init(curl);
        for (const auto &c : campos) {
            // The mime functions copy name and data, so the temporary byte arrays of each round
            // may go.
            curl_mimepart *p = curl_mime_addpart(mime);
            const QByteArray nome = c.first.toUtf8();
            const QByteArray valor = c.second.toUtf8();
            curl_mime_name(p, nome.constData());
            curl_mime_data(p, valor.constData(), size_t(valor.size()));
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    } else {
        QStringList partes;
        for (const auto &c : campos) {
            // Encoding both sides keeps a value from breaking the form: a&b is sent as a%26b and
            // does not start a second field.
            partes << QString::fromLatin1(QUrl::toPercentEncoding(c.first)) + QLatin1Char('=') +
                          QString::fromLatin1(QUrl::toPercentEncoding(c.second));
        }
        formulario = partes.join(QLatin1Char('&')).toLatin1();
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, formulario.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(formulario.size()));
    }
    QByteArray corpo;
    char erro[CURL_ERROR_SIZE] = {0};
    const QByteArray u = url.trimmed().toUtf8();
    const QByteArray ca = m_arquivoCA.toLocal8Bit();
    curl_slist *cab = curl_slist_append(nullptr, "Accept: text/html, */*");
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cab);
    curl_easy_setopt(curl, CURLOPT_USERAGENT,
                     "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:25.0) Gecko/20100101 Firefox/25.0");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Redirects stay on https.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Without this libcurl turns a POST into a GET when it follows a 301, 302 or 303, and the
    // fields would be lost.
    curl_easy_setopt(curl, CURLOPT_POSTREDIR, long(CURL_REDIR_POST_ALL));
    // Sets the lowest version accepted; newer ones may still be negotiated.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    }
    // Refuses early when the server announces a larger size. An answer without an announced length
    // is caught by the count in the write callback.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(TamanhoMaximoRespostaDownloadXML));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, UDownloadXML_Gravar);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &corpo);
    // An HTTP status of 400 or more becomes a failure, so an error page is not taken for the
    // service's answer.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its timeouts, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // Limits the whole transfer, connection included, to 60 seconds. With three tries one request
    // can take about 3 minutes, and discovery plus call about 6.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
    const CURLcode res = curl_easy_perform(curl);
    curl_slist_free_all(cab);
    if (mime) {
        curl_mime_free(mime);
    }
    curl_easy_cleanup(curl);
    if (res != CURLE_OK) {
        // The error buffer is filled only for some failures; the general text of the code stands
        // in when it is empty.
        falha = QString::fromUtf8(erro[0] ? erro : curl_easy_strerror(res));
        return QString();
    }
    return QString::fromUtf8(corpo);
}

// Each failed try is reported at once, so up to three messages may appear. A blank answer without
// a failure is retried silently, and after the third try the result is empty.
QString TClienteDownloadXML::tentar(const QString &url, bool multipart, const QList<QPair<QString, QString>> &campos)
{
    for (int i = 0; i < 3; ++i) {
        QString falha;
        const QString resposta = postar(url, multipart, campos, falha);
        if (!falha.isEmpty()) {
            if (MostrarFalha) {
                MostrarFalha(falha);
            } else {
                ShowMessageBox(falha, QStringLiteral("Download XML"), MsgFlags::Information);
            }
            continue;
        }
        if (!resposta.trimmed().isEmpty()) {
            return resposta;
        }
    }
    return QString();
}

QString TClienteDownloadXML::EnviarRequisicao(const QList<QPair<QString, QString>> &campos)
{
    // The service answers the first request with the address as plain text, trimmed because it is
    // used as a URL. It is asked for again on each call and not kept.
    const QString endereco = tentar(m_servico, true, {{QStringLiteral("serv"), QStringLiteral("nfe")}}).trimmed();
    if (endereco.isEmpty()) {
        return QString();
    }
    return tentar(endereco, false, campos);
}

// The failure paths set only the message, and HasError is cleared just where the step ends well or
// nothing came. The image is emptied first, so no earlier picture survives a failure.
TReturnString TClienteDownloadXML::ObterCaptcha(const QString &id, QByteArray &png)
{
    TReturnString r;
    png.clear();
    QString semEspacos = id;
    semEspacos.remove(QLatin1Char(' '));
    const QString resposta = EnviarRequisicao({{QStringLiteral("id"), semEspacos}});
    if (resposta.isEmpty()) {
        r.HasError = false; // nothing came: the step ends without a message
        return r;
    }
    if (ErroDoServico(resposta)) {
        r.Mensage = resposta;
        return r;
    }
    // The answer may be a quoted string, so it is unwrapped and trimmed before decoding. Strict
    // decoding matters: by default Qt skips invalid characters and would return damaged bytes.
    const QByteArray::FromBase64Result d =
        QByteArray::fromBase64Encoding(DecodificarRespostaDownloadXML(resposta).trimmed().toLatin1(),
                                       QByteArray::AbortOnBase64DecodingErrors);
    static const QByteArray assinatura("\x89PNG\r\n\x1a\n", 8);
    // The limit applies to the decoded bytes, and the PNG signature is checked before the image is
    // handed to the caller.
    if (!d || d.decoded.size() > TamanhoMaximoCaptchaDownloadXML || !d.decoded.startsWith(assinatura)) {
        r.Mensage = QStringLiteral("Imagem de código inválida.");
        return r;
    }
    png = d.decoded;
    r.HasError = false;
    r.Value = QStringLiteral("png");
    return r;
}

// Spaces are taken out of the workstation id and the typed code, while the key is sent as given.
// When nothing came the result is an empty Value without an error, which GravarXMLBaixado passes
// over silently.
TReturnString TClienteDownloadXML::BaixarXML(const QString &id, const QString &captcha, const QString &chave)
{
    TReturnString r;
    QString semEspacos = id;
    semEspacos.remove(QLatin1Char(' '));
    QString codigo = captcha;
    codigo.remove(QLatin1Char(' '));
    const QString resposta = EnviarRequisicao(
        {{QStringLiteral("id"), semEspacos}, {QStringLiteral("captcha"), codigo}, {QStringLiteral("chave"), chave}});
    if (ErroDoServico(resposta)) {
        r.Mensage = resposta;
        return r;
    }
    r.HasError = false;
    r.Value = DecodificarRespostaDownloadXML(resposta);
    return r;
}

QString DecodificarRespostaDownloadXML(const QString &resposta)
{
    const QString t = resposta.trimmed();
    // The minimum of two characters keeps a lone quotation mark from serving as both the opening
    // and the closing one.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) {
        // One JSON string: its escapes decoded, its inner quotes kept.
        const QJsonDocument d = QJsonDocument::fromJson(QByteArray("[") + t.toUtf8() + QByteArray("]"));
        // The text was wrapped in brackets to be parsed as an array. Exactly one string must come
        // out: "a","b" also starts and ends with quotes but gives two elements, so it is returned
        // untouched.
        if (d.isArray() && d.array().size() == 1 && d.array().at(0).isString()) {
            return d.array().at(0).toString();
        }
    }
    return resposta;
}

QString PastaDownloadXML()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString pasta = QDir(base).filePath(QStringLiteral("kelmora-nfe-%1").arg(::getuid()));
    const QByteArray p = QFile::encodeName(pasta);
    // Creates without asking first whether the folder exists; one already there is accepted here
    // and judged by the checks below.
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) {
        return QString();
    }
    // Ours, a real folder, and nobody else's to read or write.
    struct stat st {};
    // lstat does not follow links, so a symbolic link with this name fails the folder test instead
    // of leading elsewhere.
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        return QString();
    }
    // Tightens a folder of ours that others can use: mode 0755 leaves 0055 under the mask and is
    // changed, 0700 leaves 0 and is kept.
    if ((st.st_mode & 0077) != 0 && ::chmod(p.constData(), 0700) != 0) {
        return QString();
    }
    return pasta;
}

TReturnString GravarXMLBaixado(const QString &texto, const QString &chave, const QString &pasta,
                               const QString &pastaSchemas)
{
    TReturnString r;
    if (texto.trimmed().isEmpty()) {
        r.HasError = false; // nothing came: nothing to save, no message
        return r;
    }
    const QByteArray bytes = texto.toUtf8();
    const auto nota = LerNFeFornecedor(bytes, pastaSchemas);
    // The order counts: the note is tested before its key is read. An empty folder, which is how
    // PastaDownloadXML reports failure, is refused with the same message.
    if (!ValidarDigitoChave(chave) || !nota || nota->Chave != chave || pasta.isEmpty()) {
        r.Mensage = QStringLiteral("Arquivo inválido");
        return r;
    }
    // The key has passed the check for 44 digits by now, so the name cannot contain a path
    // separator.
    const QString arquivo = QDir(pasta).filePath(chave + QStringLiteral(".xml"));
    QSaveFile f(arquivo);
    // The data goes to a temporary file that commit renames into place. If a step fails, a file
    // already saved for this key stays as it was; on success it is replaced.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        r.Mensage = QStringLiteral("Não foi possível gravar o arquivo ") + arquivo;
        return r;
    }
    r.HasError = false;
    r.Value = arquivo;
    return r;
}
