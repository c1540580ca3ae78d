// The mail sender over SMTP with libcurl: one message to every recipient, the body in
// ISO-8859-1, the attachments packed into one archive unless told otherwise. Always over TLS
// (STARTTLS on a plain port, TLS from the start on 465 or for providers that use it), so the
// account's password never crosses the network in the clear.
#pragma once

#include "accountingexport/UEmail.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class TEmailSMTP : public TEmail
{
public:
    TEmailSMTP() { Compactar = true; }

    // CA bundle (PEM) that verifies the server; the system's bundle when empty.
    QString ArquivoCA;
    int TimeoutSegundos = 30;

    // Known providers: a domain text and its connection class, in order of precedence.
    static inline QList<QPair<QString, int>> ProvedoresEmail;
    // The class of the first provider whose domain occurs in the server name, in capitals; 0 none.
    // 1 and 2 start TLS right after connecting; 0 and 3 start it with STARTTLS.
    static int TipoConexao(const QString &servidor);

    void Enviar() override;
    // The message as sent.
    QByteArray Montar(const QStringList &anexos) const;
};
