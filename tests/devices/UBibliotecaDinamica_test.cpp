// Device libraries are loaded only by an absolute path that nobody else could have changed:
// which paths the checks refuse, and a loaded library's exports.
#include "BibliotecaTeste.h"
#include "devices/UBibliotecaDinamica.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace Teste_UBibliotecaDinamica {

namespace {

TEST(UBibliotecaDinamicaTest, RefusesWhatOthersCouldReplace)
{
    BibliotecaTeste b(QStringLiteral(KELMORA_FAKE_DPOS));
    const QString pasta = b.Pasta();
    // A copy in a folder others may write to, a copy others may write to, a link to the good one.
    ASSERT_TRUE(QDir().mkpath(pasta + QStringLiteral("/aberta")));
    QFile::setPermissions(pasta + QStringLiteral("/aberta"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                 QFileDevice::ExeOwner | QFileDevice::WriteOther |
                                                                 QFileDevice::ExeOther | QFileDevice::ReadOther);
    ASSERT_TRUE(QFile::copy(b.Caminho(), pasta + QStringLiteral("/aberta/lib.so")));
    ASSERT_TRUE(QFile::copy(b.Caminho(), pasta + QStringLiteral("/grupo.so")));
    QFile::setPermissions(pasta + QStringLiteral("/grupo.so"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteGroup);
    ASSERT_TRUE(QFile::link(b.Caminho(), pasta + QStringLiteral("/atalho.so")));

    struct Case
    {
        QString caminho;
        QString erro; // part of the reason; empty when accepted
    };
    const Case cases[] = {
        {b.Caminho(), QString()},
        {pasta + QStringLiteral("/atalho.so"), QString()},
        {QString(), QStringLiteral("não foi informado")},
        {QStringLiteral("lib.so"), QStringLiteral("deve ser absoluto")},
        {QStringLiteral("./lib.so"), QStringLiteral("deve ser absoluto")},
        {pasta + QStringLiteral("/nada.so"), QStringLiteral("não encontrada")},
        {pasta, QStringLiteral("não é um arquivo comum")},
        {pasta + QStringLiteral("/grupo.so"), QStringLiteral("pode ser alterado por outros usuários")},
        {pasta + QStringLiteral("/aberta/lib.so"), QStringLiteral("aberta pode ser alterado por outros usuários")},
        {QStringLiteral("/tmp"), QStringLiteral("não é um arquivo comum")},
    };
    for (const Case &c : cases) {
        QString resolvido;
        const QString erro = TBibliotecaDinamica::VerificarCaminho(c.caminho, &resolvido);
        if (c.erro.isEmpty()) {
            EXPECT_TRUE(erro.isEmpty()) << c.caminho.toStdString() << ": " << erro.toStdString();
            EXPECT_EQ(QFileInfo(b.Caminho()).canonicalFilePath(), resolvido) << c.caminho.toStdString();
        } else {
            EXPECT_TRUE(erro.contains(c.erro)) << c.caminho.toStdString() << ": " << erro.toStdString();
        }
    }

    // A shared folder with the sticky bit, as /tmp: others may add entries there but cannot
    // rename or remove ours, so a library in it is accepted.
    const QString partilhada = pasta + QStringLiteral("/partilhada");
    ASSERT_TRUE(QDir().mkpath(partilhada));
    ASSERT_EQ(0, ::chmod(QFile::encodeName(partilhada).constData(), 01777));
    ASSERT_TRUE(QFile::copy(b.Caminho(), partilhada + QStringLiteral("/lib.so")));
    QString resolvido;
    const QString erro = TBibliotecaDinamica::VerificarCaminho(partilhada + QStringLiteral("/lib.so"), &resolvido);
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
}

TEST(UBibliotecaDinamicaTest, LoadsAndFindsExports)
{
    BibliotecaTeste b(QStringLiteral(KELMORA_FAKE_DPOS));
    TBibliotecaDinamica lib;
    EXPECT_EQ(nullptr, lib.Simbolo("InicializaDPOS"));
    ASSERT_TRUE(lib.Carregar(b.Caminho())) << lib.Erro().toStdString();
    EXPECT_TRUE(lib.Carregada());
    EXPECT_NE(nullptr, lib.Simbolo("InicializaDPOS"));
    EXPECT_EQ(nullptr, lib.Simbolo("NaoExiste"));
    lib.Liberar();
    EXPECT_FALSE(lib.Carregada());
    EXPECT_EQ(nullptr, lib.Simbolo("InicializaDPOS"));

    EXPECT_FALSE(lib.Carregar(b.Pasta() + QStringLiteral("/nada.so")));
    EXPECT_FALSE(lib.Carregada());
    EXPECT_TRUE(lib.Erro().contains(QStringLiteral("não encontrada")));
}

} // namespace

} // namespace Teste_UBibliotecaDinamica
