#include "core/ErrorLog.h"

#include "core/Exception.h"
#include "core/ProgramFolder.h"
#include "core/UMensagens.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTime>

namespace {

[[noreturn]] void ErrorLog_Raise(const QString &operation, const QString &message)
{
    throw Exception(operation + QStringLiteral(": \r") + message);
}

} // namespace

QString LogFolder()
{
    const QString folder = ProgramFolder() + QStringLiteral("Log/");
    QDir().mkpath(folder);
    return folder;
}

QString ErrorLogFileName(const QDate &day)
{
    return LogFolder() + QStringLiteral("Erros") + QCoreApplication::applicationName() + QLatin1Char(' ') +
           day.toString(QStringLiteral("yyyy_MM_dd")) + QStringLiteral(".txt");
}

void WriteErrorLog(const QString &text, bool show)
{
    QString failure;
    {
        // Appended, never rewritten: a failing write cannot lose the lines already there.
        QFile file(ErrorLogFileName(QDate::currentDate()));
        const bool isNew = !file.exists();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            failure = file.errorString();
        } else {
            if (isNew) {
                file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            }
            const QByteArray line =
                (QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("  ") + text + '\n')
                    .toUtf8();
            if (file.write(line) != line.size() || !file.flush()) {
                failure = file.errorString();
            }
        }
    }
    if (show) {
        ShowMessageBox(QString(text).replace(QStringLiteral(": "), QStringLiteral(": \r")),
                       QCoreApplication::applicationName(), MsgFlags::Error);
    }
    if (!failure.isEmpty()) {
        ErrorLog_Raise(QStringLiteral("WriteErrorLog"), failure);
    }
}

QString SaveToLogFolder(const QString &fileName, const QStringList &lines)
{
    const QString path = LogFolder() + fileName;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    for (const QString &line : lines) {
        file.write((line + QLatin1Char('\n')).toUtf8());
    }
    return file.commit() ? path : QString();
}
