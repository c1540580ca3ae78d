// Base64 in lines of 76 characters, and product pictures in the database within their size limit.
#include "ArquivosTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Base64Pictures.h"
#include "core/Exception.h"

#include <QBuffer>
#include <QImage>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace Teste_Base64Pictures {

using namespace ArquivosTeste;

namespace {

// A JPEG of exactly `size` bytes: comment segments after the start marker fill it up.
QByteArray jpegOfSize(int size)
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG"));
    QByteArray fill;
    int remaining = size - int(jpeg.size());
    while (remaining > 0) {
        int segment = qMin(remaining, 65537);
        if (remaining - segment > 0 && remaining - segment < 4) {
            segment -= 4;
        }
        const int length = segment - 2;
        fill += char(0xFF);
        fill += char(0xFE);
        fill += char(length >> 8);
        fill += char(length & 0xFF);
        fill += QByteArray(segment - 4, 'k');
        remaining -= segment;
    }
    jpeg.insert(2, fill);
    EXPECT_EQ(jpeg.size(), size);
    return jpeg;
}

} // namespace

TEST(Base64Pictures, Base64InLinesOf76CharactersAndBack)
{
    QByteArray bytes;
    for (int i = 0; i < 200; ++i) {
        bytes += char(i * 7);
    }
    const QString text = StreamToBase64(bytes);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].size(), 76);
    EXPECT_EQ(lines[2].size(), 76);
    EXPECT_FALSE(text.contains(QLatin1Char('\n') + QString()) && !text.contains(QStringLiteral("\r\n")));
    EXPECT_EQ(Base64ToStream(text), bytes);
    EXPECT_EQ(Base64ToStream(QString(text).remove(QStringLiteral("\r\n"))), bytes);
    EXPECT_THROW(Base64ToStream(QStringLiteral("@@@@")), Exception);
}

TEST_F(FileUtilsTest, PicturesRoundTripWithinTheirSizeLimit)
{
    REQUIRE_TEST_DB();
    QSqlDatabase db = TestDb::Database();
    TestDb::Exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS produtos_imagem (idProduto BIGINT NOT NULL, nome VARCHAR(50), "
                       "base64 LONGTEXT) ENGINE=InnoDB"));
    TestDb::Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS grupo_produtos_imagem (idGrupoProduto BIGINT NOT NULL, "
                                "nome VARCHAR(50), base64 LONGTEXT) ENGINE=InnoDB"));
    TestDb::Exec(QStringLiteral("DELETE FROM produtos_imagem"));
    TestDb::Exec(QStringLiteral("DELETE FROM grupo_produtos_imagem"));

    const QString exact = path(QStringLiteral("Ração (premium) 15kg, sabor carne - versão nova e bem longa.jpg"));
    writeFile(exact, jpegOfSize(102400));
    const QString tooBig = path(QStringLiteral("grande.jpg"));
    writeFile(tooBig, jpegOfSize(102401));

    EXPECT_TRUE(LoadImageBase64(QStringLiteral("10"), false, db).isNull());
    SaveImageBase64(QStringLiteral("10"), exact, false, db);
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT nome, base64 FROM produtos_imagem WHERE idProduto = 10")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Ração premium 15kg sabor carne  versão nova e bem "));
    EXPECT_EQ(Base64ToStream(q.value(1).toString()), readFile(exact));
    const QImage loaded = LoadImageBase64(QStringLiteral("10"), false, db);
    EXPECT_EQ(loaded.size(), QSize(32, 32));

    try {
        SaveImageBase64(QStringLiteral("10"), tooBig, false, db);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Tamanho da imagem excedeu 100 Kb."));
    }
    EXPECT_FALSE(LoadImageBase64(QStringLiteral("10"), false, db).isNull()); // the old picture stays

    SaveImageBase64(QStringLiteral("10"), exact, false, db); // replaces, never duplicates
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM produtos_imagem WHERE idProduto = 10")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);

    SaveImageBase64(QStringLiteral("7"), exact, true, db);
    EXPECT_FALSE(LoadImageBase64(QStringLiteral("7"), true, db).isNull());
    EXPECT_TRUE(LoadImageBase64(QStringLiteral("7"), false, db).isNull());
    DeleteImage(QStringLiteral("7"), true, db);
    EXPECT_TRUE(LoadImageBase64(QStringLiteral("7"), true, db).isNull());
    EXPECT_NO_THROW(DeleteImage(QString(), false, db));

    try {
        SaveImageBase64(QStringLiteral("10"), QString(), false, db);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Informe o Caminho da Imagem."));
    }
    try {
        LoadImageBase64(QString(), false, db);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Informe a ID."));
    }
    writeFile(path(QStringLiteral("falso.jpg")), "not a picture");
    EXPECT_THROW(SaveImageBase64(QStringLiteral("11"), path(QStringLiteral("falso.jpg")), false, db), Exception);
}

} // namespace Teste_Base64Pictures
