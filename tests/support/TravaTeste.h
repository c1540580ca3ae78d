// Two workstations at once: the test's own connection holds a row lock inside its unit of work
// while the other workstation's call runs on a thread (or in a child process) and waits for it.
// These helpers find the waiting session on the server, so that the holder lets go only once
// the other one really waits.
#pragma once

#include "ConexaoTeste.h"
#include "core/Exception.h"
#include "core/UConexao.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace TravaTeste {

// The server's id of a connection's session.
inline qint64 IdSessao(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next() ? q.value(0).toLongLong() : 0;
}

// How many sessions on `schema` wait for a lock, read on `observador` (auto-commit).
inline int Esperando(const QSqlDatabase &observador, const QString &schema)
{
    QSqlQuery q(observador);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_TRX t JOIN "
                             "information_schema.PROCESSLIST p ON p.ID = t.trx_mysql_thread_id "
                             "WHERE t.trx_state = 'LOCK WAIT' AND p.DB = :schema"));
    q.bindValue(QStringLiteral(":schema"), schema);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// Waits until `quantos` sessions on `schema` wait for a lock; false when a minute passed first.
// The server refreshes its transaction table only when nobody read it for 0.1 s: it is read less
// often than that.
inline bool AguardarEspera(const QSqlDatabase &observador, const QString &schema, int quantos = 1)
{
    QDeadlineTimer prazo(60000);
    while (!prazo.hasExpired()) {
        if (Esperando(observador, schema) >= quantos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return false;
}

// The other workstation: `trabalho` runs on a thread of its own with a connection of its own on
// `schema` (Qt SQL connections belong to the thread that made them); its text (or the message of
// what it raised) is what Fim() returns.
class Estacao
{
public:
    Estacao(const QString &schema, std::function<QString(TConexao &)> trabalho)
    {
        m_thread = std::thread([this, schema, trabalho = std::move(trabalho)] {
            TConexao c;
            ConfigureTestConexao(c, schema);
            try {
                c.Connect();
                m_resultado = trabalho(c);
            } catch (const Exception &e) {
                m_resultado = e.message();
            }
            c.Disconnect();
        });
    }
    ~Estacao() { Fim(); }
    QString Fim()
    {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_resultado;
    }

private:
    std::thread m_thread;
    QString m_resultado;
};

} // namespace TravaTeste
