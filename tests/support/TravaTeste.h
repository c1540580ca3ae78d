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
#include <QStringList>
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

// The transactions the engine lists in its status, one text each. The status is read rather
// than information_schema.INNODB_TRX: that table is a cache the server refreshes only once nobody
// read it for 0.1 s, so with a few tests polling it at once (ctest -j) it never changes and a
// waiting session is never seen.
inline QStringList Transacoes(const QSqlDatabase &observador)
{
    QSqlQuery q(observador);
    if (!q.exec(QStringLiteral("SHOW ENGINE INNODB STATUS")) || !q.next()) {
        return {};
    }
    QStringList r = q.value(2).toString().split(QStringLiteral("\n---TRANSACTION "));
    if (!r.isEmpty()) {
        r.removeFirst();
    }
    return r;
}

// How many sessions on `schema` wait for a row lock of one of its tables.
inline int Esperando(const QSqlDatabase &observador, const QString &schema)
{
    const QString tabela = QLatin1Char('`') + schema + QStringLiteral("`.");
    int n = 0;
    for (const QString &t : Transacoes(observador)) {
        const qsizetype i = t.indexOf(QLatin1String("TRX HAS BEEN WAITING"));
        n += i >= 0 && t.indexOf(tabela, i) >= 0;
    }
    return n;
}

// Whether the session `idSessao` (its CONNECTION_ID()) waits for a lock.
inline bool SessaoEsperando(const QSqlDatabase &observador, qint64 idSessao)
{
    const QString sessao = QStringLiteral("thread id %1,").arg(idSessao);
    for (const QString &t : Transacoes(observador)) {
        if (t.contains(sessao)) {
            return t.contains(QLatin1String("\nLOCK WAIT ")) || t.contains(QLatin1String("TRX HAS BEEN WAITING"));
        }
    }
    return false;
}

// Waits until the session `idSessao` waits for a lock; false when `acabou()` says the other side
// ended first, or half a minute passed.
template <typename Acabou> inline bool AguardarSessao(const QSqlDatabase &observador, qint64 idSessao, Acabou acabou)
{
    for (int i = 0; i < 600 && !acabou(); ++i) {
        if (SessaoEsperando(observador, idSessao)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Waits until `quantos` sessions on `schema` wait for a lock; false when a minute passed first.
inline bool AguardarEspera(const QSqlDatabase &observador, const QString &schema, int quantos = 1)
{
    QDeadlineTimer prazo(60000);
    while (!prazo.hasExpired()) {
        if (Esperando(observador, schema) >= quantos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
