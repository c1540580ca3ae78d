// Statements kept on a connection: one query per text, values never carried from one run to the
// next, values written into the text as their types, and a session that ends takes its
// statements with it.
#include "ConexaoTeste.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UComandosPreparados.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <gtest/gtest.h>

#include <iterator>

namespace Teste_UComandosPreparados {

class ComandosPreparadosTest : public ConexaoFixture
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS cp_linhas (id INT PRIMARY KEY, nome VARCHAR(10) NULL, "
                                    "valor DECIMAL(12,4) NULL)"));
        TestDb::Exec(QStringLiteral("DELETE FROM cp_linhas"));
    }
    static const QString &insere()
    {
        static const QString sql = QStringLiteral("INSERT INTO cp_linhas (id, nome, valor) VALUES (:id, :nome, :valor)");
        return sql;
    }
    // The stored row as "nome|valor" ("-" for NULL), read on this connection.
    QString linha(int id)
    {
        QSqlQuery &q = ComandoPreparado(*conexao, QStringLiteral("SELECT nome, valor FROM cp_linhas WHERE id = ?"));
        q.bindValue(0, id);
        EXPECT_TRUE(q.exec());
        if (!q.next()) {
            return QStringLiteral("none");
        }
        const auto texto = [&q](int i) { return q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString(); };
        return texto(0) + QLatin1Char('|') + texto(1);
    }
};

TEST_F(ComandosPreparadosTest, OneQueryPerTextAndNoValueLeftFromTheLastRun)
{
    REQUIRE_TEST_DB();
    QSqlQuery &primeira = ComandoPreparado(*conexao, insere());
    primeira.bindValue(QStringLiteral(":id"), 1);
    primeira.bindValue(QStringLiteral(":nome"), QStringLiteral("um"));
    primeira.bindValue(QStringLiteral(":valor"), QStringLiteral("12.3400"));
    ASSERT_TRUE(primeira.exec());
    // The same statement again, with only the key bound: the rest goes as NULL, as on a fresh one.
    QSqlQuery &segunda = ComandoPreparado(*conexao, insere());
    EXPECT_EQ(&primeira, &segunda);
    segunda.bindValue(QStringLiteral(":id"), 2);
    ASSERT_TRUE(segunda.exec());
    EXPECT_EQ(linha(1), QStringLiteral("um|12.3400")); // decimals as their exact text
    EXPECT_EQ(linha(2), QStringLiteral("-|-"));
    EXPECT_EQ(linha(3), QStringLiteral("none"));
}

TEST_F(ComandosPreparadosTest, AReconnectedOrReopenedSessionPreparesAgain)
{
    REQUIRE_TEST_DB();
    const struct Case
    {
        const char *nome;
        void (*fim)(TConexao &);
    } casos[] = {
        {"reconnect", [](TConexao &c) { ASSERT_TRUE(c.Reconnect()); }},
        {"disconnect and connect", [](TConexao &c) {
             c.Disconnect();
             c.Connect();
         }},
    };
    int id = 10;
    for (const Case &c : casos) {
        SCOPED_TRACE(c.nome);
        QSqlQuery &antes = ComandoPreparado(*conexao, insere());
        antes.bindValue(QStringLiteral(":id"), ++id);
        ASSERT_TRUE(antes.exec());
        conexao->Rollback();
        c.fim(*conexao);
        // The old session's statement is gone with it: the one handed out now runs on the new one.
        QSqlQuery &depois = ComandoPreparado(*conexao, insere());
        depois.bindValue(QStringLiteral(":id"), ++id);
        depois.bindValue(QStringLiteral(":nome"), QStringLiteral("novo"));
        ASSERT_TRUE(depois.exec()) << depois.lastError().text().toStdString();
        EXPECT_EQ(linha(id), QStringLiteral("novo|-"));
    }
}

TEST_F(ComandosPreparadosTest, ATextTheServerRefusesFailsItsRunWithTheServersMessage)
{
    REQUIRE_TEST_DB();
    QSqlQuery &q = ComandoPreparado(*conexao, QStringLiteral("SELECT nada FROM cp_tabela_que_nao_existe WHERE id = ?"));
    q.bindValue(0, 1);
    EXPECT_FALSE(q.exec());
    EXPECT_TRUE(q.lastError().text().contains(QStringLiteral("cp_tabela_que_nao_existe")))
        << q.lastError().text().toStdString();
    // Markers and values that do not pair up never reach the server.
    QSqlQuery &marcas = ComandoPreparado(*conexao, QStringLiteral("SELECT ? + ?"));
    marcas.bindValue(0, 1);
    marcas.bindValue(1, 2);
    marcas.bindValue(2, 3);
    EXPECT_FALSE(marcas.exec());
    // The connection's other statements are unharmed.
    EXPECT_EQ(linha(1), QStringLiteral("none"));
}

namespace {

struct ValorCase
{
    const char *nome;
    QVariant valor;
    const char *comoTexto; // CAST(? AS CHAR) on the server; "-" for NULL
};

const ValorCase valorCases[] = {
    {"quotes, backslash and a marker", QStringLiteral("d'Água \\ \"?\" \\'"), "d'Água \\ \"?\" \\'"},
    {"NUL and line breaks", QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b\r\n\x1a")), nullptr},
    {"null text", QVariant(QString()), "-"},
    {"empty text", QVariant(QStringLiteral("")), ""},
    {"invalid", QVariant(), "-"},
    {"typed null", QVariant(QMetaType::fromType<int>()), "-"},
    {"largest key", QVariant(qint64(9223372036854775807LL)), "9223372036854775807"},
    {"unsigned", QVariant(quint64(18446744073709551615ULL)), "18446744073709551615"},
    {"negative", QVariant(-42), "-42"},
    {"double", QVariant(0.1), "0.1"},
    {"bool", QVariant(true), "1"},
    {"date", QVariant(QDate(2026, 12, 18)), "2026-12-18"},
    {"time with ms", QVariant(QTime(8, 5, 3, 250)), "08:05:03.250"},
    {"date and time", QVariant(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 58, 7))), "2026-02-28 23:59:58.007"},
    {"bytes", QVariant(QByteArray("\x00\xff'\\", 4)), nullptr},
};

// What the server made of a case's value: its text, its hex and whether it was NULL.
void ConferirValor(const ValorCase &c, const QByteArray &texto, const QString &hexa, bool nulo)
{
    if (c.comoTexto && QByteArray(c.comoTexto) == "-") {
        EXPECT_TRUE(nulo);
        return;
    }
    ASSERT_FALSE(nulo);
    if (c.comoTexto) {
        EXPECT_EQ(QString::fromUtf8(texto), QString::fromUtf8(c.comoTexto));
    } else if (c.valor.typeId() == QMetaType::QByteArray) {
        EXPECT_EQ(hexa, QString::fromLatin1(c.valor.toByteArray().toHex().toUpper()));
    } else {
        EXPECT_EQ(hexa, QString::fromLatin1(c.valor.toString().toUtf8().toHex().toUpper()));
    }
}

} // namespace

// Each value written into the text reaches the server as the value the driver's own binding
// would send; markers inside quotes and comments are text, not markers.
TEST_F(ComandosPreparadosTest, ValuesReachTheServerAsTheirTypes)
{
    REQUIRE_TEST_DB();
    for (const ValorCase &c : valorCases) {
        SCOPED_TRACE(c.nome);
        QSqlQuery &q = ComandoPreparado(
            *conexao, QStringLiteral("SELECT /* ? */ CAST(? AS CHAR), HEX(?), '?', \"?\" -- ?\n, ? IS NULL"));
        q.bindValue(0, c.valor);
        q.bindValue(1, c.valor);
        q.bindValue(2, c.valor);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(2).toString(), QStringLiteral("?"));
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("?"));
        ConferirValor(c, q.value(0).toString().toUtf8(), q.value(1).toString(), q.value(4).toInt() == 1);
    }
}

// A kept statement that writes runs on a statement of the server, prepared once: the same values
// arrive as the text would carry them, and its count, key, errors and transaction are the text's.
TEST_F(ComandosPreparadosTest, AWritingStatementRunsOnTheServerWithTheSameValues)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS cp_valores (id INT AUTO_INCREMENT PRIMARY KEY, "
                                "texto BLOB NULL, hexa TEXT NULL, nulo INT NULL)"));
    TestDb::Exec(QStringLiteral("DELETE FROM cp_valores"));
    conexao->Commit();
    const auto status = [this](const char *nome) {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(QStringLiteral("SHOW SESSION STATUS LIKE '%1'").arg(QLatin1String(nome))) && q.next());
        return q.value(1).toInt();
    };
    const QString insere = QStringLiteral("INSERT INTO cp_valores (texto, hexa, nulo) VALUES (?, HEX(?), ? IS NULL)");
    const int prepares = status("Com_stmt_prepare"), resets = status("Com_stmt_reset");
    const int executes = status("Com_stmt_execute");
    QList<qint64> chaves;
    for (const ValorCase &c : valorCases) {
        SCOPED_TRACE(c.nome);
        QSqlQuery &q = ComandoPreparado(*conexao, insere);
        q.bindValue(0, c.valor);
        q.bindValue(1, c.valor);
        q.bindValue(2, c.valor);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        EXPECT_EQ(q.numRowsAffected(), 1);
        chaves << q.lastInsertId().toLongLong();
        EXPECT_GT(chaves.last(), 0);
        // The server says a transaction is open: the unit that holds this row will commit it.
        EXPECT_TRUE(conexao->EmTransacao());
    }
    EXPECT_EQ(status("Com_stmt_prepare") - prepares, 1);
    EXPECT_EQ(status("Com_stmt_reset") - resets, 0);
    EXPECT_EQ(status("Com_stmt_execute") - executes, int(std::size(valorCases)));
    for (qsizetype i = 0; i < chaves.size(); ++i) {
        SCOPED_TRACE(valorCases[i].nome);
        QSqlQuery l(conexao->Db());
        ASSERT_TRUE(l.exec(QStringLiteral("SELECT texto, hexa, nulo FROM cp_valores WHERE id = %1").arg(chaves[i])));
        ASSERT_TRUE(l.next());
        ConferirValor(valorCases[i], l.value(0).toByteArray(), l.value(1).toString(), l.value(2).toInt() == 1);
    }
    conexao->Commit();
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT COUNT(*) FROM cp_valores")).toInt(), int(std::size(valorCases)));

    // A refused run reports the server's message and code, and the next run goes on.
    QSqlQuery &duplicada = ComandoPreparado(*conexao, QStringLiteral("INSERT INTO cp_valores (id) VALUES (?)"));
    duplicada.bindValue(0, chaves.first());
    EXPECT_FALSE(duplicada.exec());
    EXPECT_EQ(duplicada.lastError().nativeErrorCode(), QStringLiteral("1062"));
    EXPECT_TRUE(duplicada.lastError().databaseText().contains(QStringLiteral("Duplicate")))
        << duplicada.lastError().databaseText().toStdString();
    duplicada.bindValue(0, 1000000);
    EXPECT_TRUE(duplicada.exec()) << duplicada.lastError().text().toStdString();
    EXPECT_EQ(duplicada.lastInsertId().toLongLong(), 1000000);
    // An update that matches a row but changes nothing still counts it (found rows).
    QSqlQuery &muda = ComandoPreparado(*conexao, QStringLiteral("UPDATE cp_valores SET nulo = nulo WHERE id = ?"));
    muda.bindValue(0, 1000000);
    ASSERT_TRUE(muda.exec());
    EXPECT_EQ(muda.numRowsAffected(), 1);
    conexao->Rollback();
}

// A binary value goes whole either way: a small one in the text, a large one (a picture, a stored
// file) as itself on a statement of the server for that run.
TEST_F(ComandosPreparadosTest, BinaryValuesArriveWhole)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS cp_arquivos (id INT PRIMARY KEY, dados LONGBLOB)"));
    TestDb::Exec(QStringLiteral("DELETE FROM cp_arquivos"));
    QByteArray grande(600 * 1024, '\0');
    for (qsizetype i = 0; i < grande.size(); ++i) {
        grande[i] = char((i * 7919) % 256);
    }
    const QByteArray pequeno("\x00\x01'\\\"\xff", 6);
    int id = 0;
    for (const QByteArray &b : {pequeno, grande}) {
        QSqlQuery &q = ComandoPreparado(*conexao, QStringLiteral("INSERT INTO cp_arquivos (id, dados) VALUES (?, ?)"));
        q.bindValue(0, ++id);
        q.bindValue(1, b);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QSqlQuery &l =
            ComandoPreparado(*conexao, QStringLiteral("SELECT dados, LENGTH(dados) FROM cp_arquivos WHERE id = ?"));
        l.bindValue(0, id);
        ASSERT_TRUE(l.exec() && l.next()) << l.lastError().text().toStdString();
        EXPECT_EQ(l.value(1).toLongLong(), b.size());
        EXPECT_TRUE(l.value(0).toByteArray() == b);
    }
    // The statement goes on in the text after the large value.
    QSqlQuery &q = ComandoPreparado(*conexao, QStringLiteral("INSERT INTO cp_arquivos (id, dados) VALUES (?, ?)"));
    q.bindValue(0, ++id);
    q.bindValue(1, pequeno);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    EXPECT_EQ(q.numRowsAffected(), 1);
}

} // namespace Teste_UComandosPreparados
