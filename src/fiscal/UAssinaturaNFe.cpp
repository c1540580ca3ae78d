/*
 * Signs one element of an XML document with a certificate's key, checks such a signature, and
 * signs a note and keeps the result in it. Signing and checking start alike: take the process-wide
 * lock, start xmlsec, parse, find the element and register its Id. Signing then hangs a signature
 * template beside the element for xmlsec to fill in; checking takes the key from the certificate
 * inside the signature. AssinarNotaNFe takes the lock only through AssinarXMLNFe, as the lock is
 * not recursive.
 */
#include "fiscal/UAssinaturaNFe.h"

#include "fiscal/UCertificadoNFe.h"
#include "fiscal/UDocumentoNFe.h"
#include "fiscal/UXMLNFe.h"

#include <QMutex>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keys.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

const char *const AssinaturaNFe::Canonicalizacao = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
const char *const AssinaturaNFe::MetodoAssinatura = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
const char *const AssinaturaNFe::MetodoDigest = "http://www.w3.org/2000/09/xmldsig#sha1";

namespace UAssinaturaNFe {

const xmlChar *X(const char *s)
{
    return reinterpret_cast<const xmlChar *>(s);
}

// xmlsec keeps process-wide state: started once, and one signature at a time.
QMutex &Trava()
{
    static QMutex m;
    return m;
}

void SemMensagens(const char *, int, const char *, const char *, const char *, int, const char *)
{
    // xmlsec's errors are reported through the result, not on standard error.
}

// Runs the start-up once and keeps its outcome for the life of the process: after a failure each
// later call fails again, without a new try.
bool Iniciar(QString &erro)
{
    static const bool ok = [] {
        CarregarProvedoresOpenSSL();
        xmlInitParser();
        // xmlSecCheckVersion answers 1 for a compatible library and 0 for an incompatible one, so
        // a test below zero, as for the others, would miss the mismatch.
        if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0 ||
            xmlSecCryptoInit() < 0) {
            return false;
        }
        // Set after xmlSecCryptoInit, which installs an error callback of its own and would
        // replace this one.
        xmlSecErrorsSetCallback(SemMensagens);
        // The layout forbids line feeds inside the signature.
        // (xmlsec wants a positive line size: one longer than any value it writes).
        xmlSecBase64SetDefaultLineSize(1 << 20);
        xmlSecSetDefaultLineFeed(X(""));
        return true;
    }();
    if (!ok) {
        erro = QStringLiteral("A biblioteca de assinatura digital (xmlsec1) não pôde ser iniciada.");
    }
    return ok;
}

// Owns the parsed tree, so each early return frees it together with the nodes hung in it.
struct Documento
{
    xmlDocPtr doc = nullptr;
    ~Documento() { xmlFreeDoc(doc); }
};

xmlDocPtr Ler(const QByteArray &xml, QString &erro)
{
    if (xml.size() > TamanhoMaximoXML) {
        erro = QStringLiteral("O XML é grande demais.");
        return nullptr;
    }
    // No network, no entity expansion, no DTD loading.
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        erro = QStringLiteral("O XML não está bem formado.");
        return nullptr;
    }
    // A DOCTYPE leaves an internal subset even when it declares nothing, so its mere presence is
    // refused.
    if (doc->intSubset || doc->extSubset || !xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        erro = QStringLiteral("O XML traz uma DTD, que um documento fiscal não tem.");
        return nullptr;
    }
    return doc;
}

// Searches depth first in document order and compares local names only, so a namespace prefix
// makes no difference. From the root NFe it tests NFe, then goes down to infNFe.
xmlNodePtr Procurar(xmlNodePtr no, const QByteArray &nome)
{
    for (xmlNodePtr n = no; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE) {
            if (xmlStrcmp(n->name, X(nome.constData())) == 0) {
                return n;
            }
            if (xmlNodePtr f = Procurar(n->children, nome)) {
                return f;
            }
        }
    }
    return nullptr;
}

// Looks only forward and steps over other siblings, so a Signature is found after infNFe even with
// infNFeSupl in between.
xmlNodePtr Irma(xmlNodePtr elemento, const char *nome)
{
    for (xmlNodePtr n = elemento->next; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, X(nome)) == 0) {
            return n;
        }
    }
    return nullptr;
}

// Registers the element's Id attribute as an XML ID so that the reference "#Id" finds it.
bool RegistrarId(xmlDocPtr doc, xmlNodePtr elemento, QByteArray &id)
{
    xmlAttrPtr attr = xmlHasProp(elemento, X("Id"));
    if (!attr) {
        return false;
    }
    xmlChar *valor = xmlNodeListGetString(doc, attr->children, 1);
    id = valor ? QByteArray(reinterpret_cast<const char *>(valor)) : QByteArray();
    // Without a DTD libxml2 takes Id for a plain attribute and the reference would find nothing. A
    // value already registered is not added again, since libxml2 refuses a duplicate ID.
    if (valor && !xmlGetID(doc, valor)) {
        xmlAddID(nullptr, doc, valor, attr);
    }
    xmlFree(valor);
    // An empty Id counts as missing: the reference to it would be a bare "#", which names no
    // element.
    return !id.isEmpty();
}

// Removes whitespace-only text nodes and line feeds from a subtree's texts.
void SemQuebras(xmlNodePtr no)
{
    for (xmlNodePtr n = no; n;) {
        // Taken before the node may be unlinked and freed below.
        xmlNodePtr proximo = n->next;
        if (n->type == XML_TEXT_NODE) {
            QByteArray t(reinterpret_cast<const char *>(n->content));
            if (t.trimmed().isEmpty()) {
                xmlUnlinkNode(n);
                xmlFreeNode(n);
            } else if (t.contains('\n') || t.contains('\r')) {
                t.replace('\n', QByteArray()).replace('\r', QByteArray());
                xmlNodeSetContent(n, X(t.constData()));
            }
        } else if (n->type == XML_ELEMENT_NODE) {
            SemQuebras(n->children);
        }
        n = proximo;
    }
}

QByteArray Gravar(xmlDocPtr doc)
{
    xmlChar *buf = nullptr;
    int n = 0;
    // Format 0 adds no indentation: new whitespace inside the signed element would change its
    // digest.
    xmlDocDumpFormatMemoryEnc(doc, &buf, &n, "UTF-8", 0);
    QByteArray r(reinterpret_cast<const char *>(buf), n);
    xmlFree(buf);
    // The declaration's own line feed: the document is one line.
    while (r.endsWith('\n')) {
        r.chop(1);
    }
    r.replace("?>\n", "?>");
    return r;
}

QByteArray TextoDe(xmlNodePtr no)
{
    xmlChar *c = no ? xmlNodeGetContent(no) : nullptr;
    const QByteArray r = c ? QByteArray(reinterpret_cast<const char *>(c)) : QByteArray();
    xmlFree(c);
    return r;
}

} // namespace UAssinaturaNFe

std::optional<QByteArray> AssinarXMLNFe(const QByteArray &xml, const QString &elemento, const TCertificadoNFe &cert,
                                        QString &erro)
{
    using namespace UAssinaturaNFe;
    // Declared before the document, so it is released last: the tree is parsed, signed and freed
    // under the lock.
    QMutexLocker trava(&Trava());
    if (!Iniciar(erro)) {
        return std::nullopt;
    }
    Documento d;
    d.doc = Ler(xml, erro);
    if (!d.doc) {
        return std::nullopt;
    }
    xmlNodePtr alvo = Procurar(xmlDocGetRootElement(d.doc), elemento.toUtf8());
    QByteArray id;
    if (!alvo || !RegistrarId(d.doc, alvo, id)) {
        erro = QStringLiteral("O XML não tem o grupo %1 com o atributo Id.").arg(elemento);
        return std::nullopt;
    }
    // Left in place, the old one would come before the new one, and VerificarAssinaturaNFe, which
    // takes the first Signature after the element, would check the wrong one.
    if (xmlNodePtr antiga = Irma(alvo, "Signature")) {
        xmlUnlinkNode(antiga);
        xmlFreeNode(antiga);
    }
    // Only a template: the digest, the signature value and the certificate stay empty until
    // xmlSecDSigCtxSign fills them in.
    xmlNodePtr assinatura =
        xmlSecTmplSignatureCreate(d.doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    if (!assinatura) {
        erro = QStringLiteral("Não foi possível montar a assinatura.");
        return std::nullopt;
    }
    // Last in the signed element's parent: after infNFe and infNFeSupl, infEvento, infInut.
    xmlAddChild(alvo->parent, assinatura);
    const QByteArray uri = '#' + id;
    xmlNodePtr ref =
        xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha1Id, nullptr, X(uri.constData()), nullptr);
    // The Signature is a sibling of the referenced element, so the enveloped transform has nothing
    // to remove. It still comes first, as it works on nodes, while canonicalization turns them
    // into the bytes that are hashed.
    if (!ref || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId) ||
        !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId)) {
        erro = QStringLiteral("Não foi possível montar a referência da assinatura.");
        return std::nullopt;
    }
    xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr);
    xmlNodePtr x509Data = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    if (!x509Data || !xmlSecTmplX509DataAddCertificate(x509Data)) {
        erro = QStringLiteral("Não foi possível montar os dados do certificado da assinatura.");
        return std::nullopt;
    }
    // SignedInfo is what the key signs, so its whitespace has to go before signing; taken out
    // afterwards it would make the signature invalid.
    SemQuebras(assinatura);

    // The key and only the signer's certificate; the context owns copies of both.
    xmlSecKeyPtr chave = xmlSecKeyCreate();
    EVP_PKEY *pkey = cert.Chave();
    // The adopt call takes over one reference to the key; the extra one keeps cert's own alive
    // after the context is destroyed.
    EVP_PKEY_up_ref(pkey);
    xmlSecKeyDataPtr valor = xmlSecOpenSSLEvpKeyAdopt(pkey);
    xmlSecKeyDataPtr x509 = xmlSecKeyDataCreate(xmlSecOpenSSLKeyDataX509Id);
    // Each adopt call takes ownership of the certificate it gets, hence a separate duplicate for
    // each.
    if (!chave || !valor || xmlSecKeySetValue(chave, valor) < 0 || !x509 ||
        xmlSecOpenSSLKeyDataX509AdoptKeyCert(x509, X509_dup(cert.Certificado())) < 0 ||
        xmlSecOpenSSLKeyDataX509AdoptCert(x509, X509_dup(cert.Certificado())) < 0 ||
        xmlSecKeyAdoptData(chave, x509) < 0) {
        if (chave) {
            xmlSecKeyDestroy(chave);
        }
        erro = QStringLiteral("Não foi possível preparar a chave do certificado para assinar.");
        return std::nullopt;
    }
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    // The context now owns the key and destroys it with itself, so there is no separate release
    // after signing.
    ctx->signKey = chave;
    const int rc = xmlSecDSigCtxSign(ctx, assinatura);
    xmlSecDSigCtxDestroy(ctx);
    if (rc < 0) {
        erro = QStringLiteral("A assinatura digital falhou (RSA-SHA1).");
        return std::nullopt;
    }
    // KeyInfo and SignatureValue lie outside what is signed: their line feeds may go.
    SemQuebras(assinatura);
    return Gravar(d.doc);
}

// Valida stays false until the last step, so each early return is a failure with its reason in
// Erro. The digest and certificate read by then stay filled in, also when the signature does not
// match.
TVerificacaoAssinatura VerificarAssinaturaNFe(const QByteArray &xml, const QString &elemento)
{
    using namespace UAssinaturaNFe;
    TVerificacaoAssinatura v;
    QMutexLocker trava(&Trava());
    if (!Iniciar(v.Erro)) {
        return v;
    }
    Documento d;
    d.doc = Ler(xml, v.Erro);
    if (!d.doc) {
        return v;
    }
    xmlNodePtr alvo = Procurar(xmlDocGetRootElement(d.doc), elemento.toUtf8());
    QByteArray id;
    if (!alvo || !RegistrarId(d.doc, alvo, id)) {
        v.Erro = QStringLiteral("O XML não tem o grupo %1 com o atributo Id.").arg(elemento);
        return v;
    }
    xmlNodePtr assinatura = Irma(alvo, "Signature");
    if (!assinatura) {
        v.Erro = QStringLiteral("O XML não está assinado.");
        return v;
    }
    v.DigestValue = TextoDe(xmlSecFindNode(assinatura, X("DigestValue"), xmlSecDSigNs));
    for (xmlNodePtr n = xmlSecFindNode(assinatura, X("X509Data"), xmlSecDSigNs); n; n = nullptr) {
        for (xmlNodePtr c = n->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE && xmlStrcmp(c->name, X("X509Certificate")) == 0) {
                // Counts each certificate of the first X509Data but keeps only the first text: two
                // of them give Certificados 2.
                if (v.Certificados++ == 0) {
                    v.Certificado = TextoDe(c);
                }
            }
        }
    }
    // A missing certificate gives no bytes here, so the parse fails and the test of pkey below
    // reports it.
    const QByteArray der = QByteArray::fromBase64(v.Certificado);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(der.constData());
    X509 *cert = d2i_X509(nullptr, &p, long(der.size()));
    EVP_PKEY *pkey = cert ? X509_get_pubkey(cert) : nullptr;
    X509_free(cert);
    if (!pkey) {
        v.Erro = QStringLiteral("A assinatura não traz um certificado legível.");
        return v;
    }
    xmlSecKeyPtr chave = xmlSecKeyCreate();
    xmlSecKeyDataPtr valor = xmlSecOpenSSLEvpKeyAdopt(pkey);
    if (!chave || !valor || xmlSecKeySetValue(chave, valor) < 0) {
        if (chave) {
            xmlSecKeyDestroy(chave);
        }
        v.Erro = QStringLiteral("Não foi possível ler a chave do certificado.");
        return v;
    }
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    // With the key set here xmlsec does not look for one in KeyInfo, so the check uses the
    // certificate kept in v.
    ctx->signKey = chave;
    // Only the layout's algorithms are accepted.
    ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    const int rc = xmlSecDSigCtxVerify(ctx, assinatura);
    // Both tests are needed: rc only tells that the processing ran, and an altered document gives
    // rc 0 with a status other than succeeded.
    v.Valida = rc >= 0 && ctx->status == xmlSecDSigStatusSucceeded;
    xmlSecDSigCtxDestroy(ctx);
    if (!v.Valida) {
        v.Erro = QStringLiteral("A assinatura digital não confere.");
    }
    return v;
}

std::optional<QByteArray> AssinarNotaNFe(TNotaNFe &nota, const TCertificadoNFe &cert, bool removerAcentos,
                                         QString &erro)
{
    std::optional<QByteArray> assinado =
        AssinarXMLNFe(nota.GravarNFe(removerAcentos), QStringLiteral("infNFe"), cert, erro);
    if (!assinado) {
        return std::nullopt;
    }
    // The Signature is the NFe's last child: only it is read back into the note.
    qsizetype inicio = assinado->size();
    // Walks backwards past longer names with the same start: "<SignatureValue" has 'V' at offset
    // 10 and "<SignatureMethod" has 'M', while the tag wanted has a space or '>' there.
    do {
        inicio = assinado->lastIndexOf("<Signature", inicio - 1);
    } while (inicio >= 0 && inicio + 10 < assinado->size() && assinado->at(inicio + 10) != ' ' &&
             assinado->at(inicio + 10) != '>');
    const QByteArray fecho("</Signature>");
    const qsizetype fim = assinado->lastIndexOf(fecho);
    if (inicio < 0 || fim < inicio) {
        erro = QStringLiteral("A NF-e assinada não traz a assinatura.");
        return std::nullopt;
    }
    // The length takes in the closing tag: with inicio 100 and fim 500 it is 500 + 12 - 100 = 412
    // bytes.
    std::optional<TNoXML> assinatura = LerXML(assinado->mid(inicio, fim + fecho.size() - inicio), &erro);
    if (!assinatura) {
        return std::nullopt;
    }
    // Raiz and Assinado are set only here, after the last step that can return nullopt.
    nota.Raiz.Remover(QStringLiteral("Signature"));
    nota.Raiz.Anexar(*assinatura);
    // Kept byte for byte as signed: writing the note out again could differ in a detail and break
    // the digest.
    nota.Assinado = *assinado;
    return assinado;
}
