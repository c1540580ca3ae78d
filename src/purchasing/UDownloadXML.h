// The download of one NF-e's XML by its access key through the outside service that guards it
// with a captcha: discovery of the NF-e address, the captcha image, the XML; and the saving of
// a downloaded text as the key's file in a private folder of the user's temporary location.
// Only https is spoken, with the server's certificate and name verified; answers are capped.
#pragma once

#include "core/uReturnCustom.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class TConexao;

// Answers longer than this are refused.
constexpr qsizetype TamanhoMaximoRespostaDownloadXML = 5 * 1024 * 1024;
// A captcha image larger than this is refused.
constexpr qsizetype TamanhoMaximoCaptchaDownloadXML = 512 * 1024;

// The modulo-11 check digit of the 44-digit key (digits only).
bool ValidarDigitoChave(const QString &chave);

class TClienteDownloadXML
{
public:
    // `servico`: the service's address (the setting InfoGeral/url); `arquivoCA`: the authority
    // bundle (PEM) that verifies it, the system's when empty.
    TClienteDownloadXML(QString servico, QString arquivoCA = {});

    // Shows the failure of one try (tests record it); an information box when unset.
    std::function<void(const QString &)> MostrarFalha;

    // Discovery, then the call with `campos` URL-encoded; each request tried up to 3 times while
    // its answer is empty. The call's answer, empty when none came.
    QString EnviarRequisicao(const QList<QPair<QString, QString>> &campos);

    // The captcha image for the workstation `id`: a PNG within the size limit, decoded from the
    // answer's Base64. HasError with the reason otherwise ("[ERRO_" answers keep their text).
    TReturnString ObterCaptcha(const QString &id, QByteArray &png);
    // The XML text of the key for the typed code; an "[ERRO_" answer is an error with its text.
    TReturnString BaixarXML(const QString &id, const QString &captcha, const QString &chave);

    // Whether the answer is the service's refusal ("[ERRO_"), which the caller shows whole.
    static bool ErroDoServico(const QString &resposta) { return resposta.contains(QLatin1String("[ERRO_")); }

private:
    QString postar(const QString &url, bool multipart, const QList<QPair<QString, QString>> &campos, QString &falha);
    QString tentar(const QString &url, bool multipart, const QList<QPair<QString, QString>> &campos);

    QString m_servico;
    QString m_arquivoCA;
};

// An answer that is one quoted string (JSON) is decoded as that string; any other is kept as it came.
QString DecodificarRespostaDownloadXML(const QString &resposta);

// The private folder (mode 0700) of the user's temporary location where downloads are saved,
// created when missing; empty when it cannot be made private.
QString PastaDownloadXML();

// Saves `texto` as "<chave>.xml" in `pasta`, atomically, when it parses as a note whose key is
// the typed key; "Arquivo inválido" otherwise. Value: the file's full name.
TReturnString GravarXMLBaixado(const QString &texto, const QString &chave, const QString &pasta,
                               const QString &pastaSchemas);
