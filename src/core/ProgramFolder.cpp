#include "core/ProgramFolder.h"

#include "core/DataFolder.h"
#include "core/Exception.h"
#include "core/UIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString ProgramFolder()
{
    QString dir = qEnvironmentVariable("KELMORA_HOME");
    if (dir.isEmpty()) {
        dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                           : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    }
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir;
}

QString DataFolder()
{
    QString dir = qEnvironmentVariable("KELMORA_DATA_DIR");
    if (dir.isEmpty()) {
        const QString programa = QCoreApplication::instance()
                                     ? QCoreApplication::applicationDirPath()
                                     : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        dir = programa + QStringLiteral("/data");
    }
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir;
}

QString InstallationFileName()
{
    return ProgramFolder() + QStringLiteral("instalacao.ini");
}

QString InstallationSetting(const QString &key, const QString &defaultValue)
{
    return TIniFile(InstallationFileName()).ReadString(QStringLiteral("Instalacao"), key, defaultValue);
}

void SetInstallationSetting(const QString &key, const QString &value)
{
    TIniFile ini(InstallationFileName());
    ini.WriteString(QStringLiteral("Instalacao"), key, value);
    ini.UpdateFile();
}

QString GetProductCode()
{
    return QStringLiteral("ZUVO");
}

QString GetFileVersion(const QString &)
{
    QStringList parts = QStringLiteral(KELMORA_VERSION).split(QLatin1Char('.'));
    while (parts.size() < 4) {
        parts << QStringLiteral("0");
    }
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

QString GetVersionInfoValue(const QString &valueName, const QString &filePath)
{
    if (valueName == QLatin1String("FileVersion")) {
        return GetFileVersion(filePath);
    }
    if (valueName == QLatin1String("COD")) {
        return GetProductCode();
    }
    return QString();
}

int CompareVersions(const QString &a, const QString &b)
{
    if (a == b) {
        return 0;
    }
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        const QString ta = i < pa.size() ? pa[i] : QString();
        const QString tb = i < pb.size() ? pb[i] : QString();
        if (ta == tb) {
            continue;
        }
        bool okA = false;
        bool okB = false;
        const qlonglong va = ta.toLongLong(&okA);
        const qlonglong vb = tb.toLongLong(&okB);
        if (!okA || !okB) {
            throw EConvertError(QStringLiteral("'%1' não é um número inteiro válido").arg(okA ? tb : ta));
        }
        // Parts that differ as text but not as numbers ("05" and "5") count as older.
        return va > vb ? 1 : 2;
    }
    return 0;
}
