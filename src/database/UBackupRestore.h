// Backup and restore of a company database with the MariaDB/MySQL command-line tools, run as
// separate processes without a shell. The connection's secrets reach them only through an
// option file of the run (mode 0600 in a private temporary folder) that is removed afterwards.
#pragma once

#include "core/uReturnCustom.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class TConexao;

// The locator of the command-line tools.
class TMySQL
{
public:
    // The folder (ending with "/") holding the dump tool ("mariadb-dump" or "mysqldump"): first
    // the "Dados" folder of the program folder and its subfolders, then the PATH.
    static TReturnString Find();
    // The dump tool and the client of a folder found by Find; empty when the folder has none.
    static QString DumpProgram(const QString &folder);
    static QString ClientProgram(const QString &folder);
};

// A file the jobs ask the user for (a save dialog for a dump, an open dialog for a restore).
struct TBackupFileRequest
{
    bool save = true;
    QString title;
    QString defaultSuffix;
    QString filter; // Qt form, "Backup (*.sql)"
    QString proposedName;
};
// Returns the chosen file, empty when cancelled.
using TBackupFileChooser = std::function<QString(const TBackupFileRequest &)>;
// The screens install the real dialogs when none is installed; tests install a scripted one.
// Returns the previous chooser. Without one, every request counts as cancelled.
TBackupFileChooser SetBackupFileChooser(TBackupFileChooser chooser);
const TBackupFileChooser &BackupFileChooser();
// The save dialog of a dump of `dataBase`, proposing the name below for this moment.
TBackupFileRequest BackupSaveRequest(const QString &dataBase);

// The name proposed for a dump made from the dialog: "LOJA 20240301 174502.sql".
QString NomeBackupProposto(const QString &dataBase, const QDateTime &momento);
// What the restore window reads from a dump's file name made that way: the database (the
// text before the first space) and the moment as "dd/mm/yyyy hh:mm:ss" (empty when the rest
// of the name does not hold the date and time digits).
struct TInfoArquivoBackup
{
    QString BaseDados;
    QString Momento;
};
TInfoArquivoBackup InfoArquivoBackup(const QString &fileName);

// The largest text and binary content one row may carry for its backup to load again on a
// server whose max_allowed_packet is `pacote`: the dump writes a row's values escaped (up to two
// bytes for each) in one statement, which the server takes only within that limit.
qint64 MaiorConteudoRestauravel(qint64 pacote);
// The same for the server of that connection (its @@max_allowed_packet); 0 when unknown.
qint64 MaiorConteudoRestauravel(TConexao &conexao);

// True while a dump or a restore of this process runs. Only one runs at a time: a second
// Execute meanwhile is refused, and while the tool works every window of the program takes no
// mouse, keyboard or close input (its events still run, so the screens repaint).
bool BackupRestoreEmAndamento();

// A dump job.
class TBackup
{
public:
    TBackup();
    void Clear();

    TConexao *Conector = nullptr; // not owned; the source of every empty setting
    QString HostName;
    QString Usuario;
    QString Senha;
    int Porta = 0;
    QString DataBase;
    QString Local;  // the target file; asked for when empty
    QString Socket; // a Unix socket; taken from Conector when empty

    // From information_schema.TABLES of Conector's database; 0 without a connection.
    qint64 QuantidadeTabelas() const;
    qint64 QuantidadeRegistros() const;

    // True only when the dump ran to its end without error and `Local` holds it, ending with the
    // dump tool's completion line ("-- Dump completed ..."), which the restore requires. The dump
    // is written under a temporary name beside the target and renamed on success, so a failed
    // run leaves no file (and an older file of that name untouched). With `aMsg` every
    // failure is shown (caption "Backup"); a cancelled choice of file is silent.
    bool Execute(bool aMsg);

    // The last run: the program started, its arguments and the failure text (empty on success).
    QString Programa() const { return m_programa; }
    QStringList Argumentos() const { return m_argumentos; }
    QString Mensage() const { return m_mensage; }

private:
    QString m_programa;
    QStringList m_argumentos;
    QString m_mensage;
};

// A restore job: loads `Arquivo` into the database of `Conector`, whatever database the dump
// was made from (see TDumpParaRestore) and with the client's own commands off (--binary-mode).
// Only a whole dump is loaded: one that does not end with the dump tool's completion line
// (empty, or cut anywhere) is refused before anything changes. The dump is loaded into a
// scratch database on the same server first; only when it loaded without error are its
// tables moved into the target in one RENAME TABLE, with their triggers, the routines and
// views, and the target's former versions of them dropped. A failure on the way undoes the
// move, so the target is left as it was. A user who may not create the scratch database
// gets the dump loaded straight into the target, as the tool does.
class TRestore
{
public:
    TRestore();
    void Clear();

    TConexao *Conector = nullptr; // not owned
    QString Arquivo;

    // Asks for the file (open dialog); the choice becomes `Arquivo`. Empty when cancelled.
    QString SelecionaArquivo();
    // True only when the whole dump is in the target. Failures are shown (caption "Restore").
    bool Execute();

    QString Programa() const { return m_programa; }
    QStringList Argumentos() const { return m_argumentos; }
    QString Mensage() const { return m_mensage; }

    // A dump's line as it is sent to the client: statements that choose, create or drop a
    // database are commented out. The line keeps its place so the client's line numbers hold.
    static QByteArray LinhaParaRestore(const QByteArray &line);

private:
    QString m_programa;
    QStringList m_argumentos;
    QString m_mensage;
};

// A dump rewritten line by line for a restore under any database name: the statements that
// choose, create or drop a database are commented out (TRestore::LinhaParaRestore), and the
// name of the database the dump was made from (its header's "Database:", a -B dump's
// "Current Database:", or the qualifier of a trigger's name) is taken out of trigger and
// routine statements, where the server keeps it as written: dumps of earlier builds hold
// "TRIGGER `loja`.`itens_after_insert_tr` AFTER INSERT ON `loja`.`itens`".
class TDumpParaRestore
{
public:
    QByteArray Linha(const QByteArray &line);

private:
    void origem(const QByteArray &nome);
    QList<QByteArray> m_origens;
    QByteArray m_delimitador = ";";
    bool m_emObjeto = false;
};

// Reads a dump, as rewritten for the restore, statement by statement the way the client splits
// it and the server parses it, and refuses what a backup of one company never holds: a statement
// outside the dump tool's kinds (tables, rows, views, triggers, routines, sequences, locks,
// session settings), a name qualified by another database of the server (`bancosProibidos`,
// compared without case), accounts, grants, databases, files (INTO OUTFILE, LOAD DATA,
// LOAD_FILE, DATA DIRECTORY, engines that reach files or other servers), statements built at run
// time, global or unknown server variables, client commands, and text the client and the server
// could read differently (a comment inside a versioned comment, a character set or SQL mode that
// changes how quotes and backslashes read). Trigger and routine bodies are checked the same way.
class TSentencasRestore
{
public:
    explicit TSentencasRestore(const QStringList &bancosProibidos);
    // One line as sent to the client, without its line end. False once something was refused.
    bool Linha(const QByteArray &line);
    // The end of the file: the client runs what is left without a delimiter.
    bool Fim();
    bool Recusado() const { return !m_motivo.isEmpty(); }
    // Why, in the user's words ("cria, altera ou apaga contas ..."), and the line it was read on.
    QString Motivo() const { return m_motivo; }
    int LinhaRecusada() const { return m_linhaRecusada; }

    // One definition the server gives back (SHOW CREATE of a trigger, routine or view), read as a
    // single statement; the reason it is refused, empty when it is not.
    static QString VerificarDefinicao(const QString &texto, const QStringList &bancosProibidos);

private:
    struct Token
    {
        enum Tipo { Palavra, Identificador, Texto, Numero, Sinal, Arroba, ArrobaDupla } tipo;
        QByteArray texto; // words upper case; identifiers and texts as written (texts only while short)
    };
    void recusar(const QString &motivo);
    void token(Token::Tipo tipo, const QByteArray &texto);
    void fimPalavra();
    void fimSentenca();
    void verificarCabeca();
    void verificarSet();
    bool valorSeguro(const QByteArray &variavel, const QList<Token> &valor);

    QSet<QByteArray> m_proibidos; // lower case
    QByteArray m_delimitador = ";";
    enum Estado { Codigo, EmTexto, EmIdentificador, EmComentario } m_estado = Codigo;
    char m_aspas = 0;
    bool m_versionado = false; // inside "/*!...*/" or "/*M!...*/", whose text the server runs
    bool m_pendente = false;   // the statement has begun (a token or a comment)
    bool m_semDelimitador = false;
    QByteArray m_palavra;
    QByteArray m_conteudo; // of the text or identifier being read
    bool m_guardarTextos = false;
    QList<Token> m_cabeca;                         // the statement's first tokens (all of a SET)
    Token m_anterior1{Token::Sinal, QByteArray()}; // the last two tokens
    Token m_anterior2{Token::Sinal, QByteArray()};
    int m_quantosAnteriores = 0;
    bool m_set = false;
    int m_tokens = 0;
    QHash<QByteArray, QByteArray> m_variaveis; // user variables of SET: "@@" (a server value) or a literal
    int m_linha = 0;
    int m_linhaInicio = 0;
    QString m_motivo;
    int m_linhaRecusada = 0;
};

// True when the file ends with the dump tool's completion line (blank lines and CR after it
// allowed); false for an empty file or one cut before its end.
bool DumpCompleto(const QString &arquivo);

// The scratch databases ("<database>_rst" and eight hex digits) of restores of the connection's
// database that a run killed mid-way left behind are dropped, each with a line in the error log;
// one that a running restore still holds (by a lock of its name) is kept. Called at the start;
// failures are logged, never raised.
void ApagarRestoresInterrompidos(TConexao &conexao);

// The backup made once per program build before a migration, called by the schema driver on
// its own connection settings: the file is <program folder>/Backup/<schema>_v<build>.sql, the
// build being the fourth part of the program's version. Nothing is done when that file
// exists. Failures are shown (caption "Backup"). True when the build's backup exists after
// the call; the migration may go on either way. With `catalogo` (an open connection to the same
// server) the progress window counts the schema's tables as the dump goes through them.
bool CriaBackupVersao(const QString &schema, const QString &hostName, int porta, const QString &usuario,
                      const QString &senha, const QString &socket = QString(), TConexao *catalogo = nullptr);
// The file name CriaBackupVersao uses for a schema.
QString NomeBackupVersao(const QString &schema);
