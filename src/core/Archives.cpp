#include "core/Archives.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

namespace {

[[noreturn]] void Archives_Raise(const QString &operation, const QString &message)
{
    throw Exception(operation + QStringLiteral(": \r") + message);
}

// Reads the inflated bytes of a zlib stream (RFC 1950) on demand, so that a large package
// never sits whole in memory.
class Archives_Inflater
{
public:
    explicit Archives_Inflater(QFile &file) : m_file(file)
    {
        m_stream = z_stream{};
        if (inflateInit(&m_stream) != Z_OK) {
            throw Exception(QStringLiteral("Não foi possível iniciar a descompactação."));
        }
    }
    ~Archives_Inflater() { inflateEnd(&m_stream); }
    Archives_Inflater(const Archives_Inflater &) = delete;
    Archives_Inflater &operator=(const Archives_Inflater &) = delete;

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
QString Archives_SafeEntryName(const QByteArray &raw)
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
struct Archives_Placement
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
void Archives_PlaceAll(QList<Archives_Placement> &placements, QTemporaryDir &work)
{
    QString failure;
    for (Archives_Placement &p : placements) {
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
struct Archives_ZipFile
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
    static Archives_ZipFile *Listed(const QString &filePath, bool follow)
    {
        const QByteArray encoded = QFile::encodeName(filePath);
        struct stat st;
        if ((follow ? ::stat(encoded.constData(), &st) : ::lstat(encoded.constData(), &st)) != 0 ||
            !S_ISREG(st.st_mode)) {
            return nullptr;
        }
        auto *file = new Archives_ZipFile;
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

zip_int64_t Archives_ZipCallback(void *userdata, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *file = static_cast<Archives_ZipFile *>(userdata);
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


} // namespace

void UnpackUpdateArchive(const QString &packagePath, const QString &targetFolder, const TUnpackProgress &progress)
{
    const QString op = QStringLiteral("UnpackUpdateArchive");
    QFile package(packagePath);
    if (!package.open(QIODevice::ReadOnly)) {
        Archives_Raise(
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
        Archives_Raise(op, QStringLiteral("Não foi possível criar a pasta de trabalho em %1.").arg(target));
    }
    const long pathconfMax = ::pathconf(QFile::encodeName(target).constData(), _PC_NAME_MAX);
    const qsizetype nameMax = pathconfMax > 0 ? qsizetype(pathconfMax) : 255;
    QList<Archives_Placement> placements;
    QHash<QString, qsizetype> byName;
    try {
        Archives_Inflater in(package);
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
            const QString name = Archives_SafeEntryName(rawName);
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
                Archives_Placement p;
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
        for (const Archives_Placement &p : placements) {
            if (QFileInfo(target + p.name).isDir()) {
                throw Exception(
                    QStringLiteral("Não foi possível criar o arquivo %1: há uma pasta com esse nome.").arg(p.name));
            }
        }
        Archives_PlaceAll(placements, work);
    } catch (const Exception &e) {
        if (progress) {
            progress(QString());
        }
        Archives_Raise(op, e.message());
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
        Archives_Raise(op, QStringLiteral("Não foi possível criar %1: %2").arg(archivePath, message));
    }
    auto fail = [&](const QString &what) {
        const QString message = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        Archives_Raise(op, what + QStringLiteral(": ") + message);
    };
    auto add = [&](Archives_ZipFile *file, const QString &entryName) {
        const QString name = QFile::decodeName(file->path);
        zip_source_t *source = zip_source_function(archive, Archives_ZipCallback, file);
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
        if (Archives_ZipFile *file = Archives_ZipFile::Listed(info.absoluteFilePath(), true)) {
            add(file, info.fileName());
        } else if (info.isDir()) {
            QString folder = QDir::cleanPath(info.absoluteFilePath()) + QLatin1Char('/');
            // The folder's own files, hidden and system ones too, in the file system's order.
            const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
            // ZIP entry names use "/" whatever the platform.
            const QString prefix = LastPathParts(folder, levels).replace(QLatin1Char('\\'), QLatin1Char('/'));
            for (const QString &name : names) {
                // Inside a folder only its own regular files: a symbolic link is skipped, so that
                // nothing outside the folder is packed.
                if (Archives_ZipFile *file = Archives_ZipFile::Listed(folder + name, false)) {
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
