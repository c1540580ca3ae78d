/*
 * Opens a signing certificate from PKCS#12 bytes, a file or a folder searched by serial number,
 * reads its data and tells whether it may sign for a CNPJ at a given time. The folder search opens
 * each file through DeArquivo, which hands the bytes to DePKCS12, where the object is built; that
 * object owns the key and the certificate until it is destroyed. A failure to open gives a null
 * pointer and a message in erro. PodeAssinar rests on the dates and the CNPJ that the getters draw
 * from the certificate.
 */
#include "fiscal/UCertificadoNFe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace UCertificadoNFe {

// The ICP-Brasil otherName that carries a company's CNPJ.
constexpr const char *OidCNPJ = "2.16.76.1.3.3";
// A certificate file is small; anything larger is refused unread.
constexpr qint64 TamanhoMaximoPfx = 1024 * 1024;

// A null time is refused first, because ASN1_TIME_to_tm would turn it into the current time. The
// tm fields count years from 1900 and months from 0: 125 and 0 give January 2025.
QDateTime DataAsn1(const ASN1_TIME *t)
{
    struct tm tm
    {
    };
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1) {
        return {};
    }
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                     Qt::UTC);
}

// Keeps ASCII letters and digits in upper case, so that two ways of writing a CNPJ or a serial
// number compare equal: "12.345.678/0001-95" gives "12345678000195" and "0a:1b" gives "0A1B".
QString Limpo(const QString &doc)
{
    QString r;
    for (QChar c : doc) {
        if (c.unicode() < 128 && c.isLetterOrNumber()) {
            r += c.toUpper();
        }
    }
    return r;
}

QString TextoAsn1(const ASN1_TYPE *v)
{
    if (!v) {
        return {};
    }
    switch (v->type) {
    case V_ASN1_UTF8STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_OCTET_STRING:
    case V_ASN1_VISIBLESTRING: {
        const ASN1_STRING *s = v->value.asn1_string;
        return QString::fromUtf8(reinterpret_cast<const char *>(ASN1_STRING_get0_data(s)), ASN1_STRING_length(s));
    }
    default:
        return {};
    }
}

// Takes the oldest error queued in this thread and empties the queue, so that nothing left over is
// mistaken for the cause of a later failure; some callers want only that emptying.
QString UltimoErroOpenSSL()
{
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e) {
        return {};
    }
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

} // namespace UCertificadoNFe

bool CarregarProvedoresOpenSSL()
{
    static const bool carregado = [] {
        // Loading a provider by hand turns off OpenSSL's automatic load of the default one, so
        // both are named. The legacy one holds old ciphers such as RC2, found in older .pfx files.
        OSSL_PROVIDER *padrao = OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER *legado = OSSL_PROVIDER_load(nullptr, "legacy");
        ERR_clear_error();
        return padrao && legado;
    }();
    return carregado;
}

TCertificadoNFe::~TCertificadoNFe()
{
    EVP_PKEY_free(m_chave);
    X509_free(m_cert);
}

std::unique_ptr<TCertificadoNFe> TCertificadoNFe::DePKCS12(const QByteArray &pfx, const QString &senha, QString &erro)
{
    CarregarProvedoresOpenSSL();
    erro.clear();
    BIO *bio = BIO_new_mem_buf(pfx.constData(), int(pfx.size()));
    PKCS12 *p12 = bio ? d2i_PKCS12_bio(bio, nullptr) : nullptr;
    BIO_free(bio);
    if (!p12) {
        UCertificadoNFe::UltimoErroOpenSSL();
        erro = QStringLiteral("O arquivo do certificado não é um PKCS#12 (.pfx) válido.");
        return nullptr;
    }
    QByteArray s = senha.toUtf8();
    EVP_PKEY *chave = nullptr;
    X509 *cert = nullptr;
    STACK_OF(X509) *cadeia = nullptr;
    const bool ok = PKCS12_parse(p12, s.constData(), &chave, &cert, &cadeia) == 1;
    // The password's copy leaves no trace in this process's memory.
    OPENSSL_cleanse(s.data(), size_t(s.size()));
    PKCS12_free(p12);
    sk_X509_pop_free(cadeia, X509_free);
    // A file can parse well and still hold no key or no certificate, so the pointers are tested
    // too.
    if (!ok || !chave || !cert) {
        const QString motivo = UCertificadoNFe::UltimoErroOpenSSL();
        EVP_PKEY_free(chave);
        X509_free(cert);
        // OpenSSL gives this reason when the password does not match the file's integrity check;
        // any other cause gets the vaguer message.
        erro = motivo.contains(QLatin1String("mac verify failure"))
                   ? QStringLiteral("A senha do certificado está incorreta.")
                   : QStringLiteral("Não foi possível abrir o certificado (senha incorreta ou formato não suportado).");
        return nullptr;
    }
    if (X509_check_private_key(cert, chave) != 1) {
        UCertificadoNFe::UltimoErroOpenSSL();
        EVP_PKEY_free(chave);
        X509_free(cert);
        erro = QStringLiteral("A chave privada do certificado não corresponde ao certificado.");
        return nullptr;
    }
    // From here the object frees both; before this point each failing return has to free them
    // itself.
    return std::unique_ptr<TCertificadoNFe>(new TCertificadoNFe(chave, cert));
}

std::unique_ptr<TCertificadoNFe> TCertificadoNFe::DeArquivo(const QString &arquivo, const QString &senha, QString &erro)
{
    QFile f(arquivo);
    if (arquivo.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        erro = QStringLiteral("Arquivo do certificado não encontrado: %1").arg(arquivo);
        return nullptr;
    }
    if (f.size() > UCertificadoNFe::TamanhoMaximoPfx) {
        erro = QStringLiteral("O arquivo do certificado é grande demais para um certificado A1.");
        return nullptr;
    }
    return DePKCS12(f.readAll(), senha, erro);
}

std::unique_ptr<TCertificadoNFe> TCertificadoNFe::DaPasta(const QString &pasta, const QString &numeroSerie,
                                                          const QString &senha, QString &erro)
{
    const QString procurado = UCertificadoNFe::Limpo(numeroSerie);
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir()) {
        erro = QStringLiteral("A pasta dos certificados não existe: %1").arg(pasta);
        return nullptr;
    }
    const QStringList arquivos = QDir(pasta).entryList(
        {QStringLiteral("*.pfx"), QStringLiteral("*.p12"), QStringLiteral("*.PFX"), QStringLiteral("*.P12")},
        QDir::Files, QDir::Name);
    // A file that does not open, for instance one with another password, is passed over: its
    // reason goes to motivo and is dropped, and the search goes on in name order.
    for (const QString &nome : arquivos) {
        QString motivo;
        std::unique_ptr<TCertificadoNFe> c = DeArquivo(QDir(pasta).filePath(nome), senha, motivo);
        if (c && UCertificadoNFe::Limpo(c->NumeroSerie()) == procurado) {
            erro.clear();
            return c;
        }
    }
    erro =
        QStringLiteral("Certificado de número de série %1 não encontrado na pasta dos certificados.").arg(numeroSerie);
    return nullptr;
}

QDateTime TCertificadoNFe::ValidoDe() const
{
    return UCertificadoNFe::DataAsn1(X509_get0_notBefore(m_cert));
}

QDateTime TCertificadoNFe::ValidoAte() const
{
    return UCertificadoNFe::DataAsn1(X509_get0_notAfter(m_cert));
}

// The hex text comes in whole bytes, so serial 2587 is "0A1B", not "A1B"; DaPasta compares as text
// and needs that leading zero in the number it is given.
QString TCertificadoNFe::NumeroSerie() const
{
    BIGNUM *bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(m_cert), nullptr);
    char *hex = bn ? BN_bn2hex(bn) : nullptr;
    const QString r = hex ? QString::fromLatin1(hex).toUpper() : QString();
    OPENSSL_free(hex);
    BN_free(bn);
    return r;
}

// Uses the first common name; a failed conversion to UTF-8 gives a negative length, which becomes
// an empty name.
QString TCertificadoNFe::NomeTitular() const
{
    const X509_NAME *n = X509_get_subject_name(m_cert);
    const int i = X509_NAME_get_index_by_NID(n, NID_commonName, -1);
    if (i < 0) {
        return {};
    }
    const ASN1_STRING *s = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(n, i));
    unsigned char *utf8 = nullptr;
    const int len = ASN1_STRING_to_UTF8(&utf8, s);
    const QString r = len >= 0 ? QString::fromUtf8(reinterpret_cast<const char *>(utf8), len) : QString();
    OPENSSL_free(utf8);
    return r;
}

// Looks first for the ICP-Brasil entry in the subject alternative names, then for what follows the
// last colon of the common name: "EMPRESA LTDA:12345678000195" gives "12345678000195".
QString TCertificadoNFe::CNPJ() const
{
    QString r;
    auto *nomes = static_cast<GENERAL_NAMES *>(X509_get_ext_d2i(m_cert, NID_subject_alt_name, nullptr, nullptr));
    ASN1_OBJECT *oid = OBJ_txt2obj(UCertificadoNFe::OidCNPJ, 1);
    for (int i = 0; nomes && i < sk_GENERAL_NAME_num(nomes) && r.isEmpty(); ++i) {
        const GENERAL_NAME *g = sk_GENERAL_NAME_value(nomes, i);
        if (g->type == GEN_OTHERNAME && OBJ_cmp(g->d.otherName->type_id, oid) == 0) {
            r = UCertificadoNFe::Limpo(UCertificadoNFe::TextoAsn1(g->d.otherName->value));
        }
    }
    ASN1_OBJECT_free(oid);
    GENERAL_NAMES_free(nomes);
    if (r.size() == 14) {
        return r;
    }
    const QString cn = NomeTitular();
    const int dp = cn.lastIndexOf(QLatin1Char(':'));
    if (dp >= 0) {
        const QString sufixo = UCertificadoNFe::Limpo(cn.mid(dp + 1));
        // Twelve letters or digits, then two check digits; an 11-digit CPF after the colon does
        // not fit and gives an empty CNPJ.
        static const QRegularExpression formato(QStringLiteral("^[0-9A-Z]{12}[0-9]{2}$"));
        if (formato.match(sufixo).hasMatch()) {
            return sufixo;
        }
    }
    return {};
}

// i2d_X509 allocates the buffer because der is null, hence the free; the base64 has no line
// breaks.
QByteArray TCertificadoNFe::CertificadoBase64() const
{
    unsigned char *der = nullptr;
    const int n = i2d_X509(m_cert, &der);
    const QByteArray r = n > 0 ? QByteArray(reinterpret_cast<const char *>(der), n).toBase64() : QByteArray();
    OPENSSL_free(der);
    return r;
}

bool TCertificadoNFe::PodeAssinar(const QString &cnpjEmpresa, const QDateTime &agora, QString &erro, QString *aviso,
                                  int diasAviso) const
{
    erro.clear();
    if (aviso) {
        aviso->clear();
    }
    const QDateTime de = ValidoDe();
    const QDateTime ate = ValidoAte();
    const QString fmt = QStringLiteral("dd/MM/yyyy hh:mm");
    // A date that could not be read refuses the certificate here as well, so the tests below work
    // with two valid dates.
    if (!de.isValid() || !ate.isValid() || agora < de) {
        erro = QStringLiteral("O certificado digital ainda não é válido (válido a partir de %1).")
                   .arg(de.toLocalTime().toString(fmt));
        return false;
    }
    if (agora > ate) {
        erro = QStringLiteral("O certificado digital está vencido desde %1.").arg(ate.toLocalTime().toString(fmt));
        return false;
    }
    const QString empresa = UCertificadoNFe::Limpo(cnpjEmpresa);
    const QString titular = CNPJ();
    // The first 8 characters stand for the company and the next 4 for the branch, so
    // 12345678000195 may sign for 12345678000276. The length tests matter: two empty numbers would
    // otherwise compare equal.
    if (empresa.size() < 8 || titular.size() < 8 || titular.left(8) != empresa.left(8)) {
        erro = QStringLiteral("O certificado digital não é da empresa: o CNPJ do certificado (%1) não tem a raiz "
                              "do CNPJ da empresa (%2).")
                   .arg(titular.isEmpty() ? QStringLiteral("não informado") : titular, empresa);
        return false;
    }
    const qint64 dias = agora.daysTo(ate);
    // Only warns, with no effect on the result: with diasAviso 30, a certificate with 30 days left
    // gives the warning and one with 31 does not.
    if (aviso && dias <= diasAviso) {
        *aviso = QStringLiteral("O certificado digital vence em %1 dia(s), em %2. Providencie a renovação.")
                     .arg(dias)
                     .arg(ate.toLocalTime().toString(fmt));
    }
    return true;
}
