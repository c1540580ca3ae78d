/*
 * Reads the mail settings, composes a MIME message in memory and sends it by SMTP with libcurl.
 * LerConfigEmail fills a TConfigEmail, whose Ativo tells whether it is complete; EnviarEmailSMTP
 * does not ask Ativo itself, so that test is up to the caller. The send first builds the whole
 * message with MontarEmail, then libcurl pulls it piece by piece through the read callback. Header
 * values pass through the line and encoding helpers, while text and attachments travel as base64.
 */
#include "shell/UEmailUserControl.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"

#include <QDateTime>
#include <QLocale>
#include <QUuid>
#include <curl/curl.h>

namespace {

// Header values never carry a line break: a typed address or subject cannot add headers.
QString UEmailUserControlLinha(const QString &s)
{
    // CR and LF each become a space, so "a\r\nb" turns into "a  b" on a single line.
    QString out = s;
    out.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out.trimmed();
}

QByteArray UEmailUserControlCodificado(const QString &s)
{
    const QString linha = UEmailUserControlLinha(s);
    bool ascii = true;
    for (QChar c : linha) {
        // One character outside 32 to 126, a tab included, makes the whole value an encoded word:
        // "João" becomes "=?UTF-8?B?Sm/Do28=?=".
        if (c.unicode() > 126 || c.unicode() < 32) {
            ascii = false;
        }
    }
    if (ascii) {
        return linha.toLatin1();
    }
    return "=?UTF-8?B?" + linha.toUtf8().toBase64() + "?=";
}

// The message and how far libcurl has read it; it must outlive the transfer, since the callback
// gets only its address.
struct UEmailUserControlLeitura
{
    QByteArray dados;
    qsizetype pos = 0;
};

size_t UEmailUserControlLer(char *buffer, size_t size, size_t nitems, void *userdata)
{
    auto *l = static_cast<UEmailUserControlLeitura *>(userdata);
    // Copies no more than the buffer holds or the message still has. With 20000 bytes and a buffer
    // of 16384 the calls return 16384, 3616 and then 0, which libcurl takes as the end of the
    // message.
    const qsizetype n = qMin<qsizetype>(qsizetype(size * nitems), l->dados.size() - l->pos);
    memcpy(buffer, l->dados.constData() + l->pos, size_t(n));
    l->pos += n;
    return size_t(n);
}

} // namespace

bool TConfigEmail::Ativo() const
{
    return !NomeRemetente.isEmpty() && !EmailRemetente.isEmpty() && !Usuario.isEmpty() && !Senha.isEmpty() &&
           !Servidor.isEmpty() && Porta > 0;
}

TConfigEmail LerConfigEmail(TConexao &conexao)
{
    try {
        TConfigEmail c;
        c.NomeRemetente = CfgText(conexao, Cfg::Email_NomeRemetente);
        c.EmailRemetente = CfgText(conexao, Cfg::Email_EmailRemetente);
        c.Usuario = CfgText(conexao, Cfg::Email_UsuarioEmail);
        c.Senha = CfgText(conexao, Cfg::Email_SenhaEmail);
        c.Servidor = CfgText(conexao, Cfg::Email_ServidorSMTP);
        bool ok = false;
        const int porta = CfgText(conexao, Cfg::Email_PortaEmail).trimmed().toInt(&ok);
        // Text that is no number, or empty, gives 587; a typed "0" is kept and makes Ativo false.
        c.Porta = ok ? porta : 587;
        return c;
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Email") + e.message());
    }
}

QByteArray MontarEmail(const TConfigEmail &config, const QString &para, const QString &assunto, const QString &texto,
                       const QList<TAnexoEmail> &anexos)
{
    QByteArray m;
    // The C locale keeps day and month names in English, as the mail format demands, whatever the
    // system's language.
    m += "Date: " + QLocale::c().toString(QDateTime::currentDateTime(), "ddd, dd MMM yyyy hh:mm:ss t").toLatin1() +
         "\r\n";
    m += "To: <" + UEmailUserControlLinha(para).toUtf8() + ">\r\n";
    m += "From: " + UEmailUserControlCodificado(config.NomeRemetente) + " <" +
         UEmailUserControlLinha(config.EmailRemetente).toUtf8() + ">\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@kelmora>\r\n";
    m += "Subject: " + UEmailUserControlCodificado(assunto) + "\r\n";
    // Writes base64 in lines of at most 76 characters, the MIME limit: 100 bytes become 136
    // characters, a line of 76 and one of 60.
    const auto base64 = [&m](const QByteArray &dados) {
        const QByteArray b = dados.toBase64();
        for (qsizetype i = 0; i < b.size(); i += 76) {
            m += b.mid(i, 76) + "\r\n";
        }
    };
    m += "MIME-Version: 1.0\r\n";
    if (anexos.isEmpty()) {
        m += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        base64(texto.toUtf8());
        return m;
    }
    // "_" is not in the base64 alphabet, so the boundary cannot turn up inside an encoded part.
    const QByteArray fronteira = "=_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    m += "Content-Type: multipart/mixed; boundary=\"" + fronteira + "\"\r\n\r\n";
    m += "--" + fronteira + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    base64(texto.toUtf8());
    for (const TAnexoEmail &a : anexos) {
        // The name goes between double quotes below, and a quote of its own would end the
        // parameter early.
        const QByteArray nome = UEmailUserControlCodificado(QString(a.Nome).remove(QLatin1Char('"')));
        m += "--" + fronteira + "\r\nContent-Type: " + (a.Tipo.isEmpty() ? QByteArray("application/octet-stream") : a.Tipo) +
             "; name=\"" + nome + "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" +
             nome + "\"\r\n\r\n";
        base64(a.Dados);
    }
    // The closing "--" marks the end of the last part.
    m += "--" + fronteira + "--\r\n";
    return m;
}

TReturnBoolean EnviarEmailSMTP(const TConfigEmail &config, const QString &para, const QString &assunto,
                               const QString &texto, const QList<TAnexoEmail> &anexos)
{
    // The failure paths fill in only the message; HasError and Value are set only after a
    // successful transfer.
    TReturnBoolean r;
    CURL *curl = curl_easy_init();
    if (!curl) {
        r.Mensage = QStringLiteral("Falha ao iniciar o envio de email.");
        return r;
    }
    UEmailUserControlLeitura leitura{MontarEmail(config, para, assunto, texto, anexos)};
    // Port 465 speaks TLS from the first byte, hence smtps; any other port, such as 587, starts
    // plain and is upgraded by the USE_SSL option below.
    const QByteArray url = (config.Porta == 465 ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://")) +
                           UEmailUserControlLinha(config.Servidor).toUtf8() + ':' + QByteArray::number(config.Porta);
    const QByteArray usuario = config.Usuario.toUtf8();
    const QByteArray senha = config.Senha.toUtf8();
    const QByteArray de = '<' + UEmailUserControlLinha(config.EmailRemetente).toUtf8() + '>';
    const QByteArray destino = '<' + UEmailUserControlLinha(para).toUtf8() + '>';
    // libcurl keeps the pointer to this list and does not copy it, so it is freed only after the
    // transfer.
    curl_slist *rcpt = curl_slist_append(nullptr, destino.constData());
    // Zeroed so that an empty first character below means libcurl wrote no detail.
    char erro[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // TLS or nothing: the account's password never crosses the network in the clear.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, config.VerificarCertificado ? 1L : 0L);
    // 2 requires the certificate to match the host name, on top of the chain check of VERIFYPEER.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, config.VerificarCertificado ? 2L : 0L);
    const QByteArray ca = config.ArquivoCA.toLocal8Bit();
    if (!ca.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    }
    // This sets the lowest version accepted; newer ones can still be negotiated.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, senha.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, UEmailUserControlLer);
    curl_easy_setopt(curl, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Keeps libcurl from using signals for its timeouts, which matters in a program with threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(config.TimeoutSegundos));
    // Limits the whole operation, connection included: with the default of 30, 30 seconds to
    // connect and 60 in all.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(config.TimeoutSegundos * 2));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);

    const CURLcode res = curl_easy_perform(curl);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (res != CURLE_OK) {
        // The buffer's text is more specific; the generic text for the code is the fallback.
        r.Mensage =
            QStringLiteral("Falha ao enviar o email: ") + QString::fromUtf8(erro[0] ? erro : curl_easy_strerror(res));
        return r;
    }
    r.HasError = false;
    r.Value = true;
    return r;
}
