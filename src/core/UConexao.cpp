#include "core/UConexao.h"

#include "core/Exception.h"
#include "core/UComandosPreparados.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <mysql.h>

namespace {

// The compressed protocol allocates and frees some 260 KB of compression state for every packet
// it sends. With the allocator's default trim threshold each free returns that memory to the
// system and the next packet takes it back, a page-table flush on every statement; keeping up to
// 32 MB free at the top of the heap makes a statement cost its work alone. Once per process.
void UConexao_AjustarAlocador()
{
#ifdef __GLIBC__
    static const bool ajustado = [] {
        mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(ajustado);
#endif
}

QString UConexao_UniqueName()
{
    static QAtomicInt counter;
    return QStringLiteral("kelmora_conexao_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

QString UConexao_ErrorText(const QSqlError &e)
{
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.text().trimmed() : db;
}

} // namespace

TConexao::TConexao(const QString &connectionName)
    : m_name(connectionName.isEmpty() ? UConexao_UniqueName() : connectionName)
{
    QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
}

TConexao::~TConexao()
{
    EsquecerComandosPreparados(*this);
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_name);
}

QString TConexao::SqlMode()
{
    return QStringLiteral("STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION");
}

QSqlDatabase TConexao::Db() const
{
    return QSqlDatabase::database(m_name, false);
}

bool TConexao::Connected() const
{
    return Db().isOpen();
}

void TConexao::applySettings(QSqlDatabase &db)
{
    // The driver has no option for initial commands, so the session is set up here each time, in
    // one exchange where the isolation level can join the other settings (MariaDB's
    // tx_isolation); MySQL 8 knows only the statement form.
    st_mysql *cliente = ClienteMariaDB(db.driver());
    const bool mariadb = cliente && QByteArrayView(mysql_get_server_info(cliente)).contains("MariaDB");
    QStringList statements{
        QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci, SESSION sql_mode = '%1'%2, autocommit = %3")
            .arg(SqlMode(), mariadb ? QStringLiteral(", SESSION tx_isolation = 'READ-COMMITTED'") : QString())
            .arg(AutoCommit ? 1 : 0)};
    if (!mariadb) {
        statements.prepend(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"));
    }
    QSqlQuery q(db);
    for (const QString &s : std::as_const(statements)) {
        if (!q.exec(s)) {
            throw Exception(QStringLiteral("SQL Error: ") + UConexao_ErrorText(q.lastError()));
        }
    }
}

void TConexao::openOrThrow()
{
    QSqlDatabase db = Db();
    db.setHostName(HostName);
    db.setPort(Port);
    db.setDatabaseName(Database);
    db.setUserName(User);
    db.setPassword(Password);
    // CLIENT_FOUND_ROWS: an UPDATE reports the rows it matched, so a post that finds its row
    // but changes nothing is not mistaken for a row that vanished.
    QStringList options = {QStringLiteral("CLIENT_COMPRESS=1"), QStringLiteral("CLIENT_FOUND_ROWS=1")};
    if (!Socket.isEmpty()) {
        options << QStringLiteral("UNIX_SOCKET=") + Socket;
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
    UConexao_AjustarAlocador();
    if (!db.open()) {
        const QString msg = UConexao_ErrorText(db.lastError());
        throw Exception(QStringLiteral("SQL Error: ") + msg);
    }
    try {
        applySettings(db);
    } catch (...) {
        db.close();
        throw;
    }
    m_everOpened = true;
}

void TConexao::Connect()
{
    if (Connected()) {
        return;
    }
    // A new session starts without a transaction, so without any unit's savepoint.
    EsquecerComandosPreparados(*this);
    m_unidades.clear();
    m_trabalhoAdiado = false;
    openOrThrow();
    if (AfterConnect) {
        try {
            AfterConnect(*this);
        } catch (...) {
            Disconnect();
            throw;
        }
    }
}

void TConexao::Disconnect()
{
    EsquecerComandosPreparados(*this);
    m_everOpened = false;
    m_unidades.clear();
    m_trabalhoAdiado = false;
    QSqlDatabase db = Db();
    if (db.isOpen()) {
        db.close();
    }
}

void TConexao::endTransaction(const QString &statement)
{
    QSqlDatabase db = Db();
    if (!db.isOpen()) {
        throw Exception(QStringLiteral("TConexao.%1: \rA conexão não está aberta.").arg(statement));
    }
    QSqlQuery q(db);
    if (!q.exec(statement)) {
        throw Exception(QStringLiteral("SQL Error: ") + UConexao_ErrorText(q.lastError()));
    }
}

st_mysql *ClienteMariaDB(const QSqlDatabase &db)
{
    return db.isOpen() ? ClienteMariaDB(db.driver()) : nullptr;
}

st_mysql *ClienteMariaDB(const QSqlDriver *driver)
{
    if (!driver || !driver->isOpen()) {
        return nullptr;
    }
    const QVariant handle = driver->handle();
    // The driver registers the handle under the struct's name or under its typedef's.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "st_mysql*") != 0 && qstrcmp(handle.typeName(), "MYSQL*") != 0)) {
        return nullptr;
    }
    return *static_cast<MYSQL *const *>(handle.constData());
}

bool TConexao::EmTransacao() const
{
    MYSQL *mysql = ClienteMariaDB(Db());
    unsigned int status = 0;
    if (!mysql || mariadb_get_infov(mysql, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0) {
        return true;
    }
    // An error answer carries no status: the one the library holds may come from before a
    // failed statement that opened the transaction and kept the row locks it took.
    if (mysql_errno(mysql) != 0) {
        return true;
    }
    return (status & SERVER_STATUS_IN_TRANS) != 0;
}

void TConexao::Commit()
{
    if (Connected() && !EmTransacao()) {
        return;
    }
    endTransaction(QStringLiteral("COMMIT"));
}

void TConexao::Rollback()
{
    if (Connected() && !EmTransacao()) {
        return;
    }
    endTransaction(QStringLiteral("ROLLBACK"));
}

void TConexao::Savepoint(const QString &name)
{
    endTransaction(QStringLiteral("SAVEPOINT ") + name);
}

void TConexao::RollbackToSavepoint(const QString &name)
{
    endTransaction(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
}

void TConexao::ReleaseSavepoint(const QString &name)
{
    endTransaction(QStringLiteral("RELEASE SAVEPOINT ") + name);
}

bool TConexao::Ping()
{
    QSqlDatabase db = Db();
    if (!m_everOpened || !db.isOpen()) {
        return false;
    }
    QSqlQuery q(db);
    return q.exec(QStringLiteral("DO 1"));
}

bool TConexao::Reconnect()
{
    if (!m_everOpened) {
        return false;
    }
    EsquecerComandosPreparados(*this);
    Db().close();
    m_unidades.clear();
    m_trabalhoAdiado = false;
    try {
        openOrThrow();
    } catch (const Exception &) {
        return false;
    }
    return true;
}
