// The keys of the model's tables against the test server: one source per table (a key handed out
// and not yet written is never the key of a row inserted without one), no table locked to take
// them, two workstations on each of two servers whose rows, copied to the other server, never
// meet a key of its own, and an existing database whose sequences start past its rows and past
// the former key table.
#include "ConexaoTeste.h"
#include "ProcessosTeste.h"
#include "UDefGrupoTeste.h"
#include "core/UConexao.h"
#include "core/UReservaChaves.h"
#include "database/UDefGrupoSistema.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace Teste_UFuncoesChave {

namespace {

class UFuncoesChaveTest : public UDefGrupoTeste
{
protected:
    std::unique_ptr<TDB> Sistema(const QString &nome = QString())
    {
        auto db = Modelo({DefGrupoSistema, DefProcessosHistoricoMinima});
        if (!nome.isEmpty()) {
            db->Nome = nome;
        }
        return db;
    }
    void Servidor(const QString &banco, int qtde, int id)
    {
        TestDb::Exec(QStringLiteral("REPLACE INTO `%1`.configuracoes VALUES ('MYSQL', 'QTDESERV', '%2'), "
                                    "('MYSQL', 'IDSERV', '%3')")
                         .arg(banco)
                         .arg(qtde)
                         .arg(id));
    }
    QList<qint64> Chaves(const QString &sql)
    {
        QList<qint64> r;
        for (const QString &l : Linhas(sql)) {
            r << l.toLongLong();
        }
        return r;
    }
};

// The keys in a block answer of getIdLote ("step,first") for `quantos` keys.
QList<qint64> UFuncoesChave_Bloco(const QString &resposta, int quantos)
{
    const QStringList r = resposta.split(QLatin1Char(','));
    QList<qint64> chaves;
    if (r.size() == 2) {
        for (int i = 0; i < quantos; ++i) {
            chaves << r[1].toLongLong() + i * r[0].toLongLong();
        }
    }
    return chaves;
}

// A key taken by getId or getIdLote and not yet written is never given to a row inserted without
// a key, one at a time or several in one statement: each table has one source of keys, and every
// key is of this server.
TEST_F(UFuncoesChaveTest, ARowInsertedWithoutAKeyNeverTakesAKeyHandedOutBefore)
{
    REQUIRE_TEST_DB();
    Migrar(*Sistema());
    Servidor(schema, 2, 2);
    const qint64 umaChave = Texto("SELECT `%1`.getId('mensagens')").toLongLong();
    const QList<qint64> bloco = UFuncoesChave_Bloco(Texto("SELECT `%1`.getIdLote('mensagens:3')"), 3);
    ASSERT_EQ(3, bloco.size());
    Exec("INSERT INTO `%1`.mensagens (UsrFrom, UsrTo, Subject) VALUES (1, 1, 'sem chave')");
    Exec("INSERT INTO `%1`.mensagens (IdMsg, UsrFrom, UsrTo, Subject) VALUES (NULL, 1, 1, 'nula'), (0, 1, 1, 'zero')");
    const QList<qint64> semChave = Chaves("SELECT IdMsg FROM `%1`.mensagens ORDER BY IdMsg");
    ASSERT_EQ(3, semChave.size());
    QSet<qint64> todas{umaChave};
    for (qint64 k : bloco) {
        todas << k;
    }
    for (qint64 k : semChave) {
        EXPECT_FALSE(todas.contains(k)) << k << " was handed out before";
        todas << k;
    }
    for (qint64 k : todas) {
        EXPECT_EQ(0, k % 2) << k;
    }
    // The keys handed out still go in.
    Exec(QStringLiteral("INSERT INTO `%1`.mensagens (IdMsg, UsrFrom, UsrTo) VALUES (%2, 1, 1), (%3, 1, 1), (%4, 1, 1), "
                        "(%5, 1, 1)")
             .arg(schema)
             .arg(umaChave)
             .arg(bloco[0])
             .arg(bloco[1])
             .arg(bloco[2]));
    EXPECT_EQ(QStringLiteral("7"), Texto("SELECT COUNT(DISTINCT IdMsg) FROM `%1`.mensagens"));
    // A row written with a key of its own (by hand, or replayed) is skipped, not handed again.
    const qint64 proxima = Texto("SELECT `%1`.getId('mensagens')").toLongLong();
    Exec(QStringLiteral("INSERT INTO `%1`.mensagens (IdMsg, UsrFrom, UsrTo) VALUES (%2, 1, 1), (%3, 1, 1)")
             .arg(schema)
             .arg(proxima + 2)
             .arg(proxima + 4));
    EXPECT_EQ(QString::number(proxima + 6), Texto("SELECT `%1`.getId('mensagens')"));
    EXPECT_EQ(QStringLiteral("2,%1").arg(proxima + 8), Texto("SELECT `%1`.getIdLote('mensagens:2')"));
    // A row far ahead moves the keys past it, as it moves an auto-increment: a new row's key stays
    // the table's highest.
    Exec(QStringLiteral("INSERT INTO `%1`.mensagens (IdMsg, UsrFrom, UsrTo) VALUES (%2, 1, 1)")
             .arg(schema)
             .arg(proxima + 501));
    EXPECT_EQ(QString::number(proxima + 502), Texto("SELECT `%1`.getId('mensagens')"));
    Exec("INSERT INTO `%1`.mensagens (UsrFrom, UsrTo, Subject) VALUES (1, 1, 'depois')");
    EXPECT_EQ(QString::number(proxima + 504), Texto("SELECT IdMsg FROM `%1`.mensagens WHERE Subject = 'depois'"));
}

// Taking keys locks no table: with the former key table locked by another session they come at
// once, in a block for two tables as the program takes them, and for a row inserted without one.
TEST_F(UFuncoesChaveTest, KeysAreTakenWithoutATableLock)
{
    REQUIRE_TEST_DB();
    Migrar(*Sistema());
    QSqlDatabase outra = TestDb::SchemaConnection(QStringLiteral("chaves_trava"), schema);
    QSqlQuery trava(outra);
    ASSERT_TRUE(trava.exec(QStringLiteral("LOCK TABLES chaves_geradas WRITE")))
        << trava.lastError().text().toStdString();
    QSqlDatabase esta = TestDb::SchemaConnection(QStringLiteral("chaves_esta"), schema);
    QSqlQuery q(esta);
    ASSERT_TRUE(q.exec(QStringLiteral("SET SESSION lock_wait_timeout = 1")));
    // As the program takes them: each table's own key function, and the step.
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT getIdPasso(NULL), getId_mensagens(2, NULL, NULL), getId_logs(1, NULL, "
                                      "NULL)")) &&
                q.next())
        << q.lastError().text().toStdString();
    EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO mensagens (UsrFrom, UsrTo) VALUES (1, 1)")))
        << q.lastError().text().toStdString();
    EXPECT_TRUE(q.exec(QStringLiteral("COMMIT")));
    ASSERT_TRUE(trava.exec(QStringLiteral("UNLOCK TABLES")));
}

// An existing database of the key table's time: each table's sequence starts past its highest key
// and past what the key table handed out for it, whichever is higher; a second migration changes
// nothing.
TEST_F(UFuncoesChaveTest, AnExistingDatabaseGetsSequencesPastItsKeysAndTheKeyTable)
{
    REQUIRE_TEST_DB();
    Migrar(*Sistema());
    // As the former key functions left it.
    for (const char *t : {"mensagens", "logs"}) {
        Exec(QStringLiteral("DROP TRIGGER IF EXISTS `%1`.`%2_before_insert_tr`").arg(schema, QLatin1String(t)));
        Exec(QStringLiteral("DROP SEQUENCE IF EXISTS `%1`.`%2_seq`").arg(schema, QLatin1String(t)));
    }
    Exec("UPDATE `%1`.configuracoes SET valor = '6' WHERE chave = 'VERSAO_GETID'");
    Exec("INSERT INTO `%1`.mensagens (IdMsg, UsrFrom, UsrTo) VALUES (40, 1, 1), (12, 1, 1)");
    Exec("INSERT INTO `%1`.logs (idLog, APPLICATIONID, IDUSER) VALUES (20, 'x', 1)");
    Exec("INSERT INTO `%1`.chaves_geradas VALUES ('mensagens', 57), ('logs', 9)");

    Migrar(*Sistema());
    EXPECT_EQ(QStringLiteral("58"), Texto("SELECT `%1`.getId('mensagens')"));
    EXPECT_EQ(QStringLiteral("21"), Texto("SELECT `%1`.getId('logs')"));
    EXPECT_EQ(QStringLiteral("logs_seq,mensagens_seq"),
              Texto("SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM information_schema.TABLES WHERE "
                    "TABLE_SCHEMA = '%1' AND TABLE_TYPE = 'SEQUENCE' AND TABLE_NAME IN ('logs_seq', 'mensagens_seq')"));
    EXPECT_EQ(QStringLiteral("8"), Texto("SELECT valor FROM `%1`.configuracoes WHERE chave = 'VERSAO_GETID'"));
    Migrar(*Sistema());
    EXPECT_EQ(QStringList(), executados);
}

// The program's reserve of keys for several tables at once, on one server and on the second of
// three: every key of its server, each table's keys above its rows, a row written with a key of
// its own ahead of the sequence skipped, never a key handed twice.
TEST_F(UFuncoesChaveTest, AReserveGivesKeysOfItsServerAboveEveryRow)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        int servidores;
        int servidor;
        int quantos;
    };
    Migrar(*Sistema());
    auto conexao = std::make_unique<TConexao>();
    ConfigureTestConexao(*conexao, schema);
    conexao->Connect();
    QSet<qint64> vistas;
    for (const Caso c : {Caso{1, 1, 1}, Caso{1, 1, 7}, Caso{3, 2, 1}, Caso{3, 2, 5}, Caso{2, 1, 30}, Caso{2, 1, 600}}) {
        SCOPED_TRACE(QStringLiteral("%1 servers, server %2, %3 keys")
                         .arg(c.servidores)
                         .arg(c.servidor)
                         .arg(c.quantos)
                         .toStdString());
        Servidor(schema, c.servidores, c.servidor);
        const auto reservar = [&](const char *momento) {
            SCOPED_TRACE(momento);
            const qint64 maiorMensagem = Texto("SELECT COALESCE(MAX(IdMsg), 0) FROM `%1`.mensagens").toLongLong();
            const qint64 maiorLog = Texto("SELECT COALESCE(MAX(idLog), 0) FROM `%1`.logs").toLongLong();
            // A lone workstation on one server wastes no value: its reserve follows the last key.
            const qint64 antes = c.servidores == 1 ? Texto("SELECT `%1`.getId('mensagens')").toLongLong() : qint64(0);
            vistas << antes;
            const TReservaChaves reserva(*conexao, {TReservaChaves::TPedido{QStringLiteral("mensagens"), c.quantos},
                                                    TReservaChaves::TPedido{QStringLiteral("logs"), 1}});
            const QList<qint64> mensagens =
                TReservaChaves::TomarBloco(*conexao, QStringLiteral("mensagens"), c.quantos);
            const qint64 log = TReservaChaves::Tomar(*conexao, QStringLiteral("logs"));
            ASSERT_EQ(c.quantos, mensagens.size());
            if (antes > maiorMensagem) {
                EXPECT_EQ(antes + 1, mensagens.first());
            }
            EXPECT_GT(log, maiorLog);
            EXPECT_EQ(c.servidor % c.servidores, log % c.servidores) << log;
            for (const qint64 k : mensagens) {
                EXPECT_GT(k, maiorMensagem);
                EXPECT_EQ(c.servidor % c.servidores, k % c.servidores) << k;
                EXPECT_FALSE(vistas.contains(k)) << k << " handed twice";
                vistas << k;
            }
            QStringList linhas;
            for (const qint64 k : mensagens) {
                linhas << QStringLiteral("(%1, 1, 1)").arg(k);
            }
            Exec(QStringLiteral("INSERT INTO `%1`.mensagens (IdMsg, UsrFrom, UsrTo) VALUES ").arg(schema) +
                 linhas.join(QStringLiteral(", ")));
        };
        reservar("first");
        reservar("second");
        // A row replayed from another server far ahead of this one's sequence.
        Exec(QStringLiteral("INSERT INTO `%1`.mensagens (IdMsg, UsrFrom, UsrTo) VALUES (%2, 1, 1)")
                 .arg(schema)
                 .arg(Texto("SELECT MAX(IdMsg) FROM `%1`.mensagens").toLongLong() + 300));
        reservar("past a replayed row");
        reservar("after it");
    }
}

// A workstation's rounds on one server: a key by getId, three in one block by getIdLote, three by
// the program's reserve, two rows inserted without keys; every third transaction rolled back.
constexpr int UFuncoesChave_Rodadas = 60;

// Two workstations on each of two servers at once (each server a database of its own with its
// number): every key is of its server and none is handed twice; then each server's rows go to the
// other as a replay writes them, with their keys, and none meets a key there.
TEST_F(UFuncoesChaveTest, TwoWorkstationsOnTwoServersNeverShareAKey)
{
    REQUIRE_TEST_DB();
    const QString outro = schema + QStringLiteral("_b");
    TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(outro));
    Migrar(*Sistema());
    Migrar(*Sistema(outro));
    Servidor(schema, 2, 1);
    Servidor(outro, 2, 2);
    // The four workstations at once: the first two on the main server, the others on the second.
    const QList<ProcessosTeste::Filho> filhos = ProcessosTeste::Rodar(
        QStringLiteral("UFuncoesChaveFilho.DISABLED_TomaChaves"), 4,
        {{QStringLiteral("KELMORA_CHAVES_SCHEMAS"), schema + QLatin1Char(',') + outro}}, QStringLiteral("chave="));
    QSet<qint64> vistas;
    int total = 0;
    for (int f = 0; f < filhos.size(); ++f) {
        ASSERT_EQ(0, filhos[f].codigo) << filhos[f].saida.toStdString();
        for (const QString &l : filhos[f].linhas) {
            const qint64 k = l.toLongLong();
            EXPECT_EQ(f < 2 ? 1 : 0, k % 2) << k;
            vistas << k;
            ++total;
        }
    }
    EXPECT_EQ(4 * UFuncoesChave_Rodadas * 9, total);
    EXPECT_EQ(total, vistas.size()) << "keys handed to more than one caller: " << total - vistas.size();
    const QString deA = Texto("SELECT COUNT(*) FROM `%1`.mensagens");
    const QString deB = Texto(QStringLiteral("SELECT COUNT(*) FROM `%1`.mensagens").arg(outro));
    EXPECT_EQ(QString::number(2 * UFuncoesChave_Rodadas * 2 / 3 * 9), deA);
    Exec(QStringLiteral("INSERT INTO `%2`.mensagens SELECT * FROM `%1`.mensagens").arg(schema, outro));
    Exec(QStringLiteral("INSERT INTO `%1`.mensagens SELECT * FROM `%2`.mensagens WHERE MOD(IdMsg, 2) = 0")
             .arg(schema, outro));
    EXPECT_EQ(QString::number(deA.toInt() + deB.toInt()), Texto("SELECT COUNT(DISTINCT IdMsg) FROM `%1`.mensagens"));
    // Each server goes on with keys of its own past the replayed rows of the other.
    const qint64 depois = Texto("SELECT `%1`.getId('mensagens')").toLongLong();
    EXPECT_EQ(1, depois % 2);
    TestDb::Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(outro));
}

// The child part of the test above.
TEST(UFuncoesChaveFilho, DISABLED_TomaChaves)
{
    REQUIRE_TEST_DB();
    const QString numero = ProcessosTeste::Variavel("KELMORA_FILHO_NUMERO");
    const QString schema =
        ProcessosTeste::Variavel("KELMORA_CHAVES_SCHEMAS").split(QLatin1Char(',')).value(numero.toInt() / 2);
    ASSERT_FALSE(schema.isEmpty());
    QSqlDatabase db = TestDb::SchemaConnection(QStringLiteral("filho_chaves"), schema);
    QSqlQuery q(db);
    // As the program's connection.
    ASSERT_TRUE(q.exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED")));
    const auto exec = [&q](const QString &sql) {
        const bool ok = q.exec(sql);
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return ok;
    };
    const auto valor = [&q, &exec](const QString &sql) { return exec(sql) && q.next() ? q.value(0) : QVariant(); };
    auto conexao = std::make_unique<TConexao>();
    ConfigureTestConexao(*conexao, schema);
    conexao->Connect();
    for (int i = 0; i < UFuncoesChave_Rodadas; ++i) {
        ASSERT_TRUE(db.transaction());
        const QString marca = QStringLiteral("%1-%2").arg(numero).arg(i);
        QList<qint64> chaves;
        const qint64 uma = valor(QStringLiteral("SELECT getId('mensagens')")).toLongLong();
        const QList<qint64> bloco =
            UFuncoesChave_Bloco(valor(QStringLiteral("SELECT getIdLote('mensagens:3')")).toString(), 3);
        ASSERT_EQ(3, bloco.size());
        chaves << uma << bloco;
        QStringList linhas;
        for (qint64 k : std::as_const(chaves)) {
            linhas << QStringLiteral("(%1, 1, 1, '%2')").arg(k).arg(marca);
        }
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO mensagens (IdMsg, UsrFrom, UsrTo, Subject) VALUES ") +
                         linhas.join(QStringLiteral(", "))));
        // Three more as the program's reserve takes them, on a connection of its own.
        QList<qint64> reservadas;
        {
            const TReservaChaves reserva(*conexao, {TReservaChaves::TPedido{QStringLiteral("mensagens"), 3}});
            reservadas = TReservaChaves::TomarBloco(*conexao, QStringLiteral("mensagens"), 3);
        }
        ASSERT_EQ(3, reservadas.size());
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO mensagens (IdMsg, UsrFrom, UsrTo, Subject) VALUES (%1, 1, 1, "
                                        "'%4'), (%2, 1, 1, '%4'), (%3, 1, 1, '%4')")
                             .arg(reservadas[0])
                             .arg(reservadas[1])
                             .arg(reservadas[2])
                             .arg(marca)));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO mensagens (UsrFrom, UsrTo, Subject) VALUES (1, 1, '%1'), "
                                        "(1, 1, '%1')")
                             .arg(marca)));
        ASSERT_TRUE(exec(QStringLiteral("SELECT IdMsg FROM mensagens WHERE Subject = '%1'").arg(marca)));
        int n = 0;
        while (q.next()) {
            std::printf("chave=%lld\n", q.value(0).toLongLong());
            ++n;
        }
        ASSERT_EQ(9, n);
        if (i % 3 == 2) {
            ASSERT_TRUE(db.rollback());
        } else {
            ASSERT_TRUE(db.commit());
        }
    }
    std::fflush(stdout);
}

} // namespace

} // namespace Teste_UFuncoesChave
