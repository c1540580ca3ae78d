#include "core/UProtecao.h"

#include "core/Exception.h"
#include "core/FileUtils.h"

#include <QDir>
#include <QFile>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

namespace {

constexpr int UProtecao_KeySize = 32;
constexpr int UProtecao_IvSize = 12;
constexpr int UProtecao_TagSize = 16;
const char *const UProtecao_Prefix = "ENC1:";

QByteArray &UProtecao_KeySlot()
{
    static QByteArray key;
    return key;
}

QByteArray UProtecao_Key()
{
    QByteArray &key = UProtecao_KeySlot();
    if (!key.isEmpty()) {
        return key;
    }
    const QByteArray fromEnv = QByteArray::fromBase64(qgetenv("KELMORA_CONFIG_KEY"));
    if (fromEnv.size() == UProtecao_KeySize) {
        key = fromEnv;
        return key;
    }
    const QString path = QDir(ProgramFolder()).filePath(QStringLiteral("configuracoes.key"));
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            throw Exception(QStringLiteral("Não foi possível ler a chave %1: %2").arg(path, file.errorString()));
        }
        const QByteArray k = QByteArray::fromBase64(file.readAll().trimmed());
        if (k.size() != UProtecao_KeySize) {
            throw Exception(QStringLiteral("A chave %1 é inválida.").arg(path));
        }
        key = k;
        return key;
    }
    QByteArray k(UProtecao_KeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(k.data()), UProtecao_KeySize) != 1) {
        throw Exception(QStringLiteral("Não foi possível gerar a chave das senhas."));
    }
    const mode_t old = umask(077);
    const bool opened = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    umask(old);
    if (!opened) {
        throw Exception(QStringLiteral("Não foi possível criar a chave %1: %2").arg(path, file.errorString()));
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(k.toBase64() + '\n');
    file.close();
    key = k;
    return key;
}

using UProtecao_Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// AES-256-GCM with a random IV; the group and key are authenticated with the value so that
// a protected value cannot be moved to another setting.
QString UProtecao_Protect(const QString &plain, const QByteArray &aad)
{
    const QByteArray key = UProtecao_Key();
    QByteArray iv(UProtecao_IvSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), UProtecao_IvSize) != 1) {
        throw Exception(QStringLiteral("Falha ao proteger a senha."));
    }
    const QByteArray in = plain.toUtf8();
    QByteArray out(in.size() + 16, '\0');
    QByteArray tag(UProtecao_TagSize, '\0');
    UProtecao_Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    int total = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, UProtecao_IvSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, v) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(aad.constData()),
                                int(aad.size())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                                reinterpret_cast<const unsigned char *>(in.constData()), int(in.size())) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + total, &len) == 1;
    total += len;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, UProtecao_TagSize, tag.data()) == 1;
    if (!ok) {
        throw Exception(QStringLiteral("Falha ao proteger a senha."));
    }
    out.truncate(total);
    return QLatin1String(UProtecao_Prefix) + QString::fromLatin1((iv + out + tag).toBase64());
}

QString UProtecao_Unprotect(const QString &stored, const QByteArray &aad)
{
    if (!stored.startsWith(QLatin1String(UProtecao_Prefix))) {
        return stored; // a value stored before protection, or by hand
    }
    const QByteArray raw = QByteArray::fromBase64(stored.mid(int(qstrlen(UProtecao_Prefix))).toLatin1());
    const QString failure = QStringLiteral("Não foi possível decifrar a senha guardada (a chave "
                                           "configuracoes.key desta estação é diferente da que a gravou?).");
    if (raw.size() < UProtecao_IvSize + UProtecao_TagSize) {
        throw Exception(failure);
    }
    const QByteArray key = UProtecao_Key();
    const QByteArray iv = raw.left(UProtecao_IvSize);
    QByteArray tag = raw.right(UProtecao_TagSize);
    const QByteArray in = raw.mid(UProtecao_IvSize, raw.size() - UProtecao_IvSize - UProtecao_TagSize);
    QByteArray out(in.size() + 16, '\0');
    UProtecao_Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    int total = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, UProtecao_IvSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, k, v) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(aad.constData()),
                                int(aad.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                                reinterpret_cast<const unsigned char *>(in.constData()), int(in.size())) == 1;
    total = len;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, UProtecao_TagSize, tag.data()) == 1;
    ok = ok && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + total, &len) == 1;
    if (!ok) {
        throw Exception(failure);
    }
    total += len;
    out.truncate(total);
    return QString::fromUtf8(out);
}

} // namespace

void SetProtectionKey(const QByteArray &key)
{
    if (!key.isEmpty() && key.size() != UProtecao_KeySize) {
        throw Exception(QStringLiteral("SetProtectionKey: \rA chave deve ter 32 bytes."));
    }
    UProtecao_KeySlot() = key;
}

bool IsProtectedSecret(const QString &stored)
{
    return stored.startsWith(QLatin1String(UProtecao_Prefix));
}

QString ProtectSecret(const QString &plain, const QString &context)
{
    return UProtecao_Protect(plain, context.toUtf8());
}

QString UnprotectSecret(const QString &stored, const QString &context)
{
    return UProtecao_Unprotect(stored, context.toUtf8());
}
