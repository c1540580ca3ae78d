// The system tables against the test server: created from nothing and left alone by a second
// migration, the key function getId per server count and number, the journal triggers with
// their JSON texts, escapes and suspension, the trigger lines of a table, and the upgrades of
// the journal and the log from their older shapes.
#include "ProcessosTeste.h"
#include "UDefGrupoTeste.h"
#include "database/UDefGrupoSistema.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>
#include <QSqlDatabase>
#include <cstdio>

namespace Teste_UDefGrupoSistema {

namespace {

class UDefGrupoSistemaTest : public UDefGrupoTeste
{
protected:
    std::unique_ptr<TDB> Sistema(bool sincronizar = false)
    {
        return Modelo({DefGrupoSistema, DefProcessosHistoricoMinima}, sincronizar);
    }
};

// A table with every kind of value the journal writes, keyed by two columns.
void DefDiarioTeste(TDB &db, const TSQL *linhas = nullptr, TSincronizacao eventos = TSincronizacao::Todos())
{
    db.AddTabela(TTabela{.Nome = "diario",
                         .Versao = 1,
                         .Campos =
                             {
                                 // clang-format off
                                 {"id",     tpInteger, 0,  0, NaoNulo, Unsigned},
                                 {"codigo", tpString,  10, 0, NaoNulo, Signed, "", PK},
                                 {"texto",  tpString,  60, 0, Nulo},
                                 {"obs",    tpText,    0,  0, Nulo},
                                 {"dia",    tpDate,    0,  0, Nulo},
                                 {"valor",  tpDecimal, 10, 3, Nulo},
                                 {"ativo",  tpBool,    0,  0, Nulo},
                                 {"nivel",  tpTinyInt, 0,  0, Nulo},
                                 // clang-format on
                             }},
                 3, linhas, eventos);
}

QStringList Journal(const QString &schema)
{
    QSqlQuery q(TestDb::Database());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT ordem, tabela, transacao, versao, `sql` FROM `%1`.sql_sync "
                                      "ORDER BY idSqlSync")
                           .arg(schema)));
    QStringList rows;
    while (q.next()) {
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         q.value(4).toString());
    }
    return rows;
}

TEST_F(UDefGrupoSistemaTest, CreatesTheTablesFromNothingAndASecondRunExecutesNothing)
{
    REQUIRE_TEST_DB();
    auto db = Sistema();
    Migrar(*db);

    // Each table keyed by the key functions has its sequence.
    EXPECT_EQ(QStringLiteral("acesso_logados,acesso_menu,acesso_menuex,acesso_operadores,acesso_operadores_seq,"
                             "arquivos,arquivos_seq,block,chaves_geradas,configuracoes,logs,logs_seq,mensagens,"
                             "mensagens_seq,processos_historico,processos_historico_seq,sql_sync"),
              Texto("SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM information_schema.TABLES "
                    "WHERE TABLE_SCHEMA = '%1'"));
    // Every column of the model, in order, with its key; the types as the definitions read.
    for (const TTabela &t : db->Tabelas()) {
        ConfereColunasEChave(t);
    }
    EXPECT_EQ(QStringList({"idOperador|int(10) unsigned|NO||PRI|auto_increment", "nomeExibicao|varchar(30)|YES|NULL||",
                           "login|varchar(30)|YES|NULL||", "senha|varchar(250)|YES|NULL||",
                           "dataExpiracao|varchar(10)|YES|NULL||", "userExpired|int(10) unsigned|YES|NULL||",
                           "userDaySun|int(10) unsigned|YES|NULL||", "email|varchar(150)|YES|NULL||",
                           "operadorMaster|int(11)|YES|NULL||", "tipo|varchar(1)|YES|NULL||",
                           "idGrupoOperadores|int(10) unsigned|YES|NULL||", "keyUsers|varchar(250)|YES|NULL||",
                           "status|int(10) unsigned|YES|NULL||"}),
              Colunas("acesso_operadores"));
    EXPECT_EQ(QStringList({"idSqlSync|bigint(20) unsigned|NO||PRI|auto_increment", "ordem|int(10) unsigned|NO|||",
                           "alterado|timestamp|YES|current_timestamp()||on update current_timestamp()",
                           "tabela|varchar(100)|NO|||", "transacao|int(10) unsigned|NO|||",
                           "versao|int(10) unsigned|NO|||", "sql|mediumtext|NO|||"}),
              Colunas("sql_sync"));
    EXPECT_EQ(QStringList({"APPLICATIONID|varchar(250)|NO|||", "IDUSER|int(10) unsigned|NO|||",
                           "MSG|varchar(250)|YES|NULL||", "DATA|varchar(14)|YES|NULL||", "NIVEL|int(11)|YES|NULL||",
                           "idLog|bigint(20) unsigned|NO||PRI|auto_increment"}),
              Colunas("logs"));
    EXPECT_EQ(QStringList({"conteudo|longblob|YES|NULL||"}),
              Linhas("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, COLUMN_KEY, EXTRA "
                     "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'arquivos' "
                     "AND COLUMN_NAME = 'conteudo'"));
    EXPECT_EQ(QStringList({"acesso_logados|fk_logins_operadores1|acesso_operadores|CASCADE|CASCADE",
                           "acesso_menu|fk_menus_operadores1|acesso_operadores|CASCADE|CASCADE",
                           "acesso_menuex|fk_menusex_operadores1|acesso_operadores|CASCADE|CASCADE",
                           "arquivos|fk_arquivo_processosHistorico|processos_historico|CASCADE|CASCADE"}),
              Linhas("SELECT TABLE_NAME, CONSTRAINT_NAME, REFERENCED_TABLE_NAME, DELETE_RULE, UPDATE_RULE "
                     "FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '%1' "
                     "ORDER BY TABLE_NAME"));
    EXPECT_EQ(QStringList({"getId", "getIdBloco", "getIdLote", "getIdPasso", "getId_acesso_operadores",
                           "getId_arquivos", "getId_logs", "getId_mensagens", "getId_processos_historico"}),
              Linhas("SELECT SPECIFIC_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1' ORDER BY 1"));
    EXPECT_EQ(QStringList({"MYSQL|VERSAO_GETID|8"}), Linhas("SELECT * FROM `%1`.configuracoes"));
    EXPECT_EQ(13, db->VersaoBD() - 1); // the ten tables; the stand-in of another group adds 1

    Migrar(*Sistema());
    EXPECT_EQ(QStringList(), executados);
}

TEST_F(UDefGrupoSistemaTest, GetIdHandsOutTheKeysOfThisServer)
{
    REQUIRE_TEST_DB();
    Migrar(*Sistema());
    struct Case
    {
        const char *qtdeServ; // nullptr: no row
        const char *idServ;
        int proximo; // the table's next auto-increment value
        int esperado;
    };
    const Case cases[] = {
        {nullptr, nullptr, 1, 1}, // first key of a new table on a single server
        {nullptr, nullptr, 10, 10}, {"1", "1", 10, 10}, {"2", "1", 10, 11}, {"2", "1", 11, 11}, {"2", "2", 10, 10},
        {"2", "2", 11, 12},         {"3", "2", 10, 11}, {"3", "3", 10, 12}, {"3", "1", 10, 10},
    };
    for (const Case &c : cases) {
        Exec("DELETE FROM `%1`.configuracoes WHERE chave IN ('QTDESERV', 'IDSERV')");
        if (c.qtdeServ) {
            Exec(QStringLiteral("INSERT INTO `%1`.configuracoes VALUES ('MYSQL', 'QTDESERV', '") + c.qtdeServ +
                 QStringLiteral("'), ('MYSQL', 'IDSERV', '") + c.idServ + QStringLiteral("')"));
        }
        // A table of its own per case: a key handed out is never handed out again.
        const QString tabela = QStringLiteral("chaves%1").arg(&c - cases);
        Exec(QStringLiteral("CREATE TABLE `%1`.") + tabela +
             QStringLiteral(" (id INT UNSIGNED AUTO_INCREMENT PRIMARY KEY) AUTO_INCREMENT = ") +
             QString::number(c.proximo));
        EXPECT_EQ(QString::number(c.esperado), Texto("SELECT `%1`.getId('" + tabela + "')"))
            << (c.qtdeServ ? c.qtdeServ : "-") << " " << (c.idServ ? c.idServ : "-") << " " << c.proximo;
    }
    Exec("CREATE TABLE `%1`.chaves (id INT UNSIGNED AUTO_INCREMENT PRIMARY KEY) AUTO_INCREMENT = 10");

    // Inserting the key handed out moves the next one past it.
    Exec("DELETE FROM `%1`.configuracoes WHERE chave IN ('QTDESERV', 'IDSERV')");
    Exec("INSERT INTO `%1`.configuracoes VALUES ('MYSQL', 'QTDESERV', '2'), ('MYSQL', 'IDSERV', '2')");
    const QString primeira = Texto("SELECT `%1`.getId('chaves')");
    Exec("INSERT INTO `%1`.chaves (id) VALUES (" + primeira + ")");
    EXPECT_EQ(QString::number(primeira.toInt() + 2), Texto("SELECT `%1`.getId('chaves')"));
}

// Keys taken again and again, before any insert, inside the insert, in transactions that commit
// and in ones that roll back: each is a new one, on this server's residue, past the rows that were
// there before.
TEST_F(UDefGrupoSistemaTest, GetIdNeverHandsTheSameKeyTwice)
{
    REQUIRE_TEST_DB();
    Migrar(*Sistema());
    Exec("INSERT INTO `%1`.configuracoes VALUES ('MYSQL', 'QTDESERV', '2'), ('MYSQL', 'IDSERV', '2')");
    Exec("CREATE TABLE `%1`.chaves (id INT UNSIGNED AUTO_INCREMENT PRIMARY KEY, filho INT) AUTO_INCREMENT = 10");
    Exec("INSERT INTO `%1`.chaves (id, filho) VALUES (5, -1)");
    QSet<qint64> vistas;
    for (int i = 0; i < 4; ++i) {
        vistas << Texto("SELECT `%1`.getId('chaves')").toLongLong();
    }
    EXPECT_EQ(QSet<qint64>({10, 12, 14, 16}), vistas);
    // An insert that does not use getId moves the next key past its own.
    Exec("INSERT INTO `%1`.chaves (id, filho) VALUES (40, -1)");
    EXPECT_EQ(QStringLiteral("42"), Texto("SELECT `%1`.getId('chaves')"));
    // One of the busiest tables, whose next value the function reads by the literal name: the
    // same rules.
    Exec("CREATE TABLE `%1`.vendas (id INT UNSIGNED AUTO_INCREMENT PRIMARY KEY) AUTO_INCREMENT = 10");
    EXPECT_EQ(QStringLiteral("10"), Texto("SELECT `%1`.getId('vendas')"));
    Exec("INSERT INTO `%1`.vendas (id) VALUES (40)");
    EXPECT_EQ(QStringLiteral("42"), Texto("SELECT `%1`.getId('vendas')"));
    EXPECT_EQ(QStringLiteral("44"), Texto("SELECT `%1`.getId('vendas')"));
}

// The keys of a multi-row insert, taken by its first row at once: this server's residue, one after
// the other for the key table and for getId, past rows written without them; a call with 0 hands
// only what a block of the same table left.
TEST_F(UDefGrupoSistemaTest, GetIdBlocoTakesTheKeysOfOneInsertAtOnce)
{
    REQUIRE_TEST_DB();
    Migrar(*Sistema());
    Exec("INSERT INTO `%1`.configuracoes VALUES ('MYSQL', 'QTDESERV', '2'), ('MYSQL', 'IDSERV', '2')");
    Exec("CREATE TABLE `%1`.chaves (id INT UNSIGNED AUTO_INCREMENT PRIMARY KEY, n INT) AUTO_INCREMENT = 10");
    Exec("CREATE TABLE `%1`.outra (id INT UNSIGNED AUTO_INCREMENT PRIMARY KEY) AUTO_INCREMENT = 5");
    EXPECT_EQ(QStringLiteral("10"), Texto("SELECT `%1`.getId('chaves')"));
    Exec("INSERT INTO `%1`.chaves (id, n) VALUES (`%1`.getIdBloco('chaves', 3), 1), (`%1`.getIdBloco('chaves', 0), 2), "
         "(`%1`.getIdBloco('chaves', 0), 3)");
    EXPECT_EQ(QStringList({"12|1", "14|2", "16|3"}), Linhas("SELECT id, n FROM `%1`.chaves ORDER BY id"));
    EXPECT_EQ(QStringLiteral("18"), Texto("SELECT `%1`.getId('chaves')"));
    // Nothing left of the block: a call with 0 takes a key of its own; a block of one table is
    // never handed to another, and another table's key ends it (its last key is never handed).
    EXPECT_EQ(QStringLiteral("20"), Texto("SELECT `%1`.getIdBloco('chaves', 0)"));
    EXPECT_EQ(QStringLiteral("22"), Texto("SELECT `%1`.getIdBloco('chaves', 2)"));
    EXPECT_EQ(QStringLiteral("6"), Texto("SELECT `%1`.getIdBloco('outra', 0)"));
    EXPECT_EQ(QStringLiteral("26"), Texto("SELECT `%1`.getIdBloco('chaves', 0)"));
    // getId between the rows of a block takes a key past it.
    EXPECT_EQ(QStringLiteral("28"), Texto("SELECT `%1`.getIdBloco('chaves', 3)"));
    EXPECT_EQ(QStringLiteral("34"), Texto("SELECT `%1`.getId('chaves')"));
    EXPECT_EQ(QStringLiteral("30"), Texto("SELECT `%1`.getIdBloco('chaves', 0)"));
    EXPECT_EQ(QStringLiteral("32"), Texto("SELECT `%1`.getIdBloco('chaves', 0)"));
    EXPECT_EQ(QStringLiteral("36"), Texto("SELECT `%1`.getIdBloco('chaves', 0)"));
    // A row written past the key table moves the next block past it.
    Exec("INSERT INTO `%1`.chaves (id, n) VALUES (40, 0)");
    EXPECT_EQ(QStringLiteral("42"), Texto("SELECT `%1`.getIdBloco('chaves', 2)"));
    EXPECT_EQ(QStringLiteral("44"), Texto("SELECT `%1`.getIdBloco('chaves', 0)"));
    EXPECT_EQ(QStringLiteral("46"), Texto("SELECT `%1`.getId('chaves')"));
}

// The keys of a job's rows in a few tables at once: the step (the number of servers) and each
// table's first key, its others following by the step, by the rules of getId.
TEST_F(UDefGrupoSistemaTest, GetIdLoteTakesTheKeysOfSeveralTablesAtOnce)
{
    REQUIRE_TEST_DB();
    Migrar(*Sistema());
    Exec("INSERT INTO `%1`.configuracoes VALUES ('MYSQL', 'QTDESERV', '2'), ('MYSQL', 'IDSERV', '2')");
    Exec("CREATE TABLE `%1`.chaves (id INT UNSIGNED AUTO_INCREMENT PRIMARY KEY, n INT) AUTO_INCREMENT = 10");
    Exec("CREATE TABLE `%1`.outra (id INT UNSIGNED AUTO_INCREMENT PRIMARY KEY) AUTO_INCREMENT = 5");
    const struct Case
    {
        const char *pedido;
        const char *chaves;
    } casos[] = {
        {"chaves:3,outra:1", "2,10,6"},
        {"chaves:1", "2,16"},         // past the block
        {"outra:2,chaves", "2,8,18"}, // no count: one key
        {"", "2"},
    };
    for (const Case &c : casos) {
        SCOPED_TRACE(c.pedido);
        EXPECT_EQ(QString::fromLatin1(c.chaves),
                  Texto(QStringLiteral("SELECT `%1`.getIdLote('%2')").arg(schema, QLatin1String(c.pedido))));
    }
    // getId goes on past the blocks; a row written past the key table moves the next block.
    EXPECT_EQ(QStringLiteral("20"), Texto("SELECT `%1`.getId('chaves')"));
    Exec("INSERT INTO `%1`.chaves (id, n) VALUES (30, 0)");
    EXPECT_EQ(QStringLiteral("2,32"), Texto("SELECT `%1`.getIdLote('chaves:2')"));
    EXPECT_EQ(QStringLiteral("36"), Texto("SELECT `%1`.getId('chaves')"));
    // A name that is no table's gives no keys at all.
    EXPECT_EQ(QString(), Texto("SELECT `%1`.getIdLote('chaves:1,nenhuma:1')"));
}

namespace {

// The child's rounds: 200 transactions, keys taken one at a time or three at once, every other
// pair of transactions rolled back.
constexpr int UDefGrupoSistema_Rodadas = 200;

bool UDefGrupoSistema_Bloco(int i)
{
    return i % 2 != 0 && i % 3 == 0;
}

// Three keys reserved ahead by one call, then written with the insert.
bool UDefGrupoSistema_Lote(int i)
{
    return i % 2 != 0 && !UDefGrupoSistema_Bloco(i) && i % 5 == 0;
}

bool UDefGrupoSistema_Confirma(int i)
{
    return i % 4 < 2;
}

} // namespace

// Ten workstations taking keys at once, each its own process and connection, one at a time,
// three for one insert and three reserved ahead: every key different, and every insert under
// them went in.
TEST_F(UDefGrupoSistemaTest, TenProcessesAtOnceNeverShareAKey)
{
    REQUIRE_TEST_DB();
    Migrar(*Sistema());
    Exec("INSERT INTO `%1`.configuracoes VALUES ('MYSQL', 'QTDESERV', '2'), ('MYSQL', 'IDSERV', '2')");
    Exec("CREATE TABLE `%1`.chaves (id INT UNSIGNED AUTO_INCREMENT PRIMARY KEY, filho INT) AUTO_INCREMENT = 7");
    const QList<ProcessosTeste::Filho> filhos =
        ProcessosTeste::Rodar(QStringLiteral("UDefGrupoSistemaFilho.DISABLED_TomaChaves"), 10,
                              {{QStringLiteral("KELMORA_GETID_SCHEMA"), schema}}, QStringLiteral("chave="));
    int porFilho = 0;
    int gravadas = 0;
    for (int i = 0; i < UDefGrupoSistema_Rodadas; ++i) {
        const int n = UDefGrupoSistema_Bloco(i) || UDefGrupoSistema_Lote(i) ? 3 : 1;
        porFilho += n;
        gravadas += UDefGrupoSistema_Confirma(i) ? n : 0;
    }
    QSet<qint64> chaves;
    int total = 0;
    for (const ProcessosTeste::Filho &f : filhos) {
        ASSERT_EQ(0, f.codigo) << f.saida.toStdString();
        ASSERT_EQ(porFilho, f.linhas.size()) << f.saida.toStdString();
        for (const QString &l : f.linhas) {
            const qint64 k = l.toLongLong();
            EXPECT_EQ(0, k % 2) << k; // this server's keys
            EXPECT_GE(k, 8);
            chaves << k;
            ++total;
        }
    }
    EXPECT_EQ(10 * porFilho, total);
    EXPECT_EQ(total, chaves.size()) << "keys handed to more than one caller: " << total - chaves.size();
    // Half of each one's transactions committed its rows.
    EXPECT_EQ(QString::number(10 * gravadas), Texto("SELECT COUNT(*) FROM `%1`.chaves"));
}

// The child part of the test above: half of the keys taken by a SELECT before the insert, the
// others inside the insert itself, one row or three; the transactions of every other pair roll
// back.
TEST(UDefGrupoSistemaFilho, DISABLED_TomaChaves)
{
    REQUIRE_TEST_DB();
    const QString schema = ProcessosTeste::Variavel("KELMORA_GETID_SCHEMA");
    ASSERT_FALSE(schema.isEmpty());
    const int filho = ProcessosTeste::Variavel("KELMORA_FILHO_NUMERO").toInt();
    QSqlDatabase db = TestDb::SchemaConnection(QStringLiteral("filho_getid"), schema);
    QSqlQuery q(db);
    for (int i = 0; i < UDefGrupoSistema_Rodadas; ++i) {
        ASSERT_TRUE(db.transaction());
        qint64 chave = 0;
        if (i % 2 == 0) {
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT getId('chaves')")) && q.next())
                << q.lastError().text().toStdString();
            chave = q.value(0).toLongLong();
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO chaves (id, filho) VALUES (%1, %2)").arg(chave).arg(filho)))
                << q.lastError().text().toStdString();
        } else if (UDefGrupoSistema_Lote(i)) {
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT getIdLote('chaves:3')")) && q.next())
                << q.lastError().text().toStdString();
            const QStringList r = q.value(0).toString().split(QLatin1Char(','));
            ASSERT_EQ(2, r.size());
            const qint64 passo = r[0].toLongLong();
            chave = r[1].toLongLong();
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO chaves (id, filho) VALUES (%1, %4), (%2, %4), (%3, %4)")
                                   .arg(chave)
                                   .arg(chave + passo)
                                   .arg(chave + 2 * passo)
                                   .arg(filho)))
                << q.lastError().text().toStdString();
            std::printf("chave=%lld\nchave=%lld\n", chave + passo, chave + 2 * passo);
        } else if (!UDefGrupoSistema_Bloco(i)) {
            ASSERT_TRUE(
                q.exec(QStringLiteral("INSERT INTO chaves (id, filho) VALUES (getId('chaves'), %1)").arg(filho)))
                << q.lastError().text().toStdString();
            // Its keys only grow, so its newest row is the one just written.
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT MAX(id) FROM chaves WHERE filho = %1").arg(filho)) && q.next());
            chave = q.value(0).toLongLong();
        } else {
            // Three rows whose keys the first row takes at once.
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO chaves (id, filho) VALUES (getIdBloco('chaves', 3), %1), "
                                              "(getIdBloco('chaves', 0), %1), (getIdBloco('chaves', 0), %1)")
                                   .arg(filho)))
                << q.lastError().text().toStdString();
            ASSERT_TRUE(
                q.exec(QStringLiteral("SELECT id FROM chaves WHERE filho = %1 ORDER BY id DESC LIMIT 2").arg(filho)));
            while (q.next()) {
                std::printf("chave=%lld\n", q.value(0).toLongLong());
            }
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT MIN(id) FROM (SELECT id FROM chaves WHERE filho = %1 ORDER BY "
                                              "id DESC LIMIT 3) AS t")
                                   .arg(filho)) &&
                        q.next());
            chave = q.value(0).toLongLong();
        }
        if (UDefGrupoSistema_Confirma(i)) {
            ASSERT_TRUE(db.commit());
        } else {
            ASSERT_TRUE(db.rollback());
        }
        std::printf("chave=%lld\n", chave);
    }
    std::fflush(stdout);
}

TEST_F(UDefGrupoSistemaTest, AnOutdatedKeyFunctionIsReplaced)
{
    REQUIRE_TEST_DB();
    Migrar(*Sistema());
    Exec("DROP FUNCTION `%1`.getId");
    Exec("CREATE FUNCTION `%1`.getId(_tabela VARCHAR(100)) RETURNS BIGINT(20) RETURN 99");
    Exec("UPDATE `%1`.configuracoes SET valor = '1' WHERE chave = 'VERSAO_GETID'");

    Migrar(*Sistema());
    EXPECT_EQ(QStringLiteral("1"), Texto("SELECT `%1`.getId('mensagens')"));
    EXPECT_EQ(QStringLiteral("8"), Texto("SELECT valor FROM `%1`.configuracoes WHERE chave = 'VERSAO_GETID'"));
}

TEST_F(UDefGrupoSistemaTest, JournalTriggersWriteTheRowAsJson)
{
    REQUIRE_TEST_DB();
    auto db = Sistema(true);
    DefDiarioTeste(*db);
    Migrar(*db);
    GravarVersoes(*db);
    Exec("DELETE FROM `%1`.sql_sync");
    const QString v = QString::number(db->VersaoBD());

    Exec("INSERT INTO `%1`.diario VALUES (5, 'A1', 'Racoes', NULL, '2024-01-31', 2.5, 1, 1)");
    Exec("UPDATE `%1`.diario SET codigo = 'B2', texto = 'Racoes Pet', dia = NULL WHERE id = 5");
    Exec("DELETE FROM `%1`.diario WHERE id = 5");
    EXPECT_EQ(QStringList({"3|diario|0|" + v +
                               R"(|{"id" : 5,"codigo" : "A1","texto" : "Racoes","obs" : null,"dia" : "2024-01-31",)"
                               R"("valor" : 2.500,"ativo" : 1,"nivel" : "1"})",
                           "3|diario|1|" + v +
                               R"(|{"id" : 5,"codigo" : "B2","texto" : "Racoes Pet","obs" : null,"dia" : null,)"
                               R"("valor" : 2.500,"ativo" : 1,"nivel" : "1","id_OLD" : 5,"codigo_OLD" : "A1"})",
                           "3|diario|2|" + v + R"(|{"id" : 5,"codigo" : "B2"})"}),
              Journal(schema));

    // A table of the group: configuracoes (priority 1, key of two columns).
    Exec("DELETE FROM `%1`.sql_sync");
    Exec("INSERT INTO `%1`.configuracoes VALUES ('VENDAS', 'TESTE', 'x')");
    EXPECT_EQ(QStringList({"1|configuracoes|0|" + v + R"(|{"grupo" : "VENDAS","chave" : "TESTE","valor" : "x"})"}),
              Journal(schema));
}

// The journal is read by a service that is not ours: every text is a JSON string (RFC 8259) that a
// standard parser gives back exactly, line breaks and control characters included.
TEST_F(UDefGrupoSistemaTest, JournalTextsEscapeWhatTheJsonNeeds)
{
    REQUIRE_TEST_DB();
    auto db = Sistema(true);
    DefDiarioTeste(*db);
    Migrar(*db);
    GravarVersoes(*db);
    struct Case
    {
        QString texto; // a null QString is NULL
        QString json;
    };
    const Case cases[] = {
        {QStringLiteral("Racoes"), QStringLiteral(R"("Racoes")")},
        {QStringLiteral(R"(Pet "Feliz")"), QStringLiteral(R"("Pet \"Feliz\"")")},
        {QStringLiteral(R"(C:\pasta\n)"), QStringLiteral(R"("C:\\pasta\\n")")},
        // CR LF stays CR LF, a bare CR (the counter sale's notes) a CR, a bare LF an LF.
        {QStringLiteral("linha 1\r\nlinha 2\nfim\r"), QStringLiteral(R"("linha 1\r\nlinha 2\nfim\r")")},
        {QStringLiteral("a\tb"), QStringLiteral(R"("a\tb")")},
        {QStringLiteral(R"(\")"), QStringLiteral(R"("\\\"")")},
        {QStringLiteral("Ração ñ 🐶"), QStringLiteral(R"("Ração ñ 🐶")")},
        {QString::fromUtf16(u"a\0b", 3), QStringLiteral(R"("a\u0000b")")},
        {QString::fromUtf16(u"\x01\x1f\x7f", 3), QStringLiteral("\"\\u0001\\u001F\x7f\"")},
        {QString(), QStringLiteral("null")},
        {QStringLiteral(""), QStringLiteral(R"("")")},
    };
    int id = 0;
    for (const Case &c : cases) {
        ++id;
        Exec("DELETE FROM `%1`.sql_sync");
        QSqlQuery q(TestDb::Database());
        ASSERT_TRUE(q.prepare(
            QStringLiteral("INSERT INTO `%1`.diario (id, codigo, texto, obs) VALUES (?, ?, ?, ?)").arg(schema)));
        q.addBindValue(id);
        q.addBindValue(QString::number(id));
        q.addBindValue(c.texto.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(c.texto));
        q.addBindValue(c.texto.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(c.texto));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        const QString esperado =
            QStringLiteral(R"({"id" : %1,"codigo" : "%1","texto" : %2,"obs" : %2,)").arg(QString::number(id), c.json) +
            QStringLiteral(R"("dia" : null,"valor" : null,"ativo" : null,"nivel" : null})");
        const QString journal = Texto("SELECT `sql` FROM `%1`.sql_sync");
        EXPECT_EQ(esperado, journal) << c.texto.toStdString();
        QJsonParseError erro;
        const QJsonDocument doc = QJsonDocument::fromJson(journal.toUtf8(), &erro);
        ASSERT_EQ(QJsonParseError::NoError, erro.error) << journal.toStdString();
        for (const char *coluna : {"texto", "obs"}) {
            const QJsonValue v = doc.object().value(QLatin1String(coluna));
            if (c.texto.isNull()) {
                EXPECT_TRUE(v.isNull()) << coluna;
            } else {
                EXPECT_EQ(c.texto, v.toString()) << coluna;
            }
        }
    }
}

// A blob travels as its bytes in hexadecimal digits, in an object that names the encoding: bytes
// that are not UTF-8 never fail the user's statement, and CR LF inside an XML stays CR LF.
TEST_F(UDefGrupoSistemaTest, JournalledBlobsTravelAsHexadecimalBytes)
{
    REQUIRE_TEST_DB();
    auto db = Sistema(true);
    db->AddTabela(
        TTabela{.Nome = "anexo",
                .Versao = 1,
                .Campos = {{"id", tpInteger, 0, 0, NaoNulo, Unsigned, "", PK}, {"conteudo", tpLogBlob, 0, 0, Nulo}}},
        5);
    Migrar(*db);
    const QByteArray casos[] = {
        QByteArray("<?xml version=\"1.0\"?>\r\n<NFe>Ra\xc3\xa7\xc3\xa3o</NFe>\r\n"),
        QByteArray("\xff\xfe\x00\x01\x80\\\"", 7),
        QByteArray(""),
        QByteArray(),
    };
    int id = 0;
    for (const QByteArray &bytes : casos) {
        ++id;
        Exec("DELETE FROM `%1`.sql_sync");
        QSqlQuery q(TestDb::Database());
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO `%1`.anexo (id, conteudo) VALUES (?, ?)").arg(schema)));
        q.addBindValue(id);
        q.addBindValue(bytes.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        const QString journal = Texto("SELECT `sql` FROM `%1`.sql_sync WHERE tabela = 'anexo'");
        QJsonParseError erro;
        const QJsonObject o = QJsonDocument::fromJson(journal.toUtf8(), &erro).object();
        ASSERT_EQ(QJsonParseError::NoError, erro.error) << journal.toStdString();
        EXPECT_EQ(id, o.value("id").toInt());
        if (bytes.isNull()) {
            EXPECT_TRUE(o.value("conteudo").isNull()) << journal.toStdString();
        } else {
            EXPECT_EQ(QStringList{"hex"}, o.value("conteudo").toObject().keys()) << journal.toStdString();
            EXPECT_EQ(bytes, QByteArray::fromHex(o.value("conteudo").toObject().value("hex").toString().toLatin1()));
        }
    }
}

TEST_F(UDefGrupoSistemaTest, TheLargestRowsFitTheJournal)
{
    REQUIRE_TEST_DB();
    auto db = Sistema(true);
    DefDiarioTeste(*db);
    Migrar(*db);
    // A full TEXT of backslashes doubles in the journal, past any VARCHAR.
    QSqlQuery q(TestDb::Database());
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO `%1`.diario (id, codigo, obs) VALUES (1, 'X', ?)").arg(schema)));
    q.addBindValue(QString(65535, QLatin1Char('\\')));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    EXPECT_EQ(QStringLiteral("131070"), Texto("SELECT LENGTH(`sql`) - LENGTH(REPLACE(`sql`, '\\\\', '')) "
                                              "FROM `%1`.sql_sync WHERE tabela = 'diario'"));
}

TEST_F(UDefGrupoSistemaTest, ASetExecTriggerSilencesTheJournalOfItsConnectionOnly)
{
    REQUIRE_TEST_DB();
    auto db = Sistema(true);
    DefDiarioTeste(*db);
    Migrar(*db);
    Exec("DELETE FROM `%1`.sql_sync");

    QSqlDatabase outra = QSqlDatabase::cloneDatabase(TestDb::Database(), QStringLiteral("k08_outra"));
    ASSERT_TRUE(outra.open());
    Exec("SET @exec_trigger = 0");
    Exec("INSERT INTO `%1`.diario (id, codigo) VALUES (1, 'A')");
    Exec("UPDATE `%1`.diario SET texto = 'x'");
    Exec("DELETE FROM `%1`.diario");
    EXPECT_EQ(QStringLiteral("0"), Texto("SELECT COUNT(*) FROM `%1`.sql_sync"));

    QSqlQuery q(outra);
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO `%1`.diario (id, codigo) VALUES (2, 'B')").arg(schema)));
    EXPECT_EQ(QStringLiteral("1"), Texto("SELECT COUNT(*) FROM `%1`.sql_sync"));

    Exec("SET @exec_trigger = NULL");
    Exec("DELETE FROM `%1`.diario");
    EXPECT_EQ(QStringLiteral("2"), Texto("SELECT COUNT(*) FROM `%1`.sql_sync"));
    outra.close();
}

TEST_F(UDefGrupoSistemaTest, ASuspendedDataFixGivesBackTheStateItFound)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *antes;
        const char *depois;
    };
    const Case cases[] = {{"NULL", "NULL"}, {"0", "0"}};
    for (const Case &c : cases) {
        Exec(QStringLiteral("SET @exec_trigger = ") + c.antes);
        Exec(SQLSuspenderTriggers().join('\n'));
        EXPECT_EQ(QStringLiteral("0"), Texto("SELECT @exec_trigger"));
        Exec(SQLRestaurarTriggers().join('\n'));
        EXPECT_EQ(QString::fromUtf8(c.depois), Texto("SELECT COALESCE(@exec_trigger, 'NULL')"));
    }
    // Neither is journalled: both carry the text the driver leaves out of the journal.
    EXPECT_TRUE(SQLSuspenderTriggers().join('\n').contains("SET @exec_trigger"));
    EXPECT_TRUE(SQLRestaurarTriggers().join('\n').contains("SET @exec_trigger"));
}

TEST_F(UDefGrupoSistemaTest, TriggerLinesOfATableRunAfterTheJournal)
{
    REQUIRE_TEST_DB();
    // Lines of their own block, so they may declare; the stock tables hand theirs over this way.
    const TSQL linhas{
        .Insert = {"    DECLARE _n INT DEFAULT NEW.id * 10;", "    INSERT INTO eco (n) VALUES (_n);"},
        .Delete = {"    INSERT INTO eco (n) VALUES (-OLD.id);"},
    };
    auto db = Sistema(true);
    db->AddTabela(TTabela{.Nome = "eco", .Versao = 1, .Campos = {{"n", tpInteger, 0, 0, NaoNulo, Signed, "", PK}}});
    DefDiarioTeste(*db, &linhas, {});
    Migrar(*db);
    Exec("DELETE FROM `%1`.sql_sync");

    Exec("INSERT INTO `%1`.diario (id, codigo) VALUES (4, 'A')");
    Exec("UPDATE `%1`.diario SET texto = 'x'");
    Exec("DELETE FROM `%1`.diario");
    EXPECT_EQ(QStringList({"40", "-4"}), Linhas("SELECT n FROM `%1`.eco ORDER BY n DESC"));
    EXPECT_EQ(QStringLiteral("0"), Texto("SELECT COUNT(*) FROM `%1`.sql_sync")); // no event journalled
    EXPECT_EQ(QStringLiteral("diario_after_insert_tr,diario_after_update_tr,diario_before_delete_tr"),
              Texto("SELECT GROUP_CONCAT(TRIGGER_NAME ORDER BY TRIGGER_NAME) FROM information_schema.TRIGGERS "
                    "WHERE TRIGGER_SCHEMA = '%1' AND EVENT_OBJECT_TABLE = 'diario'"));
}

TEST_F(UDefGrupoSistemaTest, OnlyJournalledTablesGetTriggersAndASecondRunKeepsThem)
{
    REQUIRE_TEST_DB();
    auto db = Sistema(true);
    Migrar(*db);
    EXPECT_EQ(QStringLiteral("acesso_operadores,configuracoes"),
              Texto("SELECT GROUP_CONCAT(DISTINCT EVENT_OBJECT_TABLE ORDER BY EVENT_OBJECT_TABLE) "
                    "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '%1' AND TRIGGER_NAME NOT LIKE "
                    "'%\\_before\\_insert\\_tr'")); // the key triggers are every keyed table's
    GravarVersoes(*db);
    Migrar(*Sistema(true));
    EXPECT_EQ(QStringList(), executados);

    auto sem = Sistema(false);
    for (const TTabela &t : sem->Tabelas()) {
        for (const TExtras &e : t.Extras) {
            EXPECT_FALSE(e.Nome.startsWith("Triggers da tabela")) << t.Nome.toStdString();
        }
    }
}

TEST_F(UDefGrupoSistemaTest, ATableWithoutColumnsCannotHaveTriggers)
{
    EXPECT_THROW(CriarExtraTriggers(TTabela{.Nome = "vazia", .Versao = 1}, 1, TSincronizacao::Todos(), nullptr),
                 Exception);
}

TEST_F(UDefGrupoSistemaTest, ANarrowJournalIsWidenedWithItsRows)
{
    REQUIRE_TEST_DB();
    const char *formas[] = {"VARCHAR(9000) CHARACTER SET utf8 NOT NULL", "VARCHAR(20000) CHARACTER SET utf8",
                            "TEXT CHARACTER SET utf8"};
    for (const char *forma : formas) {
        Exec("DROP DATABASE IF EXISTS `%1`");
        Exec("CREATE DATABASE `%1` CHARACTER SET utf8");
        Exec(QStringLiteral("CREATE TABLE `%1`.sql_sync (idSqlSync BIGINT UNSIGNED NOT NULL AUTO_INCREMENT, "
                            "ordem INT UNSIGNED NOT NULL, alterado TIMESTAMP, tabela VARCHAR(100) NOT NULL, "
                            "transacao INT UNSIGNED NOT NULL, versao INT UNSIGNED NOT NULL, `sql` ") +
             forma + QStringLiteral(", PRIMARY KEY (idSqlSync))"));
        Exec("INSERT INTO `%1`.sql_sync (ordem, tabela, transacao, versao, `sql`) VALUES "
             "(1, 'marcas', 0, 180, '{\"idMarca\" : 5}'), (0, 'base', 4, 180, 'ALTER TABLE x')");

        Migrar(*Sistema());
        EXPECT_EQ(QStringLiteral("mediumtext utf8mb4"),
                  Texto("SELECT CONCAT(DATA_TYPE, ' ', CHARACTER_SET_NAME) FROM information_schema.COLUMNS "
                        "WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'sql_sync' AND COLUMN_NAME = 'sql'"))
            << forma;
        EXPECT_EQ(QStringList({"1|marcas|0|180|{\"idMarca\" : 5}", "0|base|4|180|ALTER TABLE x"}),
                  Linhas("SELECT ordem, tabela, transacao, versao, `sql` FROM `%1`.sql_sync ORDER BY idSqlSync"));
        Exec("INSERT INTO `%1`.sql_sync (ordem, tabela, transacao, versao, `sql`) VALUES (1, 'x', 0, 1, 'Cão 🐶')");
        EXPECT_EQ(QStringLiteral("Cão 🐶"), Texto("SELECT `sql` FROM `%1`.sql_sync WHERE tabela = 'x'"));

        Migrar(*Sistema());
        EXPECT_EQ(QStringList(), executados) << forma;
    }
}

TEST_F(UDefGrupoSistemaTest, ALogKeyedByUserGetsAKeyOfItsOwnAndKeepsItsRows)
{
    REQUIRE_TEST_DB();
    Exec("CREATE DATABASE `%1` CHARACTER SET utf8");
    Exec("CREATE TABLE `%1`.logs (APPLICATIONID VARCHAR(250) NOT NULL, IDUSER INT UNSIGNED NOT NULL, "
         "MSG VARCHAR(250), DATA VARCHAR(14), NIVEL INT, PRIMARY KEY (APPLICATIONID, IDUSER))");
    Exec("INSERT INTO `%1`.logs VALUES ('KELMORA', 1, 'Login', '20240101120000', 0), "
         "('KELMORA', 2, 'Login', '20240101120500', 0)");

    Migrar(*Sistema());
    EXPECT_EQ(QStringLiteral("idLog"), Texto("SELECT GROUP_CONCAT(COLUMN_NAME) FROM information_schema.STATISTICS "
                                             "WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = 'logs' "
                                             "AND INDEX_NAME = 'PRIMARY'"));
    Exec("INSERT INTO `%1`.logs (APPLICATIONID, IDUSER, MSG, DATA, NIVEL) VALUES "
         "('KELMORA', 1, 'Logout', '20240101130000', 0), ('KELMORA', 1, 'Login', '20240101140000', 0)");
    EXPECT_EQ(QStringList({"1|KELMORA|1|Login", "2|KELMORA|2|Login", "3|KELMORA|1|Logout", "4|KELMORA|1|Login"}),
              Linhas("SELECT idLog, APPLICATIONID, IDUSER, MSG FROM `%1`.logs ORDER BY idLog"));

    Migrar(*Sistema());
    EXPECT_EQ(QStringList(), executados);
}

} // namespace

} // namespace Teste_UDefGrupoSistema
