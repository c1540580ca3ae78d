#include "core/Archives.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtEndian>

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
    // Entries are written into a work folder first and moved into place only when the
    // whole package has been read and checked, so a bad package leaves the folder as it was.
    QTemporaryDir work(target + QStringLiteral(".descompactando-XXXXXX"));
    if (!work.isValid()) {
        Archives_Raise(op, QStringLiteral("Não foi possível criar a pasta de trabalho em %1.").arg(target));
    }
    QList<QPair<QString, QString>> entries; // work file, final name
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
            entries.append({workFile, name});
            char separator;
            in.read(&separator, 1);
        }
        in.finish();
        for (const auto &entry : entries) {
            const QString final = target + entry.second;
            if (QFileInfo(final).isDir()) {
                throw Exception(QStringLiteral("Não foi possível criar o arquivo %1.").arg(entry.second));
            }
            QFile::remove(final);
            if (!QFile::rename(entry.first, final)) {
                throw Exception(QStringLiteral("Não foi possível criar o arquivo %1.").arg(entry.second));
            }
        }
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
    auto add = [&](const QString &file, const QString &entryName) {
        zip_source_t *source = zip_source_file(archive, QFile::encodeName(file).constData(), 0, -1);
        if (!source) {
            fail(file);
        }
        const zip_int64_t index =
            zip_file_add(archive, entryName.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            fail(file);
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0) {
            fail(file);
        }
    };
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isFile()) {
            add(info.absoluteFilePath(), info.fileName());
        } else if (info.isDir()) {
            QString folder = QDir::cleanPath(info.absoluteFilePath()) + QLatin1Char('/');
            // The folder's own files, hidden and system ones too, in the file system's order.
            const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
            // ZIP entry names use "/" whatever the platform.
            const QString prefix = LastPathParts(folder, levels).replace(QLatin1Char('\\'), QLatin1Char('/'));
            for (const QString &name : names) {
                add(folder + name, prefix.isEmpty() ? name : prefix + QLatin1Char('/') + name);
            }
        }
    }
    if (zip_close(archive) != 0) {
        fail(archivePath);
    }
    return true;
}
