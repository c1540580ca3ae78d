#include "core/UConfiguracoes.h"

#include "core/Currency.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

namespace {

constexpr int UConfiguracoes_KeySize = 32;
constexpr int UConfiguracoes_IvSize = 12;
constexpr int UConfiguracoes_TagSize = 16;
const char *const UConfiguracoes_Prefix = "ENC1:";

QByteArray &UConfiguracoes_KeySlot()
{
    static QByteArray key;
    return key;
}

QString UConfiguracoes_ProgramFolder()
{
    const QString home = qEnvironmentVariable("KELMORA_HOME");
    return home.isEmpty() ? QCoreApplication::applicationDirPath() : home;
}

QByteArray UConfiguracoes_Key()
{
    QByteArray &key = UConfiguracoes_KeySlot();
    if (!key.isEmpty()) {
        return key;
    }
    const QByteArray fromEnv = QByteArray::fromBase64(qgetenv("KELMORA_CONFIG_KEY"));
    if (fromEnv.size() == UConfiguracoes_KeySize) {
        key = fromEnv;
        return key;
    }
    const QString path = QDir(UConfiguracoes_ProgramFolder()).filePath(QStringLiteral("configuracoes.key"));
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            throw Exception(QStringLiteral("Não foi possível ler a chave %1: %2").arg(path, file.errorString()));
        }
        const QByteArray k = QByteArray::fromBase64(file.readAll().trimmed());
        if (k.size() != UConfiguracoes_KeySize) {
            throw Exception(QStringLiteral("A chave %1 é inválida.").arg(path));
        }
        key = k;
        return key;
    }
    QByteArray k(UConfiguracoes_KeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(k.data()), UConfiguracoes_KeySize) != 1) {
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

using UConfiguracoes_Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// AES-256-GCM with a random IV; the group and key are authenticated with the value so that
// a protected value cannot be moved to another setting.
QString UConfiguracoes_Protect(const QString &plain, const QByteArray &aad)
{
    const QByteArray key = UConfiguracoes_Key();
    QByteArray iv(UConfiguracoes_IvSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), UConfiguracoes_IvSize) != 1) {
        throw Exception(QStringLiteral("Falha ao proteger a senha."));
    }
    const QByteArray in = plain.toUtf8();
    QByteArray out(in.size() + 16, '\0');
    QByteArray tag(UConfiguracoes_TagSize, '\0');
    UConfiguracoes_Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    int total = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, UConfiguracoes_IvSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, v) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(aad.constData()),
                                int(aad.size())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                                reinterpret_cast<const unsigned char *>(in.constData()), int(in.size())) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + total, &len) == 1;
    total += len;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, UConfiguracoes_TagSize, tag.data()) == 1;
    if (!ok) {
        throw Exception(QStringLiteral("Falha ao proteger a senha."));
    }
    out.truncate(total);
    return QLatin1String(UConfiguracoes_Prefix) + QString::fromLatin1((iv + out + tag).toBase64());
}

QString UConfiguracoes_Unprotect(const QString &stored, const QByteArray &aad)
{
    if (!stored.startsWith(QLatin1String(UConfiguracoes_Prefix))) {
        return stored; // a value stored before protection, or by hand
    }
    const QByteArray raw = QByteArray::fromBase64(stored.mid(int(qstrlen(UConfiguracoes_Prefix))).toLatin1());
    const QString failure = QStringLiteral("Não foi possível decifrar a senha guardada (a chave "
                                           "configuracoes.key desta estação é diferente da que a gravou?).");
    if (raw.size() < UConfiguracoes_IvSize + UConfiguracoes_TagSize) {
        throw Exception(failure);
    }
    const QByteArray key = UConfiguracoes_Key();
    const QByteArray iv = raw.left(UConfiguracoes_IvSize);
    QByteArray tag = raw.right(UConfiguracoes_TagSize);
    const QByteArray in = raw.mid(UConfiguracoes_IvSize, raw.size() - UConfiguracoes_IvSize - UConfiguracoes_TagSize);
    QByteArray out(in.size() + 16, '\0');
    UConfiguracoes_Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    int total = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, UConfiguracoes_IvSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, k, v) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(aad.constData()),
                                int(aad.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                                reinterpret_cast<const unsigned char *>(in.constData()), int(in.size())) == 1;
    total = len;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, UConfiguracoes_TagSize, tag.data()) == 1;
    ok = ok && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + total, &len) == 1;
    if (!ok) {
        throw Exception(failure);
    }
    total += len;
    out.truncate(total);
    return QString::fromUtf8(out);
}

QByteArray UConfiguracoes_Aad(const QString &grupo, const QString &chave)
{
    return (grupo + QLatin1Char('/') + chave).toUtf8();
}

void UConfiguracoes_OpenRow(TDataSet &q, const QString &grupo, const QString &chave)
{
    q.SetSQL(QStringList{QStringLiteral("SELECT * FROM configuracoes"), QStringLiteral("WHERE grupo= :grupo"),
                         QStringLiteral("  AND chave= :chave")});
    q.SetParam(QStringLiteral("grupo"), grupo);
    q.SetParam(QStringLiteral("chave"), chave);
    q.Open();
}

} // namespace

void SetConfigProtectionKey(const QByteArray &key)
{
    if (!key.isEmpty() && key.size() != UConfiguracoes_KeySize) {
        throw Exception(QStringLiteral("SetConfigProtectionKey: \rA chave deve ter 32 bytes."));
    }
    UConfiguracoes_KeySlot() = key;
}

bool IsSecretConfig(const QString &grupo, const QString &chave)
{
    const QString g = grupo.toUpper();
    const QString c = chave.toUpper();
    return (g == QLatin1String("NFE") && c == QLatin1String("SENHACERTIFICADO")) ||
           (g == QLatin1String("EMAIL") && c == QLatin1String("SENHAEMAIL")) ||
           (g == QLatin1String("REGARGA") && c == QLatin1String("SENHAPRIMARIA"));
}

QString ConfigValueText(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull()) {
        return QString();
    }
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (valor.metaType().id()) {
    case QMetaType::Bool:
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return loc.toString(valor.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return Datas::ToBR(valor.toDate());
    case QMetaType::QDateTime:
        return Datas::ToBRDateTime(valor.toDateTime());
    default:
        if (valor.metaType() == QMetaType::fromType<Currency>()) {
            return valor.value<Currency>().toPlain(loc.decimalPoint().at(0));
        }
        return valor.toString();
    }
}

QVariant GetConfig(const QString &grupo, const QString &chave, const QVariant &padrao, TConexao &conexao)
{
    try {
        const QString g = grupo.toUpper();
        const QString c = chave.toUpper();
        TDataSet q(&conexao);
        UConfiguracoes_OpenRow(q, g, c);
        const TField *valor = q.FieldByName(QStringLiteral("valor"));
        if (q.IsEmpty() || valor->IsNull()) {
            return padrao;
        }
        const QString text = valor->AsString();
        return IsSecretConfig(g, c) ? UConfiguracoes_Unprotect(text, UConfiguracoes_Aad(g, c)) : text;
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("Erro GetConfig."), e.message());
    }
}

void SetConfig(const QString &grupo, const QString &chave, const QVariant &valor, bool commit, TConexao &conexao)
{
    try {
        const QString g = grupo.toUpper();
        const QString c = chave.toUpper();
        QString text = ConfigValueText(valor);
        if (IsSecretConfig(g, c) && !text.isEmpty()) {
            text = UConfiguracoes_Protect(text, UConfiguracoes_Aad(g, c));
        }
        TDataSet q(&conexao);
        UConfiguracoes_OpenRow(q, g, c);
        if (q.IsEmpty()) {
            q.Append();
        } else {
            q.Edit();
        }
        q.FieldByName(QStringLiteral("grupo"))->SetAsString(g);
        q.FieldByName(QStringLiteral("chave"))->SetAsString(c);
        q.FieldByName(QStringLiteral("valor"))->SetAsString(text);
        q.Post();
        if (commit) {
            conexao.Commit();
        }
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("Erro SetConfig."), e.message());
    }
}
