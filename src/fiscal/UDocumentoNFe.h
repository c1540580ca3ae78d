// The documents of NF-e and NFC-e as files and messages of the national layout: the note
// (layout 4.00, or the 3.10 variant a builder may ask for) with its authorisation protocol
// (nfeProc), the sending batch, the events (cancellation, correction letter, the recipient's
// awareness) with their answers (procEventoNFe), the voiding of a number range, and the
// answers of the authority's services as the transmitters read them.
#pragma once

#include "fiscal/UXMLNFe.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

inline const QString NamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
inline const QString NamespaceAssinatura = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");

// A date and time of the layout: "yyyy-MM-ddThh:mm:ss" and the offset from UTC ("-03:00").
QString DataHoraNFe(const QDateTime &dh);
// The same moment as the clock of the state `uf` shows it, with that state's offset: the
// issuer's times carry its state's zone whatever zone the workstation runs in.
QString DataHoraNFe(const QDateTime &dh, const QString &uf);
QDateTime LerDataHoraNFe(const QString &texto);
// The legal time of a state (Decreto 9.772/2019: no summer time; -05:00 AC, -04:00 AM, MT, MS,
// RO and RR, -03:00 the others), from the system's zone database when it has the state's zone,
// else as its fixed offset; the workstation's zone for an unknown state.
QTimeZone FusoHorarioUF(const QString &uf);

// The enveloped signature as the layout carries it (RSA-SHA1 over the canonical form of the
// element named by `uri`); the signer fills the digest, the value and the certificate.
TNoXML GrupoAssinatura(const QString &uri, const QString &digestValue, const QString &signatureValue,
                       const QString &certificadoBase64);

// The authority's protocol of a note (protNFe/infProt).
struct TProtNFe
{
    QString versao = QStringLiteral("4.00");
    QString Id;
    QString tpAmb, verAplic, chNFe, dhRecbto, nProt, digVal, cStat, xMotivo;

    TNoXML No() const;
    static TProtNFe De(const TNoXML &protNFe);
};

class TNotaNFe
{
public:
    explicit TNotaNFe(const QString &versao = QStringLiteral("4.00"));

    // The NFe element; infNFe is its first child. Groups are filled in the layout's order.
    TNoXML Raiz;
    // The protocol when the note was read from, or is to be written as, an nfeProc.
    std::optional<TProtNFe> Protocolo;
    // The document as signed (AssinarNotaNFe), the bytes that are stored and sent; empty for a
    // note not signed here, or changed since.
    QByteArray Assinado;

    TNoXML &InfNFe();
    const TNoXML &InfNFe() const;
    // Shortcuts for the builder: the group at the end of infNFe, made once.
    TNoXML &Grupo(const QString &nome) { return InfNFe().GrupoUnico(nome); }
    // One more det with its nItem.
    TNoXML &NovoItem(int nItem);

    QString Versao() const;
    QString Chave() const; // infNFe's Id without "NFe"
    int Modelo() const;
    int Serie() const;
    int Numero() const;
    QDateTime DataEmissao() const;
    QList<const TNoXML *> Itens() const;

    // The key from ide and the issuer (cUF, dhEmi, CNPJ or CPF, mod, serie, nNF, tpEmis and
    // cNF, a random one when ide has none): sets infNFe's Id and ide's cNF and cDV. False with
    // the generator's reason when a part does not fit.
    bool GerarChave(QString &erro);

    // The note alone (NFe) or, with a protocol, the nfeProc that holds both.
    QByteArray Gravar(bool removerAcentos = false) const;
    QByteArray GravarNFe(bool removerAcentos = false) const;
    QByteArray GravarProc(bool removerAcentos = false) const;
    // An NFe or an nfeProc; nullopt with the reason for anything else.
    static std::optional<TNotaNFe> Ler(const QByteArray &xml, QString *erro = nullptr);
};

// The sending batch of notes (enviNFe).
QByteArray GravarEnviNFe(const QList<const TNotaNFe *> &notas, qint64 idLote, bool sincrono);

enum class TTipoEventoNFe : int { CCe = 110110, Cancelamento = 110111, Ciencia = 210210 };

// The answer of the authority to one event (retEvento/infEvento).
struct TRetEventoNFe
{
    QString versao = QStringLiteral("1.00");
    QString Id;
    QString tpAmb, verAplic, cOrgao, cStat, xMotivo, chNFe, tpEvento, xEvento, nSeqEvento, CNPJDest, CPFDest,
        emailDest, dhRegEvento, nProt;

    TNoXML No() const;
    static TRetEventoNFe De(const TNoXML &retEvento);
};

class TEventoNFe
{
public:
    int cOrgao = 0;
    int tpAmb = 2;
    QString CNPJ; // or CPF, by its length
    QString chNFe;
    QDateTime dhEvento;
    TTipoEventoNFe tpEvento = TTipoEventoNFe::Cancelamento;
    int nSeqEvento = 1;
    QString verEvento = QStringLiteral("1.00");
    QString nProt;     // cancellation
    QString xJust;     // cancellation
    QString xCorrecao; // correction letter
    std::optional<TNoXML> Assinatura;
    std::optional<TRetEventoNFe> Retorno; // written as procEventoNFe when present

    // "ID" + type + key + two-digit sequence.
    QString Id() const;
    QString DescEvento() const;
    TNoXML No() const;
    QByteArray Gravar(bool removerAcentos = false) const;
    // An evento or a procEventoNFe.
    static std::optional<TEventoNFe> Ler(const QByteArray &xml, QString *erro = nullptr);
    static std::optional<TEventoNFe> De(const TNoXML &evento, QString *erro = nullptr);
};

// The fixed condition of use of a correction letter, in the form without accents.
extern const QString CondicaoUsoCCe;

QByteArray GravarEnvEvento(const QList<TEventoNFe> &eventos, qint64 idLote);

// The voiding of a number range (inutNFe).
class TInutNFe
{
public:
    QString versao = QStringLiteral("4.00");
    int tpAmb = 2;
    int cUF = 0;
    int ano = 0; // two digits
    QString CNPJ;
    int mod = 55;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QString xJust;
    std::optional<TNoXML> Assinatura;

    QString Id() const;
    TNoXML No() const;
    QByteArray Gravar(bool removerAcentos = false) const;
};

// A document of the DF-e distribution answer, inflated.
struct TDocumentoDistribuicao
{
    QString NSU;
    QString schema;
    QByteArray xml;
};

// What the transmitters read of the authority's answers (retEnviNFe, retConsReciNFe,
// retConsSitNFe, retEnvEvento, retInutNFe, retConsStatServ, retDistDFeInt), also inside a
// SOAP envelope.
struct TRetornoNFe
{
    QString Tipo; // the answer's element
    QString tpAmb, verAplic, cStat, xMotivo, cUF, dhRecbto, nRec, chNFe, nProt, ultNSU, maxNSU;
    QList<TProtNFe> Protocolos;
    QList<TRetEventoNFe> Eventos;
    QList<TDocumentoDistribuicao> Documentos;

    static std::optional<TRetornoNFe> Ler(const QByteArray &xml, QString *erro = nullptr);
};

// Inflates a docZip (gzip over base64), capped at the XML size limit; empty on failure.
QByteArray DescompactarDocZip(const QByteArray &base64);
