// The company's A1 certificate for signing notes and for the client side of the authorities'
// TLS: a PKCS#12 file (the legacy ciphers of older files too) opened with its password, the key
// kept in memory only; and the checks before a signature: within its dates, of the company's
// CNPJ root, with a warning when it is about to expire. A3 tokens and smart cards are not read.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

class TCertificadoNFe
{
public:
    ~TCertificadoNFe();
    TCertificadoNFe(const TCertificadoNFe &) = delete;
    TCertificadoNFe &operator=(const TCertificadoNFe &) = delete;

    // Opens a PKCS#12 file's bytes; nullptr with the reason (never the password) in `erro`.
    static std::unique_ptr<TCertificadoNFe> DePKCS12(const QByteArray &pfx, const QString &senha, QString &erro);
    static std::unique_ptr<TCertificadoNFe> DeArquivo(const QString &arquivo, const QString &senha, QString &erro);
    // The certificate of that serial number (hexadecimal, any case, colons and spaces ignored)
    // among the PKCS#12 files (.pfx, .p12) of a folder, each tried with the password.
    static std::unique_ptr<TCertificadoNFe> DaPasta(const QString &pasta, const QString &numeroSerie,
                                                    const QString &senha, QString &erro);

    QDateTime ValidoDe() const;
    QDateTime ValidoAte() const;
    QString NumeroSerie() const; // upper-case hexadecimal
    QString NomeTitular() const; // the subject's CN
    // The holder's CNPJ: the ICP-Brasil otherName 2.16.76.1.3.3 or else the CN's suffix after the
    // last colon (an alphanumeric CNPJ keeps its letters, in upper case); empty when neither.
    QString CNPJ() const;
    // The DER certificate in base64, one line, as the signature's X509Certificate carries it.
    QByteArray CertificadoBase64() const;

    // Whether the certificate may sign for the company at `agora`: within its dates and of the
    // company's CNPJ root (first eight characters). False with the reason; `aviso` gets a warning
    // when it expires within `diasAviso` days.
    bool PodeAssinar(const QString &cnpjEmpresa, const QDateTime &agora, QString &erro, QString *aviso = nullptr,
                     int diasAviso = 30) const;

    EVP_PKEY *Chave() const { return m_chave; }
    X509 *Certificado() const { return m_cert; }

private:
    TCertificadoNFe(EVP_PKEY *chave, X509 *cert) : m_chave(chave), m_cert(cert) {}
    EVP_PKEY *m_chave = nullptr;
    X509 *m_cert = nullptr;
};

// Loads OpenSSL's default and legacy providers once (the legacy one opens PKCS#12 files made
// with RC2 and 3DES); false when the legacy provider is not installed.
bool CarregarProvedoresOpenSSL();
