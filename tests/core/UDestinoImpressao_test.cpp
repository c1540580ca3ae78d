// The printer target: a character device (a pseudo-terminal here, read on its master side)
// and a CUPS queue (a stand-in lp first on PATH records its arguments and input) take the job;
// a regular file, a link to one, a missing path and a name lp must not get are refused with
// nothing written.
#include "PtyTeste.h"
#include "core/Exception.h"
#include "core/UDestinoImpressao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_UDestinoImpressao {

namespace {

QString LerArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Puts the stand-in lp first on PATH while it lives, its records going to a folder of its own.
class LpFalso
{
public:
    explicit LpFalso(const QString &saida) : m_path(qgetenv("PATH"))
    {
        const QString pasta = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/lp");
        qputenv("PATH", QFile::encodeName(pasta) + ':' + m_path);
        qputenv("KELMORA_LP_SAIDA", QFile::encodeName(saida));
        qunsetenv("KELMORA_LP_ERRO");
    }
    ~LpFalso()
    {
        qputenv("PATH", m_path);
        qunsetenv("KELMORA_LP_SAIDA");
        qunsetenv("KELMORA_LP_ERRO");
    }

private:
    QByteArray m_path;
};

const QByteArray kTrabalho("\x1bM\x0fRECIBO\r\nJo\xe3o\n", 18);

} // namespace

TEST(UDestinoImpressao, ACharacterDeviceGetsTheBytesAsTheyAre)
{
    PtyTeste pty;
    ASSERT_TRUE(pty.Valido());
    const TDestinoImpressao destino(QStringLiteral("  ") + pty.Caminho() + QStringLiteral(" "));
    ASSERT_TRUE(destino.Valido()) << destino.Erro().toStdString();
    EXPECT_EQ(destino.Tipo(), TDestinoImpressao::TTipo::Dispositivo);
    destino.Enviar(kTrabalho);
    EXPECT_EQ(pty.Ler(), kTrabalho);
}

TEST(UDestinoImpressao, ALinkIsFollowedAndItsTargetChecked)
{
    PtyTeste pty;
    ASSERT_TRUE(pty.Valido());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("impressora"));
    ASSERT_TRUE(QFile::link(pty.Caminho(), link));
    const TDestinoImpressao destino(link);
    ASSERT_TRUE(destino.Valido()) << destino.Erro().toStdString();
    EXPECT_EQ(destino.Dispositivo(), QFileInfo(pty.Caminho()).canonicalFilePath());
    TDestinoImpressao::EnviarPara(link, kTrabalho);
    EXPECT_EQ(pty.Ler(), kTrabalho);
}

TEST(UDestinoImpressao, AnythingButADeviceOrAQueueIsRefusedAndNothingWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString arquivo = dir.filePath(QStringLiteral("dados.txt"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("conteudo do usuario");
    }
    const QString linkArquivo = dir.filePath(QStringLiteral("lpt1"));
    ASSERT_TRUE(QFile::link(arquivo, linkArquivo));
    struct Case
    {
        QString porta;
        QString inicio; // how the message begins
    };
    const Case cases[] = {
        {arquivo, QStringLiteral("A porta \"%1\" não é um dispositivo de impressora.").arg(arquivo)},
        {linkArquivo, QStringLiteral("A porta \"%1\" não é um dispositivo de impressora.").arg(linkArquivo)},
        {dir.path(), QStringLiteral("A porta \"%1\" não é um dispositivo de impressora.").arg(dir.path())},
        {dir.filePath(QStringLiteral("nao-existe")),
         QStringLiteral("A porta \"%1\" não existe.").arg(dir.filePath(QStringLiteral("nao-existe")))},
        {QStringLiteral("   "), QStringLiteral("Informe a porta da impressora.")},
        {QStringLiteral("\\\\servidor\\matricial"), QStringLiteral("A porta \"\\\\servidor\\matricial\" não é válida.")},
        {QStringLiteral("-d outra"), QStringLiteral("A porta \"-d outra\" não é válida.")},
        {QStringLiteral("fila;rm -rf x"), QStringLiteral("A porta \"fila;rm -rf x\" não é válida.")},
        {QStringLiteral("dados.txt/../x"), QStringLiteral("A porta \"dados.txt/../x\" não é válida.")},
    };
    for (const Case &c : cases) {
        const TDestinoImpressao destino(c.porta);
        EXPECT_FALSE(destino.Valido()) << c.porta.toStdString();
        EXPECT_EQ(destino.Tipo(), TDestinoImpressao::TTipo::Invalido);
        EXPECT_TRUE(destino.Erro().startsWith(c.inicio)) << destino.Erro().toStdString();
        try {
            destino.Enviar(kTrabalho);
            ADD_FAILURE() << "sent to " << c.porta.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), destino.Erro());
        }
    }
    EXPECT_EQ(LerArquivo(arquivo), QStringLiteral("conteudo do usuario"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nao-existe"))));
}

TEST(UDestinoImpressao, AQueueGoesThroughLpRawWithTheJobOnItsInput)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LpFalso lp(dir.path());
    const TDestinoImpressao destino(QStringLiteral("Matricial_2.andar-1"));
    ASSERT_TRUE(destino.Valido());
    EXPECT_EQ(destino.Tipo(), TDestinoImpressao::TTipo::Fila);
    destino.Enviar(kTrabalho);
    EXPECT_EQ(LerArquivo(dir.filePath(QStringLiteral("args"))),
              QStringLiteral("-d\nMatricial_2.andar-1\n-o\nraw\n"));
    QFile entrada(dir.filePath(QStringLiteral("stdin")));
    ASSERT_TRUE(entrada.open(QIODevice::ReadOnly));
    EXPECT_EQ(entrada.readAll(), kTrabalho);
}

TEST(UDestinoImpressao, AFailingLpIsAFailureWithItsText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LpFalso lp(dir.path());
    qputenv("KELMORA_LP_ERRO", "lp: The printer or class does not exist.");
    try {
        TDestinoImpressao::EnviarPara(QStringLiteral("inexistente"), kTrabalho);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("A impressão na fila \"inexistente\" falhou (código 3): "
                                              "lp: The printer or class does not exist."));
    }
}

} // namespace Teste_UDestinoImpressao
