/*
 * Picks a base folder, makes in it a folder named from the prefix and the user's id, then checks
 * with lstat that the path really is that user's folder before handing it out.
 */
#include "fiscal/UPastaPrivada.h"

#include "core/Exception.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

QString PastaPrivadaDoUsuario(const QString &base, const QString &nome)
{
    QString raiz = base;
    if (raiz.isEmpty()) {
        raiz = QString::fromLocal8Bit(qgetenv("TEMP"));
    }
    if (raiz.isEmpty()) {
        raiz = QDir::tempPath();
    }
    const QString pasta = QDir::cleanPath(raiz) + QLatin1Char('/') + nome + QString::number(::getuid());
    const QByteArray caminho = QFile::encodeName(pasta);
    // EEXIST is no failure: a second call meets the folder the first one made, and the lstat below
    // decides whether it will do.
    if (::mkdir(caminho.constData(), 0700) != 0 && errno != EEXIST) {
        throw Exception(QStringLiteral("Não foi possível criar a pasta ") + pasta + QStringLiteral(": ") +
                        QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat st
    {
    };
    // A link or another user's folder planted under that name is refused, never written into.
    if (::lstat(caminho.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        throw Exception(QStringLiteral("A pasta ") + pasta + QStringLiteral(" não é uma pasta própria do usuário."));
    }
    // A folder of the user left with wider permissions is narrowed to 0700 instead of being
    // refused.
    if ((st.st_mode & 0777) != 0700 && ::chmod(caminho.constData(), 0700) != 0) {
        throw Exception(QStringLiteral("Não foi possível proteger a pasta ") + pasta + QLatin1Char('.'));
    }
    return pasta;
}
