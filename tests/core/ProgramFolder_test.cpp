// The program folder, the product code and the comparison of version texts.
#include "ArquivosTeste.h"
#include "core/ErrorLog.h"
#include "core/Exception.h"
#include "core/ProgramFolder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace Teste_ProgramFolder {

using namespace ArquivosTeste;

TEST(FileUtils, CompareVersionsTable)
{
    struct Case
    {
        const char *a;
        const char *b;
        int expected;
    };
    const Case cases[] = {
        {"2.0.1.5", "2.0.1.5", 0},
        {"2.0.10.0", "2.0.9.0", 1},
        {"1.9.0.0", "2.0.0.0", 2},
        {"5.10", "5.9", 1},
        {"05", "5", 2},
        {"1.2.3.4.9", "1.2.3.4.1", 0},
        {"10.0.0.0", "9.99.99.99", 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CompareVersions(QLatin1String(c.a), QLatin1String(c.b)), c.expected) << c.a << " vs " << c.b;
    }
    EXPECT_THROW(CompareVersions(QStringLiteral("1.x"), QStringLiteral("1.2")), EConvertError);
    EXPECT_THROW(CompareVersions(QStringLiteral("1"), QStringLiteral("1.2")), EConvertError);
    EXPECT_EQ(GetVersionInfoValue(QStringLiteral("COD")), GetProductCode());
    EXPECT_EQ(GetVersionInfoValue(QStringLiteral("FileVersion")), GetFileVersion());
    EXPECT_EQ(GetVersionInfoValue(QStringLiteral("CompanyName")), QString());
}

TEST_F(FileUtilsTest, ProgramFolderFollowsKelmoraHome)
{
    EXPECT_EQ(ProgramFolder(), QDir(m_dir.path()).absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(LogFolder(), ProgramFolder() + QStringLiteral("Log/"));
    EXPECT_TRUE(QFileInfo(LogFolder()).isDir());
}

} // namespace Teste_ProgramFolder
