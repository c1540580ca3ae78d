#include "core/FileUtils.h"

#include "core/TextHelpers.h"

#include "core/Exception.h"
#include "core/UGetSerial.h"
#include "core/UIniFile.h"
#include "core/UMensagens.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTime>
#include <QUrl>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

namespace {

[[noreturn]] void FileUtilsRaise(const QString &operation, const QString &message)
{
    throw Exception(operation + QStringLiteral(": \r") + message);
}

QString FileUtilsImageTable(bool group)
{
    return group ? QStringLiteral("grupo_produtos_imagem") : QStringLiteral("produtos_imagem");
}

QString FileUtilsImageKeyColumn(bool group)
{
    return group ? QStringLiteral("idGrupoProduto") : QStringLiteral("idProduto");
}

qint64 FileUtilsImageKey(const QString &key)
{
    bool ok = false;
    const qint64 value = key.trimmed().toLongLong(&ok);
    if (!ok) {
        throw EConvertError(QStringLiteral("'%1' não é um número inteiro válido").arg(key));
    }
    return value;
}

void FileUtilsExec(QSqlQuery &query, const QString &operation)
{
    if (!query.exec()) {
        FileUtilsRaise(operation, query.lastError().text());
    }
}

// Reads the inflated bytes of a zlib stream (RFC 1950) on demand, so that a large package
// never sits whole in memory.
class FileUtilsInflater
{
public:
    explicit FileUtilsInflater(QFile &file) : m_file(file)
    {
        m_stream = z_stream{};
        if (inflateInit(&m_stream) != Z_OK) {
            throw Exception(QStringLiteral("Não foi possível iniciar a descompactação."));
        }
    }
    ~FileUtilsInflater() { inflateEnd(&m_stream); }
    FileUtilsInflater(const FileUtilsInflater &) = delete;
    FileUtilsInflater &operator=(const FileUtilsInflater &) = delete;

    // Up to n bytes; fewer only when the stream has ended.
    qint64 read(char *out, qint64 n)
    {
        qint64 done = 0;
        while (done < n && !m_ended) {
            if (m_stream.avail_in == 0) {
                const qint64 got = m_file.read(m_input, sizeof m_input);
                if (got <= 0) {
                    throw Exception(QStringLiteral("Pacote de atualização incompleto."));
                }
                m_stream.next_in = reinterpret_cast<Bytef *>(m_input);
                m_stream.avail_in = uInt(got);
            }
            const uInt chunk = uInt(qMin<qint64>(n - done, 1 << 20));
            m_stream.next_out = reinterpret_cast<Bytef *>(out + done);
            m_stream.avail_out = chunk;
            const int rc = inflate(&m_stream, Z_NO_FLUSH);
            done += chunk - m_stream.avail_out;
            if (rc == Z_STREAM_END) {
                m_ended = true;
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                throw Exception(QStringLiteral("Pacote de atualização corrompido."));
            }
        }
        return done;
    }

    void readExact(char *out, qint64 n)
    {
        if (read(out, n) != n) {
            throw Exception(QStringLiteral("Pacote de atualização incompleto."));
        }
    }

    qint32 readInt32()
    {
        char bytes[4];
        readExact(bytes, 4);
        return qFromLittleEndian<qint32>(bytes);
    }

    // Reads to the end, so that the Adler-32 check of the whole stream is verified.
    void finish()
    {
        char sink[16384];
        while (!m_ended) {
            read(sink, sizeof sink);
        }
    }

private:
    QFile &m_file;
    z_stream m_stream;
    bool m_ended = false;
    char m_input[65536];
};

// An entry's name without any folder part; empty when nothing usable is left.
QString FileUtilsSafeEntryName(const QByteArray &raw)
{
    QString name = QString::fromUtf8(raw);
    name = name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return QString();
    }
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == QLatin1Char(':')) {
            return QString();
        }
    }
    return name;
}

// One entry of the update package on its way from the work folder into the target folder.
struct FileUtilsPlacement
{
    QString name;
    QByteArray work;   // the new content, in the work folder
    QByteArray target; // where it goes
    QByteArray aside;  // where the old file waits until every entry is in
    bool movedAside = false;
    bool placed = false;
};

// Puts every new file in place with one rename, the old file (a file or a link, never
// followed) first moved aside in the work folder. On any failure every old file goes back
// and every new one leaves, and the failure is raised; when even that fails, the work folder
// is kept and named in the message so that nothing of the old program is lost.
void FileUtilsPlaceAll(QList<FileUtilsPlacement> &placements, QTemporaryDir &work)
{
    QString failure;
    for (FileUtilsPlacement &p : placements) {
        struct stat st;
        if (::lstat(p.target.constData(), &st) == 0) {
            if (::rename(p.target.constData(), p.aside.constData()) != 0) {
                failure = QString::fromLocal8Bit(std::strerror(errno));
            } else {
                p.movedAside = true;
            }
        } else if (errno != ENOENT) {
            failure = QString::fromLocal8Bit(std::strerror(errno));
        }
        if (failure.isEmpty()) {
            if (::rename(p.work.constData(), p.target.constData()) != 0) {
                failure = QString::fromLocal8Bit(std::strerror(errno));
            } else {
                p.placed = true;
            }
        }
        if (!failure.isEmpty()) {
            failure = QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(p.name, failure);
            break;
        }
    }
    if (failure.isEmpty()) {
        return;
    }
    bool restored = true;
    for (auto it = placements.rbegin(); it != placements.rend(); ++it) {
        if (it->movedAside) {
            restored = ::rename(it->aside.constData(), it->target.constData()) == 0 && restored;
        } else if (it->placed) {
            restored = ::unlink(it->target.constData()) == 0 && restored;
        }
    }
    if (!restored) {
        work.setAutoRemove(false);
        failure += QStringLiteral(" Os arquivos anteriores ficaram em %1.").arg(work.path());
    }
    throw Exception(failure);
}

// A file of ZipFiles, read when the archive is written. It is opened only when it is still
// the regular file that was listed (a link swapped in meanwhile is never read through, a pipe
// never waited on).
struct FileUtilsZipFile
{
    QByteArray path;
    bool follow = false;
    dev_t device = 0;
    ino_t inode = 0;
    zip_uint64_t size = 0;
    time_t modified = 0;
    int fd = -1;
    zip_error_t error;

    // The regular file at the path (following a link only when asked); null for anything else.
    static FileUtilsZipFile *Listed(const QString &filePath, bool follow)
    {
        const QByteArray encoded = QFile::encodeName(filePath);
        struct stat st;
        if ((follow ? ::stat(encoded.constData(), &st) : ::lstat(encoded.constData(), &st)) != 0 ||
            !S_ISREG(st.st_mode)) {
            return nullptr;
        }
        auto *file = new FileUtilsZipFile;
        file->path = encoded;
        file->follow = follow;
        file->device = st.st_dev;
        file->inode = st.st_ino;
        file->size = zip_uint64_t(st.st_size);
        file->modified = st.st_mtime;
        zip_error_init(&file->error);
        return file;
    }
};

zip_int64_t FileUtilsZipCallback(void *userdata, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *file = static_cast<FileUtilsZipFile *>(userdata);
    switch (command) {
    case ZIP_SOURCE_OPEN: {
        const int fd =
            ::open(file->path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (file->follow ? 0 : O_NOFOLLOW));
        if (fd < 0) {
            zip_error_set(&file->error, ZIP_ER_OPEN, errno);
            return -1;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != file->device || st.st_ino != file->inode) {
            ::close(fd);
            zip_error_set(&file->error, ZIP_ER_CHANGED, 0);
            return -1;
        }
        file->fd = fd;
        return 0;
    }
    case ZIP_SOURCE_READ:
        for (;;) {
            const ssize_t n = ::read(file->fd, data, size_t(length));
            if (n >= 0) {
                return zip_int64_t(n);
            }
            if (errno != EINTR) {
                zip_error_set(&file->error, ZIP_ER_READ, errno);
                return -1;
            }
        }
    case ZIP_SOURCE_CLOSE:
        if (file->fd >= 0) {
            ::close(file->fd);
            file->fd = -1;
        }
        return 0;
    case ZIP_SOURCE_STAT: {
        zip_stat_t *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &file->error);
        if (!st) {
            return -1;
        }
        zip_stat_init(st);
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        st->size = file->size;
        st->mtime = file->modified;
        return zip_int64_t(sizeof(*st));
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&file->error, data, length);
    case ZIP_SOURCE_FREE:
        if (file->fd >= 0) {
            ::close(file->fd);
        }
        zip_error_fini(&file->error);
        delete file;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&file->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

bool FileUtilsParseCoordinates(const QString &text, double &lat, double &lng)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2) {
        return false;
    }
    bool okLat = false;
    bool okLng = false;
    lat = parts[0].trimmed().toDouble(&okLat);
    lng = parts[1].trimmed().toDouble(&okLng);
    return okLat && okLng && lat >= -90 && lat <= 90 && lng >= -180 && lng <= 180;
}

QString FileUtilsCoordinates(double lat, double lng)
{
    return QString::number(lat, 'g', 12) + QLatin1Char(',') + QString::number(lng, 'g', 12);
}

// A JavaScript string literal that is also safe inside an HTML script element.
QString FileUtilsJsString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '<':
        case '>':
        case '&':
        case '\'':
        case 0x2028:
        case 0x2029:
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            break;
        default:
            if (c.unicode() < 0x20) {
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    return out + QLatin1Char('"');
}

void FileUtilsFindIn(const QString &folder, const QString &fileName, bool recursive, QString &result)
{
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            // Linked folders are not entered: a link back to a parent would never end.
            if (recursive && !entry.isSymLink()) {
                FileUtilsFindIn(dir + entry.fileName(), fileName, recursive, result);
            }
        } else if (entry.fileName() == fileName) {
            result = dir + entry.fileName();
            return;
        }
    }
}

QString &FileUtilsMachineSerialCache()
{
    static QString serial;
    return serial;
}

} // namespace

QString ProgramFolder()
{
    QString dir = qEnvironmentVariable("KELMORA_HOME");
    if (dir.isEmpty()) {
        dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                           : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    }
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir;
}

QString InstallationFileName()
{
    return ProgramFolder() + QStringLiteral("instalacao.ini");
}

QString InstallationSetting(const QString &key, const QString &defaultValue)
{
    return TIniFile(InstallationFileName()).ReadString(QStringLiteral("Instalacao"), key, defaultValue);
}

void SetInstallationSetting(const QString &key, const QString &value)
{
    TIniFile ini(InstallationFileName());
    ini.WriteString(QStringLiteral("Instalacao"), key, value);
    ini.UpdateFile();
}

QString GetProductCode()
{
    return QStringLiteral("ZUVO");
}

QString GetFileVersion(const QString &)
{
    QStringList parts = QStringLiteral(KELMORA_VERSION).split(QLatin1Char('.'));
    while (parts.size() < 4) {
        parts << QStringLiteral("0");
    }
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

QString GetVersionInfoValue(const QString &valueName, const QString &filePath)
{
    if (valueName == QLatin1String("FileVersion")) {
        return GetFileVersion(filePath);
    }
    if (valueName == QLatin1String("COD")) {
        return GetProductCode();
    }
    return QString();
}

int CompareVersions(const QString &a, const QString &b)
{
    if (a == b) {
        return 0;
    }
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        const QString ta = i < pa.size() ? pa[i] : QString();
        const QString tb = i < pb.size() ? pb[i] : QString();
        if (ta == tb) {
            continue;
        }
        bool okA = false;
        bool okB = false;
        const qlonglong va = ta.toLongLong(&okA);
        const qlonglong vb = tb.toLongLong(&okB);
        if (!okA || !okB) {
            throw EConvertError(QStringLiteral("'%1' não é um número inteiro válido").arg(okA ? tb : ta));
        }
        // Parts that differ as text but not as numbers ("05" and "5") count as older.
        return va > vb ? 1 : 2;
    }
    return 0;
}

QString LogFolder()
{
    const QString folder = ProgramFolder() + QStringLiteral("Log/");
    QDir().mkpath(folder);
    return folder;
}

QString ErrorLogFileName(const QDate &day)
{
    return LogFolder() + QStringLiteral("Erros") + QCoreApplication::applicationName() + QLatin1Char(' ') +
           day.toString(QStringLiteral("yyyy_MM_dd")) + QStringLiteral(".txt");
}

void WriteErrorLog(const QString &text, bool show)
{
    QString failure;
    {
        // Appended, never rewritten: a failing write cannot lose the lines already there.
        QFile file(ErrorLogFileName(QDate::currentDate()));
        const bool isNew = !file.exists();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            failure = file.errorString();
        } else {
            if (isNew) {
                file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            }
            const QByteArray line =
                (QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("  ") + text + '\n')
                    .toUtf8();
            if (file.write(line) != line.size() || !file.flush()) {
                failure = file.errorString();
            }
        }
    }
    if (show) {
        ShowMessageBox(QString(text).replace(QStringLiteral(": "), QStringLiteral(": \r")),
                       QCoreApplication::applicationName(), MsgFlags::Error);
    }
    if (!failure.isEmpty()) {
        FileUtilsRaise(QStringLiteral("WriteErrorLog"), failure);
    }
}

QString SaveToLogFolder(const QString &fileName, const QStringList &lines)
{
    const QString path = LogFolder() + fileName;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    for (const QString &line : lines) {
        file.write((line + QLatin1Char('\n')).toUtf8());
    }
    return file.commit() ? path : QString();
}

void UnpackUpdateArchive(const QString &packagePath, const QString &targetFolder, const TUnpackProgress &progress)
{
    const QString op = QStringLiteral("UnpackUpdateArchive");
    QFile package(packagePath);
    if (!package.open(QIODevice::ReadOnly)) {
        FileUtilsRaise(
            op, QStringLiteral("Não foi possível abrir o pacote %1: %2").arg(packagePath, package.errorString()));
    }
    QString target = QDir(targetFolder).absolutePath();
    if (!target.endsWith(QLatin1Char('/'))) {
        target += QLatin1Char('/');
    }
    // Entries are written into a work folder first and moved into place only when the whole
    // package has been read and every target checked; the old files wait in the work folder
    // until all new ones are in, so a bad package leaves the folder as it was.
    QTemporaryDir work(target + QStringLiteral(".descompactando-XXXXXX"));
    if (!work.isValid()) {
        FileUtilsRaise(op, QStringLiteral("Não foi possível criar a pasta de trabalho em %1.").arg(target));
    }
    const long pathconfMax = ::pathconf(QFile::encodeName(target).constData(), _PC_NAME_MAX);
    const qsizetype nameMax = pathconfMax > 0 ? qsizetype(pathconfMax) : 255;
    QList<FileUtilsPlacement> placements;
    QHash<QString, qsizetype> byName;
    try {
        FileUtilsInflater in(package);
        const qint32 count = in.readInt32();
        if (count < 0) {
            throw Exception(QStringLiteral("Pacote de atualização corrompido."));
        }
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        for (qint32 i = 1; i <= count; ++i) {
            if (progress) {
                progress(QStringLiteral("Descompactando: %1 de %2").arg(i).arg(count));
            }
            const qint32 nameLength = in.readInt32();
            if (nameLength <= 0 || nameLength > 4096) {
                throw Exception(QStringLiteral("Pacote de atualização corrompido."));
            }
            QByteArray rawName(nameLength, Qt::Uninitialized);
            in.readExact(rawName.data(), nameLength);
            const QString name = FileUtilsSafeEntryName(rawName);
            if (name.isEmpty()) {
                throw Exception(QStringLiteral("Nome de arquivo inválido no pacote de atualização."));
            }
            if (QFile::encodeName(name).size() > nameMax) {
                throw Exception(
                    QStringLiteral("Nome de arquivo longo demais no pacote de atualização: %1...").arg(name.left(40)));
            }
            const qint32 dataLength = in.readInt32();
            if (dataLength < 0) {
                throw Exception(QStringLiteral("Pacote de atualização corrompido."));
            }
            const QString workFile = work.path() + QLatin1Char('/') + QString::number(i);
            QFile out(workFile);
            if (!out.open(QIODevice::WriteOnly)) {
                throw Exception(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(name, out.errorString()));
            }
            qint64 left = dataLength;
            while (left > 0) {
                const qint64 chunk = qMin<qint64>(left, buffer.size());
                in.readExact(buffer.data(), chunk);
                if (out.write(buffer.constData(), chunk) != chunk) {
                    throw Exception(
                        QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(name, out.errorString()));
                }
                left -= chunk;
            }
            out.close();
            // A name given twice ends with the content given last, as writing in order would.
            const auto known = byName.constFind(name);
            if (known != byName.constEnd()) {
                placements[*known].work = QFile::encodeName(workFile);
            } else {
                FileUtilsPlacement p;
                p.name = name;
                p.work = QFile::encodeName(workFile);
                p.target = QFile::encodeName(target + name);
                p.aside = QFile::encodeName(workFile + QStringLiteral(".anterior"));
                byName.insert(name, placements.size());
                placements.append(p);
            }
            char separator;
            in.read(&separator, 1);
        }
        in.finish();
        // Every target is checked before the first one is touched.
        for (const FileUtilsPlacement &p : placements) {
            if (QFileInfo(target + p.name).isDir()) {
                throw Exception(
                    QStringLiteral("Não foi possível criar o arquivo %1: há uma pasta com esse nome.").arg(p.name));
            }
        }
        FileUtilsPlaceAll(placements, work);
    } catch (const Exception &e) {
        if (progress) {
            progress(QString());
        }
        FileUtilsRaise(op, e.message());
    }
    if (progress) {
        progress(QString());
    }
}

bool ZipFiles(const QStringList &paths, const QString &archivePath, int levels)
{
    const QString op = QStringLiteral("ZipFiles");
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const QString message = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        FileUtilsRaise(op, QStringLiteral("Não foi possível criar %1: %2").arg(archivePath, message));
    }
    auto fail = [&](const QString &what) {
        const QString message = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        FileUtilsRaise(op, what + QStringLiteral(": ") + message);
    };
    auto add = [&](FileUtilsZipFile *file, const QString &entryName) {
        const QString name = QFile::decodeName(file->path);
        zip_source_t *source = zip_source_function(archive, FileUtilsZipCallback, file);
        if (!source) {
            delete file;
            fail(name);
        }
        const zip_int64_t index =
            zip_file_add(archive, entryName.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            fail(name);
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0) {
            fail(name);
        }
    };
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // A file named in the list is taken as the caller names it, through a link too.
        if (FileUtilsZipFile *file = FileUtilsZipFile::Listed(info.absoluteFilePath(), true)) {
            add(file, info.fileName());
        } else if (info.isDir()) {
            QString folder = QDir::cleanPath(info.absoluteFilePath()) + QLatin1Char('/');
            QStringList names;
            ListFiles(folder, QStringLiteral("*"), names);
            // ZIP entry names use "/" whatever the platform.
            const QString prefix = LastPathParts(folder, levels).replace(QLatin1Char('\\'), QLatin1Char('/'));
            for (const QString &name : names) {
                // Inside a folder only its own regular files: a symbolic link is skipped, so that
                // nothing outside the folder is packed.
                if (FileUtilsZipFile *file = FileUtilsZipFile::Listed(folder + name, false)) {
                    add(file, prefix.isEmpty() ? name : prefix + QLatin1Char('/') + name);
                }
            }
        }
    }
    if (zip_close(archive) != 0) {
        fail(archivePath);
    }
    return true;
}

void ListFiles(const QString &folder, const QString &extension, QStringList &list)
{
    QStringList filters;
    if (extension != QLatin1String("*")) {
        filters << QStringLiteral("*.") + extension;
    }
    const QFileInfoList entries =
        QDir(folder).entryInfoList(filters, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        list << entry.fileName();
    }
}

QString FindFileRecursive(const QString &folder, const QString &fileName, bool recursive)
{
    QString result;
    FileUtilsFindIn(folder, fileName, recursive, result);
    return result;
}

void ShowInExplorer(const QString &filePath)
{
    const QFileInfo info(filePath);
    QDesktopServices::openUrl(QUrl::fromLocalFile(info.isDir() ? info.absoluteFilePath() : info.absolutePath()));
}

QString MapPageHtml(const QStringList &markerLines, const QString &title)
{
    QString markers;
    QString centre;
    for (const QString &line : markerLines) {
        const int bar = line.indexOf(QLatin1Char('|'));
        double lat = 0;
        double lng = 0;
        if (!FileUtilsParseCoordinates(bar >= 0 ? line.left(bar) : line, lat, lng)) {
            continue; // not a coordinate: never copied into the script
        }
        // "\n" written as two characters in the text is a line break of the marker's hint.
        QString text = bar >= 0 ? line.mid(bar + 1) : QString();
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        centre = FileUtilsCoordinates(lat, lng);
        markers += QStringLiteral("    PutMarker(") + centre + QLatin1Char(',') + FileUtilsJsString(text) +
                   QStringLiteral(");\n");
    }
    if (centre.isEmpty()) {
        double lat = -15.793889;
        double lng = -47.882778;
        FileUtilsParseCoordinates(
            InstallationSetting(QStringLiteral("CentroMapa"), QStringLiteral("-15.793889,-47.882778")), lat, lng);
        centre = FileUtilsCoordinates(lat, lng);
    }
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n");
    html += QStringLiteral("<title>Mapa: ") + title.toHtmlEscaped() + QStringLiteral("</title>\n");
    html += QStringLiteral("<meta name=\"viewport\" content=\"initial-scale=1.0, user-scalable=yes\">\n");
    html += QStringLiteral("<script type=\"text/javascript\" "
                           "src=\"https://maps.googleapis.com/maps/api/js?sensor=false&amp;language=en\"></script>\n");
    html +=
        QStringLiteral("<script type=\"text/javascript\">\n"
                       "var geocoder;\nvar map;\nvar markersArray = [];\n"
                       "function initialize() {\n"
                       "    geocoder = new google.maps.Geocoder();\n"
                       "    var latlng = new google.maps.LatLng(") +
        centre +
        QStringLiteral(");\n"
                       "    var myOptions = {zoom: 13, center: latlng, mapTypeId: google.maps.MapTypeId.ROADMAP, "
                       "streetViewControl: false};\n"
                       "    map = new google.maps.Map(document.getElementById(\"map_canvas\"), myOptions);\n") +
        markers +
        QStringLiteral("}\n"
                       "function GotoLatLng(Lat, Lang) {\n"
                       "    map.setCenter(new google.maps.LatLng(Lat, Lang));\n"
                       "}\n"
                       "function ClearMarkers() {\n"
                       "    for (var i = 0; i < markersArray.length; i++) {\n"
                       "        markersArray[i].setMap(null);\n"
                       "    }\n"
                       "}\n"
                       "function PutMarker(Lat, Lang, Msg) {\n"
                       "    var latlng = new google.maps.LatLng(Lat, Lang);\n"
                       "    var marker = new google.maps.Marker({position: latlng, map: map, title: Msg});\n"
                       "    markersArray.push(marker);\n"
                       "    var index = markersArray.length % 10;\n"
                       "    if (index == 0) { index = 10; }\n"
                       "    marker.setIcon(\"https://maps.google.com/mapfiles/kml/paddle/\" + index + \"-lv.png\");\n"
                       "}\n"
                       "</script>\n</head>\n"
                       "<body onload=\"initialize()\">\n"
                       "<div id=\"map_canvas\" style=\"width:100%; height:100%\"></div>\n"
                       "<div id=\"latlong\">\n"
                       "<input type=\"hidden\" id=\"LatValue\">\n"
                       "<input type=\"hidden\" id=\"LngValue\">\n"
                       "</div>\n</body>\n</html>\n");
    return html;
}

QString WriteMapPage(const QStringList &markerLines, const QString &title)
{
    const QString path = ProgramFolder() + QStringLiteral("mapa.html");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        FileUtilsRaise(QStringLiteral("ShowMapPage"), file.errorString());
    }
    file.write(MapPageHtml(markerLines, title).toUtf8());
    if (!file.commit()) {
        FileUtilsRaise(QStringLiteral("ShowMapPage"), file.errorString());
    }
    return path;
}

QString FileMD5(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        FileUtilsRaise(QStringLiteral("FileMD5"), file.errorString());
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file)) {
        FileUtilsRaise(QStringLiteral("FileMD5"), file.errorString());
    }
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

QString StreamToBase64(const QByteArray &bytes)
{
    const QByteArray flat = bytes.toBase64();
    QByteArray out;
    out.reserve(flat.size() + flat.size() / 76 * 2);
    for (qsizetype i = 0; i < flat.size(); i += 76) {
        if (i > 0) {
            out += "\r\n";
        }
        out += flat.mid(i, 76);
    }
    return QString::fromLatin1(out);
}

QByteArray Base64ToStream(const QString &text)
{
    QByteArray flat = text.toLatin1();
    flat.replace('\r', QByteArray()).replace('\n', QByteArray());
    const auto decoded = QByteArray::fromBase64Encoding(flat, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw EConvertError(QStringLiteral("Base64ToStream: \rTexto Base64 inválido."));
    }
    return *decoded;
}

void SaveImageBase64(const QString &key, const QString &filePath, bool group, QSqlDatabase db)
{
    if (filePath.isEmpty()) {
        throw Exception(QStringLiteral("Informe o Caminho da Imagem."));
    }
    const qint64 id = FileUtilsImageKey(key);
    const QString name = RemoveSpecialChars(QFileInfo(filePath).fileName(), false).left(50);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        FileUtilsRaise(QStringLiteral("SaveImageBase64"), file.errorString());
    }
    // More than the limit is refused before anything is read into memory.
    if (file.size() > 102400) {
        throw Exception(QStringLiteral("Tamanho da imagem excedeu 100 Kb."));
    }
    const QByteArray bytes = file.readAll();
    QImage check;
    if (!check.loadFromData(bytes, "JPEG")) {
        FileUtilsRaise(QStringLiteral("SaveImageBase64"), QStringLiteral("O arquivo não é uma imagem JPEG válida."));
    }
    if (bytes.size() > 102400) {
        throw Exception(QStringLiteral("Tamanho da imagem excedeu 100 Kb."));
    }
    const QString base64 = StreamToBase64(bytes);
    DeleteImage(key, group, db);
    QSqlQuery insert(db);
    insert.prepare(
        QStringLiteral("INSERT INTO %1(     %2,     nome,     base64   ) VALUES (     :Codigo,     :nome,     "
                       ":base64   )")
            .arg(FileUtilsImageTable(group), FileUtilsImageKeyColumn(group)));
    insert.bindValue(QStringLiteral(":Codigo"), id);
    insert.bindValue(QStringLiteral(":nome"), name);
    insert.bindValue(QStringLiteral(":base64"), base64);
    FileUtilsExec(insert, QStringLiteral("SaveImageBase64"));
}

QImage LoadImageBase64(const QString &key, bool group, QSqlDatabase db)
{
    if (key.isEmpty()) {
        throw Exception(QStringLiteral("Informe a ID."));
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT base64 FROM %1 WHERE %2 = :Codigo")
                      .arg(FileUtilsImageTable(group), FileUtilsImageKeyColumn(group)));
    query.bindValue(QStringLiteral(":Codigo"), FileUtilsImageKey(key));
    FileUtilsExec(query, QStringLiteral("LoadImageBase64"));
    if (!query.next() || query.value(0).isNull()) {
        return QImage();
    }
    QImage image;
    if (!image.loadFromData(Base64ToStream(query.value(0).toString()), "JPEG")) {
        FileUtilsRaise(QStringLiteral("LoadImageBase64"), QStringLiteral("A imagem gravada não é um JPEG válido."));
    }
    return image;
}

void DeleteImage(const QString &key, bool group, QSqlDatabase db)
{
    if (key.isEmpty()) {
        return;
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = :Codigo")
                      .arg(FileUtilsImageTable(group), FileUtilsImageKeyColumn(group)));
    query.bindValue(QStringLiteral(":Codigo"), FileUtilsImageKey(key));
    FileUtilsExec(query, QStringLiteral("DeleteImage"));
}

QString GetMachineSerial()
{
    QString &cache = FileUtilsMachineSerialCache();
    if (cache.isEmpty()) {
        QString serial = THDDSerial::MachineId();
        if (serial.isEmpty()) {
            THDDSerial disk;
            disk.SetDriver(0);
            serial = disk.Serial();
        }
        cache = serial.toUpper().remove(QLatin1Char(' '));
    }
    return cache;
}

void TrimWorkingSet()
{
    malloc_trim(0);
    QCoreApplication::processEvents();
}
