// The enveloped XML signature of the national NF-e layout on xmlsec1: the element signed by its
// Id (infNFe of a note, infEvento of an event, infInut of a voiding), canonical XML 1.0, RSA
// with SHA-1, one reference, only the signer's certificate in KeyInfo and no line feeds; the
// Signature goes last in the signed element's parent (after infNFeSupl in an NFC-e). And the check of such a signature.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class TCertificadoNFe;
class TNotaNFe;

namespace AssinaturaNFe {
// The layout fixes these algorithms; they are named here only, so that a crypto policy that
// drops SHA-1 signatures shows up in this unit's test and nowhere else.
extern const char *const Canonicalizacao;  // http://www.w3.org/TR/2001/REC-xml-c14n-20010315
extern const char *const MetodoAssinatura; // http://www.w3.org/2000/09/xmldsig#rsa-sha1
extern const char *const MetodoDigest;     // http://www.w3.org/2000/09/xmldsig#sha1
} // namespace AssinaturaNFe

// Signs the first element of that local name and returns the whole document (UTF-8, with its
// declaration, no line feeds). An existing Signature beside the element is replaced. nullopt
// with the reason: not well formed, a DTD, no such element or no Id, or the signer's failure.
std::optional<QByteArray> AssinarXMLNFe(const QByteArray &xml, const QString &elemento, const TCertificadoNFe &cert,
                                        QString &erro);

// Signs the note as it writes itself (GravarNFe) and returns the signed document; the note takes
// the Signature read from it (not the whole document again) and keeps the signed bytes in
// Assinado, which are what is stored and sent. nullopt with the reason, the note unchanged.
std::optional<QByteArray> AssinarNotaNFe(TNotaNFe &nota, const TCertificadoNFe &cert, bool removerAcentos,
                                         QString &erro);

// What a check of a signature found.
struct TVerificacaoAssinatura
{
    bool Valida = false;
    QString Erro;
    int Certificados = 0;   // X509Certificate elements in KeyInfo
    QByteArray DigestValue; // base64, as written
    QByteArray Certificado; // the first certificate, DER in base64
};

// Checks the signature of the first element of that local name with the key of the certificate
// the signature carries (whose trust is the caller's to judge).
TVerificacaoAssinatura VerificarAssinaturaNFe(const QByteArray &xml, const QString &elemento);
