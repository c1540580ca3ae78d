#include "core/FileUtils.h"

#include "core/Exception.h"
#include "core/UGetSerial.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <malloc.h>

namespace {

[[noreturn]] void FileUtilsRaise(const QString &operation, const QString &message)
{
    throw Exception(operation + QStringLiteral(": \r") + message);
}

void FileUtilsFindIn(const QString &folder, const QString &fileName, bool recursive, QString &result)
{
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            // Linked folders are not entered: a link back to a parent would never end.
            if (recursive && !entry.isSymLink()) {
                FileUtilsFindIn(dir + entry.fileName(), fileName, recursive, result);
            }
        } else if (entry.fileName() == fileName) {
            result = dir + entry.fileName();
            return;
        }
    }
}

QString &FileUtilsMachineSerialCache()
{
    static QString serial;
    return serial;
}

} // namespace

void ListFiles(const QString &folder, const QString &extension, QStringList &list)
{
    QStringList filters;
    if (extension != QLatin1String("*")) {
        filters << QStringLiteral("*.") + extension;
    }
    const QFileInfoList entries =
        QDir(folder).entryInfoList(filters, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        list << entry.fileName();
    }
}

QString FindFileRecursive(const QString &folder, const QString &fileName, bool recursive)
{
    QString result;
    FileUtilsFindIn(folder, fileName, recursive, result);
    return result;
}

void ShowInExplorer(const QString &filePath)
{
    const QFileInfo info(filePath);
    QDesktopServices::openUrl(QUrl::fromLocalFile(info.isDir() ? info.absoluteFilePath() : info.absolutePath()));
}

QString FileMD5(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        FileUtilsRaise(QStringLiteral("FileMD5"), file.errorString());
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file)) {
        FileUtilsRaise(QStringLiteral("FileMD5"), file.errorString());
    }
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

QString GetMachineSerial()
{
    QString &cache = FileUtilsMachineSerialCache();
    if (cache.isEmpty()) {
        QString serial = THDDSerial::MachineId();
        if (serial.isEmpty()) {
            THDDSerial disk;
            disk.SetDriver(0);
            serial = disk.Serial();
        }
        cache = serial.toUpper().remove(QLatin1Char(' '));
    }
    return cache;
}

void TrimWorkingSet()
{
    malloc_trim(0);
    QCoreApplication::processEvents();
}
