#include "database/UBackupRestore.h"

#include "core/ErrorLog.h"
#include "core/FileUtils.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ufrmStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QVariant>
#include <array>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char *const UBackupRestore_NaoEncontrado = "MySQL não encontrado.\rPor favor reinstale o MySQL.";
const QStringList UBackupRestore_DumpNames = {QStringLiteral("mariadb-dump"), QStringLiteral("mysqldump")};
// The tools' own packet limit, so that only the server's decides what a statement may carry.
constexpr const char *UBackupRestore_PacoteFerramentas = "--max-allowed-packet=1073741824";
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
    // A refused statement's text (a whole attachment, some megabytes) is not a message: each
    // line stops at a few words, and the packet refusal is said in Portuguese.
    static const QRegularExpression pacote(QStringLiteral("packet bigger than 'max_allowed_packet'"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The client echoes the refused statement itself: data, not words.
    static const QRegularExpression comando(
        QStringLiteral("^(INSERT|REPLACE|CREATE|ALTER|DROP|UPDATE|DELETE|SET|LOCK|UNLOCK|SELECT|/\\*!|\\()"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList curtas;
    for (QString line : std::as_const(errors)) {
        if (comando.match(line).hasMatch()) {
            continue;
        }
        if (pacote.match(line).hasMatch()) {
            line = QStringLiteral("Um registro do backup é maior do que o servidor aceita em um comando "
                                  "(max_allowed_packet).");
        } else if (line.size() > 300) {
            line = line.left(300) + QStringLiteral("...");
        }
        for (QChar &c : line) {
            if (!c.isPrint()) {
                c = QLatin1Char(' ');
            }
        }
        curtas << line;
        if (curtas.size() == 10) {
            break;
        }
    }
    return curtas.join(QLatin1Char('\r'));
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

bool &UBackupRestore_Ativo()
{
    static bool ativo = false;
    return ativo;
}

// One dump or restore at a time in this process: a second start meanwhile (a second click
// while events are let through, a timer) is refused.
class UBackupRestore_Exclusivo
{
public:
    UBackupRestore_Exclusivo() : m_dono(!UBackupRestore_Ativo()) { UBackupRestore_Ativo() = true; }
    ~UBackupRestore_Exclusivo() { Liberar(); }
    UBackupRestore_Exclusivo(const UBackupRestore_Exclusivo &) = delete;
    UBackupRestore_Exclusivo &operator=(const UBackupRestore_Exclusivo &) = delete;
    bool Dono() const { return m_dono; }
    void Liberar()
    {
        if (m_dono) {
            UBackupRestore_Ativo() = false;
            m_dono = false;
        }
    }

private:
    bool m_dono;
};

const char *const UBackupRestore_EmAndamento = "Já existe um backup ou restore em andamento.";

// While the tool runs, events are let through so the screens repaint; the user's input to any
// window (mouse, keys, shortcuts, wheel, closing) is dropped, so the menu and the screens take
// none. Only QtCore event types: the engine stays free of widgets.
class UBackupRestore_SemEntrada : public QObject
{
public:
    UBackupRestore_SemEntrada()
    {
        if (QCoreApplication::instance()) {
            QCoreApplication::instance()->installEventFilter(this);
        }
    }
    ~UBackupRestore_SemEntrada() override
    {
        if (QCoreApplication::instance()) {
            QCoreApplication::instance()->removeEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
        case QEvent::InputMethod:
        case QEvent::Close:
            // An accepted close event would still close the window.
            event->ignore();
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

// The dump tool's last line: "-- Dump completed on 2024-03-01 17:45:02", or without the date.
bool UBackupRestore_TemFim(QFile &file)
{
    const qint64 size = file.size();
    if (size <= 0) {
        return false;
    }
    const qint64 from = qMax<qint64>(0, size - 4096);
    if (!file.seek(from)) {
        return false;
    }
    QByteArray tail = file.read(size - from);
    file.seek(0);
    while (!tail.isEmpty() &&
           (tail.endsWith('\n') || tail.endsWith('\r') || tail.endsWith(' ') || tail.endsWith('\t'))) {
        tail.chop(1);
    }
    const qsizetype nl = tail.lastIndexOf('\n');
    const QByteArray last = nl < 0 ? tail : tail.mid(nl + 1);
    static const QRegularExpression fim(QStringLiteral("^-- Dump completed( on .*)?$"));
    return fim.match(QString::fromUtf8(last.trimmed())).hasMatch();
}

} // namespace

bool BackupRestoreEmAndamento()
{
    return UBackupRestore_Ativo();
}

bool DumpCompleto(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) && UBackupRestore_TemFim(f);
}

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

qint64 UBackupRestore_CountTables(TConexao *conector, const char *expression, const QString &schema)
{
    if (!conector || !conector->Connected()) {
        return 0;
    }
    QSqlQuery q(conector->Db());
    q.prepare(QStringLiteral("SELECT %1 FROM information_schema.TABLES WHERE table_schema = :schema")
                  .arg(QLatin1String(expression)));
    q.bindValue(QStringLiteral(":schema"), schema.isEmpty() ? conector->Database : schema);
    if (!q.exec() || !q.next()) {
        return 0;
    }
    return q.value(0).toLongLong();
}

} // namespace

qint64 MaiorConteudoRestauravel(qint64 pacote)
{
    // The rest of the statement (its other columns, the INSERT itself) within 64 KiB.
    return pacote > (64 << 10) ? (pacote - (64 << 10)) / 2 : 0;
}

qint64 MaiorConteudoRestauravel(TConexao &conexao)
{
    QSqlQuery q(conexao.Db());
    if (!q.exec(QStringLiteral("SELECT @@max_allowed_packet")) || !q.next()) {
        return 0;
    }
    return MaiorConteudoRestauravel(q.value(0).toLongLong());
}

namespace {

// The refusal of a dump whose largest row would not load again on this server; empty when every
// row fits (or the catalogue cannot tell).
QString UBackupRestore_RegistroGrande(TConexao &conexao, const QString &banco)
{
    const qint64 limite = MaiorConteudoRestauravel(conexao);
    if (limite <= 0) {
        return QString();
    }
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT c.TABLE_NAME, c.COLUMN_NAME FROM information_schema.COLUMNS c "
                             "JOIN information_schema.TABLES t ON t.TABLE_SCHEMA = c.TABLE_SCHEMA "
                             "AND t.TABLE_NAME = c.TABLE_NAME AND t.TABLE_TYPE = 'BASE TABLE' "
                             "WHERE c.TABLE_SCHEMA = ? AND c.DATA_TYPE IN ('tinyblob', 'blob', 'mediumblob', "
                             "'longblob', 'tinytext', 'text', 'mediumtext', 'longtext', 'json') "
                             "ORDER BY c.TABLE_NAME, c.ORDINAL_POSITION"));
    q.addBindValue(banco);
    if (!q.exec()) {
        return QString();
    }
    QList<QPair<QString, QStringList>> tabelas;
    while (q.next()) {
        const QString t = q.value(0).toString();
        if (tabelas.isEmpty() || tabelas.last().first != t) {
            tabelas.append({t, {}});
        }
        tabelas.last().second << q.value(1).toString();
    }
    q.finish();
    for (const auto &[tabela, colunas] : std::as_const(tabelas)) {
        QStringList soma;
        for (const QString &c : colunas) {
            soma << QStringLiteral("COALESCE(LENGTH(%1), 0)").arg(QuoteIdentifier(c));
        }
        QSqlQuery m(conexao.Db());
        if (!m.exec(QStringLiteral("SELECT MAX(%1) FROM %2.%3")
                        .arg(soma.join(QStringLiteral(" + ")), QuoteIdentifier(banco), QuoteIdentifier(tabela))) ||
            !m.next()) {
            continue;
        }
        const qint64 maior = m.value(0).toLongLong();
        if (maior > limite) {
            return QStringLiteral("O backup não foi feito: um registro da tabela \"%1\" guarda %2 bytes, mais do "
                                  "que este servidor aceita carregar de volta em uma restauração (%3 bytes).\r"
                                  "Reduza ou remova esse conteúdo (um arquivo anexado, por exemplo) e faça o "
                                  "backup de novo.")
                .arg(tabela)
                .arg(maior)
                .arg(limite);
        }
    }
    return QString();
}

} // namespace

namespace {

// A dump is written to its target's name, a dot, six characters and ".part" (QTemporaryFile's
// template) and renamed when whole. The run holds a lock on its part while it lasts: a part that
// can be locked was left by a run that is gone (killed, or its workstation switched off) and is
// removed, so that no start leaves a dump's worth of disk behind it for good.
bool UBackupRestore_TravarParte(int fd)
{
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

void UBackupRestore_ApagarPartesOrfas(const QFileInfo &alvo)
{
    const QString prefixo = alvo.fileName() + QLatin1Char('.');
    const QString sufixo = QStringLiteral(".part");
    const QFileInfoList arquivos = alvo.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &fi : arquivos) {
        const QString nome = fi.fileName();
        if (!nome.startsWith(prefixo) || !nome.endsWith(sufixo) || nome.size() != prefixo.size() + 6 + sufixo.size()) {
            continue;
        }
        const QByteArray caminho = QFile::encodeName(fi.absoluteFilePath());
        const int fd = ::open(caminho.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        if (UBackupRestore_TravarParte(fd) && QFile::remove(fi.absoluteFilePath())) {
            try {
                WriteErrorLog(QStringLiteral("Backup: removido o arquivo parcial \"%1\" de um backup interrompido.")
                                  .arg(fi.absoluteFilePath()));
            } catch (const std::exception &) {
                // the log cannot be written: the backup goes on
            }
        }
        ::close(fd);
    }
}

} // namespace

qint64 TBackup::QuantidadeTabelas() const
{
    return UBackupRestore_CountTables(Conector, "COUNT(*) AS qtdeTabs", DataBase);
}

qint64 TBackup::QuantidadeRegistros() const
{
    return UBackupRestore_CountTables(Conector, "COALESCE(SUM(table_rows), 0) AS qtdeRegs", DataBase);
}

bool TBackup::Execute(bool aMsg)
{
    UBackupRestore_Exclusivo exclusivo;
    if (!exclusivo.Dono()) {
        // The running job (maybe this one) keeps what it holds.
        if (aMsg) {
            ShowMessageBox(QString::fromUtf8(UBackupRestore_EmAndamento), QStringLiteral("Backup"), MsgFlags::Error);
        }
        return false;
    }
    m_programa.clear();
    m_argumentos.clear();
    m_mensage.clear();
    const auto fail = [&](const QString &text) {
        exclusivo.Liberar();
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

    if (!NomeBancoValido(DataBase)) {
        return fail(QStringLiteral("O nome do banco de dados \"%1\" não é válido.").arg(DataBase));
    }

    // A dump that the server could not load again is no backup: refused before any file is
    // written, naming what is too big.
    if (Conector && Conector->Connected()) {
        // The check reads every table with a text or binary column on the workstation's
        // connection: its reads are a unit of their own, ended with the check (nothing was
        // written), so that no metadata lock of those tables outlives it and another
        // workstation's ALTER TABLE (an upgrade) does not wait for this one's next commit.
        QString grande;
        {
            TUnidadeTrabalho leitura(*Conector);
            grande = UBackupRestore_RegistroGrande(*Conector, DataBase);
            leitura.Desfazer();
        }
        if (!grande.isEmpty()) {
            return fail(grande);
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
    // the tool has finished without error. The parts of runs of this target that were killed go
    // first; this run's part stays open, locked, until the run ends.
    UBackupRestore_ApagarPartesOrfas(target);
    QTemporaryFile partial(target.absoluteFilePath() + QStringLiteral(".XXXXXX.part"));
    partial.setAutoRemove(true);
    if (!partial.open()) {
        return fail(QStringLiteral("Não foi possível criar o arquivo %1.").arg(target.absoluteFilePath()));
    }
    UBackupRestore_TravarParte(partial.handle());

    UBackupRestore_Run run({HostName, Porta, Usuario, Senha, Socket});
    if (!run.Ready()) {
        return fail(QStringLiteral("Não foi possível criar o arquivo de opções do MySQL."));
    }
    // No database creation or selection in the dump: it loads into whichever database the
    // restore names. One consistent snapshot without locking the shop's tables. The comments
    // stay on whatever an option file says: the restore takes only a dump that ends with the
    // tool's completion line. The name comes after "--", so it is never read as an option.
    m_programa = program;
    m_argumentos = {run.DefaultsArgument(),
                    QString::fromLatin1(UBackupRestore_PacoteFerramentas),
                    QStringLiteral("--opt"),
                    QStringLiteral("--single-transaction"),
                    QStringLiteral("--routines"),
                    QStringLiteral("--comments"),
                    QStringLiteral("-v"),
                    QStringLiteral("--"),
                    DataBase};

    QString outcome;
    {
        UBackupRestore_SemEntrada semEntrada;
        const qint64 tabelas = QuantidadeTabelas();
        ShowProgress(QStringLiteral("Backup"), QStringLiteral("Backup do Banco de dados"), DataBase,
                     static_cast<int>(qMin<qint64>(tabelas, 1 << 30)));
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setStandardOutputFile(partial.fileName(), QIODevice::Truncate);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(m_programa, m_argumentos);
        if (!process.waitForStarted()) {
            outcome = QStringLiteral("Não foi possível executar %1.").arg(m_programa);
        } else {
            // A sequence (each keyed table's) is a table of the catalogue too, on a line of its own.
            static const QRegularExpression tableLine(
                QStringLiteral("^-- Retrieving (?:table structure for table|sequence structure for) +(\\S+)"),
                QRegularExpression::MultilineOption);
            const QByteArray stderrText = UBackupRestore_Wait(process, [](const QByteArray &piece) {
                auto it = tableLine.globalMatch(QString::fromLocal8Bit(piece));
                while (it.hasNext()) {
                    ShowProgress(QString(), QString(), it.next().captured(1), 0);
                    StepProgress();
                }
            });
            outcome = UBackupRestore_Outcome(process, stderrText);
            if (outcome.isEmpty() && !DumpCompleto(partial.fileName())) {
                outcome = QStringLiteral("O arquivo gerado não termina com a linha de conclusão do backup.");
            }
            if (!outcome.isEmpty()) {
                outcome = QStringLiteral("Falha no backup do banco de dados.\r") + outcome;
            }
        }
        HideProgress();
    }
    run.RemoveOptionFile();
    exclusivo.Liberar();

    if (!outcome.isEmpty()) {
        return fail(outcome);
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

void TDumpParaRestore::origem(const QByteArray &nome)
{
    QByteArray n = nome.trimmed();
    if (n.size() >= 2 && n.startsWith('`') && n.endsWith('`')) {
        n = n.mid(1, n.size() - 2).replace("``", "`");
    }
    if (!n.isEmpty() && !m_origens.contains(n)) {
        m_origens << n;
    }
}

QByteArray TDumpParaRestore::Linha(const QByteArray &line)
{
    QByteArray out = TRestore::LinhaParaRestore(line);
    if (!m_emObjeto) {
        // Most lines are rows of INSERTs: only a line that may open a statement of interest or
        // set the delimiter is looked at further.
        qsizetype i = 0;
        while (i < out.size() && (out[i] == ' ' || out[i] == '\t')) {
            ++i;
        }
        const QByteArray head = out.mid(i, 9).toUpper();
        if (!head.startsWith("--") && !head.startsWith("CREATE") && !head.startsWith("DROP") &&
            !head.startsWith("/*!") && !head.startsWith("DELIMITER")) {
            return out;
        }
    }
    if (out.startsWith("-- ")) {
        // The dump's header names the database it was made from.
        static const QByteArray host = "-- Host: ";
        static const QByteArray current = "-- Current Database: ";
        if (out.startsWith(host)) {
            const qsizetype at = out.indexOf("Database: ");
            if (at > 0) {
                origem(out.mid(at + 10));
            }
        } else if (out.startsWith(current)) {
            origem(out.mid(current.size()));
        }
        return out;
    }
    const QString text = QString::fromUtf8(out);
    static const QRegularExpression delimiter(QStringLiteral("^\\s*DELIMITER\\s+(\\S+)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch d = delimiter.match(text);
    if (d.hasMatch()) {
        m_delimitador = d.captured(1).toUtf8();
        return out;
    }
    if (!m_emObjeto && out.contains("DEFINER")) {
        // The account that made a trigger, routine or view on the source server is not the
        // restoring one, and may not exist here: creating it would need rights the user may
        // lack, and a trigger of a missing account fails every write of its table. Without the
        // clause the object belongs to the restoring user.
        static const QRegularExpression definer(
            QStringLiteral("DEFINER\\s*=\\s*(CURRENT_USER(\\s*\\(\\s*\\))?|(`(?:[^`]|``)*`|'(?:[^'\\\\]|''|\\\\.)*'|"
                           "[^\\s@*]+)\\s*@\\s*(`(?:[^`]|``)*`|'(?:[^'\\\\]|''|\\\\.)*'|[^\\s*]+))"));
        out = QString::fromUtf8(out).remove(definer).toUtf8();
    }
    if (!m_emObjeto) {
        // "CREATE DEFINER=`u`@`h` TRIGGER", "/*!50003 CREATE*/ /*!50017 DEFINER=...*/ /*!50003 TRIGGER",
        // "CREATE FUNCTION", "/*!50003 DROP PROCEDURE IF EXISTS": read without the version comments.
        static const QRegularExpression marks(QStringLiteral("/\\*!\\d*|\\*/"));
        static const QRegularExpression object(
            QStringLiteral("^\\s*(CREATE|DROP)\\s+(OR\\s+REPLACE\\s+)?(DEFINER\\s*=\\s*\\S+\\s+)?(IF\\s+EXISTS\\s+)?"
                           "(TRIGGER|FUNCTION|PROCEDURE)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        QString plain = text;
        plain.replace(marks, QStringLiteral(" "));
        const QRegularExpressionMatch o = object.match(plain);
        if (!o.hasMatch()) {
            return out;
        }
        m_emObjeto = true;
        // A trigger lives in its table's database: the qualifier of its name is the source.
        static const QRegularExpression qualifier(
            QStringLiteral("\\bTRIGGER\\s+(`(?:[^`]|``)+`|[A-Za-z0-9_$]+)\\s*\\."),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch q = qualifier.match(plain);
        if (q.hasMatch()) {
            origem(q.captured(1).toUtf8());
        }
    }
    const bool fim = out.trimmed().endsWith(m_delimitador);
    for (const QByteArray &o : std::as_const(m_origens)) {
        // The line's bytes stay as they are but for the qualifier taken out.
        QByteArray quoted = o;
        out.replace("`" + quoted.replace("`", "``") + "`.", QByteArray());
        if (!out.contains(o + '.') && !out.contains(o + ' ')) {
            continue;
        }
        // An unquoted qualifier only where it cannot be anything else: the trigger's name and table.
        const QRegularExpression bare(QStringLiteral("\\b(TRIGGER|ON)(\\s+)") +
                                          QRegularExpression::escape(QString::fromUtf8(o)) +
                                          QStringLiteral("\\s*\\.\\s*"),
                                      QRegularExpression::CaseInsensitiveOption);
        QString rewritten = QString::fromUtf8(out);
        if (rewritten.contains(bare)) {
            out = rewritten.replace(bare, QStringLiteral("\\1\\2")).toUtf8();
        }
    }
    if (fim) {
        m_emObjeto = false;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

namespace {

const char *const UBackupRestore_RArquivos = "lê ou grava arquivos do servidor ou da estação";
const char *const UBackupRestore_RContas = "cria, altera ou apaga contas, direitos ou bancos de dados";
const char *const UBackupRestore_RDinamico = "monta comandos em tempo de execução";
const char *const UBackupRestore_RServidor = "age sobre o servidor";
const char *const UBackupRestore_RVariavel = "altera uma variável do servidor";
const char *const UBackupRestore_RAmbiguo = "tem um texto que o cliente e o servidor leriam de formas diferentes";
const char *const UBackupRestore_RCliente = "traz um comando do cliente";

// Unquoted words that a company's backup never holds outside its texts.
const char *UBackupRestore_PalavraProibida(const QByteArray &w)
{
    static const QHash<QByteArray, const char *> palavras = {
        {"OUTFILE", UBackupRestore_RArquivos},    {"DUMPFILE", UBackupRestore_RArquivos},
        {"LOAD_FILE", UBackupRestore_RArquivos},  {"INFILE", UBackupRestore_RArquivos},
        {"DIRECTORY", UBackupRestore_RArquivos},  {"SONAME", UBackupRestore_RArquivos},
        {"GRANT", UBackupRestore_RContas},        {"REVOKE", UBackupRestore_RContas},
        {"PREPARE", UBackupRestore_RDinamico},    {"EXECUTE", UBackupRestore_RDinamico},
        {"DEALLOCATE", UBackupRestore_RDinamico}, {"SHUTDOWN", UBackupRestore_RServidor},
        {"KILL", UBackupRestore_RServidor},       {"BINLOG", UBackupRestore_RServidor},
        {"FLUSH", UBackupRestore_RServidor},      {"PURGE", UBackupRestore_RServidor},
        {"INSTALL", UBackupRestore_RServidor},    {"UNINSTALL", UBackupRestore_RServidor},
        {"MASTER", UBackupRestore_RServidor},     {"SLAVE", UBackupRestore_RServidor},
    };
    return palavras.value(w, nullptr);
}

// The storage engines of a company's tables; the others read files (CONNECT, CSV of another
// folder), other tables (MERGE) or other servers (FEDERATED, SPIDER).
bool UBackupRestore_MotorPermitido(const QByteArray &motor)
{
    static const QSet<QByteArray> motores = {"INNODB", "MYISAM", "ARIA", "MEMORY", "HEAP", "ARCHIVE", "SEQUENCE"};
    return motores.contains(motor.toUpper());
}

// The session settings a dump sets.
bool UBackupRestore_VariavelPermitida(const QByteArray &nome)
{
    static const QSet<QByteArray> nomes = {"character_set_client",
                                           "character_set_results",
                                           "character_set_connection",
                                           "collation_connection",
                                           "time_zone",
                                           "unique_checks",
                                           "foreign_key_checks",
                                           "sql_mode",
                                           "sql_notes",
                                           "note_verbosity",
                                           "autocommit",
                                           "check_constraint_checks",
                                           "sql_quote_show_create"};
    return nomes.contains(nome);
}

// Character sets under which a quote or a backslash is never the second byte of a character.
bool UBackupRestore_ConjuntoSeguro(const QByteArray &valor)
{
    static const QRegularExpression seguro(QStringLiteral("^(utf8mb4|utf8mb3|utf8|latin1|ascii|binary)(_[a-z0-9_]+)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return seguro.match(QString::fromLatin1(valor)).hasMatch();
}

// SQL modes under which quotes and backslashes read as the client reads them.
bool UBackupRestore_ModoSeguro(const QByteArray &valor)
{
    static const QSet<QByteArray> proibidos = {
        "ANSI_QUOTES", "NO_BACKSLASH_ESCAPES", "ANSI", "ORACLE", "MSSQL", "DB2", "MAXDB", "POSTGRESQL"};
    for (const QByteArray &m : valor.toUpper().split(',')) {
        if (proibidos.contains(m.trimmed())) {
            return false;
        }
    }
    return true;
}

// "12", "1.5", "1e5", "0x1F", "0b01": a number, never a name (the rows of a dump are mostly these).
bool UBackupRestore_Numero(const QByteArray &w)
{
    const char *p = w.constData();
    const qsizetype n = w.size();
    if (n == 0 || p[0] < '0' || p[0] > '9') {
        return false;
    }
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    if (n >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X' || p[1] == 'b' || p[1] == 'B')) {
        for (qsizetype i = 2; i < n; ++i) {
            if (!hex(p[i])) {
                return false;
            }
        }
        return true;
    }
    qsizetype i = 0;
    while (i < n && p[i] >= '0' && p[i] <= '9') {
        ++i;
    }
    if (i < n && p[i] == '.') {
        ++i;
        while (i < n && p[i] >= '0' && p[i] <= '9') {
            ++i;
        }
    }
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        ++i;
        while (i < n && p[i] >= '0' && p[i] <= '9') {
            ++i;
        }
    }
    return i == n;
}

// One-character texts shared, so that the signs of a dump's rows cost no allocation.
const QByteArray &UBackupRestore_Sinal(char c)
{
    static const auto tabela = [] {
        std::array<QByteArray, 128> t;
        for (int i = 0; i < 128; ++i) {
            t[static_cast<size_t>(i)] = QByteArray(1, static_cast<char>(i));
        }
        return t;
    }();
    return tabela[static_cast<uchar>(c) & 0x7f];
}

} // namespace

TSentencasRestore::TSentencasRestore(const QStringList &bancosProibidos)
{
    for (const QString &b : bancosProibidos) {
        m_proibidos.insert(b.toLower().toUtf8());
    }
    // The server's own databases, whether or not the account sees them; the catalogue stays
    // readable (the key functions read it).
    for (const char *s : {"mysql", "performance_schema", "sys"}) {
        m_proibidos.insert(s);
    }
    m_proibidos.remove("information_schema");
}

void TSentencasRestore::recusar(const QString &motivo)
{
    if (m_motivo.isEmpty()) {
        m_motivo = motivo;
        m_linhaRecusada = m_linhaInicio > 0 ? m_linhaInicio : m_linha;
    }
}

void TSentencasRestore::fimPalavra()
{
    if (m_palavra.isEmpty()) {
        return;
    }
    // The buffer keeps its room for the next word: numbers, most of a dump, need no text.
    if (UBackupRestore_Numero(m_palavra)) {
        m_palavra.resize(0);
        token(Token::Numero, QByteArray());
    } else {
        const QByteArray w = m_palavra.toUpper();
        m_palavra.resize(0);
        token(Token::Palavra, w);
    }
}

void TSentencasRestore::token(Token::Tipo tipo, const QByteArray &texto)
{
    if (Recusado()) {
        return;
    }
    if (!m_pendente || m_linhaInicio == 0) {
        m_linhaInicio = m_linha;
    }
    m_pendente = true;
    const Token t{tipo, texto};
    const Token *a1 = m_quantosAnteriores >= 1 ? &m_anterior1 : nullptr;
    const Token *a2 = m_quantosAnteriores >= 2 ? &m_anterior2 : nullptr;
    const auto palavra = [](const Token *x, const char *w) { return x && x->tipo == Token::Palavra && x->texto == w; };

    if (tipo == Token::Sinal && texto == "." && a1 &&
        (a1->tipo == Token::Palavra || a1->tipo == Token::Identificador) && !(a2 && a2->tipo == Token::ArrobaDupla)) {
        const QByteArray nome = a1->texto.toLower();
        if (m_proibidos.contains(nome)) {
            recusar(QStringLiteral("nomeia outro banco de dados (%1)").arg(QString::fromUtf8(nome)));
            return;
        }
    }
    if (tipo == Token::Palavra) {
        if (const char *motivo = UBackupRestore_PalavraProibida(texto)) {
            recusar(QString::fromUtf8(motivo));
            return;
        }
        static const QSet<QByteArray> verbos = {"CREATE", "DROP", "ALTER", "RENAME", "REPLACE", "EXISTS"};
        static const QSet<QByteArray> objetos = {"USER",   "ROLE",       "SERVER",  "DATABASE",
                                                 "SCHEMA", "TABLESPACE", "LOGFILE", "EVENT"};
        if (a1 && a1->tipo == Token::Palavra) {
            if (verbos.contains(a1->texto) && objetos.contains(texto)) {
                recusar(QString::fromUtf8(UBackupRestore_RContas));
                return;
            }
            if (a1->texto == "LOAD" && (texto == "DATA" || texto == "XML" || texto == "INDEX")) {
                recusar(QString::fromUtf8(UBackupRestore_RArquivos));
                return;
            }
            if (a1->texto == "SET" &&
                (texto == "GLOBAL" || texto == "PASSWORD" || texto == "ROLE" || texto == "STATEMENT")) {
                recusar(QString::fromUtf8(texto == "PASSWORD" || texto == "ROLE" ? UBackupRestore_RContas
                                                                                 : UBackupRestore_RVariavel));
                return;
            }
            if (a1->texto == "DEFAULT" && texto == "ROLE") {
                recusar(QString::fromUtf8(UBackupRestore_RContas));
                return;
            }
        }
        if (a1 && a1->tipo == Token::ArrobaDupla && texto == "GLOBAL") {
            recusar(QString::fromUtf8(UBackupRestore_RVariavel));
            return;
        }
        // A trigger or routine runs with its owner's session: it may not change how this one reads.
        static const QSet<QByteArray> sessao = {"NAMES",
                                                "CHARACTER_SET_CLIENT",
                                                "CHARACTER_SET_CONNECTION",
                                                "CHARACTER_SET_RESULTS",
                                                "COLLATION_CONNECTION",
                                                "SQL_MODE"};
        if (!m_set && !m_cabeca.isEmpty() && palavra(&m_cabeca[0], "CREATE") && sessao.contains(texto)) {
            recusar(QString::fromUtf8(UBackupRestore_RVariavel));
            return;
        }
    }
    if (tipo != Token::Sinal &&
        (palavra(a1, "ENGINE") || (a1 && a1->tipo == Token::Sinal && a1->texto == "=" && palavra(a2, "ENGINE")))) {
        if (!UBackupRestore_MotorPermitido(texto)) {
            recusar(QStringLiteral("usa um mecanismo de tabelas que lê arquivos, outras tabelas ou outros servidores "
                                   "(%1)")
                        .arg(QString::fromUtf8(texto)));
            return;
        }
    }

    if (m_cabeca.isEmpty() && tipo == Token::Palavra && texto == "SET") {
        m_set = true;
    }
    if (m_set ? m_cabeca.size() < 400 : m_cabeca.size() < 24) {
        m_cabeca << t;
    } else if (m_set) {
        recusar(QString::fromUtf8(UBackupRestore_RVariavel));
        return;
    }
    m_anterior2 = std::move(m_anterior1);
    m_anterior1 = t;
    m_quantosAnteriores = qMin(m_quantosAnteriores + 1, 2);
}

bool TSentencasRestore::valorSeguro(const QByteArray &variavel, const QList<Token> &valor)
{
    // The value as one literal, or what a user variable holds ("@@": a value of this session).
    QByteArray literal;
    bool doServidor = false;
    if (valor.size() == 1 && valor[0].tipo != Token::Sinal && valor[0].tipo != Token::Arroba &&
        valor[0].tipo != Token::ArrobaDupla) {
        literal = valor[0].texto;
        if (variavel == "sql_mode" && valor[0].tipo == Token::Numero) {
            return false; // a number sets the modes by their bits
        }
    } else if (valor.size() == 2 && valor[0].tipo == Token::Arroba && valor[1].tipo != Token::Sinal) {
        const QByteArray nome = valor[1].texto.toLower();
        if (!m_variaveis.contains(nome)) {
            // An unset variable reads as NULL, which only the plain settings take.
            return variavel != "sql_mode" && !variavel.startsWith("character_set") && !variavel.startsWith("collation");
        }
        const QByteArray v = m_variaveis.value(nome);
        doServidor = v == "@@";
        literal = v;
    } else if ((valor.size() == 2 || valor.size() == 4) && valor[0].tipo == Token::ArrobaDupla) {
        doServidor = true;
    } else {
        return false;
    }
    if (doServidor) {
        return true;
    }
    if (variavel == "sql_mode") {
        return literal != "DEFAULT" && UBackupRestore_ModoSeguro(literal);
    }
    if (variavel.startsWith("character_set") || variavel.startsWith("collation") || variavel == "names") {
        return UBackupRestore_ConjuntoSeguro(literal);
    }
    return true;
}

void TSentencasRestore::verificarSet()
{
    const qsizetype n = m_cabeca.size();
    qsizetype i = 1;
    const auto sinal = [&](qsizetype k, const char *s) {
        return k < n && m_cabeca[k].tipo == Token::Sinal && m_cabeca[k].texto == s;
    };
    const auto recusa = [&](const QByteArray &nome) {
        recusar(QString::fromUtf8(UBackupRestore_RVariavel) +
                (nome.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromUtf8(nome))));
    };
    while (i < n && !Recusado()) {
        qsizetype fim = i;
        int profundidade = 0;
        while (fim < n) {
            if (sinal(fim, "(")) {
                ++profundidade;
            } else if (sinal(fim, ")")) {
                --profundidade;
            } else if (sinal(fim, ",") && profundidade == 0) {
                break;
            }
            ++fim;
        }
        const QList<Token> a = m_cabeca.mid(i, fim - i);
        i = fim + 1;
        if (a.isEmpty()) {
            recusa(QByteArray());
            return;
        }
        const auto igual = [&](qsizetype k) -> qsizetype {
            // "=" or ":=": the position of the value, or -1.
            if (k < a.size() && a[k].tipo == Token::Sinal && a[k].texto == "=") {
                return k + 1;
            }
            if (k + 1 < a.size() && a[k].tipo == Token::Sinal && a[k].texto == ":" && a[k + 1].tipo == Token::Sinal &&
                a[k + 1].texto == "=") {
                return k + 2;
            }
            return -1;
        };
        if (a[0].tipo == Token::Arroba) {
            // A user variable: it keeps a session value or one literal.
            if (a.size() < 2 || a[1].tipo == Token::Sinal) {
                recusa(QByteArray());
                return;
            }
            const QByteArray nome = a[1].texto.toLower();
            const qsizetype v = igual(2);
            const QList<Token> valor = v < 0 ? QList<Token>() : a.mid(v);
            if (valor.size() == 1 && valor[0].tipo != Token::Sinal && valor[0].tipo != Token::Arroba &&
                valor[0].tipo != Token::ArrobaDupla) {
                m_variaveis.insert(nome, valor[0].texto);
            } else if (valor.size() == 2 && valor[0].tipo == Token::Arroba) {
                m_variaveis.insert(nome, m_variaveis.value(valor[1].texto.toLower()));
            } else if ((valor.size() == 2 || valor.size() == 4) && valor[0].tipo == Token::ArrobaDupla) {
                m_variaveis.insert(nome, "@@");
            } else {
                recusa(QByteArray());
                return;
            }
            continue;
        }
        qsizetype k = 0;
        if (a[0].tipo == Token::ArrobaDupla) {
            k = 1;
            if (a.size() > 2 && a[2].tipo == Token::Sinal && a[2].texto == "." &&
                (a[1].texto == "SESSION" || a[1].texto == "LOCAL")) {
                k = 3;
            }
        } else if (a[0].tipo == Token::Palavra && (a[0].texto == "SESSION" || a[0].texto == "LOCAL")) {
            k = 1;
        }
        if (k >= a.size() || (a[k].tipo != Token::Palavra && a[k].tipo != Token::Identificador)) {
            recusa(QByteArray());
            return;
        }
        const QByteArray nome = a[k].texto.toLower();
        if (nome == "names" || nome == "charset" ||
            (nome == "character" && k + 1 < a.size() && a[k + 1].texto == "SET")) {
            // SET NAMES x [COLLATE y], SET CHARACTER SET x
            const qsizetype v = nome == "character" ? k + 2 : k + 1;
            bool ok = v < a.size() && UBackupRestore_ConjuntoSeguro(a[v].texto);
            if (ok && v + 1 < a.size()) {
                ok = v + 3 == a.size() && a[v + 1].texto == "COLLATE" && UBackupRestore_ConjuntoSeguro(a[v + 2].texto);
            }
            if (!ok) {
                recusa("names");
                return;
            }
            continue;
        }
        if (!UBackupRestore_VariavelPermitida(nome)) {
            recusa(nome);
            return;
        }
        const qsizetype v = igual(k + 1);
        if (v < 0 || !valorSeguro(nome, a.mid(v))) {
            recusa(nome);
            return;
        }
    }
}

void TSentencasRestore::verificarCabeca()
{
    const qsizetype n = m_cabeca.size();
    const auto w = [&](qsizetype i) {
        return i < n && m_cabeca[i].tipo == Token::Palavra ? m_cabeca[i].texto : QByteArray();
    };
    const auto sinal = [&](qsizetype i, const char *s) {
        return i < n && m_cabeca[i].tipo == Token::Sinal && m_cabeca[i].texto == s;
    };
    static const QSet<QByteArray> objetos = {"TABLE", "VIEW", "TRIGGER", "FUNCTION", "PROCEDURE", "SEQUENCE"};
    const QByteArray k = w(0);
    if (k == "SET") {
        verificarSet();
        return;
    }
    if (k == "INSERT" || k == "REPLACE" || k == "COMMIT") {
        return;
    }
    if ((k == "LOCK" || k == "UNLOCK") && (w(1) == "TABLES" || w(1) == "TABLE")) {
        return;
    }
    if (k == "START" && w(1) == "TRANSACTION") {
        return;
    }
    if ((k == "SELECT" || k == "DO") && w(1) == "SETVAL") {
        return;
    }
    if (k == "DROP" && objetos.contains(w(1))) {
        return;
    }
    if (k == "ALTER" && n == 5 && w(1) == "TABLE" && (w(3) == "DISABLE" || w(3) == "ENABLE") && w(4) == "KEYS") {
        return;
    }
    if (k == "CREATE") {
        qsizetype i = 1;
        if (w(i) == "OR" && w(i + 1) == "REPLACE") {
            i += 2;
        }
        for (;;) {
            if (w(i) == "ALGORITHM" && sinal(i + 1, "=")) {
                i += 3;
            } else if (w(i) == "SQL" && w(i + 1) == "SECURITY") {
                i += 3;
            } else if (w(i) == "DEFINER" && sinal(i + 1, "=")) {
                i += 2;
                if (w(i) == "CURRENT_USER") {
                    ++i;
                    if (sinal(i, "(") && sinal(i + 1, ")")) {
                        i += 2;
                    }
                } else {
                    ++i;
                    if (i < n && m_cabeca[i].tipo == Token::Arroba) {
                        i += 2;
                    }
                }
            } else {
                break;
            }
        }
        if (objetos.contains(w(i))) {
            return;
        }
    }
    const QString primeiro = n > 0 ? QString::fromUtf8(m_cabeca[0].texto.left(30)) : QString();
    recusar(QStringLiteral("traz um comando que um backup não tem (%1)").arg(primeiro));
}

void TSentencasRestore::fimSentenca()
{
    fimPalavra();
    if (!m_cabeca.isEmpty() && !Recusado()) {
        verificarCabeca();
    }
    m_cabeca.clear();
    m_quantosAnteriores = 0;
    m_set = false;
    m_pendente = false;
    m_linhaInicio = 0;
}

bool TSentencasRestore::Linha(const QByteArray &line)
{
    if (Recusado()) {
        return false;
    }
    ++m_linha;
    if (m_estado == Codigo && !m_versionado && !m_semDelimitador) {
        // The dump tool's first line turns the client's sandbox on; the server skips it.
        if (!m_pendente && line.startsWith("/*") &&
            (line.trimmed() == "/*M!999999\\- enable the sandbox mode */" ||
             line.trimmed() == "/*!999999\\- enable the sandbox mode */")) {
            return true;
        }
        // The client's DELIMITER command, read as the client reads it: at a line's start, between
        // statements, one word. Anywhere else the two could disagree on where statements end.
        qsizetype i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        if (line.size() - i >= 10 && qstrnicmp(line.constData() + i, "delimiter", 9) == 0 &&
            (line[i + 9] == ' ' || line[i + 9] == '\t')) {
            const QByteArray arg = line.mid(i + 10).trimmed();
            static const QRegularExpression simples(QStringLiteral("^[;$/|#%&!?^~*+=:-]{1,8}$"));
            if (m_pendente || !simples.match(QString::fromLatin1(arg)).hasMatch()) {
                recusar(QString::fromUtf8(UBackupRestore_RAmbiguo));
                return false;
            }
            m_delimitador = arg;
            return true;
        }
    }
    QByteArray buf = line;
    buf += '\n';
    const char *p = buf.constData();
    const qsizetype n = buf.size();
    const auto at = [&](qsizetype k) { return k < n ? p[k] : '\0'; };
    for (qsizetype i = 0; i < n && !Recusado(); ++i) {
        const char c = p[i];
        if (m_estado == EmTexto || m_estado == EmIdentificador) {
            if (m_versionado && c == '*' && at(i + 1) == '/') {
                // The server may end the versioned comment here whatever the quotes.
                recusar(QString::fromUtf8(UBackupRestore_RAmbiguo));
                break;
            }
            if (!m_versionado && c != '\\' && c != m_aspas) {
                // The run of plain bytes up to the next quote or backslash, at once.
                qsizetype j = i + 1;
                while (j < n && p[j] != '\\' && p[j] != m_aspas) {
                    ++j;
                }
                if (m_conteudo.size() < 512) {
                    m_conteudo.append(p + i, qMin<qsizetype>(j - i, 512 - m_conteudo.size()));
                }
                i = j - 1;
                continue;
            }
            if (m_estado == EmTexto && c == '\\') {
                if (m_conteudo.size() < 512 && i + 1 < n) {
                    m_conteudo += p[i + 1];
                }
                ++i;
                continue;
            }
            if (c == m_aspas) {
                if (at(i + 1) == m_aspas) {
                    ++i;
                } else {
                    const Token::Tipo tipo = m_estado == EmTexto ? Token::Texto : Token::Identificador;
                    m_estado = Codigo;
                    token(tipo, m_conteudo);
                    m_conteudo.clear();
                    continue;
                }
            }
            if (m_conteudo.size() < 512) {
                m_conteudo += c;
            }
            continue;
        }
        if (m_estado == EmComentario) {
            if (c == '*' && at(i + 1) == '/') {
                ++i;
                m_estado = Codigo;
            }
            continue;
        }
        if (!m_semDelimitador && c == m_delimitador[0] && n - i >= m_delimitador.size() &&
            memcmp(p + i, m_delimitador.constData(), static_cast<size_t>(m_delimitador.size())) == 0) {
            fimPalavra();
            if (m_versionado) {
                recusar(QString::fromUtf8(UBackupRestore_RAmbiguo));
                break;
            }
            i += m_delimitador.size() - 1;
            fimSentenca();
            continue;
        }
        const uchar u = static_cast<uchar>(c);
        if (u >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
            c == '$') {
            m_palavra += c;
            continue;
        }
        if (c == '.' && !m_palavra.isEmpty() && m_palavra[0] >= '0' && m_palavra[0] <= '9' &&
            UBackupRestore_Numero(m_palavra)) {
            m_palavra += c; // 1.5
            continue;
        }
        fimPalavra();
        if (Recusado()) {
            break;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            continue;
        }
        if (u < 0x20 || u == 0x7f) {
            recusar(QString::fromUtf8(UBackupRestore_RAmbiguo));
            break;
        }
        if (c == '\'' || c == '"' || c == '`') {
            m_estado = c == '`' ? EmIdentificador : EmTexto;
            m_aspas = c;
            m_conteudo.clear();
            if (!m_pendente) {
                m_linhaInicio = m_linha;
            }
            m_pendente = true;
            continue;
        }
        if (c == '/' && at(i + 1) == '*') {
            if (m_versionado) {
                recusar(QString::fromUtf8(UBackupRestore_RAmbiguo));
                break;
            }
            if (!m_pendente) {
                m_linhaInicio = m_linha;
            }
            m_pendente = true;
            if (at(i + 2) == '!' || (at(i + 2) == 'M' && at(i + 3) == '!')) {
                m_versionado = true;
                i += at(i + 2) == '!' ? 2 : 3;
                while (at(i + 1) >= '0' && at(i + 1) <= '9') {
                    ++i;
                }
            } else {
                m_estado = EmComentario;
                ++i;
            }
            continue;
        }
        if (c == '*' && at(i + 1) == '/' && m_versionado) {
            m_versionado = false;
            ++i;
            continue;
        }
        if (c == '#' || (c == '-' && at(i + 1) == '-' &&
                         (at(i + 2) == ' ' || at(i + 2) == '\t' || at(i + 2) == '\n' || at(i + 2) == '\r'))) {
            if (m_versionado) {
                recusar(QString::fromUtf8(UBackupRestore_RAmbiguo));
            }
            break; // the rest of the line is a comment
        }
        if (c == '\\') {
            recusar(QString::fromUtf8(UBackupRestore_RCliente));
            break;
        }
        if (c == '@') {
            if (at(i + 1) == '@') {
                ++i;
                token(Token::ArrobaDupla, "@@");
            } else {
                token(Token::Arroba, "@");
            }
            continue;
        }
        token(Token::Sinal, UBackupRestore_Sinal(c));
    }
    return !Recusado();
}

bool TSentencasRestore::Fim()
{
    if (Recusado()) {
        return false;
    }
    if (m_estado != Codigo || m_versionado) {
        recusar(QString::fromUtf8(UBackupRestore_RAmbiguo));
        return false;
    }
    fimPalavra();
    if (m_pendente) {
        fimSentenca();
    }
    return !Recusado();
}

QString TSentencasRestore::VerificarDefinicao(const QString &texto, const QStringList &bancosProibidos)
{
    TSentencasRestore s(bancosProibidos);
    s.m_semDelimitador = true;
    for (const QByteArray &l : texto.toUtf8().split('\n')) {
        if (!s.Linha(l)) {
            break;
        }
    }
    s.Fim();
    return s.Motivo();
}

namespace {

// A trigger, routine or view with what recreates it as it was.
struct UBackupRestore_Objeto
{
    QString tipo; // "TRIGGER", "FUNCTION", "PROCEDURE", "VIEW"
    QString nome;
    QString tabela; // a trigger's table
    QString sqlMode;
    QString collation;
    QString criacao;
    bool comModo = false; // views keep no SQL mode
};

// A foreign key as its catalogue rows tell it.
struct UBackupRestore_Chave
{
    QString tabela;
    QString nome;
    QStringList colunas;
    QString schemaReferenciado;
    QString referenciada;
    QStringList colunasReferenciadas;
    QString onDelete;
    QString onUpdate;
};

// Moves what a restore loaded into the scratch database into the target. Everything runs on a
// connection of its own whose current database is the target (objects are created there
// without a qualifier), with foreign-key checks on.
class UBackupRestore_Troca
{
public:
    // `proibidos`: the server's databases other than the scratch one, which nothing that moves
    // into the target may name.
    UBackupRestore_Troca(const QSqlDatabase &db, const QString &alvo, const QString &temporario, const QString &antigo,
                         const QStringList &proibidos)
        : m_db(db), m_alvo(alvo), m_temp(temporario), m_antigo(antigo), m_proibidos(proibidos)
    {
    }

    // On failure every step done is undone in reverse order; `desfeito` is false when that
    // failed too, and then the target's former tables stay in the database `antigo`.
    bool Executar(QString &erro, bool &desfeito);

private:
    static bool executar(QSqlQuery &q, const QString &sql, const QVariantList &valores, QString &erro);
    bool exec(const QString &sql, QString &erro, const QVariantList &valores = {});
    bool linhas(const QString &sql, const QVariantList &valores, QList<QStringList> &out, QString &erro);
    bool tabelas(const QString &schema, QStringList &out, QString &erro);
    bool objetos(const QString &schema, QList<UBackupRestore_Objeto> &out, QString &erro);
    bool chaves(const QString &schema, QList<UBackupRestore_Chave> &out, QString &erro);
    bool criar(const UBackupRestore_Objeto &o, QString &erro);
    QString tabela(const QString &schema, const QString &nome) const
    {
        return QuoteIdentifier(schema) + QLatin1Char('.') + QuoteIdentifier(nome);
    }
    QString adicionarChave(const UBackupRestore_Chave &c) const;
    QString apagar(const UBackupRestore_Objeto &o, const QString &schema) const;

    QSqlDatabase m_db;
    QString m_alvo;
    QString m_temp;
    QString m_antigo;
    QStringList m_proibidos;
};

bool UBackupRestore_Troca::executar(QSqlQuery &q, const QString &sql, const QVariantList &valores, QString &erro)
{
    // Without values a plain statement: the dump's routine and trigger texts are no prepared ones.
    bool ok;
    if (valores.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (const QVariant &v : valores) {
            q.addBindValue(v);
        }
        ok = ok && q.exec();
    }
    if (!ok) {
        const QString db = q.lastError().databaseText().trimmed();
        erro = db.isEmpty() ? q.lastError().text().trimmed() : db;
    }
    return ok;
}

bool UBackupRestore_Troca::exec(const QString &sql, QString &erro, const QVariantList &valores)
{
    QSqlQuery q(m_db);
    return executar(q, sql, valores, erro);
}

bool UBackupRestore_Troca::linhas(const QString &sql, const QVariantList &valores, QList<QStringList> &out,
                                  QString &erro)
{
    out.clear();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!executar(q, sql, valores, erro)) {
        return false;
    }
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i) {
            row << q.value(i).toString();
        }
        out << row;
    }
    return true;
}

bool UBackupRestore_Troca::tabelas(const QString &schema, QStringList &out, QString &erro)
{
    QList<QStringList> rows;
    if (!linhas(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                               "AND TABLE_TYPE <> 'VIEW' ORDER BY TABLE_NAME"),
                {schema}, rows, erro)) {
        return false;
    }
    out.clear();
    for (const QStringList &r : std::as_const(rows)) {
        out << r.value(0);
    }
    return true;
}

bool UBackupRestore_Troca::objetos(const QString &schema, QList<UBackupRestore_Objeto> &out, QString &erro)
{
    out.clear();
    QList<QStringList> rows;
    // Triggers in their order of action, so that one created FOLLOWS another finds it.
    if (!linhas(QStringLiteral("SELECT 'TRIGGER', TRIGGER_NAME, EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS "
                               "WHERE TRIGGER_SCHEMA = ? ORDER BY EVENT_OBJECT_TABLE, EVENT_MANIPULATION, "
                               "ACTION_TIMING, ACTION_ORDER"),
                {schema}, rows, erro)) {
        return false;
    }
    QList<QStringList> more;
    if (!linhas(QStringLiteral("SELECT ROUTINE_TYPE, ROUTINE_NAME, '' FROM information_schema.ROUTINES "
                               "WHERE ROUTINE_SCHEMA = ? AND ROUTINE_TYPE IN ('FUNCTION', 'PROCEDURE') "
                               "ORDER BY ROUTINE_TYPE, ROUTINE_NAME"),
                {schema}, more, erro)) {
        return false;
    }
    rows << more;
    if (!linhas(QStringLiteral("SELECT 'VIEW', TABLE_NAME, '' FROM information_schema.VIEWS "
                               "WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME"),
                {schema}, more, erro)) {
        return false;
    }
    rows << more;
    for (const QStringList &r : std::as_const(rows)) {
        UBackupRestore_Objeto o{r.value(0), r.value(1), r.value(2), QString(), QString(), QString(), false};
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("SHOW CREATE %1 %2").arg(o.tipo, tabela(schema, o.nome))) || !q.next()) {
            const QString db = q.lastError().databaseText().trimmed();
            erro = db.isEmpty() ? QStringLiteral("Não foi possível ler a definição de %1.").arg(o.nome) : db;
            return false;
        }
        const QSqlRecord rec = q.record();
        const auto field = [&](const char *name) {
            const int i = rec.indexOf(QLatin1String(name));
            return i < 0 ? QString() : q.value(i).toString();
        };
        if (o.tipo == QLatin1String("TRIGGER")) {
            o.criacao = field("SQL Original Statement");
        } else if (o.tipo == QLatin1String("FUNCTION")) {
            o.criacao = field("Create Function");
        } else if (o.tipo == QLatin1String("PROCEDURE")) {
            o.criacao = field("Create Procedure");
        } else {
            o.criacao = field("Create View");
        }
        o.comModo = rec.indexOf(QStringLiteral("sql_mode")) >= 0;
        o.sqlMode = field("sql_mode");
        o.collation = field("collation_connection");
        if (o.criacao.isEmpty()) {
            // Without the right to read another definer's routine the server shows no text.
            erro = QStringLiteral("Não foi possível ler a definição de %1.").arg(o.nome);
            return false;
        }
        if (schema == m_temp) {
            // What the restore loaded was made by the restore's own account, which is gone by now:
            // recreated in the target, it belongs to the restoring user.
            static const QRegularExpression definer(
                QStringLiteral("\\bDEFINER\\s*=\\s*(`(?:[^`]|``)*`|'(?:[^'\\\\]|''|\\\\.)*'|[^\\s@]+)\\s*@\\s*"
                               "(`(?:[^`]|``)*`|'(?:[^'\\\\]|''|\\\\.)*'|[^\\s]+)\\s"));
            const QRegularExpressionMatch d = definer.match(o.criacao);
            if (d.hasMatch() &&
                d.capturedStart() < o.criacao.indexOf(o.tipo == QLatin1String("VIEW")
                                                          ? QStringLiteral(" VIEW ")
                                                          : QLatin1Char(' ') + o.tipo + QLatin1Char(' '))) {
                o.criacao.remove(d.capturedStart(), d.capturedLength());
            }
            // The text the target's user will run: it may name no other database of the server.
            const QString motivo = TSentencasRestore::VerificarDefinicao(o.criacao, m_proibidos);
            if (!motivo.isEmpty()) {
                erro = QStringLiteral("A definição de %1 %2.").arg(o.nome, motivo);
                return false;
            }
        }
        out << o;
    }
    return true;
}

bool UBackupRestore_Troca::chaves(const QString &schema, QList<UBackupRestore_Chave> &out, QString &erro)
{
    out.clear();
    QList<QStringList> rows;
    if (!linhas(
            QStringLiteral("SELECT rc.TABLE_NAME, rc.CONSTRAINT_NAME, rc.UNIQUE_CONSTRAINT_SCHEMA, "
                           "rc.REFERENCED_TABLE_NAME, rc.DELETE_RULE, rc.UPDATE_RULE, k.COLUMN_NAME, "
                           "k.REFERENCED_COLUMN_NAME "
                           "FROM information_schema.REFERENTIAL_CONSTRAINTS rc "
                           "JOIN information_schema.KEY_COLUMN_USAGE k ON k.CONSTRAINT_SCHEMA = rc.CONSTRAINT_SCHEMA "
                           "AND k.TABLE_NAME = rc.TABLE_NAME AND k.CONSTRAINT_NAME = rc.CONSTRAINT_NAME "
                           "WHERE rc.CONSTRAINT_SCHEMA = ? "
                           "ORDER BY rc.TABLE_NAME, rc.CONSTRAINT_NAME, k.ORDINAL_POSITION"),
            {schema}, rows, erro)) {
        return false;
    }
    for (const QStringList &r : std::as_const(rows)) {
        if (out.isEmpty() || out.last().tabela != r.value(0) || out.last().nome != r.value(1)) {
            out << UBackupRestore_Chave{r.value(0), r.value(1), {}, r.value(2), r.value(3), {}, r.value(4), r.value(5)};
        }
        out.last().colunas << r.value(6);
        out.last().colunasReferenciadas << r.value(7);
    }
    return true;
}

QString UBackupRestore_Troca::adicionarChave(const UBackupRestore_Chave &c) const
{
    const auto lista = [](const QStringList &nomes) {
        QStringList q;
        for (const QString &n : nomes) {
            q << QuoteIdentifier(n);
        }
        return q.join(QStringLiteral(", "));
    };
    // The rules come from the catalogue, which writes only these words.
    static const QRegularExpression regra(QStringLiteral("^(CASCADE|SET NULL|SET DEFAULT|RESTRICT|NO ACTION)$"));
    const QString onDelete = regra.match(c.onDelete).hasMatch() ? c.onDelete : QStringLiteral("RESTRICT");
    const QString onUpdate = regra.match(c.onUpdate).hasMatch() ? c.onUpdate : QStringLiteral("RESTRICT");
    return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY (%3) REFERENCES %4 (%5) ON DELETE %6 "
                          "ON UPDATE %7")
        .arg(tabela(m_alvo, c.tabela), QuoteIdentifier(c.nome), lista(c.colunas), tabela(m_alvo, c.referenciada),
             lista(c.colunasReferenciadas), onDelete, onUpdate);
}

QString UBackupRestore_Troca::apagar(const UBackupRestore_Objeto &o, const QString &schema) const
{
    return QStringLiteral("DROP %1 IF EXISTS %2").arg(o.tipo, tabela(schema, o.nome));
}

bool UBackupRestore_Troca::criar(const UBackupRestore_Objeto &o, QString &erro)
{
    // The object keeps the SQL mode and collation it was made with, as the dump tool sets them.
    QList<QStringList> sessao;
    if (!linhas(QStringLiteral("SELECT @@SESSION.sql_mode, @@SESSION.collation_connection"), {}, sessao, erro) ||
        sessao.isEmpty()) {
        return false;
    }
    QVariantList valores{o.comModo ? o.sqlMode : sessao[0].value(0),
                         o.collation.isEmpty() ? sessao[0].value(1) : o.collation};
    if (!exec(QStringLiteral("SET SESSION sql_mode = ?, collation_connection = ?"), erro, valores)) {
        return false;
    }
    QString criacao = o.criacao;
    if (o.tipo == QLatin1String("VIEW")) {
        // The server writes a view's tables with their database: the scratch one becomes the target.
        QString temp = m_temp;
        criacao.replace(QLatin1Char('`') + temp.replace(QLatin1Char('`'), QStringLiteral("``")) + QStringLiteral("`."),
                        QuoteIdentifier(m_alvo) + QLatin1Char('.'));
    }
    const bool ok = exec(criacao, erro);
    QString ignorado;
    exec(QStringLiteral("SET SESSION sql_mode = ?, collation_connection = ?"), ignorado,
         {sessao[0].value(0), sessao[0].value(1)});
    return ok;
}

bool UBackupRestore_Troca::Executar(QString &erro, bool &desfeito)
{
    desfeito = true;
    QStringList novas;
    QStringList atuais;
    QList<UBackupRestore_Objeto> objetosNovos;
    QList<UBackupRestore_Objeto> objetosAtuais;
    QList<UBackupRestore_Chave> chavesNovas;
    QList<UBackupRestore_Chave> chavesAtuais;
    {
        // A table of an engine that reaches files, other tables or other servers stays out.
        QList<QStringList> motores;
        if (!linhas(QStringLiteral("SELECT TABLE_NAME, COALESCE(ENGINE, '') FROM information_schema.TABLES "
                                   "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE <> 'VIEW'"),
                    {m_temp}, motores, erro)) {
            return false;
        }
        for (const QStringList &m : std::as_const(motores)) {
            if (!UBackupRestore_MotorPermitido(m.value(1).toUtf8())) {
                erro = QStringLiteral("A tabela %1 usa um mecanismo de tabelas que lê arquivos, outras tabelas ou "
                                      "outros servidores (%2).")
                           .arg(m.value(0), m.value(1));
                return false;
            }
        }
    }
    if (!tabelas(m_temp, novas, erro) || !tabelas(m_alvo, atuais, erro) || !objetos(m_temp, objetosNovos, erro) ||
        !objetos(m_alvo, objetosAtuais, erro) || !chaves(m_temp, chavesNovas, erro) ||
        !chaves(m_alvo, chavesAtuais, erro)) {
        return false;
    }
    const QSet<QString> setNovas(novas.cbegin(), novas.cend());
    QStringList trocadas; // the target's tables that the dump replaces
    for (const QString &t : std::as_const(atuais)) {
        if (setNovas.contains(t)) {
            trocadas << t;
        }
    }
    const QSet<QString> setTrocadas(trocadas.cbegin(), trocadas.cend());
    const auto mesmo = [](const UBackupRestore_Objeto &a, const UBackupRestore_Objeto &b) {
        return a.tipo == b.tipo && a.nome == b.nome;
    };
    // The target's objects that go: the triggers of the replaced tables (they cannot move to
    // another database with them) and the routines and views the dump brings again.
    QList<UBackupRestore_Objeto> saem;
    for (const UBackupRestore_Objeto &o : std::as_const(objetosAtuais)) {
        bool sai = o.tipo == QLatin1String("TRIGGER") ? setTrocadas.contains(o.tabela) : false;
        for (const UBackupRestore_Objeto &n : std::as_const(objetosNovos)) {
            sai = sai || (o.tipo != QLatin1String("TRIGGER") && mesmo(o, n));
        }
        if (sai) {
            saem << o;
        }
    }
    // Keys that cross between the tables that move and those that stay: a table the dump does
    // not hold pointing at one it replaces, and a loaded table pointing at one the dump does
    // not hold. Renaming would leave them pointing at the wrong database, so they are taken
    // off and put on again in the target, where the server checks them.
    QList<UBackupRestore_Chave> ficam;
    for (const UBackupRestore_Chave &c : std::as_const(chavesAtuais)) {
        if (!setNovas.contains(c.tabela) && c.schemaReferenciado == m_alvo && setTrocadas.contains(c.referenciada)) {
            ficam << c;
        }
    }
    QList<UBackupRestore_Chave> vem;
    for (const UBackupRestore_Chave &c : std::as_const(chavesNovas)) {
        if (c.schemaReferenciado == m_temp && !setNovas.contains(c.referenciada)) {
            vem << c;
        }
    }

    // The scratch database first: nothing of the target changes yet.
    for (const UBackupRestore_Objeto &o : std::as_const(objetosNovos)) {
        if (o.tipo == QLatin1String("TRIGGER") && !exec(apagar(o, m_temp), erro)) {
            return false;
        }
    }
    for (const UBackupRestore_Chave &c : std::as_const(vem)) {
        if (!exec(QStringLiteral("ALTER TABLE %1 DROP FOREIGN KEY %2")
                      .arg(tabela(m_temp, c.tabela), QuoteIdentifier(c.nome)),
                  erro)) {
            return false;
        }
    }

    QList<std::function<bool(QString &)>> desfazer;
    const auto falhou = [&]() {
        QString e;
        for (qsizetype i = desfazer.size() - 1; i >= 0; --i) {
            if (!desfazer[i](e)) {
                desfeito = false;
            }
        }
        return false;
    };
    const auto sql = [this](const QString &texto) { return [this, texto](QString &e) { return exec(texto, e); }; };

    for (const UBackupRestore_Chave &c : std::as_const(ficam)) {
        if (!exec(QStringLiteral("ALTER TABLE %1 DROP FOREIGN KEY %2")
                      .arg(tabela(m_alvo, c.tabela), QuoteIdentifier(c.nome)),
                  erro)) {
            return falhou();
        }
        desfazer << sql(adicionarChave(c));
    }
    for (const UBackupRestore_Objeto &o : std::as_const(saem)) {
        if (o.tipo != QLatin1String("TRIGGER")) {
            continue;
        }
        if (!exec(apagar(o, m_alvo), erro)) {
            return falhou();
        }
        desfazer << [this, o](QString &e) { return criar(o, e); };
    }
    if (!trocadas.isEmpty()) {
        if (!exec(QStringLiteral("CREATE DATABASE %1").arg(QuoteIdentifier(m_antigo)), erro)) {
            return falhou();
        }
        // Dropped on the way back only once the former tables are out of it again.
        desfazer << [this](QString &e) {
            QList<QStringList> resto;
            if (!linhas(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ?"),
                        {m_antigo}, resto, e) ||
                resto.value(0).value(0) != QLatin1String("0")) {
                return false;
            }
            return exec(QStringLiteral("DROP DATABASE %1").arg(QuoteIdentifier(m_antigo)), e);
        };
    }
    if (!novas.isEmpty()) {
        // One statement: the server makes the whole exchange or none of it.
        QStringList ida;
        QStringList volta;
        for (const QString &t : std::as_const(trocadas)) {
            ida << tabela(m_alvo, t) + QStringLiteral(" TO ") + tabela(m_antigo, t);
        }
        for (const QString &t : std::as_const(novas)) {
            ida << tabela(m_temp, t) + QStringLiteral(" TO ") + tabela(m_alvo, t);
            volta << tabela(m_alvo, t) + QStringLiteral(" TO ") + tabela(m_temp, t);
        }
        for (const QString &t : std::as_const(trocadas)) {
            volta << tabela(m_antigo, t) + QStringLiteral(" TO ") + tabela(m_alvo, t);
        }
        if (!exec(QStringLiteral("RENAME TABLE ") + ida.join(QStringLiteral(", ")), erro)) {
            return falhou();
        }
        desfazer << sql(QStringLiteral("RENAME TABLE ") + volta.join(QStringLiteral(", ")));
    }
    for (const UBackupRestore_Objeto &o : std::as_const(saem)) {
        if (o.tipo == QLatin1String("TRIGGER")) {
            continue;
        }
        if (!exec(apagar(o, m_alvo), erro)) {
            return falhou();
        }
        desfazer << [this, o](QString &e) { return criar(o, e); };
    }
    for (const UBackupRestore_Objeto &o : std::as_const(objetosNovos)) {
        if (!criar(o, erro)) {
            return falhou();
        }
        desfazer << sql(apagar(o, m_alvo));
    }
    for (const QList<UBackupRestore_Chave> *lista : {&ficam, &vem}) {
        for (const UBackupRestore_Chave &c : *lista) {
            if (!exec(adicionarChave(c), erro)) {
                erro = QStringLiteral("Chave estrangeira %1 da tabela %2: %3").arg(c.nome, c.tabela, erro);
                return falhou();
            }
            desfazer << sql(QStringLiteral("ALTER TABLE %1 DROP FOREIGN KEY %2")
                                .arg(tabela(m_alvo, c.tabela), QuoteIdentifier(c.nome)));
        }
    }
    if (!trocadas.isEmpty()) {
        QString ignorado;
        exec(QStringLiteral("DROP DATABASE %1").arg(QuoteIdentifier(m_antigo)), ignorado);
    }
    return true;
}

// A database of the restore beside the target, on the same server: "<target>_rst1a2b3c4d".
QString UBackupRestore_NomeAuxiliar(const QString &alvo, const char *tipo)
{
    return alvo.left(50) + QLatin1Char('_') + QLatin1String(tipo) +
           QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// The refusal of a dump's statement, as the user reads it.
QString UBackupRestore_Recusa(const QString &arquivo, const TSentencasRestore &verificador)
{
    return QStringLiteral("O arquivo %1 não pode ser restaurado: o comando da linha %2 %3.")
        .arg(QFileInfo(arquivo).fileName())
        .arg(verificador.LinhaRecusada())
        .arg(verificador.Motivo());
}

// Reads the whole dump, rewritten for the restore, through the statement check before the
// client sees any of it; the refusal, empty when every statement may be loaded.
QString UBackupRestore_Verificar(QFile &dump, const QStringList &proibidos)
{
    TDumpParaRestore filtro;
    TSentencasRestore verificador(proibidos);
    const qint64 size = qMax<qint64>(1, dump.size());
    ShowProgress(QStringLiteral("Restore"), QStringLiteral("Verificação do backup"), QFileInfo(dump).fileName(), 100);
    dump.seek(0);
    bool ok = true;
    int percent = 0;
    qint64 eventos = 0;
    while (ok && !dump.atEnd()) {
        QByteArray line = dump.readLine();
        if (line.endsWith('\n')) {
            line.chop(1);
        }
        ok = verificador.Linha(filtro.Linha(line));
        if (dump.pos() - eventos >= (1 << 20)) {
            eventos = dump.pos();
            for (const int now = static_cast<int>(dump.pos() * 100 / size); percent < now; ++percent) {
                StepProgress();
            }
            QCoreApplication::processEvents();
        }
    }
    ok = ok && verificador.Fim();
    HideProgress();
    dump.seek(0);
    return ok ? QString() : UBackupRestore_Recusa(dump.fileName(), verificador);
}

// Sends the dump, rewritten for the restore, to the client run with `argumentos`; the failure
// text, empty on success. Every line passes the statement check again on its way (the file may
// have changed since it was read): on a refusal the client is stopped before the statement ends.
QString UBackupRestore_Carregar(const QString &programa, const QStringList &argumentos, QFile &dump,
                                const QStringList &proibidos)
{
    const qint64 size = qMax<qint64>(1, dump.size());
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(programa, argumentos);
    if (!process.waitForStarted()) {
        return QStringLiteral("Não foi possível executar %1.").arg(programa);
    }
    TDumpParaRestore filtro;
    TSentencasRestore verificador(proibidos);
    const auto parar = [&]() {
        process.kill();
        process.waitForFinished(-1);
        return UBackupRestore_Recusa(dump.fileName(), verificador);
    };
    QByteArray stderrText;
    int percent = 0;
    QByteArray chunk;
    dump.seek(0);
    while (!dump.atEnd() && process.state() == QProcess::Running) {
        QByteArray line = dump.readLine();
        const bool newline = line.endsWith('\n');
        if (newline) {
            line.chop(1);
        }
        const QByteArray out = filtro.Linha(line);
        if (!verificador.Linha(out) || (dump.atEnd() && !verificador.Fim())) {
            return parar();
        }
        chunk += out;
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
    QString outcome = UBackupRestore_Outcome(process, stderrText);
    if (outcome.isEmpty() && !dump.atEnd()) {
        outcome = QStringLiteral("O processo terminou antes do fim do arquivo.");
    }
    return outcome;
}

// The databases the connection's account sees: what a restore could reach besides its own.
QStringList UBackupRestore_Bancos(const QSqlDatabase &db, QString &erro)
{
    QStringList out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA"))) {
        erro = q.lastError().text();
        return out;
    }
    while (q.next()) {
        out << q.value(0).toString();
    }
    return out;
}

// The server's default SQL mode without the modes under which quotes and backslashes read
// otherwise than the statement check reads them.
QString UBackupRestore_ModoCarga(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    QStringList modos;
    if (q.exec(QStringLiteral("SELECT @@GLOBAL.sql_mode")) && q.next()) {
        static const QRegularExpression palavra(QStringLiteral("^[A-Z0-9_]+$"));
        for (const QString &m : q.value(0).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (palavra.match(m).hasMatch() && UBackupRestore_ModoSeguro(m.toUtf8())) {
                modos << m;
            }
        }
    }
    return modos.join(QLatin1Char(','));
}

// An account of the server that may touch the scratch database only, made for one restore with
// a random password and dropped after it: the dump is loaded under it, so no statement of the
// file reaches another database, an account or the server's files whatever the check missed.
class UBackupRestore_Conta
{
public:
    UBackupRestore_Conta(const QSqlDatabase &db, const QString &temporario) : m_db(db)
    {
        QSqlQuery q(m_db);
        // A server that logs to a binary log lets such an account create no routine.
        if (!q.exec(QStringLiteral("SELECT @@GLOBAL.log_bin, @@GLOBAL.log_bin_trust_function_creators")) || !q.next() ||
            (q.value(0).toInt() != 0 && q.value(1).toInt() == 0)) {
            return;
        }
        // The client connects as this session does, so the server sees it from the same host.
        if (!q.exec(QStringLiteral("SELECT USER()")) || !q.next()) {
            return;
        }
        const QString atual = q.value(0).toString();
        const QString host = atual.mid(atual.lastIndexOf(QLatin1Char('@')) + 1);
        static const QRegularExpression hostValido(QStringLiteral("^[A-Za-z0-9.:_-]{1,60}$"));
        if (!hostValido.match(host).hasMatch()) {
            return;
        }
        QString senha;
        for (int i = 0; i < 4; ++i) {
            senha += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        }
        const QString usuario = QStringLiteral("kelmora_rst") + temporario.right(8);
        const QString conta = QStringLiteral("'%1'@'%2'").arg(usuario, host);
        // Names and password are of this program (hex digits) and of the server: no outside text.
        if (!q.exec(QStringLiteral("CREATE USER %1 IDENTIFIED BY '%2'").arg(conta, senha))) {
            return;
        }
        // "_" and "%" of a database name are patterns in a grant: escaped, the grant names this one.
        QString banco = temporario;
        banco.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"));
        if (!q.exec(QStringLiteral("GRANT ALL PRIVILEGES ON %1.* TO %2").arg(QuoteIdentifier(banco), conta))) {
            q.exec(QStringLiteral("DROP USER IF EXISTS %1").arg(conta));
            return;
        }
        m_conta = conta;
        m_usuario = usuario;
        m_senha = senha;
    }
    ~UBackupRestore_Conta() { Apagar(); }
    UBackupRestore_Conta(const UBackupRestore_Conta &) = delete;
    UBackupRestore_Conta &operator=(const UBackupRestore_Conta &) = delete;

    bool Criada() const { return !m_conta.isEmpty(); }
    QString Usuario() const { return m_usuario; }
    QString Senha() const { return m_senha; }
    void Apagar()
    {
        if (m_conta.isEmpty()) {
            return;
        }
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("DROP USER IF EXISTS %1").arg(m_conta))) {
            WriteErrorLog(
                QStringLiteral("Restore: não foi possível apagar a conta %1: %2").arg(m_conta, q.lastError().text()));
        }
        m_conta.clear();
    }

private:
    QSqlDatabase m_db;
    QString m_conta;
    QString m_usuario;
    QString m_senha;
};

} // namespace

bool TRestore::Execute()
{
    const QString restore = QStringLiteral("Restore");
    UBackupRestore_Exclusivo exclusivo;
    if (!exclusivo.Dono()) {
        // The running job (maybe this one) keeps what it holds.
        ShowMessageBox(QString::fromUtf8(UBackupRestore_EmAndamento), restore, MsgFlags::Error);
        return false;
    }
    m_programa.clear();
    m_argumentos.clear();
    m_mensage.clear();
    const auto fail = [&](const QString &text, const QString &caption) {
        exclusivo.Liberar();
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
        return fail(QStringLiteral("Nenhuma base de dados para restaurar."), restore);
    }
    const QString alvo = Conector->Database;
    if (!NomeBancoValido(alvo)) {
        return fail(QStringLiteral("O nome do banco de dados \"%1\" não é válido.").arg(alvo), restore);
    }
    if (!dump.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("Não foi possível ler o arquivo %1.").arg(Arquivo), restore);
    }
    if (!UBackupRestore_TemFim(dump)) {
        return fail(QStringLiteral("O arquivo %1 não é um backup completo: está vazio ou foi interrompido antes "
                                   "do fim.\rO banco de dados não foi alterado.")
                        .arg(QFileInfo(Arquivo).fileName()),
                    restore);
    }
    // The program's own open transaction would hold the tables the restore replaces, and the
    // client would wait for it for ever.
    if (Conector->Connected()) {
        try {
            Conector->Rollback();
        } catch (...) {
        }
    }

    // The connection that prepares the scratch database and moves its tables into the target.
    TConexao sessao;
    sessao.HostName = Conector->HostName;
    sessao.Port = Conector->Port;
    sessao.User = Conector->User;
    sessao.Password = Conector->Password;
    sessao.Socket = Conector->Socket;
    sessao.Database = alvo;
    try {
        sessao.Connect();
    } catch (const std::exception &e) {
        return fail(QStringLiteral("Falha no restore do banco de dados.\r") + QString::fromUtf8(e.what()), restore);
    }
    QSqlQuery q(sessao.Db());
    // A table another workstation keeps open fails the restore after a minute instead of
    // holding it without end.
    if (!q.exec(QStringLiteral("SET SESSION autocommit = 1, lock_wait_timeout = 60"))) {
        return fail(QStringLiteral("Falha no restore do banco de dados.\r") + q.lastError().text(), restore);
    }
    QString charset = QStringLiteral("utf8mb4");
    QString collation = QStringLiteral("utf8mb4_unicode_ci");
    q.prepare(
        QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                       "WHERE SCHEMA_NAME = ?"));
    q.addBindValue(alvo);
    if (q.exec() && q.next()) {
        charset = q.value(0).toString();
        collation = q.value(1).toString();
    }
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plain.match(charset).hasMatch() || !plain.match(collation).hasMatch()) {
        charset = QStringLiteral("utf8mb4");
        collation = QStringLiteral("utf8mb4_unicode_ci");
    }
    // A restore is one company's data: before the client sees anything, every statement of the
    // file is read, and one that reaches past the database being restored refuses the file.
    QString erroBancos;
    const QStringList bancos = UBackupRestore_Bancos(sessao.Db(), erroBancos);
    if (!erroBancos.isEmpty()) {
        return fail(QStringLiteral("Falha no restore do banco de dados.\r") + erroBancos, restore);
    }
    {
        UBackupRestore_SemEntrada semEntrada;
        const QString recusa = UBackupRestore_Verificar(dump, bancos);
        if (!recusa.isEmpty()) {
            return fail(QStringLiteral("Falha no restore do banco de dados.\r") + recusa +
                            QStringLiteral("\rO banco de dados não foi alterado."),
                        restore);
        }
    }
    const QString temporario = UBackupRestore_NomeAuxiliar(alvo, "rst");
    // The scratch database is held by a lock of its name for as long as this session lives, so a
    // workstation starting meanwhile tells it from one that a killed restore left behind.
    q.prepare(QStringLiteral("SELECT GET_LOCK(?, 0)"));
    q.addBindValue(temporario);
    if (!q.exec() || !q.next() || q.value(0).toInt() != 1) {
        return fail(QStringLiteral("Falha no restore do banco de dados.\r") + q.lastError().text(), restore);
    }
    bool direto = false;
    if (!q.exec(QStringLiteral("CREATE DATABASE %1 DEFAULT CHARACTER SET %2 COLLATE %3")
                    .arg(QuoteIdentifier(temporario), charset, collation))) {
        // A user with rights on the company database alone: the dump goes straight in.
        const QString code = q.lastError().nativeErrorCode();
        if (code != QLatin1String("1044") && code != QLatin1String("1227") && code != QLatin1String("1142")) {
            return fail(QStringLiteral("Falha no restore do banco de dados.\r") + q.lastError().databaseText(),
                        restore);
        }
        direto = true;
    }
    const QString banco = direto ? alvo : temporario;
    const QString antigo = UBackupRestore_NomeAuxiliar(alvo, "old");
    // What the loaded objects may name: nothing of the server but the database they are loaded into.
    QStringList proibidos = bancos;
    proibidos.removeAll(banco);
    if (!proibidos.contains(alvo) && banco != alvo) {
        proibidos << alvo;
    }

    // Without the right to make accounts the statement check stands alone.
    std::optional<UBackupRestore_Conta> conta;
    if (!direto) {
        conta.emplace(sessao.Db(), temporario);
    }
    const bool sandbox = conta && conta->Criada();
    const QString modo = UBackupRestore_ModoCarga(sessao.Db());
    UBackupRestore_Run run({Conector->HostName, Conector->Port, sandbox ? conta->Usuario() : Conector->User,
                            sandbox ? conta->Senha() : Conector->Password, Conector->Socket},
                           QStringLiteral("init-command=\"SET SESSION lock_wait_timeout=60, sql_mode='%1'\"\n"
                                          "local-infile=0\n")
                               .arg(modo));
    QString outcome;
    bool desfeito = true;
    if (!run.Ready()) {
        outcome = QStringLiteral("Não foi possível criar o arquivo de opções do MySQL.");
    } else {
        m_programa = program;
        // --local-infile=0: no statement reads the workstation's files through the client.
        m_argumentos = {run.DefaultsArgument(), QString::fromLatin1(UBackupRestore_PacoteFerramentas),
                        QStringLiteral("--binary-mode"), QStringLiteral("--batch"), QStringLiteral("--local-infile=0"),
                        QStringLiteral("--database=") + banco};
        UBackupRestore_SemEntrada semEntrada;
        ShowProgress(restore, QStringLiteral("Restore do Banco de dados"), alvo, 100);
        outcome = UBackupRestore_Carregar(m_programa, m_argumentos, dump, proibidos);
        run.RemoveOptionFile();
        if (conta) {
            conta->Apagar();
        }
        if (outcome.isEmpty() && !direto) {
            UBackupRestore_Troca troca(sessao.Db(), alvo, temporario, antigo, proibidos);
            QString erro;
            if (!troca.Executar(erro, desfeito)) {
                outcome = erro.isEmpty() ? QStringLiteral("Não foi possível trocar as tabelas.") : erro;
            }
        }
        HideProgress();
    }
    run.RemoveOptionFile();
    if (!direto && desfeito) {
        QSqlQuery drop(sessao.Db());
        drop.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QuoteIdentifier(temporario)));
    }
    sessao.Disconnect();
    if (!outcome.isEmpty()) {
        QString text = QStringLiteral("Falha no restore do banco de dados.\r") + outcome;
        if (direto) {
            text += QStringLiteral("\rO banco de dados pode ter ficado incompleto.");
        } else if (desfeito) {
            text += QStringLiteral("\rO banco de dados não foi alterado.");
        } else {
            text += QStringLiteral("\rNão foi possível desfazer a troca das tabelas: as restauradas estão no banco de "
                                   "dados %1 e as anteriores no banco de dados %2.")
                        .arg(temporario, antigo);
        }
        return fail(text, restore);
    }
    return true;
}

void ApagarRestoresInterrompidos(TConexao &conexao)
{
    const QString alvo = conexao.Database;
    if (alvo.isEmpty() || !NomeBancoValido(alvo)) {
        return;
    }
    try {
        QSqlQuery q(conexao.Db());
        q.setForwardOnly(true);
        QString prefixo = alvo.left(50) + QStringLiteral("_rst");
        prefixo.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"));
        q.prepare(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE ?"));
        q.addBindValue(prefixo + QLatin1Char('%'));
        if (!q.exec()) {
            WriteErrorLog(QStringLiteral("Restore: não foi possível procurar bancos de dados auxiliares de restores "
                                         "interrompidos: ") +
                          q.lastError().text());
            return;
        }
        const QRegularExpression nome(QStringLiteral("^") + QRegularExpression::escape(alvo.left(50)) +
                                          QStringLiteral("_rst[0-9a-f]{8}$"),
                                      QRegularExpression::CaseInsensitiveOption);
        QStringList achados;
        while (q.next()) {
            const QString s = q.value(0).toString();
            if (nome.match(s).hasMatch()) {
                achados << s;
            }
        }
        q.finish();
        for (const QString &s : std::as_const(achados)) {
            // A restore still running holds its lock: its database stays.
            QSqlQuery t(conexao.Db());
            t.prepare(QStringLiteral("SELECT GET_LOCK(?, 0)"));
            t.addBindValue(s);
            if (!t.exec() || !t.next() || t.value(0).toInt() != 1) {
                continue;
            }
            // The account a killed restore made for it goes too (where this user may read the accounts).
            QSqlQuery u(conexao.Db());
            u.prepare(QStringLiteral("SELECT Host FROM mysql.user WHERE User = ?"));
            u.addBindValue(QStringLiteral("kelmora_rst") + s.right(8));
            if (u.exec()) {
                QStringList hosts;
                while (u.next()) {
                    hosts << u.value(0).toString();
                }
                static const QRegularExpression hostValido(QStringLiteral("^[A-Za-z0-9.:_%-]{1,60}$"));
                for (const QString &h : std::as_const(hosts)) {
                    if (hostValido.match(h).hasMatch()) {
                        QSqlQuery du(conexao.Db());
                        du.exec(QStringLiteral("DROP USER IF EXISTS 'kelmora_rst%1'@'%2'").arg(s.right(8), h));
                    }
                }
            }
            QSqlQuery d(conexao.Db());
            if (d.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QuoteIdentifier(s)))) {
                WriteErrorLog(QStringLiteral("Restore interrompido: banco de dados auxiliar %1 apagado.").arg(s));
            } else {
                WriteErrorLog(QStringLiteral("Restore interrompido: não foi possível apagar o banco de dados auxiliar "
                                             "%1: %2")
                                  .arg(s, d.lastError().text()));
            }
            QSqlQuery r(conexao.Db());
            r.prepare(QStringLiteral("SELECT RELEASE_LOCK(?)"));
            r.addBindValue(s);
            r.exec();
        }
    } catch (const std::exception &) {
        // The start goes on; a log that cannot be written has shown itself already.
    }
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
    return ProgramFolder() + QStringLiteral("Backup/") + schema + QStringLiteral("_v") + build + QStringLiteral(".sql");
}

bool CriaBackupVersao(const QString &schema, const QString &hostName, int porta, const QString &usuario,
                      const QString &senha, const QString &socket, TConexao *catalogo)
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
    // Only counts the tables for the progress; every setting above is the job's own.
    job.Conector = catalogo;
    return job.Execute(true);
}
