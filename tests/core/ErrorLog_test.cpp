// The dated error log and the files saved in the log folder.
#include "ArquivosTeste.h"
#include "ScriptedPresenter.h"
#include "core/ErrorLog.h"
#include "core/Exception.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace Teste_ErrorLog {

using namespace ArquivosTeste;

TEST_F(FileUtilsTest, ErrorLogAppendsAcrossCallsAndShowsWhenAsked)
{
    ScriptedPresenter &presenter = ScriptedPresenter::Install();
    WriteErrorLog(QStringLiteral("primeiro erro"));
    WriteErrorLog(QStringLiteral("TVenda.Gravar: falhou: chave"), true);
    const QString log = ErrorLogFileName(QDate::currentDate());
    EXPECT_TRUE(QFileInfo(log).fileName().startsWith(QStringLiteral("Erros")));
    EXPECT_TRUE(log.endsWith(QDate::currentDate().toString(QStringLiteral(" yyyy_MM_dd")) + QStringLiteral(".txt")));
    const QStringList lines = QString::fromUtf8(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  primeiro erro$")).match(lines[0]).hasMatch());
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("  TVenda.Gravar: falhou: chave")));
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0].text, QStringLiteral("TVenda.Gravar: \rfalhou: \rchave"));
    EXPECT_EQ(presenter.shown[0].flags, 16);
}

TEST_F(FileUtilsTest, ErrorLogThatCannotBeWrittenRaisesAfterShowing)
{
    ScriptedPresenter &presenter = ScriptedPresenter::Install();
    writeFile(path(QStringLiteral("Log")), "not a folder");
    EXPECT_THROW(WriteErrorLog(QStringLiteral("sem log"), true), Exception);
    EXPECT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(SaveToLogFolder(QStringLiteral("x.txt"), {QStringLiteral("a")}), QString());
}

TEST_F(FileUtilsTest, SaveToLogFolderWritesTheLines)
{
    const QString saved =
        SaveToLogFolder(QStringLiteral("SQL_CriarTabela.txt"), {QStringLiteral("CREATE"), QStringLiteral("TABLE")});
    EXPECT_EQ(saved, LogFolder() + QStringLiteral("SQL_CriarTabela.txt"));
    EXPECT_EQ(readFile(saved), QByteArray("CREATE\nTABLE\n"));
}

} // namespace Teste_ErrorLog
