#include "core/Base64Pictures.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

[[noreturn]] void Base64Pictures_Raise(const QString &operation, const QString &message)
{
    throw Exception(operation + QStringLiteral(": \r") + message);
}

QString Base64Pictures_ImageTable(bool group)
{
    return group ? QStringLiteral("grupo_produtos_imagem") : QStringLiteral("produtos_imagem");
}

QString Base64Pictures_ImageKeyColumn(bool group)
{
    return group ? QStringLiteral("idGrupoProduto") : QStringLiteral("idProduto");
}

qint64 Base64Pictures_ImageKey(const QString &key)
{
    bool ok = false;
    const qint64 value = key.trimmed().toLongLong(&ok);
    if (!ok) {
        throw EConvertError(QStringLiteral("'%1' não é um número inteiro válido").arg(key));
    }
    return value;
}

void Base64Pictures_Exec(QSqlQuery &query, const QString &operation)
{
    if (!query.exec()) {
        Base64Pictures_Raise(operation, query.lastError().text());
    }
}

} // namespace

QString StreamToBase64(const QByteArray &bytes)
{
    const QByteArray flat = bytes.toBase64();
    QByteArray out;
    out.reserve(flat.size() + flat.size() / 76 * 2);
    for (qsizetype i = 0; i < flat.size(); i += 76) {
        if (i > 0) {
            out += "\r\n";
        }
        out += flat.mid(i, 76);
    }
    return QString::fromLatin1(out);
}

QByteArray Base64ToStream(const QString &text)
{
    QByteArray flat = text.toLatin1();
    flat.replace('\r', QByteArray()).replace('\n', QByteArray());
    const auto decoded = QByteArray::fromBase64Encoding(flat, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw EConvertError(QStringLiteral("Base64ToStream: \rTexto Base64 inválido."));
    }
    return *decoded;
}

void SaveImageBase64(const QString &key, const QString &filePath, bool group, QSqlDatabase db)
{
    if (filePath.isEmpty()) {
        throw Exception(QStringLiteral("Informe o Caminho da Imagem."));
    }
    const qint64 id = Base64Pictures_ImageKey(key);
    const QString name = RemoveSpecialChars(QFileInfo(filePath).fileName(), false).left(50);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        Base64Pictures_Raise(QStringLiteral("SaveImageBase64"), file.errorString());
    }
    // More than the limit is refused before anything is read into memory.
    if (file.size() > 102400) {
        throw Exception(QStringLiteral("Tamanho da imagem excedeu 100 Kb."));
    }
    const QByteArray bytes = file.readAll();
    QImage check;
    if (!check.loadFromData(bytes, "JPEG")) {
        Base64Pictures_Raise(QStringLiteral("SaveImageBase64"),
                             QStringLiteral("O arquivo não é uma imagem JPEG válida."));
    }
    if (bytes.size() > 102400) {
        throw Exception(QStringLiteral("Tamanho da imagem excedeu 100 Kb."));
    }
    const QString base64 = StreamToBase64(bytes);
    DeleteImage(key, group, db);
    QSqlQuery insert(db);
    insert.prepare(
        QStringLiteral("INSERT INTO %1(     %2,     nome,     base64   ) VALUES (     :Codigo,     :nome,     "
                       ":base64   )")
            .arg(Base64Pictures_ImageTable(group), Base64Pictures_ImageKeyColumn(group)));
    insert.bindValue(QStringLiteral(":Codigo"), id);
    insert.bindValue(QStringLiteral(":nome"), name);
    insert.bindValue(QStringLiteral(":base64"), base64);
    Base64Pictures_Exec(insert, QStringLiteral("SaveImageBase64"));
}

QImage LoadImageBase64(const QString &key, bool group, QSqlDatabase db)
{
    if (key.isEmpty()) {
        throw Exception(QStringLiteral("Informe a ID."));
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT base64 FROM %1 WHERE %2 = :Codigo")
                      .arg(Base64Pictures_ImageTable(group), Base64Pictures_ImageKeyColumn(group)));
    query.bindValue(QStringLiteral(":Codigo"), Base64Pictures_ImageKey(key));
    Base64Pictures_Exec(query, QStringLiteral("LoadImageBase64"));
    if (!query.next() || query.value(0).isNull()) {
        return QImage();
    }
    QImage image;
    if (!image.loadFromData(Base64ToStream(query.value(0).toString()), "JPEG")) {
        Base64Pictures_Raise(QStringLiteral("LoadImageBase64"),
                             QStringLiteral("A imagem gravada não é um JPEG válido."));
    }
    return image;
}

void DeleteImage(const QString &key, bool group, QSqlDatabase db)
{
    if (key.isEmpty()) {
        return;
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = :Codigo")
                      .arg(Base64Pictures_ImageTable(group), Base64Pictures_ImageKeyColumn(group)));
    query.bindValue(QStringLiteral(":Codigo"), Base64Pictures_ImageKey(key));
    Base64Pictures_Exec(query, QStringLiteral("DeleteImage"));
}
