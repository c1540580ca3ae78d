// Reading the outside text files of the service-invoice exchange: the byte-order mark decides
// the encoding, every kind of line end ends a line, and a missing or oversized file is refused.
#include "core/Exception.h"
#include "fiscal/uArquivosNFSe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_uArquivosNFSe {

namespace {

QString U(const char *texto)
{
    return QString::fromUtf8(texto);
}

TEST(NfseArquivos, EncodingsAndLineEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        const char *nome;
        QByteArray bytes;
        QStringList linhas;
    };
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar c : U("A|São\r\nB|x")) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    const Case cases[] = {
        {"utf8",
         QByteArray("\xEF\xBB\xBF"
                    "A|S\xC3\xA3o\r\nB|x\r\n"),
         {U("A|São"), QStringLiteral("B|x")}},
        {"utf16", utf16, {U("A|São"), QStringLiteral("B|x")}},
        // No mark: the Windows code page (0x80 is the euro sign there).
        {"ansi", QByteArray("A|S\xE3o \x80\nB|x"), {U("A|São €"), QStringLiteral("B|x")}},
        {"cr", QByteArray("A\rB\r\rC\r"), {QStringLiteral("A"), QStringLiteral("B"), QString(), QStringLiteral("C")}},
        {"vazio", QByteArray(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const QString caminho = QDir(dir.path()).filePath(QLatin1String(c.nome));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(c.linhas, LerLinhasArquivoNfse(caminho));
    }

    const QString ausente = QDir(dir.path()).filePath(QStringLiteral("nada.txt"));
    try {
        LerLinhasArquivoNfse(ausente);
        ADD_FAILURE() << "a missing file was read";
    } catch (const Exception &e) {
        EXPECT_EQ(U("O arquivo \"") + ausente + U("\" não foi encontrado."), e.message());
    }
    EXPECT_THROW(LerLinhasArquivoNfse(dir.path()), Exception); // a folder is no file
    QFile grande(QDir(dir.path()).filePath(QStringLiteral("grande")));
    ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
    ASSERT_TRUE(grande.resize(NfseTamanhoMaximoArquivo + 1));
    grande.close();
    EXPECT_THROW(LerLinhasArquivoNfse(grande.fileName()), Exception);
}

} // namespace

} // namespace Teste_uArquivosNFSe
