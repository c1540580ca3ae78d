// File and archive helpers: the error log, the update package, ZIP archives, listings,
// versions, digests, the map page and product pictures in the database.
#include "PastaTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/FileUtilsWidgets.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

class FileUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("KELMORA_HOME", m_dir.path().toUtf8());
    }
    void TearDown() override { qunsetenv("KELMORA_HOME"); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray le32(qint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

QByteArray entry(const QByteArray &name, const QByteArray &data)
{
    return le32(qint32(name.size())) + name + le32(qint32(data.size())) + data + QByteArray(1, '\0');
}

QByteArray zlibCompress(const QByteArray &raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(int(size), '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()),
                       uLong(raw.size())),
              Z_OK);
    out.resize(int(size));
    return out;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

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

TEST_F(FileUtilsTest, UpdatePackageWithProgressWindow)
{
    writeFile(path(QStringLiteral("p.upd")), zlibCompress(le32(1) + entry("a.txt", "a")));
    UnpackUpdateArchive(path(QStringLiteral("p.upd")), m_dir.path());
    EXPECT_EQ(readFile(path(QStringLiteral("a.txt"))), QByteArray("a"));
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

TEST_F(FileUtilsTest, ListingAndSearch)
{
    writeFile(path(QStringLiteral("ZUVO.cfg")), "");
    writeFile(path(QStringLiteral("ZUVO filial.cfg")), "");
    writeFile(path(QStringLiteral("leia.txt")), "");
    writeFile(path(QStringLiteral("sem-extensao")), "");
    QDir().mkpath(path(QStringLiteral("pasta.cfg")));
    writeFile(path(QStringLiteral("a/b/mysqldump")), "");
    writeFile(path(QStringLiteral("a/Mysqldump")), "");

    QStringList cfg;
    ListFiles(m_dir.path() + QLatin1Char('/'), QStringLiteral("cfg"), cfg);
    cfg.sort();
    EXPECT_EQ(cfg, (QStringList{QStringLiteral("ZUVO filial.cfg"), QStringLiteral("ZUVO.cfg")}));
    QStringList all;
    ListFiles(m_dir.path() + QLatin1Char('/'), QStringLiteral("*"), all);
    EXPECT_EQ(all.size(), 4);

    EXPECT_EQ(FindFileRecursive(m_dir.path(), QStringLiteral("mysqldump"), true),
              path(QStringLiteral("a/b/mysqldump")));
    EXPECT_EQ(FindFileRecursive(path(QStringLiteral("a")), QStringLiteral("mysqldump"), false), QString());
    EXPECT_EQ(FindFileRecursive(path(QStringLiteral("a")), QStringLiteral("Mysqldump"), false),
              path(QStringLiteral("a/Mysqldump")));
    EXPECT_EQ(FindFileRecursive(m_dir.path(), QStringLiteral("nada"), true), QString());
}

TEST_F(FileUtilsTest, DigestsAndBase64)
{
    writeFile(path(QStringLiteral("abc")), "abc");
    EXPECT_EQ(FileMD5(path(QStringLiteral("abc"))), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_THROW(FileMD5(path(QStringLiteral("falta"))), Exception);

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

TEST_F(FileUtilsTest, MapPageEscapesDatabaseTextAndIgnoresLinesThatAreNotCoordinates)
{
    const QStringList lines = {
        QStringLiteral("-23.55,-46.63|Loja \"Centro\"</script><script>alert(1)</script>\\nLinha 2"),
        QStringLiteral("alert(document.cookie)//,1|injetado"),
        QStringLiteral("-22.9,-43.2|Filial \\ Rio"),
    };
    const QString html = MapPageHtml(lines, QStringLiteral("<b>Vendedor & Cia</b>"));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Mapa: &lt;b&gt;Vendedor &amp; Cia&lt;/b&gt;</title>")));
    EXPECT_EQ(html.count(QStringLiteral("    PutMarker(")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("PutMarker(-23.55,-46.63,\"Loja \\\"Centro\\\"\\u003c/script\\u003e")));
    EXPECT_TRUE(html.contains(QStringLiteral("\\nLinha 2\");")));
    EXPECT_TRUE(html.contains(QStringLiteral("PutMarker(-22.9,-43.2,\"Filial \\\\ Rio\");")));
    EXPECT_FALSE(html.contains(QStringLiteral("alert(document")));
    EXPECT_EQ(html.count(QStringLiteral("</script>")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("LatLng(-22.9,-43.2)")));

    SetInstallationSetting(QStringLiteral("CentroMapa"), QStringLiteral("-20.5,-54.6"));
    const QString empty = MapPageHtml({}, QStringLiteral("Vazio"));
    EXPECT_EQ(empty.count(QStringLiteral("    PutMarker(")), 0);
    EXPECT_TRUE(empty.contains(QStringLiteral("LatLng(-20.5,-54.6)")));
    EXPECT_TRUE(empty.contains(QStringLiteral("id=\"map_canvas\"")));
    EXPECT_EQ(WriteMapPage({}, QStringLiteral("Vazio")), ProgramFolder() + QStringLiteral("mapa.html"));
    EXPECT_EQ(readFile(ProgramFolder() + QStringLiteral("mapa.html")), empty.toUtf8());
}

TEST_F(FileUtilsTest, MachineSerialIsStableCapitalsWithoutBlanks)
{
    const QString serial = GetMachineSerial();
    EXPECT_EQ(GetMachineSerial(), serial);
    EXPECT_EQ(serial, serial.toUpper());
    EXPECT_FALSE(serial.contains(QLatin1Char(' ')));
    if (QFile::exists(QStringLiteral("/etc/machine-id"))) {
        EXPECT_EQ(serial.size(), 32);
        EXPECT_FALSE(
            serial.contains(QString::fromLatin1(readFile(QStringLiteral("/etc/machine-id")).trimmed()).toUpper()));
    }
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
