// Another workstation's sale of a product, as its stock movement: an effective exit written on a
// connection of its own in a thread of its own (the triggers lock the product's stock row) and
// held uncommitted until the workstation under test waits for a lock, or until Fim().
#pragma once

#include "ConexaoTeste.h"
#include "TravaTeste.h"
#include "core/Exception.h"
#include "core/UConexao.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace EstoqueTeste {

// The server's id of a connection's session.
inline qint64 IdSessao(TConexao &c)
{
    QSqlQuery q(c.Db());
    return q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next() ? q.value(0).toLongLong() : 0;
}

class VendaConcorrente
{
public:
    // Returns once the sale is written (and its stock row locked). `aguardada` is the session
    // whose lock wait makes the sale commit.
    VendaConcorrente(const QString &schema, qint64 aguardada, qint64 produto, const QString &qtde, qint32 local)
    {
        std::promise<void> escrita;
        m_thread = std::thread([&, schema, aguardada, produto, qtde, local] {
            // Qt SQL connections belong to the thread that made them.
            TConexao c;
            ConfigureTestConexao(c, schema);
            bool avisado = false;
            try {
                c.Connect();
                QSqlQuery q(c.Db());
                const auto exec = [&q](const QString &sql) {
                    if (!q.exec(sql)) {
                        throw Exception(sql + QStringLiteral(": ") + q.lastError().text());
                    }
                };
                exec(QStringLiteral("SELECT getId('movimentacao')"));
                q.next();
                const qint64 id = q.value(0).toLongLong();
                exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, stMov, modoMov, tpNota, dtMovimentacao, "
                                    "dtEmissao) VALUES (%1, 'E', 'S', 'NFe', CURDATE(), CURDATE())")
                         .arg(id));
                exec(QStringLiteral("INSERT INTO itens (idMovimentacao, idItem, idProduto, qtde, idEstoque, cancelado) "
                                    "VALUES (%1, 1, %2, %3, %4, 'N')")
                         .arg(id)
                         .arg(produto)
                         .arg(qtde)
                         .arg(local));
                escrita.set_value();
                avisado = true;
                // The engine's status shows the wait at once (see TravaTeste.h).
                m_esperou = TravaTeste::AguardarSessao(c.Db(), aguardada, [this] { return bool(m_fim); });
                c.Commit();
            } catch (const Exception &e) {
                m_erro = e.message();
                if (!avisado) {
                    escrita.set_value();
                }
            }
        });
        escrita.get_future().wait();
    }
    ~VendaConcorrente() { Fim(); }

    // Commits now (when not committed yet) and waits for the thread.
    void Fim()
    {
        m_fim = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    // Whether the workstation under test waited for the sale's lock before it committed.
    bool Esperou() const { return m_esperou; }
    QString Erro() const { return m_erro; }

private:
    std::thread m_thread;
    std::atomic<bool> m_fim{false};
    std::atomic<bool> m_esperou{false};
    QString m_erro;
};

} // namespace EstoqueTeste
