// The program's update package (every entry under its file name alone; unsafe, short and
// corrupt packages refused whole) and ZIP archives that libzip reads back.
#include "ArquivosTeste.h"
#include "core/Archives.h"
#include "core/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zip.h>

using namespace ArquivosTeste;

TEST_F(FileUtilsTest, UpdatePackageWritesEveryEntryUnderItsFileNameAlone)
{
    const QString target = path(QStringLiteral("alvo"));
    QDir().mkpath(target);
    writeFile(target + QStringLiteral("/kelmora"), "old");
    const QByteArray big(300000, 'z');
    const QByteArray raw = le32(4) + entry("kelmora", "new program") + entry("lib/libx.so", big) +
                           entry("..\\..\\leia-me.txt", "ção") + entry("vazio.txt", "");
    writeFile(path(QStringLiteral("pacote.upd")), zlibCompress(raw));
    QStringList shown;
    UnpackUpdateArchive(path(QStringLiteral("pacote.upd")), target, [&](const QString &t) { shown << t; });
    EXPECT_EQ(filesIn(target), (QStringList{QStringLiteral("kelmora"), QStringLiteral("leia-me.txt"),
                                            QStringLiteral("libx.so"), QStringLiteral("vazio.txt")}));
    EXPECT_EQ(readFile(target + QStringLiteral("/kelmora")), QByteArray("new program"));
    EXPECT_EQ(readFile(target + QStringLiteral("/libx.so")), big);
    EXPECT_EQ(readFile(target + QStringLiteral("/leia-me.txt")), QByteArray("ção"));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Descompactando: 1 de 4"), QStringLiteral("Descompactando: 2 de 4"),
                                  QStringLiteral("Descompactando: 3 de 4"), QStringLiteral("Descompactando: 4 de 4"),
                                  QString()}));

    writeFile(path(QStringLiteral("zero.upd")), zlibCompress(le32(0)));
    shown.clear();
    QDir().mkpath(path(QStringLiteral("nada")));
    UnpackUpdateArchive(path(QStringLiteral("zero.upd")), path(QStringLiteral("nada")),
                        [&](const QString &t) { shown << t; });
    EXPECT_EQ(shown, QStringList{QString()});
    EXPECT_EQ(filesIn(path(QStringLiteral("nada"))), QStringList());
}

TEST_F(FileUtilsTest, UnsafeShortOrCorruptPackagesRaiseAndWriteNothing)
{
    const QByteArray good = entry("bom.txt", "ok");
    QByteArray corrupt = zlibCompress(le32(2) + good + entry("b", QByteArray(5000, 'q')));
    corrupt[corrupt.size() - 2] = char(corrupt[corrupt.size() - 2] ^ 0x55); // the Adler-32 check
    struct Case
    {
        const char *what;
        QByteArray file;
    };
    const Case cases[] = {
        {"not zlib", QByteArray("PK\x03\x04 nada disso")},
        {"empty file", QByteArray()},
        {"truncated stream", zlibCompress(le32(1) + good).left(8)},
        {"bad check", corrupt},
        {"negative count", zlibCompress(le32(-1))},
        {"count beyond entries", zlibCompress(le32(2) + good)},
        {"data beyond the rest", zlibCompress(le32(1) + le32(7) + "bom.txt" + le32(1000) + "curto")},
        {"negative data length", zlibCompress(le32(1) + le32(3) + "a.b" + le32(-5))},
        {"absurd name length", zlibCompress(le32(1) + le32(0x7FFFFFFF) + "x")},
        {"empty name", zlibCompress(le32(2) + good + entry("", "x"))},
        {"dot-dot name", zlibCompress(le32(2) + good + entry("..", "x"))},
        {"folder ending in separator", zlibCompress(le32(2) + good + entry("../", "x"))},
    };
    for (const Case &c : cases) {
        QTemporaryDir outer;
        const QString target = outer.filePath(QStringLiteral("alvo"));
        QDir().mkpath(target);
        writeFile(outer.filePath(QStringLiteral("p.upd")), c.file);
        EXPECT_THROW(UnpackUpdateArchive(outer.filePath(QStringLiteral("p.upd")), target, {}), Exception) << c.what;
        EXPECT_EQ(filesIn(target), QStringList()) << c.what;
        EXPECT_EQ(filesIn(outer.path()), (QStringList{QStringLiteral("alvo"), QStringLiteral("p.upd")})) << c.what;
    }

    // A folder part that climbs out is dropped: the file lands inside the target folder.
    QTemporaryDir outer;
    const QString target = outer.filePath(QStringLiteral("alvo"));
    QDir().mkpath(target);
    writeFile(outer.filePath(QStringLiteral("p.upd")), zlibCompress(le32(1) + entry("../x", "dentro")));
    UnpackUpdateArchive(outer.filePath(QStringLiteral("p.upd")), target, {});
    EXPECT_EQ(readFile(target + QStringLiteral("/x")), QByteArray("dentro"));
    EXPECT_FALSE(QFile::exists(outer.filePath(QStringLiteral("x"))));
}

TEST_F(FileUtilsTest, ZipFilesWritesAnArchiveThatLibzipReadsBack)
{
    writeFile(path(QStringLiteral("solto.txt")), "arquivo solto");
    writeFile(path(QStringLiteral("export/2024/03/C100.txt")), QByteArray(20000, 'c'));
    writeFile(path(QStringLiteral("export/2024/03/C170.txt")), "c170");
    writeFile(path(QStringLiteral("export/2024/03/sub/ignorado.txt")), "no");
    const QString archive = path(QStringLiteral("saida.zip"));
    writeFile(archive, "old junk");
    EXPECT_TRUE(ZipFiles({path(QStringLiteral("solto.txt")), path(QStringLiteral("export/2024/03/")),
                          path(QStringLiteral("nao-existe.txt"))},
                         archive, 2));

    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(z, nullptr);
    QMap<QString, QByteArray> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(z, zip_uint64_t(i), 0, &st), 0);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(zip_fread(f, data.data(), st.size), zip_int64_t(st.size));
        zip_fclose(f);
        entries[QString::fromUtf8(st.name)] = data;
    }
    zip_close(z);
    EXPECT_EQ(entries.keys(), (QStringList{QStringLiteral("2024/03/C100.txt"), QStringLiteral("2024/03/C170.txt"),
                                           QStringLiteral("solto.txt")}));
    EXPECT_EQ(entries[QStringLiteral("2024/03/C100.txt")], QByteArray(20000, 'c'));
    EXPECT_EQ(entries[QStringLiteral("solto.txt")], QByteArray("arquivo solto"));

    EXPECT_THROW(ZipFiles({path(QStringLiteral("solto.txt"))}, path(QStringLiteral("nao/existe/x.zip")), 0), Exception);
}
