// Files and folders: listings and searches, file digests and the workstation identifier.
#include "core/Exception.h"
#include "core/FileUtils.h"

#include "ArquivosTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_FileUtils {

using namespace ArquivosTeste;

TEST_F(FileUtilsTest, ListingAndSearch)
{
    writeFile(path(QStringLiteral("ZUVO.cfg")), "");
    writeFile(path(QStringLiteral("ZUVO filial.cfg")), "");
    writeFile(path(QStringLiteral("leia.txt")), "");
    writeFile(path(QStringLiteral("sem-extensao")), "");
    QDir().mkpath(path(QStringLiteral("pasta.cfg")));
    writeFile(path(QStringLiteral("a/b/mysqldump")), "");
    writeFile(path(QStringLiteral("a/Mysqldump")), "");

    QStringList cfg;
    ListFiles(m_dir.path() + QLatin1Char('/'), QStringLiteral("cfg"), cfg);
    cfg.sort();
    EXPECT_EQ(cfg, (QStringList{QStringLiteral("ZUVO filial.cfg"), QStringLiteral("ZUVO.cfg")}));
    QStringList all;
    ListFiles(m_dir.path() + QLatin1Char('/'), QStringLiteral("*"), all);
    EXPECT_EQ(all.size(), 4);

    EXPECT_EQ(FindFileRecursive(m_dir.path(), QStringLiteral("mysqldump"), true),
              path(QStringLiteral("a/b/mysqldump")));
    EXPECT_EQ(FindFileRecursive(path(QStringLiteral("a")), QStringLiteral("mysqldump"), false), QString());
    EXPECT_EQ(FindFileRecursive(path(QStringLiteral("a")), QStringLiteral("Mysqldump"), false),
              path(QStringLiteral("a/Mysqldump")));
    EXPECT_EQ(FindFileRecursive(m_dir.path(), QStringLiteral("nada"), true), QString());
}

TEST_F(FileUtilsTest, DigestsOfFiles)
{
    writeFile(path(QStringLiteral("abc")), "abc");
    EXPECT_EQ(FileMD5(path(QStringLiteral("abc"))), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_THROW(FileMD5(path(QStringLiteral("falta"))), Exception);
}

TEST_F(FileUtilsTest, MachineSerialIsStableCapitalsWithoutBlanks)
{
    const QString serial = GetMachineSerial();
    EXPECT_EQ(GetMachineSerial(), serial);
    EXPECT_EQ(serial, serial.toUpper());
    EXPECT_FALSE(serial.contains(QLatin1Char(' ')));
    if (QFile::exists(QStringLiteral("/etc/machine-id"))) {
        EXPECT_EQ(serial.size(), 32);
        EXPECT_FALSE(
            serial.contains(QString::fromLatin1(readFile(QStringLiteral("/etc/machine-id")).trimmed()).toUpper()));
    }
}

} // namespace Teste_FileUtils
