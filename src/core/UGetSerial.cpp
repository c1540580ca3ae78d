#include "core/UGetSerial.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QSysInfo>

QString THDDSerial::Serial() const
{
    QDir byId(QStringLiteral("/dev/disk/by-id"));
    QStringList disks;
    const QStringList names = byId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        // Partitions and the duplicate world-wide names are not drives of their own.
        if (name.contains(QLatin1String("-part")) || name.startsWith(QLatin1String("wwn-")) ||
            name.startsWith(QLatin1String("nvme-eui.")) || name.startsWith(QLatin1String("dm-"))) {
            continue;
        }
        disks << name;
    }
    if (m_driver < 0 || m_driver >= disks.size()) {
        return QString();
    }
    return disks[m_driver].trimmed();
}

QString THDDSerial::Windows() const
{
    return QSysInfo::prettyProductName().trimmed();
}

QString THDDSerial::Arquitetura() const
{
    return QSysInfo::WordSize == 64 ? QStringLiteral("64 bits") : QStringLiteral("32 bits");
}

QString THDDSerial::MachineId()
{
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray id = file.readAll().trimmed();
        if (id.isEmpty()) {
            continue;
        }
        const QByteArray mac =
            QMessageAuthenticationCode::hash("kelmora-workstation", id, QCryptographicHash::Sha256).toHex();
        return QString::fromLatin1(mac.left(32));
    }
    return QString();
}
