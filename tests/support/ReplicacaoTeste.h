// The outside synchronisation service as the tests play it: a server's journal (sql_sync) replayed
// on another server's database in the journal's own order, by a replayer written from the row
// format alone, parsing every row with a standard JSON parser (QJsonDocument); and the servers'
// databases on the test server, migrated as a start in synchronised mode migrates them.
#pragma once

#include "ConexaoTeste.h"
#include "TestDatabase.h"
#include "core/UConexao.h"
#include "database/UDefZUVO.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>

namespace ReplicacaoTeste {

// A member value of kinds 0 to 2 as a bound value: null, a number, a text, or a blob given as
// {"hex" : "..."}.
inline QVariant Valor(const QJsonValue &v)
{
    if (v.isNull()) {
        return QVariant(QMetaType::fromType<QString>());
    }
    if (v.isDouble()) {
        return v.toDouble();
    }
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        if (o.keys() == QStringList{QStringLiteral("hex")}) {
            return QByteArray::fromHex(o.value(QStringLiteral("hex")).toString().toLatin1());
        }
        return QVariant(); // unknown encoding: the statement fails and is reported
    }
    return v.toString();
}

inline QString Nome(const QString &nome)
{
    return QLatin1Char('`') + nome + QLatin1Char('`');
}

// Errors of a schema statement that found its work done already (a row the main server wrote
// again when its migration resumed): table, column, key, index, trigger or routine there, or
// already gone.
inline bool JaFeito(const QSqlError &e)
{
    static const QStringList codigos = {"1050", "1060", "1061", "1091", "1359", "1304", "1826"};
    const QString codigo = e.nativeErrorCode();
    return codigos.contains(codigo) || e.databaseText().contains(QLatin1String("errno: 121")) ||
           (codigo == QLatin1String("1025") && e.databaseText().contains(QLatin1String("errno: 152")));
}

struct Replay
{
    int aplicadas = 0;
    int jaFeitas = 0;   // schema statements found done already
    qint64 ultimo = 0;  // the last row read
    QStringList falhas; // rows that could not be applied, with the server's message
};

// Applies the rows of `origem`'s journal after row `desde`, in the journal's own order, to the
// database of `destino` (its current database), with the journal suspended there.
inline Replay Aplicar(const QSqlDatabase &origem, const QString &schemaOrigem, QSqlDatabase destino, qint64 desde)
{
    Replay r;
    r.ultimo = desde;
    QSqlQuery ler(origem);
    ler.setForwardOnly(true);
    EXPECT_TRUE(ler.exec(QStringLiteral("SELECT idSqlSync, tabela, transacao, `sql` FROM `%1`.sql_sync "
                                        "WHERE idSqlSync > %2 ORDER BY idSqlSync")
                             .arg(schemaOrigem)
                             .arg(desde)))
        << ler.lastError().text().toStdString();
    QSqlQuery q(destino);
    EXPECT_TRUE(q.exec(QStringLiteral("SET @exec_trigger = 0")));
    while (ler.next()) {
        r.ultimo = ler.value(0).toLongLong();
        const QString tabela = ler.value(1).toString();
        const int transacao = ler.value(2).toInt();
        const QString texto = ler.value(3).toString();
        const QString onde = QStringLiteral("#%1 %2/%3: ").arg(r.ultimo).arg(tabela).arg(transacao);
        if (transacao == 4) {
            if (q.exec(texto)) {
                ++r.aplicadas;
            } else if (JaFeito(q.lastError())) {
                ++r.jaFeitas;
            } else {
                r.falhas << onde + q.lastError().text() + QStringLiteral(" in ") + texto.left(300);
            }
            continue;
        }
        // RFC 8259, section 7: a control character (U+0000 to U+001F) inside a string must be
        // escaped; the row format puts none between its tokens. Qt's parser lets some through.
        bool controle = false;
        for (const QChar c : texto) {
            controle = controle || c.unicode() < 0x20;
        }
        if (controle) {
            r.falhas << onde + QStringLiteral("raw control character in ") + texto.left(300);
            continue;
        }
        QJsonParseError erro;
        const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8(), &erro);
        if (erro.error != QJsonParseError::NoError || !doc.isObject()) {
            r.falhas << onde + QStringLiteral("not JSON: ") + erro.errorString() + QStringLiteral(" in ") + texto;
            continue;
        }
        const QJsonObject o = doc.object();
        QString sql;
        QVariantList valores;
        if (transacao == 0) {
            QStringList colunas;
            QStringList marcas;
            for (auto it = o.begin(); it != o.end(); ++it) {
                colunas << Nome(it.key());
                marcas << QStringLiteral("?");
                valores << Valor(it.value());
            }
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(Nome(tabela), colunas.join(QLatin1Char(',')), marcas.join(QLatin1Char(',')));
        } else if (transacao == 1 || transacao == 2) {
            QStringList novos;
            QStringList chaves;
            QVariantList valoresChave;
            for (auto it = o.begin(); it != o.end(); ++it) {
                const bool antigo = it.key().endsWith(QLatin1String("_OLD"));
                if (transacao == 2 || antigo) {
                    const QString coluna = antigo ? it.key().chopped(4) : it.key();
                    chaves << Nome(coluna) + QStringLiteral(" <=> ?");
                    valoresChave << Valor(it.value());
                } else {
                    novos << Nome(it.key()) + QStringLiteral(" = ?");
                    valores << Valor(it.value());
                }
            }
            sql =
                transacao == 1
                    ? QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                          .arg(Nome(tabela), novos.join(QLatin1Char(',')), chaves.join(QStringLiteral(" AND ")))
                    : QStringLiteral("DELETE FROM %1 WHERE %2").arg(Nome(tabela), chaves.join(QStringLiteral(" AND ")));
            valores << valoresChave;
        } else if (transacao == 3) {
            sql = QStringLiteral("UPDATE `produtos_estoque` SET `estoque` = COALESCE(`estoque`, 0) + ? "
                                 "WHERE `idProduto` = ?");
            valores << o.value(QStringLiteral("Qtde")).toDouble() << o.value(QStringLiteral("idProduto")).toDouble();
        } else {
            r.falhas << onde + QStringLiteral("unknown kind");
            continue;
        }
        QSqlQuery c(destino);
        c.prepare(sql);
        for (const QVariant &v : std::as_const(valores)) {
            c.addBindValue(v);
        }
        if (!c.exec()) {
            r.falhas << onde + c.lastError().text() + QStringLiteral(" in ") + texto.left(300);
        } else if (transacao != 0 && c.numRowsAffected() < 1 && transacao != 1) {
            r.falhas << onde + QStringLiteral("no row matched: ") + texto.left(300);
        } else {
            ++r.aplicadas;
        }
    }
    EXPECT_TRUE(q.exec(QStringLiteral("SET @exec_trigger = NULL")));
    return r;
}

// One start's migration of `nome` in synchronised mode (no backup); `comando` sees every statement.
inline void Migrar(const QString &nome, const std::function<void(TTipoComando, const QString &)> &comando = {})
{
    auto c = MakeTestConexao();
    c->Database = nome;
    TDefZUVO def(*c, true);
    def.Eventos().Backup = nullptr;
    def.Eventos().Comando = comando;
    def.CriarBD();
}

// The first value a query on the test server gives (empty without a row).
inline QString Texto(const QString &sql)
{
    QSqlQuery q(TestDb::Database());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.next() ? q.value(0).toString() : QString();
}

// The last row of a server's journal (0 when empty).
inline qint64 UltimaLinha(const QString &nome)
{
    return Texto(QStringLiteral("SELECT COALESCE(MAX(idSqlSync), 0) FROM `%1`.sql_sync").arg(nome)).toLongLong();
}

// Statements on a server's database with its journal and stock triggers suspended, as the
// settings screen writes a server's own settings and as rows that reached it long ago stand.
inline void NoServidor(const QString &nome, const QStringList &sqls)
{
    QSqlDatabase db = TestDb::SchemaConnection(nome, nome);
    TestDb::ExecOn(db, QStringLiteral("SET @exec_trigger = 0"));
    for (const QString &sql : sqls) {
        TestDb::ExecOn(db, sql);
    }
    TestDb::ExecOn(db, QStringLiteral("SET @exec_trigger = NULL"));
}

// The servers' databases gone, their connections (named after them) closed first.
inline void ApagarBancos(const QStringList &nomes)
{
    for (const QString &n : nomes) {
        if (QSqlDatabase::contains(n)) {
            QSqlDatabase::database(n, false).close();
        }
        QString erro;
        TestDb::DropDatabase(TestDb::Database(), n, &erro);
    }
}

} // namespace ReplicacaoTeste
