// The file helpers that need a window: the label of the start-up status line and the
// progress window of the update package.
#include "../ArquivosTeste.h"
#include "core/FileUtils.h"
#include "core/ui/FileUtilsWidgets.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace Teste_FileUtilsWidgets {

using namespace ArquivosTeste;

TEST_F(FileUtilsTest, UpdatePackageWithProgressWindow)
{
    writeFile(path(QStringLiteral("p.upd")), zlibCompress(le32(1) + entry("a.txt", "a")));
    UnpackUpdateArchive(path(QStringLiteral("p.upd")), m_dir.path());
    EXPECT_EQ(readFile(path(QStringLiteral("a.txt"))), QByteArray("a"));
}

TEST_F(FileUtilsTest, StatusTextGoesToTheRememberedLabel)
{
    ShowStatusText(QStringLiteral("sem rótulo")); // nothing happens
    QLabel label;
    SetStatusLabel(&label);
    ShowStatusText(QStringLiteral("Estabelecendo Conexão"));
    EXPECT_EQ(label.text(), QStringLiteral("Estabelecendo Conexão"));
    SetStatusLabel(nullptr);
    ShowStatusText(QStringLiteral("outro"));
    EXPECT_EQ(label.text(), QStringLiteral("Estabelecendo Conexão"));
}

} // namespace Teste_FileUtilsWidgets
