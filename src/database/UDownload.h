// The web requests of the program update over libcurl: the download of a file with progress
// (TDownload) and the POST of a multipart form whose answer is text. Only http and https,
// also on redirects.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class TDownload
{
public:
    QString URLDownload;
    QString FileName;
    // Called as bytes arrive (total 0 while the size is unknown); pending events are let
    // through after each call, so the window that shows the bar stays alive.
    std::function<void(qint64 total, qint64 recebido)> Progresso;
    // The transfer is abandoned when it moves less than one byte per second for this long.
    int SegundosSemDados = 60;

    // Downloads into FileName (written under a temporary name and renamed on success, so a
    // failed download leaves no file); true on success. Raises "Informe a URL" when the address
    // is empty and "Informe o arquivo de destino" when the file name is empty.
    bool Execute();
    // Why the last Execute failed.
    QString Erro() const { return m_erro; }

private:
    QString m_erro;
};

struct TRespostaHTTP
{
    bool Ok = false; // the transfer ended and the server answered below 400
    QString Texto;   // the answer decoded as UTF-8
    QString Erro;    // why it failed
};

struct TPostMultipart
{
    QString Url;
    QList<QPair<QString, QString>> Campos; // form fields in order
    QString Accept = QStringLiteral("text/html, */*");
    QString UserAgent;
    int SegundosLimite = 60;
};

// Redirects are followed.
TRespostaHTTP PostMultipart(const TPostMultipart &pedido);
