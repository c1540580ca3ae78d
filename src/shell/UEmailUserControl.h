// The user control's mail notices: the SMTP settings of the settings-table group "Email" and a
// plain-text message sent through libcurl, always over TLS (STARTTLS, or TLS from the start on
// port 465); a server that offers no TLS gets no login and no message.
#pragma once

#include "core/uReturnCustom.h"

#include <QByteArray>
#include <QList>
#include <QString>

class TConexao;

struct TConfigEmail
{
    QString NomeRemetente;
    QString EmailRemetente;
    QString Usuario;
    QString Senha;
    QString Servidor;
    int Porta = 587;
    // Verify the server's certificate (off only for a test server with its own certificate).
    bool VerificarCertificado = true;
    // CA bundle (PEM) that verifies the server; the system's bundle when empty.
    QString ArquivoCA;
    int TimeoutSegundos = 30;

    // The notices are on only when every value is filled and the port is above 0.
    bool Ativo() const;
};

// Raises "Email" followed by the failure's message when the settings cannot be read.
TConfigEmail LerConfigEmail(TConexao &conexao);

// A file sent with a message.
struct TAnexoEmail
{
    QString Nome;
    QByteArray Tipo; // MIME type
    QByteArray Dados;
};

// The message as sent: headers (subject and sender name in RFC 2047) and the text, with the
// attachments as a multipart message.
QByteArray MontarEmail(const TConfigEmail &config, const QString &para, const QString &assunto, const QString &texto,
                       const QList<TAnexoEmail> &anexos = {});
// Sends one message; the result carries curl's message on failure.
TReturnBoolean EnviarEmailSMTP(const TConfigEmail &config, const QString &para, const QString &assunto,
                               const QString &texto, const QList<TAnexoEmail> &anexos = {});
