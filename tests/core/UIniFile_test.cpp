// The INI file class: what it changes and, above all, what it leaves alone.
#include "core/Exception.h"
#include "core/UIniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_UIniFile {

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(UIniFile, RoundTripKeepsOtherSectionsUnknownKeysCommentsAndOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.cfg"));
    writeAll(path, "; comentario\r\n"
                   "[Outra]\r\n"
                   "desconhecida = valor com = dentro\r\n"
                   "\r\n"
                   "[InfoGeral]\r\n"
                   "idCaixa=3\r\n"
                   "Extra=x\r\n"
                   "\r\n");
    {
        TIniFile ini(path);
        EXPECT_TRUE(ini.Exists());
        EXPECT_EQ(ini.ReadString(QStringLiteral("outra"), QStringLiteral("DESCONHECIDA"), QString()),
                  QStringLiteral("valor com = dentro"));
        EXPECT_EQ(ini.ReadString(QStringLiteral("infogeral"), QStringLiteral("idcaixa"), QString()),
                  QStringLiteral("3"));
        EXPECT_EQ(ini.ReadString(QStringLiteral("InfoGeral"), QStringLiteral("falta"), QStringLiteral("d")),
                  QStringLiteral("d"));
        ini.WriteString(QStringLiteral("INFOGERAL"), QStringLiteral("IDCAIXA"), QStringLiteral("7"));
        ini.WriteString(QStringLiteral("InfoGeral"), QStringLiteral("TelaInicial"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("Nova"), QStringLiteral("chave"), QStringLiteral("a;b"));
        ini.UpdateFile();
    }
    EXPECT_EQ(readAll(path), QByteArray("; comentario\n"
                                        "[Outra]\n"
                                        "desconhecida = valor com = dentro\n"
                                        "\n"
                                        "[InfoGeral]\n"
                                        "idCaixa=7\n"
                                        "Extra=x\n"
                                        "TelaInicial=1\n"
                                        "\n"
                                        "[Nova]\n"
                                        "chave=a;b\n"));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOwner);
    TIniFile again(path);
    EXPECT_EQ(again.ReadSections(),
              (QStringList{QStringLiteral("Outra"), QStringLiteral("InfoGeral"), QStringLiteral("Nova")}));
    EXPECT_EQ(again.ReadSection(QStringLiteral("InfoGeral")),
              (QStringList{QStringLiteral("idCaixa"), QStringLiteral("Extra"), QStringLiteral("TelaInicial")}));
}

TEST(UIniFile, MissingFileIsEmptyAndIsCreatedOnSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("novo.cfg"));
    TIniFile ini(path);
    EXPECT_FALSE(ini.Exists());
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("linha1\nlinha2"));
    ini.UpdateFile();
    EXPECT_EQ(readAll(path), QByteArray("[S]\nk=linha1 linha2\n"));
}

TEST(UIniFile, ReadsAWindowsCodePageFileAndSaveFailureRaises)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("latin.cfg"));
    writeAll(path, "[MiniImpressora]\r\nmensagem=Obrigado, volte sempre! \xC7\xE3o\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("MiniImpressora"), QStringLiteral("mensagem"), QString()),
              QStringLiteral("Obrigado, volte sempre! Ção"));

    TIniFile nowhere(dir.filePath(QStringLiteral("falta/x.cfg")));
    nowhere.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_THROW(nowhere.UpdateFile(), Exception);
}

} // namespace Teste_UIniFile
