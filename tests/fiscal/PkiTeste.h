// The test PKI of the transmitter tests: the folder the build's fixture fills, made here by the
// same script when a program runs by hand before the fixture did.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

namespace PkiTeste {

inline QString Pasta()
{
    const QString pasta = QStringLiteral(KELMORA_TEST_PKI_DIR);
    if (!QFileInfo::exists(pasta + QStringLiteral("/pronto")) ||
        !QFileInfo::exists(pasta + QStringLiteral("/a1-renovado.pfx"))) {
        QProcess::execute(QStringLiteral("bash"), {QStringLiteral(KELMORA_TEST_PKI_SCRIPT), pasta});
    }
    return pasta;
}

inline QString Arquivo(const QString &nome)
{
    return Pasta() + QLatin1Char('/') + nome;
}

inline QByteArray Ler(const QString &nome)
{
    QFile f(Arquivo(nome));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString Senha()
{
    return QString::fromUtf8(Ler(QStringLiteral("senha.txt")));
}

} // namespace PkiTeste
