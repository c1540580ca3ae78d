// The mail sender of the system's own messages with attachments (proposals, exported files):
// what the caller fills and how it sends. The sender itself is bound by the table of screens
// through CriarEmail; until it exists, callers say the function is not available.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TEmail
{
public:
    virtual ~TEmail() = default;

    QString NomeRemetente;
    QString EmailRemetente;
    QStringList Destinatarios;
    QString Assunto;
    QStringList Corpo;      // the body's lines, in order
    QStringList Anexos;     // file paths
    bool Compactar = false; // false: the attachments are sent as they are
    QString Usuario;
    QString Senha; // never logged nor shown
    QString Host;
    int Porta = 587;

    // Sends and sets EnvioConcluido; raises "Erro na conexão ou autenticação." or "O Email não
    // pode ser enviado." on failure.
    virtual void Enviar() = 0;
    bool EnvioConcluido = false;
};

// Set once the mail sender exists; empty until then.
inline std::function<std::unique_ptr<TEmail>()> CriarEmail;
