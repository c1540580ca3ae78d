/*
 * Builds and checks the stored text of a password, and makes and digests one-time codes. HashSenha
 * draws a salt, derives the hash and joins both with the work factor. VerificaSenha takes that
 * text apart, derives again with the values found in it and compares the bytes, so a changed
 * default leaves older texts verifiable. No state is kept between calls.
 */
#include "core/USenhaHash.h"

#include "core/Exception.h"

#include <QCryptographicHash>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

QByteArray USenhaHashDerivar(const QByteArray &senha, const QByteArray &sal, int iteracoes, int tamanho)
{
    QByteArray out(tamanho, '\0');
    if (PKCS5_PBKDF2_HMAC(senha.constData(), int(senha.size()),
                          reinterpret_cast<const unsigned char *>(sal.constData()), int(sal.size()), iteracoes,
                          EVP_sha256(), tamanho, reinterpret_cast<unsigned char *>(out.data())) != 1) {
        throw Exception(QStringLiteral("HashSenha: \rFalha ao calcular o hash da senha."));
    }
    return out;
}

struct USenhaHashPartes
{
    int iteracoes = 0;
    QByteArray sal;
    QByteArray hash;
};

// Fills `p` piece by piece, so its content counts only when this returns true: a refusal may leave
// iteracoes set and the rest empty.
bool USenhaHashLer(const QString &armazenada, USenhaHashPartes &p)
{
    const QStringList partes = armazenada.split(QLatin1Char('$'));
    if (partes.size() != 4 || partes[0] != QLatin1String("pbkdf2")) {
        return false;
    }
    bool ok = false;
    p.iteracoes = partes[1].toInt(&ok);
    // The upper bound keeps a stored text from making one check run almost without end. HashSenha
    // must be given a factor within these same bounds, or its text will not verify.
    if (!ok || p.iteracoes < SenhaHash::IteracoesMinimas || p.iteracoes > 100000000) {
        return false;
    }
    const auto sal = QByteArray::fromBase64Encoding(partes[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(partes[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // VerificaSenha derives as many bytes as the stored hash has, so an empty hash would match
    // every password.
    if (!sal || !hash || sal.decoded.size() < 8 || hash.decoded.size() < 16) {
        return false;
    }
    p.sal = sal.decoded;
    p.hash = hash.decoded;
    return true;
}

} // namespace

QByteArray BytesAleatorios(int quantidade)
{
    QByteArray out(quantidade, '\0');
    if (quantidade > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), quantidade) != 1) {
        throw Exception(QStringLiteral("BytesAleatorios: \rFonte de números aleatórios indisponível."));
    }
    return out;
}

QString HashSenha(const QString &senha, int iteracoes)
{
    const QByteArray sal = BytesAleatorios(SenhaHash::TamanhoSal);
    const QByteArray hash = USenhaHashDerivar(senha.toUtf8(), sal, iteracoes, SenhaHash::TamanhoHash);
    return QStringLiteral("pbkdf2$%1$%2$%3")
        .arg(iteracoes)
        .arg(QString::fromLatin1(sal.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool VerificaSenha(const QString &senha, const QString &armazenada)
{
    USenhaHashPartes p;
    if (!USenhaHashLer(armazenada, p)) {
        return false;
    }
    return ComparaConstante(USenhaHashDerivar(senha.toUtf8(), p.sal, p.iteracoes, int(p.hash.size())), p.hash);
}

bool SenhaEhHash(const QString &armazenada)
{
    USenhaHashPartes p;
    return USenhaHashLer(armazenada, p);
}

bool ComparaConstante(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

QString NovoCodigoSeguro()
{
    // No 0/O, 1/I/L: the code is read from a mail and typed by hand.
    static const char alfabeto[] = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    // The terminating zero is left out, which gives n = 31. 256 % 31 is 8, so bytes 248 to 255 are
    // rejected and each character answers to exactly 8 byte values.
    constexpr int n = int(sizeof(alfabeto)) - 1;
    QString codigo;
    while (codigo.size() < 8) {
        // Rejected bytes can leave the code short after 16, and then the outer loop draws again.
        for (unsigned char b : BytesAleatorios(16)) {
            // Rejection keeps the choice uniform over the alphabet.
            if (b < 256 - (256 % n) && codigo.size() < 8) {
                codigo += QLatin1Char(alfabeto[b % n]);
            }
        }
    }
    return codigo;
}

QString HashCodigo(const QString &codigo)
{
    // A code typed in lower case or with spaces around it gives the same digest, since the
    // alphabet has capitals only.
    return QString::fromLatin1(
        QCryptographicHash::hash(codigo.trimmed().toUpper().toUtf8(), QCryptographicHash::Sha256).toBase64());
}
