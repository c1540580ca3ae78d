// The electronic cargo manifest (MDF-e, layout 3.00, road) as a document of the national layout
// on the fiscal XML layer: the manifest with its optional authorisation protocol (mdfeProc), the
// holder the builder fills and the emitters carry, the folder of its official schemas and the
// check of the manifests held (schema, key and check digit, totals, dates, CNPJ and CPF).
#pragma once

#include "fiscal/UEmissorNFe.h"
#include "fiscal/UXMLNFe.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TConexao;

inline const QString NamespaceMDFe = QStringLiteral("http://www.portalfiscal.inf.br/mdfe");
inline const QString VersaoMDFe = QStringLiteral("3.00");

// The setting NFe/pastaSchemas when it holds the manifest's package (its mdfe_v3.00.xsd), else
// the package that comes with the program (its data folder's "schemas/mdfe/PL_MDFe_300a").
QString PastaSchemasMDFe(TConexao &conector);
QString PastaSchemasMDFePadrao();

// The authority's protocol of a manifest (protMDFe/infProt).
struct TProtMDFe
{
    QString versao = VersaoMDFe;
    QString Id;
    QString tpAmb, verAplic, chMDFe, dhRecbto, nProt, digVal, cStat, xMotivo;

    TNoXML No() const;
    static TProtMDFe De(const TNoXML &protMDFe);
};

class TManifestoMDFe
{
public:
    TManifestoMDFe();

    // The MDFe element; infMDFe is its first child.
    TNoXML Raiz;
    // The protocol when read from, or to be written as, an mdfeProc. Only the authority's answer
    // for this very key may be put here.
    std::optional<TProtMDFe> Protocolo;

    TNoXML &InfMDFe();
    const TNoXML &InfMDFe() const;
    TNoXML &Grupo(const QString &nome) { return InfMDFe().GrupoUnico(nome); }

    QString Chave() const; // infMDFe's Id without "MDFe"
    int Numero() const;
    int Serie() const;
    QDateTime DataEmissao() const;

    // The key (model 58) from ide and the issuer: sets infMDFe's Id and ide's cMDF and cDV. A
    // missing cMDF is drawn from the system's secure generator (8 digits, never nMDF). False
    // with the reason when a part does not fit.
    bool GerarChave(QString &erro);
    // The consultation address of the QR code (infMDFeSupl), after the key.
    void DefinirQRCode();

    QByteArray Gravar(bool removerAcentos = true) const; // mdfeProc with a protocol
    QByteArray GravarMDFe(bool removerAcentos = true) const;
    static std::optional<TManifestoMDFe> Ler(const QByteArray &xml, QString *erro = nullptr);
};

// The authority's answer to one event (retEventoMDFe/infEvento).
struct TRetEventoMDFe
{
    QString versao = VersaoMDFe;
    QString Id;
    QString tpAmb, verAplic, cOrgao, cStat, xMotivo, chMDFe, tpEvento, xEvento, nSeqEvento, dhRegEvento, nProt;

    TNoXML No() const;
    static TRetEventoMDFe De(const TNoXML &retEvento);
};

// The cancel (110111) and close (110112) events of a manifest.
class TEventoMDFe
{
public:
    int cOrgao = 0;
    int tpAmb = 2;
    QString CNPJ; // or CPF, by its length
    QString chMDFe;
    QDateTime dhEvento;
    int tpEvento = 110111;
    int nSeqEvento = 1;
    QString nProt; // the manifest's authorisation protocol
    QString xJust; // cancel
    QDate dtEnc;   // close
    int cUF = 0;   // close: state and city where the trip ends
    int cMun = 0;
    std::optional<TNoXML> Assinatura;
    std::optional<TRetEventoMDFe> Retorno; // written as procEventoMDFe when present

    // "ID" + type + key + sequence of two digits.
    QString Id() const;
    // The detEvento's content alone (evCancMDFe or evEncMDFe), checked against its own schema.
    TNoXML Detalhe() const;
    TNoXML No() const;
    QByteArray Gravar(bool removerAcentos = true) const;
    // An eventoMDFe or a procEventoMDFe.
    static std::optional<TEventoMDFe> Ler(const QByteArray &xml, QString *erro = nullptr);
};

// The schema check of an event (with a placeholder signature when unsigned, its detail against
// its own schema); false with the errors.
bool ValidarEventoMDFe(const TEventoMDFe &evento, const QString &pastaSchemas, QStringList &erros);

// The 8-digit random code of a new key: from the system's secure generator, not equal to nMDF.
QString NovoCodigoMDFe(qint64 nMDF);

// What the builder fills and the emitters carry: the configuration shared with the NF-e side and
// the manifests loaded.
class TComponenteMDFe
{
public:
    TComponenteMDFe();
    TConfiguracaoNFe Configuracoes;
    QList<TManifestoMDFe> Manifestos;
};

// The schema of the manifests held (with a placeholder signature when unsigned; the road modal
// against its own schema) and the rules: key and check digit against the fields, qNFe against
// the keys written, dates, the CNPJ/CPF of issuer, owners, drivers and vouchers. False with the
// errors, one a line.
bool ValidarRegrasMDFe(const TComponenteMDFe &componente, QString &Erros);
