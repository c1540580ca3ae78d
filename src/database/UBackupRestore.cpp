#include "database/UBackupRestore.h"

#include "core/FileUtils.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/ufrmStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>

namespace {

const char *const UBackupRestore_NaoEncontrado = "MySQL não encontrado.\rPor favor reinstale o MySQL.";
const QStringList UBackupRestore_DumpNames = {QStringLiteral("mariadb-dump"), QStringLiteral("mysqldump")};
const QStringList UBackupRestore_ClientNames = {QStringLiteral("mariadb"), QStringLiteral("mysql")};

QString UBackupRestore_Executable(const QString &folder, const QStringList &names)
{
    for (const QString &name : names) {
        const QFileInfo fi(QDir(folder).filePath(name));
        if (fi.isFile() && fi.isExecutable()) {
            return fi.absoluteFilePath();
        }
    }
    return QString();
}

TBackupFileChooser &UBackupRestore_Chooser()
{
    static TBackupFileChooser chooser;
    return chooser;
}

// An option-file value in double quotes with the escapes the client's parser knows, so a
// password with "#", quotes, backslashes or blanks reaches the server unchanged.
QString UBackupRestore_OptionValue(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

struct UBackupRestore_Login
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString socket;
};

// One run of a tool: the option file lives in a private temporary folder for the run only.
class UBackupRestore_Run
{
public:
    explicit UBackupRestore_Run(const UBackupRestore_Login &login, const QString &extra = QString())
    {
        if (!m_dir.isValid()) {
            return;
        }
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_optionFile = m_dir.filePath(QStringLiteral("client.cnf"));
        QFile f(m_optionFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            m_optionFile.clear();
            return;
        }
        QString text = QStringLiteral("[client]\n");
        if (!login.host.isEmpty()) {
            text += QStringLiteral("host=%1\n").arg(UBackupRestore_OptionValue(login.host));
        }
        if (login.port > 0) {
            text += QStringLiteral("port=%1\n").arg(login.port);
        }
        if (!login.socket.isEmpty()) {
            text += QStringLiteral("socket=%1\n").arg(UBackupRestore_OptionValue(login.socket));
        }
        text += QStringLiteral("user=%1\n").arg(UBackupRestore_OptionValue(login.user));
        text += QStringLiteral("password=%1\n").arg(UBackupRestore_OptionValue(login.password));
        text += QStringLiteral("default-character-set=utf8mb4\n");
        text += extra;
        if (f.write(text.toUtf8()) < 0 || !f.flush()) {
            f.close();
            QFile::remove(m_optionFile);
            m_optionFile.clear();
        }
    }
    ~UBackupRestore_Run() { RemoveOptionFile(); }

    bool Ready() const { return !m_optionFile.isEmpty(); }
    QString DefaultsArgument() const { return QStringLiteral("--defaults-extra-file=") + m_optionFile; }
    void RemoveOptionFile()
    {
        if (!m_optionFile.isEmpty()) {
            QFile::remove(m_optionFile);
            m_optionFile.clear();
        }
        m_dir.remove();
    }

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/kelmora-XXXXXX")};
    QString m_optionFile;
};

// The error lines of a tool's standard error: its verbose "-- " lines and warnings are not errors.
QString UBackupRestore_ErrorLines(const QByteArray &stderrText)
{
    QStringList errors;
    const QStringList lines = QString::fromLocal8Bit(stderrText).split(QLatin1Char('\n'));
    static const QRegularExpression warning(QStringLiteral("^([\\w.-]+:\\s*)?\\[?Warning\\]?"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")) || warning.match(line).hasMatch()) {
            continue;
        }
        errors << line;
    }
    return errors.join(QLatin1Char('\r'));
}

// How a finished process went; empty when it succeeded.
QString UBackupRestore_Outcome(const QProcess &process, const QByteArray &stderrText)
{
    if (process.exitStatus() == QProcess::CrashExit) {
        return QStringLiteral("O processo foi interrompido.");
    }
    const QString errors = UBackupRestore_ErrorLines(stderrText);
    if (process.exitCode() != 0) {
        return errors.isEmpty() ? QStringLiteral("O processo terminou com o código %1.").arg(process.exitCode())
                                : errors;
    }
    return errors;
}

// Waits for the process, letting events through; `onStderr` sees each new piece of its
// standard error. The program's one thread stays responsive, without a time limit.
QByteArray UBackupRestore_Wait(QProcess &process, const std::function<void(const QByteArray &)> &onStderr)
{
    QByteArray all;
    while (process.state() != QProcess::NotRunning) {
        process.waitForFinished(50);
        const QByteArray piece = process.readAllStandardError();
        if (!piece.isEmpty()) {
            all += piece;
            if (onStderr) {
                onStderr(piece);
            }
        }
        QCoreApplication::processEvents();
    }
    all += process.readAllStandardError();
    return all;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TReturnString TMySQL::Find()
{
    TReturnString r;
    const QString dados = ProgramFolder() + QStringLiteral("Dados");
    if (QDir(dados).exists()) {
        for (const QString &name : UBackupRestore_DumpNames) {
            QDirIterator it(dados, QStringList{name}, QDir::Files | QDir::Executable, QDirIterator::Subdirectories);
            if (it.hasNext()) {
                r.Value = QFileInfo(it.next()).absolutePath() + QLatin1Char('/');
                r.HasError = false;
                return r;
            }
        }
    }
    for (const QString &name : UBackupRestore_DumpNames) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty()) {
            r.Value = QFileInfo(path).absolutePath() + QLatin1Char('/');
            r.HasError = false;
            return r;
        }
    }
    r.Mensage = QString::fromUtf8(UBackupRestore_NaoEncontrado);
    return r;
}

QString TMySQL::DumpProgram(const QString &folder)
{
    return UBackupRestore_Executable(folder, UBackupRestore_DumpNames);
}

QString TMySQL::ClientProgram(const QString &folder)
{
    return UBackupRestore_Executable(folder, UBackupRestore_ClientNames);
}

TBackupFileChooser SetBackupFileChooser(TBackupFileChooser chooser)
{
    TBackupFileChooser previous = std::move(UBackupRestore_Chooser());
    UBackupRestore_Chooser() = std::move(chooser);
    return previous;
}

const TBackupFileChooser &BackupFileChooser()
{
    return UBackupRestore_Chooser();
}

TBackupFileRequest BackupSaveRequest(const QString &dataBase)
{
    TBackupFileRequest request;
    request.save = true;
    request.title = QStringLiteral("Backup do Banco de dados");
    request.defaultSuffix = QStringLiteral("sql");
    request.filter = QStringLiteral("Backup (*.sql)");
    request.proposedName = NomeBackupProposto(dataBase, QDateTime::currentDateTime());
    return request;
}

QString NomeBackupProposto(const QString &dataBase, const QDateTime &momento)
{
    return dataBase.toUpper() + QLatin1Char(' ') + momento.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char(' ') +
           momento.toString(QStringLiteral("HHmmss")) + QStringLiteral(".sql");
}

TInfoArquivoBackup InfoArquivoBackup(const QString &fileName)
{
    TInfoArquivoBackup info;
    const QString name = QFileInfo(fileName).fileName();
    const int space = name.indexOf(QLatin1Char(' '));
    if (space < 0) {
        info.BaseDados = QFileInfo(name).completeBaseName();
        return info;
    }
    info.BaseDados = name.left(space);
    const QString rest = name.mid(space + 1);
    static const QRegularExpression digits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2}) (\\d{2})(\\d{2})(\\d{2})"));
    const QRegularExpressionMatch m = digits.match(rest);
    if (m.hasMatch()) {
        info.Momento =
            QStringLiteral("%1/%2/%3 %4:%5:%6")
                .arg(m.captured(3), m.captured(2), m.captured(1), m.captured(4), m.captured(5), m.captured(6));
    }
    return info;
}

// ---------------------------------------------------------------------------------------------

TBackup::TBackup()
{
    Clear();
}

void TBackup::Clear()
{
    Conector = nullptr;
    HostName.clear();
    Usuario.clear();
    Senha.clear();
    Porta = 0;
    DataBase.clear();
    Local.clear();
    Socket.clear();
}

namespace {

qint64 UBackupRestore_CountTables(TConexao *conector, const char *expression)
{
    if (!conector || !conector->Connected()) {
        return 0;
    }
    QSqlQuery q(conector->Db());
    q.prepare(QStringLiteral("SELECT %1 FROM information_schema.TABLES WHERE table_schema = :schema")
                  .arg(QLatin1String(expression)));
    q.bindValue(QStringLiteral(":schema"), conector->Database);
    if (!q.exec() || !q.next()) {
        return 0;
    }
    return q.value(0).toLongLong();
}

} // namespace

qint64 TBackup::QuantidadeTabelas() const
{
    return UBackupRestore_CountTables(Conector, "COUNT(*) AS qtdeTabs");
}

qint64 TBackup::QuantidadeRegistros() const
{
    return UBackupRestore_CountTables(Conector, "COALESCE(SUM(table_rows), 0) AS qtdeRegs");
}

bool TBackup::Execute(bool aMsg)
{
    m_programa.clear();
    m_argumentos.clear();
    m_mensage.clear();
    const auto fail = [&](const QString &text) {
        m_mensage = text;
        if (aMsg) {
            ShowMessageBox(text, QStringLiteral("Backup"), MsgFlags::Error);
        }
        return false;
    };

    const TReturnString found = TMySQL::Find();
    const QString program = found.HasError ? QString() : TMySQL::DumpProgram(found.Value);
    if (program.isEmpty()) {
        return fail(QString::fromUtf8(UBackupRestore_NaoEncontrado));
    }

    if (Conector) {
        if (HostName.isEmpty()) {
            HostName = Conector->HostName;
        }
        if (Usuario.isEmpty()) {
            Usuario = Conector->User;
        }
        if (Senha.isEmpty()) {
            Senha = Conector->Password;
        }
        if (DataBase.isEmpty()) {
            DataBase = Conector->Database;
        }
        if (Porta <= 0) {
            Porta = Conector->Port;
        }
        if (Socket.isEmpty()) {
            Socket = Conector->Socket;
        }
    }

    if (Local.isEmpty()) {
        const QString chosen = BackupFileChooser() ? BackupFileChooser()(BackupSaveRequest(DataBase)) : QString();
        if (chosen.isEmpty()) {
            return false;
        }
        Local = chosen;
    }

    const QFileInfo target(Local);
    if (!QDir().mkpath(target.absolutePath())) {
        return fail(QStringLiteral("Não foi possível criar a pasta %1.").arg(target.absolutePath()));
    }

    // The dump goes to a temporary name beside the target and becomes the target only when
    // the tool has finished without error.
    QTemporaryFile partial(target.absoluteFilePath() + QStringLiteral(".XXXXXX.part"));
    partial.setAutoRemove(true);
    if (!partial.open()) {
        return fail(QStringLiteral("Não foi possível criar o arquivo %1.").arg(target.absoluteFilePath()));
    }
    partial.close();

    UBackupRestore_Run run({HostName, Porta, Usuario, Senha, Socket});
    if (!run.Ready()) {
        return fail(QStringLiteral("Não foi possível criar o arquivo de opções do MySQL."));
    }
    // No database creation or selection in the dump: it loads into whichever database the
    // restore names. One consistent snapshot without locking the shop's tables.
    m_programa = program;
    m_argumentos = {run.DefaultsArgument(),       QStringLiteral("--opt"), QStringLiteral("--single-transaction"),
                    QStringLiteral("--routines"), QStringLiteral("-v"),    DataBase};

    const qint64 tabelas = QuantidadeTabelas();
    ShowProgress(QStringLiteral("Backup"), QStringLiteral("Backup do Banco de dados"), DataBase,
                 static_cast<int>(qMin<qint64>(tabelas, 1 << 30)));
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardOutputFile(partial.fileName(), QIODevice::Truncate);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(m_programa, m_argumentos);
    if (!process.waitForStarted()) {
        HideProgress();
        return fail(QStringLiteral("Não foi possível executar %1.").arg(m_programa));
    }
    static const QRegularExpression tableLine(QStringLiteral("^-- Retrieving table structure for table (\\S+)"),
                                              QRegularExpression::MultilineOption);
    const QByteArray stderrText = UBackupRestore_Wait(process, [](const QByteArray &piece) {
        auto it = tableLine.globalMatch(QString::fromLocal8Bit(piece));
        while (it.hasNext()) {
            ShowProgress(QString(), QString(), it.next().captured(1), 0);
            StepProgress();
        }
    });
    HideProgress();
    run.RemoveOptionFile();

    const QString outcome = UBackupRestore_Outcome(process, stderrText);
    if (!outcome.isEmpty()) {
        return fail(QStringLiteral("Falha no backup do banco de dados.\r") + outcome);
    }
    // rename(2) replaces an older file of the same name in one step.
    const QByteArray from = QFile::encodeName(partial.fileName());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0) {
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(target.absoluteFilePath()));
    }
    partial.setAutoRemove(false);
    return true;
}

// ---------------------------------------------------------------------------------------------

TRestore::TRestore()
{
    Clear();
}

void TRestore::Clear()
{
    Conector = nullptr;
    Arquivo.clear();
}

QString TRestore::SelecionaArquivo()
{
    TBackupFileRequest request;
    request.save = false;
    request.title = QStringLiteral("Restore do Banco de dados");
    request.defaultSuffix = QStringLiteral("sql");
    request.filter = QStringLiteral("Restore (*.sql)");
    const QString chosen = BackupFileChooser() ? BackupFileChooser()(request) : QString();
    if (!chosen.isEmpty()) {
        Arquivo = chosen;
    }
    return chosen;
}

QByteArray TRestore::LinhaParaRestore(const QByteArray &line)
{
    // mysqldump writes each of these statements alone on one line, optionally inside a
    // versioned comment ("/*!40000 DROP DATABASE IF EXISTS `x`*/;").
    static const QRegularExpression database(
        QStringLiteral("^\\s*(/\\*!\\d*\\s*)?((CREATE|DROP)\\s+(DATABASE|SCHEMA)\\b|USE\\s+(`[^`]*`|\\w+)\\s*;)"),
        QRegularExpression::CaseInsensitiveOption);
    QByteArray out = line;
    if (out.endsWith("\r")) {
        out.chop(1); // dumps made on Windows
    }
    const QByteArray head = out.left(16).trimmed().toUpper();
    if ((head.startsWith("CREATE") || head.startsWith("DROP") || head.startsWith("USE") || head.startsWith("/*!")) &&
        database.match(QString::fromUtf8(out)).hasMatch()) {
        out.prepend("-- ");
    }
    return out;
}

bool TRestore::Execute()
{
    m_programa.clear();
    m_argumentos.clear();
    m_mensage.clear();
    const auto fail = [&](const QString &text, const QString &caption) {
        m_mensage = text;
        ShowMessageBox(text, caption, MsgFlags::Error);
        return false;
    };

    const TReturnString found = TMySQL::Find();
    const QString program = found.HasError ? QString() : TMySQL::ClientProgram(found.Value);
    if (program.isEmpty()) {
        return fail(QString::fromUtf8(UBackupRestore_NaoEncontrado), QStringLiteral("Backup"));
    }
    QFile dump(Arquivo);
    if (Arquivo.isEmpty() || !QFileInfo(Arquivo).isFile()) {
        return fail(QStringLiteral("Selecione um backup para restaurar."), QStringLiteral("Retore"));
    }
    if (!Conector || Conector->Database.isEmpty()) {
        return fail(QStringLiteral("Nenhuma base de dados para restaurar."), QStringLiteral("Restore"));
    }
    if (!dump.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("Não foi possível ler o arquivo %1.").arg(Arquivo), QStringLiteral("Restore"));
    }
    // The program's own open transaction would hold the tables the dump drops, and the client
    // would wait for it for ever.
    if (Conector->Connected()) {
        try {
            Conector->Rollback();
        } catch (...) {
        }
    }

    // A table another workstation keeps open fails the restore after a minute instead of
    // holding it without end.
    UBackupRestore_Run run({Conector->HostName, Conector->Port, Conector->User, Conector->Password, Conector->Socket},
                           QStringLiteral("init-command=\"SET SESSION lock_wait_timeout=60\"\n"));
    if (!run.Ready()) {
        return fail(QStringLiteral("Não foi possível criar o arquivo de opções do MySQL."), QStringLiteral("Restore"));
    }
    m_programa = program;
    m_argumentos = {run.DefaultsArgument(), QStringLiteral("--binary-mode"), QStringLiteral("--batch"),
                    QStringLiteral("--database=") + Conector->Database};

    const qint64 size = qMax<qint64>(1, dump.size());
    ShowProgress(QStringLiteral("Restore"), QStringLiteral("Restore do Banco de dados"), Conector->Database, 100);
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(m_programa, m_argumentos);
    if (!process.waitForStarted()) {
        HideProgress();
        return fail(QStringLiteral("Não foi possível executar %1.").arg(m_programa), QStringLiteral("Restore"));
    }
    QByteArray stderrText;
    int percent = 0;
    QByteArray chunk;
    while (!dump.atEnd() && process.state() == QProcess::Running) {
        QByteArray line = dump.readLine();
        const bool newline = line.endsWith('\n');
        if (newline) {
            line.chop(1);
        }
        chunk += LinhaParaRestore(line);
        if (newline) {
            chunk += '\n';
        }
        if (chunk.size() >= (1 << 18) || dump.atEnd()) {
            process.write(chunk);
            chunk.clear();
            while (process.bytesToWrite() > 0 && process.state() == QProcess::Running) {
                process.waitForBytesWritten(50);
                stderrText += process.readAllStandardError();
                QCoreApplication::processEvents();
            }
            const int now = static_cast<int>(dump.pos() * 100 / size);
            for (; percent < now; ++percent) {
                StepProgress();
            }
        }
    }
    process.closeWriteChannel();
    stderrText += UBackupRestore_Wait(process, nullptr);
    HideProgress();
    run.RemoveOptionFile();

    QString outcome = UBackupRestore_Outcome(process, stderrText);
    if (outcome.isEmpty() && !dump.atEnd()) {
        outcome = QStringLiteral("O processo terminou antes do fim do arquivo.");
    }
    if (!outcome.isEmpty()) {
        return fail(QStringLiteral("Falha no restore do banco de dados.\r") + outcome, QStringLiteral("Restore"));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

QString NomeBackupVersao(const QString &schema)
{
    // The build is what is left after the third full stop of the version.
    QString build = GetFileVersion();
    for (int i = 0; i < 3; ++i) {
        const int dot = build.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            break;
        }
        build = build.mid(dot + 1);
    }
    return ProgramFolder() + QStringLiteral("Backup/") + schema + QStringLiteral("_v") + build +
           QStringLiteral(".sql");
}

bool CriaBackupVersao(const QString &schema, const QString &hostName, int porta, const QString &usuario,
                      const QString &senha, const QString &socket)
{
    const QString file = NomeBackupVersao(schema);
    if (QFileInfo::exists(file)) {
        return true;
    }
    TBackup job;
    job.DataBase = schema;
    job.HostName = hostName;
    job.Porta = porta;
    job.Usuario = usuario;
    job.Senha = senha;
    job.Socket = socket;
    job.Local = file;
    return job.Execute(true);
}
