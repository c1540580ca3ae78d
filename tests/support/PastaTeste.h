// A folder's whole state as sorted lines: every entry below it with its kind, its
// permissions and its content's digest or link target, so that two moments of a folder
// compare (as text, so that a difference reads plainly in a failure).
#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <climits>
#include <string>
#include <unistd.h>

inline std::string RetratoPasta(const QString &folder)
{
    QStringList lines;
    const QDir base(folder);
    // Links are listed, never followed.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = base.relativeFilePath(info.filePath());
        const QString mode = QString::number(int(info.permissions()), 16);
        if (info.isSymLink()) {
            char target[PATH_MAX];
            const ssize_t n = ::readlink(QFile::encodeName(info.filePath()).constData(), target, sizeof target);
            lines << name + QStringLiteral(" link ") + QString::fromLocal8Bit(target, n < 0 ? 0 : qsizetype(n));
        } else if (info.isDir()) {
            lines << name + QStringLiteral(" dir ") + mode;
        } else {
            QFile f(info.filePath());
            const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
            lines << name + QStringLiteral(" file ") + mode + QLatin1Char(' ') +
                         QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        }
    }
    lines.sort();
    return lines.join(QLatin1Char('\n')).toStdString();
}
