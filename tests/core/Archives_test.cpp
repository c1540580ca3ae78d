// The program's update package (every entry under its file name alone; unsafe, short and
// corrupt packages refused whole) and ZIP archives that libzip reads back.
#include "ArquivosTeste.h"
#include "PastaTeste.h"
#include "core/Archives.h"
#include "core/Exception.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace Teste_Archives {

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

namespace {

void makeLink(const QString &target, const QString &link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
        << link.toStdString();
}

// A folder as a previous update left it: an old program, a subfolder and a link to a file
// outside the folder.
void fillOldUpdateFolder(const QString &target, const QString &outside)
{
    writeFile(target + QStringLiteral("/a.exe"), "old program");
    QFile::setPermissions(target + QStringLiteral("/a.exe"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeFile(target + QStringLiteral("/sub/b.txt"), "kept");
    writeFile(outside, "outside");
    makeLink(outside, target + QStringLiteral("/fora.txt"));
}

// Every entry of a ZIP archive with its content, as libzip reads it back (each one deflated).
QMap<QString, QByteArray> zipEntries(const QString &archive)
{
    QMap<QString, QByteArray> entries;
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_NE(z, nullptr);
    if (!z) {
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        EXPECT_EQ(zip_stat_index(z, zip_uint64_t(i), 0, &st), 0);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        EXPECT_NE(f, nullptr);
        if (f) {
            EXPECT_EQ(zip_fread(f, data.data(), st.size), zip_int64_t(st.size));
            zip_fclose(f);
        }
        entries[QString::fromUtf8(st.name)] = data;
    }
    zip_close(z);
    return entries;
}

} // namespace

TEST_F(FileUtilsTest, UpdatePackageWhoseThirdEntryCannotBePlacedLeavesTheFolderAsItWas)
{
    struct Case
    {
        const char *what;
        QByteArray third;                                               // the third entry's name
        std::function<void(const QString &, const QString &)> obstacle; // (target, outer folder)
        bool deep;                                                      // a target folder close to the path limit
    };
    const QByteArray maxName(255, 'n');
    const Case cases[] = {
        {"an existing folder", "c.dat",
         [](const QString &t, const QString &) { writeFile(t + QStringLiteral("/c.dat/inside.txt"), "in"); }, false},
        {"a link to a folder", "c.dat",
         [](const QString &t, const QString &o) {
             writeFile(o + QStringLiteral("/elsewhere/inside.txt"), "in");
             makeLink(o + QStringLiteral("/elsewhere"), t + QStringLiteral("/c.dat"));
         },
         false},
        {"a name over 255 bytes", QByteArray(256, 'n'), [](const QString &, const QString &) {}, false},
        // Found only while placing: the entries already in go back out again.
        {"a path over the system's limit", maxName, [](const QString &, const QString &) {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir outer;
        QString target = outer.filePath(QStringLiteral("alvo"));
        while (c.deep && QFile::encodeName(target).size() < 3900) {
            target += QLatin1Char('/') + QString(100, QLatin1Char('p'));
        }
        ASSERT_TRUE(QDir().mkpath(target));
        fillOldUpdateFolder(target, outer.filePath(QStringLiteral("segredo.txt")));
        c.obstacle(target, outer.path());
        const QString package = outer.filePath(QStringLiteral("p.upd"));
        writeFile(package, zlibCompress(le32(4) + entry("a.exe", "new program") + entry("novo.txt", "new") +
                                        entry(c.third, "third") + entry("fora.txt", "replaces the link")));
        const std::string before = RetratoPasta(outer.path());
        try {
            UnpackUpdateArchive(package, target, {});
            ADD_FAILURE() << "no failure";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("UnpackUpdateArchive: \r"))) << e.message().toStdString();
        }
        EXPECT_EQ(RetratoPasta(outer.path()), before);
        EXPECT_EQ(readFile(target + QStringLiteral("/a.exe")), QByteArray("old program"));
    }
}

TEST_F(FileUtilsTest, UpdatePackagePlacedWholeReplacesFilesAndLinksWithoutWritingThroughThem)
{
    QTemporaryDir outer;
    const QString target = outer.filePath(QStringLiteral("alvo"));
    const QString outside = outer.filePath(QStringLiteral("segredo.txt"));
    QDir().mkpath(target);
    fillOldUpdateFolder(target, outside);
    makeLink(outer.filePath(QStringLiteral("nada")), target + QStringLiteral("/quebrado.txt"));
    const QByteArray maxName(255, 'n');
    writeFile(outer.filePath(QStringLiteral("p.upd")),
              zlibCompress(le32(6) + entry("a.exe", "new program") + entry("fora.txt", "new text") +
                           entry("quebrado.txt", "whole") + entry("dup.txt", "first") + entry(maxName, "long") +
                           entry("dup.txt", "last")));
    UnpackUpdateArchive(outer.filePath(QStringLiteral("p.upd")), target, {});

    EXPECT_EQ(readFile(outside), QByteArray("outside"));
    EXPECT_FALSE(QFileInfo(target + QStringLiteral("/fora.txt")).isSymLink());
    EXPECT_FALSE(QFileInfo(target + QStringLiteral("/quebrado.txt")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(outer.filePath(QStringLiteral("nada"))));
    EXPECT_EQ(readFile(target + QStringLiteral("/a.exe")), QByteArray("new program"));
    EXPECT_EQ(readFile(target + QStringLiteral("/fora.txt")), QByteArray("new text"));
    EXPECT_EQ(readFile(target + QStringLiteral("/quebrado.txt")), QByteArray("whole"));
    EXPECT_EQ(readFile(target + QStringLiteral("/dup.txt")), QByteArray("last"));
    EXPECT_EQ(readFile(target + QLatin1Char('/') + QString::fromLatin1(maxName)), QByteArray("long"));
    // Nothing of the work folder is left behind.
    EXPECT_EQ(filesIn(target),
              (QStringList{QStringLiteral("a.exe"), QStringLiteral("dup.txt"), QStringLiteral("fora.txt"),
                           QString::fromLatin1(maxName), QStringLiteral("quebrado.txt"), QStringLiteral("sub")}));
    EXPECT_EQ(readFile(target + QStringLiteral("/sub/b.txt")), QByteArray("kept"));
}

TEST_F(FileUtilsTest, ZipFilesPacksAFoldersOwnFilesAndNoLink)
{
    QTemporaryDir outer;
    const QString folder = outer.filePath(QStringLiteral("envio"));
    writeFile(folder + QStringLiteral("/nota.xml"), "<nota/>");
    writeFile(outer.filePath(QStringLiteral("segredo.txt")), "outside the folder");
    writeFile(outer.filePath(QStringLiteral("outra/x.txt")), "another folder");
    makeLink(outer.filePath(QStringLiteral("segredo.txt")), folder + QStringLiteral("/senha.txt"));
    makeLink(QStringLiteral("../segredo.txt"), folder + QStringLiteral("/relativo.txt"));
    makeLink(outer.filePath(QStringLiteral("outra")), folder + QStringLiteral("/pasta"));
    makeLink(outer.filePath(QStringLiteral("nada")), folder + QStringLiteral("/quebrado.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/fila")).constData(), 0600), 0);
    const QString archive = outer.filePath(QStringLiteral("saida.zip"));
    // A file the caller names itself is packed as named, through its link too.
    EXPECT_TRUE(ZipFiles({folder + QLatin1Char('/'), folder + QStringLiteral("/senha.txt")}, archive, 1));

    const QMap<QString, QByteArray> entries = zipEntries(archive);
    EXPECT_EQ(entries.keys(), (QStringList{QStringLiteral("envio/nota.xml"), QStringLiteral("senha.txt")}));
    EXPECT_EQ(entries.value(QStringLiteral("envio/nota.xml")), QByteArray("<nota/>"));
    EXPECT_EQ(entries.value(QStringLiteral("senha.txt")), QByteArray("outside the folder"));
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

    const QMap<QString, QByteArray> entries = zipEntries(archive);
    EXPECT_EQ(entries.keys(), (QStringList{QStringLiteral("2024/03/C100.txt"), QStringLiteral("2024/03/C170.txt"),
                                           QStringLiteral("solto.txt")}));
    EXPECT_EQ(entries.value(QStringLiteral("2024/03/C100.txt")), QByteArray(20000, 'c'));
    EXPECT_EQ(entries.value(QStringLiteral("solto.txt")), QByteArray("arquivo solto"));

    EXPECT_THROW(ZipFiles({path(QStringLiteral("solto.txt"))}, path(QStringLiteral("nao/existe/x.zip")), 0), Exception);
}

} // namespace Teste_Archives
