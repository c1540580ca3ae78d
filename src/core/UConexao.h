// The database connection that the program shares (MariaDB or MySQL 5.5+ through Qt's QMYSQL
// driver): no auto-commit, read-committed transactions, compressed protocol, utf8mb4, a fixed
// sql_mode, explicit commit and rollback, and a keep-alive that re-establishes a dropped link.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

struct st_mysql;
class QSqlDriver;

// The client library's handle under a connection opened by Qt's MariaDB/MySQL driver; null for
// a closed connection or another driver.
st_mysql *ClienteMariaDB(const QSqlDriver *driver);
st_mysql *ClienteMariaDB(const QSqlDatabase &db);

class TConexao
{
public:
    // Every connection registers a Qt connection of its own under `connectionName`
    // (a unique one is made when the name is empty).
    explicit TConexao(const QString &connectionName = QString());
    ~TConexao();
    TConexao(const TConexao &) = delete;
    TConexao &operator=(const TConexao &) = delete;

    QString HostName;
    int Port = 3306;
    QString Database;
    QString User;
    QString Password;
    QString Socket; // a Unix socket; empty to use host and port

    // The session's auto-commit, set at every connect: off for the program's work; on for a
    // keeper whose statements end their own transactions (the migration's catalogue connection).
    bool AutoCommit = false;

    // Runs after every Connect (not after Reconnect); a failure raised there disconnects again.
    std::function<void(TConexao &)> AfterConnect;

    // Connects with the settings above (no-op when connected); raises Exception with the
    // server's message on failure.
    void Connect();
    void Disconnect();
    bool Connected() const;

    // The whole transaction: only for the connection's own keepers (the backup, the migration);
    // the program's work ends through its units of work (core/UUnidadeTrabalho.h), so that one
    // window never commits or undoes another's pending work. Raise Exception when the server
    // refuses.
    void Commit();
    void Rollback();
    // A named mark inside the open transaction, going back to it (what followed is undone, what
    // came before stays pending) and its release; `name` is a fixed identifier of the caller.
    // Raise Exception when the server refuses (a mark lost with its transaction, say).
    void Savepoint(const QString &name);
    void RollbackToSavepoint(const QString &name);
    void ReleaseSavepoint(const QString &name);
    // Whether the server reported a transaction open on the session in its last answer (a
    // statement that read or wrote a table opens one; a commit or rollback ends it). Asked of
    // the client library, without an exchange; true when the driver cannot tell or the last
    // answer was an error (it tells no state). Commit and Rollback send nothing when it is
    // false: there is nothing to end.
    bool EmTransacao() const;

    // False when the connection was never opened or the server does not answer.
    bool Ping();
    // Closes and opens the client connection again with the same settings and session
    // options, without AfterConnect. False when the connection is not meant to be open
    // (never connected, or disconnected on purpose) or the server is still unreachable.
    // Uncommitted work of the dropped session is lost.
    bool Reconnect();

    QSqlDatabase Db() const;
    QString ConnectionName() const { return m_name; }

    // The session settings set after every connect and reconnect.
    static QString SqlMode();

private:
    friend class TUnidadeTrabalho;
    // The units of work open on the transaction, oldest first (kept by TUnidadeTrabalho). An
    // entry stays after its unit kept its work while an older unit was still open, until every
    // unit above it has ended too.
    struct TUnidadeAberta
    {
        quint64 Id = 0;
        QString Savepoint;
        const void *Dono = nullptr;
        bool Viva = true;        // not ended yet
        bool AlheioAcima = false; // another screen's unit kept work after this savepoint
        // Opened with no transaction on the session: its mark is the start of the next one, so
        // no savepoint is set, and going back to it is the transaction's rollback.
        bool NoInicio = false;
    };
    QList<TUnidadeAberta> m_unidades;
    quint64 m_proximaUnidade = 0;
    bool m_trabalhoAdiado = false; // kept work waits for the last open unit's commit

    void applySettings(QSqlDatabase &db);
    void openOrThrow();
    void endTransaction(const QString &statement);

    QString m_name;
    bool m_everOpened = false; // connected and not disconnected on purpose since
};
