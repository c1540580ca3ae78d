/*
 * Sends one email with attachments over SMTP using libcurl. Enviar settles the list of
 * attachments, has Montar build the whole message in memory, and gives libcurl a callback that
 * hands out that text piece by piece. The server name and port decide whether the connection is
 * encrypted from the start or upgraded after connecting; it is never left unencrypted. The outcome
 * is either EnvioConcluido set to true or an Exception whose first part tells connection and login
 * trouble from other sending failures.
 */
#include "accountingexport/UEmailSMTP.h"

#include "core/Archives.h"
#include "core/Exception.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>
#include <curl/curl.h>

namespace {

// A header value without line breaks, so no text adds a header.
QString UEmailSMTP_Linha(const QString &t)
{
    QString r = t;
    r.remove(QLatin1Char('\r'));
    r.remove(QLatin1Char('\n'));
    return r.trimmed();
}

QByteArray UEmailSMTP_Codificado(const QString &t)
{
    // Writes the text as a MIME encoded word, so accents can travel in an ASCII header: "Á"
    // becomes =?UTF-8?B?w4E=?=. Line breaks are removed before encoding, since base64 would hide
    // them inside the value.
    return "=?UTF-8?B?" + UEmailSMTP_Linha(t).toUtf8().toBase64() + "?=";
}

// The message and how much of it has been handed over. libcurl holds a pointer to this object, so
// it must outlive the transfer.
struct UEmailSMTP_Leitura
{
    QByteArray dados;
    qsizetype pos = 0;
};

size_t UEmailSMTP_Ler(char *buffer, size_t tamanho, size_t n, void *p)
{
    auto *l = static_cast<UEmailSMTP_Leitura *>(p);
    // Copies at most what fits in the buffer and moves the position on. With a 16384-byte buffer,
    // a 40000-byte message goes out as 16384, 16384 and 7232 bytes; the next call returns 0, which
    // libcurl takes as the end.
    const qsizetype resta = l->dados.size() - l->pos;
    const qsizetype k = qMin<qsizetype>(resta, qsizetype(tamanho * n));
    memcpy(buffer, l->dados.constData() + l->pos, size_t(k));
    l->pos += k;
    return size_t(k);
}

} // namespace

int TEmailSMTP::TipoConexao(const QString &servidor)
{
    const QString s = servidor.toUpper();
    // The first entry whose domain occurs anywhere in the server name wins, ignoring case, so the
    // order of the table matters. Empty domains are skipped because every text contains the empty
    // one. No match gives 0.
    for (const auto &[dominio, classe] : ProvedoresEmail) {
        if (!dominio.isEmpty() && s.contains(dominio.toUpper())) {
            return classe;
        }
    }
    return 0;
}

QByteArray TEmailSMTP::Montar(const QStringList &anexos) const
{
    QByteArray m;
    // The C locale keeps day and month names in English, as mail headers require, whatever the
    // system language.
    m += "Date: " + QLocale::c().toString(QDateTime::currentDateTime(), "ddd, dd MMM yyyy hh:mm:ss t").toLatin1() +
         "\r\n";
    QStringList para;
    for (const QString &d : Destinatarios) {
        para << QLatin1Char('<') + UEmailSMTP_Linha(d) + QLatin1Char('>');
    }
    m += "To: " + para.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    m += "From: " + UEmailSMTP_Codificado(NomeRemetente) + " <" + UEmailSMTP_Linha(EmailRemetente).toUtf8() + ">\r\n";
    m += "Reply-To: <" + UEmailSMTP_Linha(EmailRemetente).toUtf8() + ">\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@kelmora>\r\n";
    m += "Subject: " + UEmailSMTP_Codificado(Assunto) + "\r\nMIME-Version: 1.0\r\n";
    const auto base64 = [&m](const QByteArray &dados) {
        const QByteArray b = dados.toBase64();
        // Splits the encoded data at the 76-character line limit of MIME: 100 bytes become 136
        // characters, written as lines of 76 and 60.
        for (qsizetype i = 0; i < b.size(); i += 76) {
            m += b.mid(i, 76) + "\r\n";
        }
    };
    // The bytes must match the charset declared in tipoTexto just below, so the two have to be
    // changed together.
    const QByteArray texto = Corpo.join(QStringLiteral("\r\n")).toLatin1();
    const QByteArray tipoTexto =
        "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    // Without attachments the text is the entire message. The blank line that ends the headers
    // comes from tipoTexto.
    if (anexos.isEmpty()) {
        m += tipoTexto;
        base64(texto);
        return m;
    }
    // Base64 text never contains "_", so this separator cannot occur inside an encoded part.
    const QByteArray fronteira = "=_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    m += "Content-Type: multipart/mixed; boundary=\"" + fronteira + "\"\r\n\r\n";
    m += "--" + fronteira + "\r\n" + tipoTexto;
    base64(texto);
    for (const QString &a : anexos) {
        QFile f(a);
        // A file that cannot be opened stops the message with an exception that names it, instead
        // of sending the mail without it.
        if (!f.open(QIODevice::ReadOnly)) {
            throw Exception(QStringLiteral("O Email não pode ser enviado.\r") + f.errorString() + QStringLiteral(": ") +
                            a);
        }
        const QByteArray nome = UEmailSMTP_Codificado(QFileInfo(a).fileName().remove(QLatin1Char('"')));
        m += "--" + fronteira + "\r\nContent-Type: application/octet-stream; name=\"" + nome +
             "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + nome +
             "\"\r\n\r\n";
        base64(f.readAll());
    }
    // The two trailing hyphens mark the end of the last part.
    m += "--" + fronteira + "--\r\n";
    return m;
}

void TEmailSMTP::Enviar()
{
    // Cleared first, so a failed send does not leave the success of an earlier one showing.
    EnvioConcluido = false;
    QStringList anexos = Anexos;
    if (!Anexos.isEmpty() && Compactar) {
        // The archive is written beside the first attachment and replaces the whole list only when
        // ZipFiles reports success. On false or an exception the files are attached one by one.
        const QString arquivo = QFileInfo(Anexos.first()).absolutePath() + QStringLiteral("/Anexos.rar");
        try {
            if (ZipFiles(Anexos, arquivo, 0)) {
                anexos = QStringList{arquivo};
            }
        } catch (const std::exception &) {
            anexos = Anexos; // each file by itself
        }
    }
    // Built before the recipient list and the curl handle exist, so an unreadable attachment
    // raises with nothing to release.
    UEmailSMTP_Leitura leitura{Montar(anexos)};
    const int classe = TipoConexao(Host);
    const bool tlsDireto = Porta == 465 || classe == 1 || classe == 2;
    const QByteArray url = (tlsDireto ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://")) +
                           UEmailSMTP_Linha(Host).toUtf8() + ':' + QByteArray::number(Porta);
    const QByteArray usuario = Usuario.toUtf8();
    const QByteArray senha = Senha.toUtf8();
    const QByteArray de = '<' + UEmailSMTP_Linha(EmailRemetente).toUtf8() + '>';
    QList<QByteArray> destinos;
    curl_slist *rcpt = nullptr;
    for (const QString &d : Destinatarios) {
        destinos << '<' + UEmailSMTP_Linha(d).toUtf8() + '>';
        rcpt = curl_slist_append(rcpt, destinos.last().constData());
    }
    CURL *curl = curl_easy_init();
    if (!curl) {
        // The list is plain C memory, so it has to be freed by hand before the exception leaves.
        curl_slist_free_all(rcpt);
        throw Exception(QStringLiteral("Erro na conexão ou autenticação.\rFalha ao iniciar o envio de email."));
    }
    char erro[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // TLS or nothing, the certificate and the name verified.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = ArquivoCA.toLocal8Bit();
    // With no file given, libcurl keeps its default certificate authorities.
    if (!ca.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    }
    // Sets the lowest version accepted; newer ones may still be negotiated.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, senha.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, de.constData());
    // libcurl does not copy this list, so it is freed only after the transfer has ended.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, UEmailSMTP_Ler);
    curl_easy_setopt(curl, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Keeps libcurl from using signals for its timeouts, which matters when the program has
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(TimeoutSegundos));
    // The whole transfer gets twice the connection limit: 30 seconds to connect would allow 60 in
    // total.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(TimeoutSegundos * 2));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
    const CURLcode res = curl_easy_perform(curl);
    // Both resources are released before the result is examined, so the exceptions below leak
    // nothing.
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (res == CURLE_OK) {
        EnvioConcluido = true;
        return;
    }
    // The buffer starts zeroed, so an empty first character means libcurl wrote no detail and the
    // general text for the code is used.
    const QString motivo = QString::fromUtf8(erro[0] ? erro : curl_easy_strerror(res));
    // Failures in reaching the server, setting up TLS, logging in or reading the address share the
    // first message; the remaining codes, such as a refused recipient, get the second.
    switch (res) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_LOGIN_DENIED:
    case CURLE_URL_MALFORMAT:
        throw Exception(QStringLiteral("Erro na conexão ou autenticação.\r") + motivo);
    default:
        throw Exception(QStringLiteral("O Email não pode ser enviado.\r") + motivo);
    }
}
