// The dataset layer against the real server: SQL lines, posting, money, transactions,
// master-detail and events (the grid model in a view: ui/UDataSetModel_test.cpp).
#include "ConexaoTeste.h"
#include "DataSetTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UMensagens.h"

#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace Teste_UDataSet {

using namespace DataSetTeste;

TEST_F(DataSetTest, ConnectionSessionSettings)
{
    REQUIRE_TEST_DB();
    QSqlQuery q(conexao->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT @@autocommit, @@tx_isolation, @@character_set_client, @@sql_mode")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("READ-COMMITTED"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("utf8mb4"));
    EXPECT_EQ(q.value(3).toString(), TConexao::SqlMode());
    ASSERT_TRUE(q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Compression'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("ON"));
}

TEST_F(DataSetTest, AfterConnectRunsOnConnectButNotOnReconnect)
{
    REQUIRE_TEST_DB();
    auto c = MakeTestConexao();
    int calls = 0;
    c->AfterConnect = [&calls](TConexao &) { ++calls; };
    EXPECT_FALSE(c->Ping()); // never opened
    EXPECT_FALSE(c->Reconnect());
    c->Connect();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(c->Ping());

    QSqlQuery q(c->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next());
    const qlonglong id = q.value(0).toLongLong();
    TestDb::Exec(QStringLiteral("KILL %1").arg(id));
    EXPECT_FALSE(c->Ping());
    EXPECT_TRUE(c->Reconnect());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(c->Ping());
    QSqlQuery q2(c->Db());
    ASSERT_TRUE(q2.exec(QStringLiteral("SELECT @@autocommit, @@sql_mode")) && q2.next());
    EXPECT_EQ(q2.value(0).toInt(), 0);
    EXPECT_EQ(q2.value(1).toString(), TConexao::SqlMode());

    // A connection put down on purpose is not brought back by the keep-alive.
    c->Disconnect();
    EXPECT_FALSE(c->Reconnect());
    EXPECT_FALSE(c->Connected());
}

TEST_F(DataSetTest, AddSQLConditionPutsOneFilterOnLineFive)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        QString fixed;
        QStringList conditions;
        QString line5;
        int rows;
    };
    const Case cases[] = {
        {QString(), {QStringLiteral("ativo = 'S'")}, QStringLiteral("WHERE ativo = 'S'"), 2},
        {QStringLiteral("WHERE codBanco > 1"), {QStringLiteral("ativo = 'S'")}, QStringLiteral("AND ativo = 'S'"), 1},
        {QString(),
         {QStringLiteral("codBanco = 1"), QStringLiteral("codBanco > 1")},
         QStringLiteral("WHERE codBanco > 1"),
         2},
    };
    for (const Case &c : cases) {
        TDataSet q(conexao.get());
        q.SetSQL(BancosLines(c.fixed));
        q.Open();
        for (const QString &cond : c.conditions) {
            EXPECT_TRUE(AddSQLCondition(q, cond));
        }
        EXPECT_EQ(q.SQL().size(), 8);
        EXPECT_EQ(q.SQL()[4], c.fixed);
        EXPECT_EQ(q.SQL()[5], c.line5);
        EXPECT_TRUE(q.Active());
        EXPECT_EQ(q.RecordCount(), c.rows) << c.line5.toStdString();
    }
}

// A dataset opened with the constant-false condition only to insert rows asks the server for its
// columns once; any other condition, or a union, is asked every time.
TEST_F(DataSetTest, AnOpenWithoutRowsReadsItsColumnsOnce)
{
    REQUIRE_TEST_DB();
    auto selects = [this] { return StatusDaSessao(*conexao, "Com_select"); };
    struct Case
    {
        QString fixed;
        QString condition;
        QString order;
        int selects; // for three opens after the first
        bool rows;
    };
    const QString ordem = QStringLiteral("ORDER BY codBanco");
    const Case cases[] = {
        {QString(), QStringLiteral("(1=2)"), ordem, 0, false},
        {QString(), QStringLiteral("ativo = 'S'"), ordem, 3, true},
        {QStringLiteral("WHERE codBanco > 1 OR codBanco = 1"), QStringLiteral("(1=2)"), ordem, 3, true},
        {QString(), QStringLiteral("(1=2)"), QStringLiteral("UNION ALL SELECT * FROM bancos"), 3, true},
    };
    for (const Case &c : cases) {
        TDataSet q(conexao.get());
        q.SetSQL(BancosLines(c.fixed, c.order));
        ASSERT_TRUE(AddSQLCondition(q, c.condition));
        const int antes = selects();
        for (int i = 0; i < 3; ++i) {
            SQLRemoveWhere(q, false);
            ASSERT_TRUE(AddSQLCondition(q, c.condition));
        }
        EXPECT_EQ(selects() - antes, c.selects) << c.condition.toStdString() << " " << c.order.toStdString();
        EXPECT_NE(q.FieldByName(QStringLiteral("codBanco")), nullptr);
        EXPECT_EQ(q.RecordCount() > 0, c.rows) << c.condition.toStdString() << " " << c.order.toStdString();
    }
    // The columns stand after an open without a query: a row is inserted through them.
    TDataSet q(conexao.get());
    q.SetSQL(BancosLines());
    ASSERT_TRUE(AddSQLCondition(q, QStringLiteral("(1=2)")));
    SQLRemoveWhere(q, false);
    ASSERT_TRUE(AddSQLCondition(q, QStringLiteral("(1=2)")));
    EXPECT_EQ(q.RecordCount(), 0);
    q.Append();
    q.FieldByName(QStringLiteral("codBanco"))->SetAsInteger(77);
    q.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Sem consulta"));
    q.Post();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT COUNT(*) FROM bancos WHERE codBanco = 77")).toInt(), 0);
    conexao->Commit();
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT nome FROM bancos WHERE codBanco = 77")).toString(),
              QStringLiteral("Sem consulta"));
}

TEST_F(DataSetTest, AddSQLConditionThatFailsRestoresTextAndSaysSo)
{
    REQUIRE_TEST_DB();
    ScriptedPresenter &p = ScriptedPresenter::Install();
    TDataSet q(conexao.get());
    q.SetSQL(BancosLines());
    q.Open();
    ASSERT_TRUE(AddSQLCondition(q, QStringLiteral("ativo = 'N'")));
    const QStringList filtered = q.SQL();
    EXPECT_FALSE(AddSQLCondition(q, QStringLiteral("coluna_que_nao_existe = 1")));
    EXPECT_EQ(q.SQL(), filtered);
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.RecordCount(), 1);
    ASSERT_EQ(p.shown.size(), 1);
    EXPECT_TRUE(p.lastText().startsWith(QStringLiteral("AddSQLCondition\rSQL Error: Unknown column")));
}

TEST_F(DataSetTest, ChosenOrderDisablesDefaultAndRemovalRestoresIt)
{
    REQUIRE_TEST_DB();
    TDataSet q(conexao.get());
    const QStringList designed = BancosLines();
    q.SetSQL(designed);
    q.Open();
    SetSQLOrder(q, QStringLiteral("nome"));
    EXPECT_EQ(q.SQL()[6], QStringLiteral("/*ORDER BY codBanco*/"));
    EXPECT_EQ(q.SQL()[7], QStringLiteral("ORDER BY nome"));
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("Alfa"));
    SetSQLOrder(q, QStringLiteral("nome DESC")); // a wrapped default stays as it is
    EXPECT_EQ(q.SQL()[6], QStringLiteral("/*ORDER BY codBanco*/"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("Zeta"));

    SQLRemoveOrder(q);
    EXPECT_EQ(q.SQL(), designed);
    EXPECT_FALSE(q.Active());

    ASSERT_TRUE(AddSQLCondition(q, QStringLiteral("codBanco > 1")));
    SetSQLOrder(q, QStringLiteral("nome"));
    SQLReset(q);
    EXPECT_EQ(q.SQL(), designed);
    EXPECT_FALSE(q.Active());

    // An empty default order line stays empty.
    TDataSet s(conexao.get());
    s.SetSQL(BancosLines(QString(), QString()));
    SetSQLOrder(s, QStringLiteral("nome"));
    EXPECT_EQ(s.SQL()[6], QString());
    SQLRemoveOrder(s);
    EXPECT_EQ(s.SQL(), BancosLines(QString(), QString()));
}

TEST_F(DataSetTest, SQLLineHelpersRaiseOnShortTexts)
{
    REQUIRE_TEST_DB();
    TDataSet q(conexao.get());
    q.SetSQL(QStringLiteral("SELECT * FROM bancos"));
    try {
        SQLRemoveWhere(q);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("SQLRemoveWhere\r")));
    }
    try {
        SQLRemoveOrder(q);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("SQLRemoveOrder\r")));
    }
}

TEST_F(DataSetTest, CursorAndFields)
{
    REQUIRE_TEST_DB();
    TDataSet q(conexao.get());
    q.SetSQL(BancosLines());
    q.Open();
    EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_TRUE(q.Bof());
    QStringList names;
    for (q.First(); !q.Eof(); q.Next()) {
        names << q.FieldByName(QStringLiteral("NOME"))->AsString();
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Zeta"), QStringLiteral("Alfa"), QStringLiteral("Meio")}));
    q.Last();
    EXPECT_EQ(q.RecNo(), 3);
    q.Prior();
    EXPECT_EQ(q.FieldByName(QStringLiteral("codBanco"))->AsInteger(), 2);
    EXPECT_FALSE(q.FieldByName(QStringLiteral("ativo"))->AsBoolean());
    const TField *nome = q.FieldByName(QStringLiteral("nome"));
    EXPECT_EQ(nome->Size, 40);
    EXPECT_TRUE(nome->Required);
    EXPECT_FALSE(q.FieldByName(QStringLiteral("ativo"))->Required); // has a default
    EXPECT_EQ(q.FindField(QStringLiteral("naoexiste")), nullptr);
    EXPECT_THROW(q.FieldByName(QStringLiteral("naoexiste")), Exception);
    EXPECT_THROW(nome->DataSet()->FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("x")), Exception);

    q.SetSQL(QStringLiteral("SELECT * FROM bancos WHERE codBanco < 0"));
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Eof() && q.Bof());
    EXPECT_TRUE(q.FieldByName(QStringLiteral("nome"))->IsNull());
}

// A long report reads forward: every row once, in order, with what the buffered open gives,
// while the same connection runs other statements; going back or editing raises.
TEST_F(DataSetTest, AUniDirectionalOpenGivesEveryRowOnceAndOnlyGoesForward)
{
    REQUIRE_TEST_DB();
    const auto linhas = [](TDataSet &ds) {
        QStringList l;
        for (int i = 0; i < ds.FieldCount(); ++i) {
            l << ds.Fields(i)->AsString();
        }
        return l.join(QLatin1Char('|'));
    };
    TDataSet todos(conexao.get());
    todos.SetSQL(BancosLines());
    todos.Open();
    QStringList esperado;
    for (todos.First(); !todos.Eof(); todos.Next()) {
        esperado << linhas(todos);
    }

    TDataSet q(conexao.get());
    q.UniDirectional = true;
    q.SetSQL(BancosLines());
    q.AddField(QStringLiteral("rotulo"), TFieldKind::fkCalculated, TDBFieldType::ftString);
    q.OnCalcFields = [](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("rotulo"))
            ->SetAsString(QStringLiteral("#") + ds.FieldByName(QStringLiteral("codBanco"))->AsString());
    };
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_FALSE(q.IsEmpty());
    QStringList lidos;
    for (q.First(); !q.Eof(); q.Next()) {
        EXPECT_EQ(q.FieldByName(QStringLiteral("rotulo"))->AsString(),
                  QStringLiteral("#") + q.FieldByName(QStringLiteral("codBanco"))->AsString());
        QStringList l;
        for (int i = 0; i < q.FieldCount(); ++i) {
            if (q.Fields(i)->FieldKind() == TFieldKind::fkData) {
                l << q.Fields(i)->AsString();
            }
        }
        lidos << l.join(QLatin1Char('|'));
        // Another statement on the same connection between two rows.
        TDataSet outro(conexao.get());
        outro.SetSQL(QStringLiteral("SELECT COUNT(*) AS n FROM bancos"));
        outro.Open();
        EXPECT_EQ(outro.FieldByName(QStringLiteral("n"))->AsInteger(), 3);
    }
    EXPECT_EQ(lidos, esperado);
    // At the end the last row stays current.
    EXPECT_EQ(q.FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("Meio"));
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_THROW(q.First(), Exception);
    EXPECT_THROW(q.Prior(), Exception);
    EXPECT_THROW(q.Last(), Exception);
    EXPECT_THROW(q.SetRecNo(1), Exception);
    EXPECT_THROW(q.Refresh(), Exception);
    EXPECT_THROW(q.Edit(), Exception);
    EXPECT_THROW(q.Append(), Exception);
    EXPECT_THROW(q.Delete(), Exception);

    // Opened again it starts over; a statement without rows is empty at once.
    q.Close();
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("Zeta"));
    q.Close();
    q.SetSQL(QStringLiteral("SELECT * FROM bancos WHERE codBanco < 0"));
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecordCount(), 0);
}

TEST_F(DataSetTest, InsertEditDeleteRoundTripWithoutUpdateObject)
{
    REQUIRE_TEST_DB();
    TDataSet q(conexao.get());
    q.SetSQL(QStringList{QStringLiteral("SELECT b.*, 'x' AS extra"), QString(), QStringLiteral("FROM bancos AS b"),
                         QString(), QString(), QString(), QStringLiteral("ORDER BY codBanco"), QString()});
    q.Open();
    q.Append();
    EXPECT_EQ(q.State(), TDataSetState::dsInsert);
    q.FieldByName(QStringLiteral("codBanco"))->SetAsInteger(10);
    q.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Banco d'Água \\ Sul"));
    q.Post();
    EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(q.RecordCount(), 4);
    conexao->Commit();
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT nome FROM bancos WHERE codBanco = 10")).toString(),
              QStringLiteral("Banco d'Água \\ Sul"));
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT ativo FROM bancos WHERE codBanco = 10")).toString(),
              QStringLiteral("S"));

    q.Edit();
    q.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Novo"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("nome"))->OldValue().toString(), QStringLiteral("Banco d'Água \\ Sul"));
    q.Post();
    q.Edit(); // a post that changes nothing still finds its row
    q.Post();
    conexao->Commit();
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT nome FROM bancos WHERE codBanco = 10")).toString(),
              QStringLiteral("Novo"));

    q.Delete();
    EXPECT_EQ(q.RecordCount(), 3);
    conexao->Commit();
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT COUNT(*) FROM bancos WHERE codBanco = 10")).toInt(), 0);
}

// A copied text goes into its column whole or not at all: one of the column's 40 characters
// (accented letters count as one each) is set as it is; one longer is refused naming the column,
// and the row keeps what it had.
TEST_F(DataSetTest, AWholeTextIsSetAndALongerOneRefusedNamingItsColumn)
{
    REQUIRE_TEST_DB();
    TDataSet q(conexao.get());
    q.SetSQL(DataSetTeste::BancosLines());
    q.Open();
    q.Append();
    q.FieldByName(QStringLiteral("codBanco"))->SetAsInteger(11);
    TField &nome = *q.FieldByName(QStringLiteral("nome"));
    ASSERT_EQ(nome.Size, 40);
    const QString cabe = QStringLiteral("COOPERATIVA DE CRÉDITO DOS AÇOUGUES D'ÁV");
    ASSERT_EQ(cabe.size(), 40);
    SetTextoInteiro(nome, cabe, QStringLiteral("Cadastro"));
    EXPECT_EQ(nome.AsString(), cabe);
    try {
        SetTextoInteiro(nome, cabe + QLatin1Char('I'), QStringLiteral("Cadastro"));
        ADD_FAILURE() << "a text of 41 characters was taken";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Cadastro: o texto de \"nome\" tem 41 caracteres; o máximo é 40.\rNada foi gravado."));
    }
    EXPECT_EQ(nome.AsString(), cabe);
    q.Post();
    conexao->Commit();
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT nome FROM bancos WHERE codBanco = 11")).toString(), cabe);
}

TEST_F(DataSetTest, UpdateObjectTakesOldAndNewValues)
{
    REQUIRE_TEST_DB();
    TDataSet q(conexao.get());
    q.SetSQL(BancosLines());
    auto upd = std::make_shared<TUpdateSQL>();
    upd->DeleteSQL = {QStringLiteral("DELETE FROM bancos"), QStringLiteral("WHERE"),
                      QStringLiteral("  codBanco = :old_codBanco")};
    upd->InsertSQL = {QStringLiteral("INSERT INTO bancos ("),
                      QStringLiteral("  codBanco,"),
                      QStringLiteral("  nome"),
                      QStringLiteral(") VALUES ("),
                      QStringLiteral("  :new_codBanco,"),
                      QStringLiteral("  :new_nome"),
                      QStringLiteral(")")};
    upd->ModifySQL = {
        QStringLiteral("UPDATE bancos"),      QStringLiteral("SET"),   QStringLiteral("  codBanco = :new_codBanco,"),
        QStringLiteral("  nome = :new_nome"), QStringLiteral("WHERE"), QStringLiteral("  codBanco = :old_codBanco")};
    q.SetUpdateObject(upd);
    q.Open();
    q.Edit(); // the key itself changes: the old value finds the row
    q.FieldByName(QStringLiteral("codBanco"))->SetAsInteger(100);
    q.Post();
    q.Append();
    q.FieldByName(QStringLiteral("codBanco"))->SetAsInteger(200);
    q.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Duzentos"));
    q.Post();
    conexao->Commit();
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT GROUP_CONCAT(codBanco ORDER BY codBanco) FROM bancos")).toString(),
              QStringLiteral("2,3,100,200"));
    q.First();
    q.Delete();
    conexao->Commit();
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT COUNT(*) FROM bancos WHERE codBanco = 100")).toInt(), 0);
}

TEST_F(DataSetTest, RowGoneFromTheDatabaseIsAnError)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        bool withUpdateObject;
        bool deleting;
    };
    const Case cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case &c : cases) {
        SetUp();
        TDataSet q(conexao.get());
        q.SetSQL(BancosLines());
        if (c.withUpdateObject) {
            auto upd = std::make_shared<TUpdateSQL>();
            upd->DeleteSQL = {QStringLiteral("DELETE FROM bancos WHERE codBanco = :old_codBanco")};
            upd->ModifySQL = {QStringLiteral("UPDATE bancos SET nome = :new_nome WHERE codBanco = :old_codBanco")};
            q.SetUpdateObject(upd);
        }
        q.Open();
        conexao->Commit();
        TestDb::Exec(QStringLiteral("DELETE FROM bancos WHERE codBanco = 1"));
        if (c.deleting) {
            EXPECT_THROW(q.Delete(), Exception);
            EXPECT_EQ(q.RecordCount(), 3);
        } else {
            q.Edit();
            q.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Outro"));
            EXPECT_THROW(q.Post(), Exception);
            EXPECT_EQ(q.State(), TDataSetState::dsEdit);
            q.Cancel();
        }
        conexao->Rollback();
    }
}

TEST_F(DataSetTest, DecimalColumnsAreExact)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("CREATE TABLE valores (id INT PRIMARY KEY, valor DECIMAL(18,4), qtde DOUBLE)"));
    TestDb::Exec(QStringLiteral("INSERT INTO valores VALUES (1, 12345678901234.5678, 1.5), (2, -0.0001, NULL), "
                                "(3, NULL, NULL), (4, 0.1, 0.25)"));
    struct Case
    {
        int id;
        bool isNull;
        qint64 raw;
    };
    const Case cases[] = {{1, false, 123456789012345678LL}, {2, false, -1}, {3, true, 0}, {4, false, 1000}};
    TDataSet q(conexao.get());
    q.SetSQL(QStringLiteral("SELECT * FROM valores ORDER BY id"));
    q.Open();
    const TField *valor = q.FieldByName(QStringLiteral("valor"));
    EXPECT_EQ(valor->DataType(), TDBFieldType::ftBCD);
    EXPECT_EQ(valor->Precision, 4);
    EXPECT_EQ(q.FieldByName(QStringLiteral("qtde"))->DataType(), TDBFieldType::ftFloat);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->AsInteger(), c.id);
        EXPECT_EQ(valor->IsNull(), c.isNull);
        EXPECT_EQ(valor->AsCurrency().raw(), c.raw);
        q.Next();
    }
    q.First();
    EXPECT_EQ(valor->DisplayText(),
              QStringLiteral("12345678901234") + QLocale().decimalPoint() + QStringLiteral("5678"));
    q.Edit();
    q.FieldByName(QStringLiteral("valor"))->SetAsCurrency(Currency::fromRaw(987654321098765432LL));
    q.Post();
    conexao->Commit();
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT CAST(valor AS CHAR) FROM valores WHERE id = 1")).toString(),
              QStringLiteral("98765432109876.5432"));
}

TEST_F(DataSetTest, RollbackLeavesNothing)
{
    REQUIRE_TEST_DB();
    TDataSet q(conexao.get());
    q.SetSQL(BancosLines());
    q.Open();
    q.Append();
    q.FieldByName(QStringLiteral("codBanco"))->SetAsInteger(50);
    q.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Temporário"));
    q.Post();
    // Not committed: the other connection does not see it yet.
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT COUNT(*) FROM bancos WHERE codBanco = 50")).toInt(), 0);
    conexao->Rollback();
    q.Refresh();
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT COUNT(*) FROM bancos")).toInt(), 3);
}

TEST_F(DataSetTest, MasterDetailFollowsTheMastersRow)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("CREATE TABLE agencias (idAgencia INT PRIMARY KEY, codBanco INT, nome VARCHAR(20))"));
    TestDb::Exec(QStringLiteral("INSERT INTO agencias VALUES (1, 1, 'A1'), (2, 1, 'A2'), (3, 2, 'B1')"));
    TDataSet master(conexao.get());
    master.SetSQL(BancosLines());
    TDataSet detail(conexao.get());
    detail.SetSQL(QStringList{QStringLiteral("SELECT *"), QString(), QStringLiteral("FROM agencias"), QString(),
                              QStringLiteral("WHERE codBanco= :codBanco"), QString(),
                              QStringLiteral("ORDER BY idAgencia"), QString()});
    detail.SetMasterSource(&master);
    master.Open();
    detail.Open();
    EXPECT_EQ(detail.RecordCount(), 2);
    master.Next();
    EXPECT_EQ(detail.RecordCount(), 1);
    EXPECT_EQ(detail.FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("B1"));
    master.Next();
    EXPECT_TRUE(detail.IsEmpty());
    master.Append(); // no key yet: no detail rows
    EXPECT_TRUE(detail.IsEmpty());
    master.Cancel();
    master.First();
    EXPECT_EQ(detail.RecordCount(), 2);
}

TEST_F(DataSetTest, JoinedColumnsAreNeverRequired)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("CREATE TABLE filiais (idFilial INT PRIMARY KEY, codBanco INT, nome VARCHAR(20) NOT NULL)"));
    TestDb::Exec(QStringLiteral("INSERT INTO filiais VALUES (1, 1, 'A1')"));
    TDataSet q(conexao.get());
    q.SetSQL(QStringList{QStringLiteral("SELECT a.*, b.nome AS nomeBanco, CONCAT_WS(' / ', b.nome, a.nome) AS rotulo"),
                         QString(), QStringLiteral("FROM filiais a JOIN bancos b ON b.codBanco = a.codBanco"),
                         QString(), QString(), QString(), QString(), QString()});
    q.Open();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("nome"))->Required); // the table's own NOT NULL column
    EXPECT_FALSE(q.FieldByName(QStringLiteral("nomeBanco"))->Required);
    EXPECT_FALSE(q.FieldByName(QStringLiteral("rotulo"))->Required);
    // A new row posts with the joined columns empty.
    q.Append();
    q.FieldByName(QStringLiteral("idFilial"))->SetAsInteger(2);
    q.FieldByName(QStringLiteral("codBanco"))->SetAsInteger(1);
    q.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("A2"));
    EXPECT_TRUE(ValidateAndPost(q));
    EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
    QSqlQuery n(conexao->Db());
    ASSERT_TRUE(n.exec(QStringLiteral("SELECT COUNT(*) FROM filiais")) && n.next());
    EXPECT_EQ(n.value(0).toInt(), 2);
}

TEST_F(DataSetTest, EventsAndCalculatedFields)
{
    REQUIRE_TEST_DB();
    TDataSet q(conexao.get());
    q.SetSQL(BancosLines());
    TField *rotulo = q.AddField(QStringLiteral("rotulo"), TFieldKind::fkCalculated, TDBFieldType::ftString);
    q.OnCalcFields = [](TDataSet &ds) {
        ds.FieldByName(QStringLiteral("rotulo"))
            ->SetAsString(ds.FieldByName(QStringLiteral("codBanco"))->AsString() + QStringLiteral("-") +
                          ds.FieldByName(QStringLiteral("nome"))->AsString());
    };
    QStringList log;
    q.OnNewRecord = [&log](TDataSet &ds) {
        log << QStringLiteral("new");
        ds.FieldByName(QStringLiteral("ativo"))->SetAsBoolean(false);
    };
    q.BeforePost = [&log](TDataSet &ds) {
        log << QStringLiteral("before");
        if (ds.FieldByName(QStringLiteral("nome"))->AsString() == QLatin1String("PROIBIDO")) {
            throw Exception(QStringLiteral("recusado"));
        }
    };
    q.AfterPost = [&log](TDataSet &) { log << QStringLiteral("after"); };
    int scrolls = 0;
    q.AfterScroll = [&scrolls](TDataSet &) { ++scrolls; };
    q.Open();
    EXPECT_EQ(rotulo->AsString(), QStringLiteral("1-Zeta"));
    q.Next();
    EXPECT_EQ(rotulo->AsString(), QStringLiteral("2-Alfa"));
    EXPECT_EQ(scrolls, 2);

    q.Append();
    q.FieldByName(QStringLiteral("codBanco"))->SetAsInteger(7);
    q.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("PROIBIDO"));
    EXPECT_EQ(rotulo->AsString(), QStringLiteral("7-PROIBIDO"));
    EXPECT_THROW(q.Post(), Exception);
    EXPECT_EQ(q.State(), TDataSetState::dsInsert);
    q.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Sete"));
    q.Post();
    EXPECT_EQ(log, (QStringList{QStringLiteral("new"), QStringLiteral("before"), QStringLiteral("before"),
                                QStringLiteral("after")}));
    EXPECT_FALSE(q.FieldByName(QStringLiteral("ativo"))->AsBoolean());
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT COUNT(*) FROM bancos WHERE codBanco = 7")).toInt(), 0);
}

TEST_F(DataSetTest, PostErrorHandlerCanRetry)
{
    REQUIRE_TEST_DB();
    TDataSet q(conexao.get());
    q.SetSQL(BancosLines());
    int calls = 0;
    q.OnPostError = [&calls](TDataSet &ds, QString &message, TDataAction &action) {
        ++calls;
        if (message.contains(QLatin1String("SQL Error: Duplicate entry "))) {
            ds.FieldByName(QStringLiteral("codBanco"))
                ->SetAsInteger(ds.FieldByName(QStringLiteral("codBanco"))->AsInteger() + 1);
            action = TDataAction::daRetry;
        }
    };
    q.Open();
    q.Append();
    q.FieldByName(QStringLiteral("codBanco"))->SetAsInteger(1);
    q.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Repetido"));
    q.Post();
    EXPECT_EQ(calls, 3); // 1, 2 and 3 are taken
    EXPECT_EQ(q.FieldByName(QStringLiteral("codBanco"))->AsInteger(), 4);
}

// The posting statements are prepared once per connection on the server, for every dataset that
// posts the same text, and run again with the next row's values, one exchange a post (never a
// reset); they survive a reconnection, and a failed run is still an error.
TEST_F(DataSetTest, PostingStatementsArePreparedOnceAndSurviveAReconnect)
{
    REQUIRE_TEST_DB();
    struct Contagem
    {
        int prepares, resets, executes;
    };
    auto prepares = [this] {
        return Contagem{StatusDaSessao(*conexao, "Com_stmt_prepare"), StatusDaSessao(*conexao, "Com_stmt_reset"),
                        StatusDaSessao(*conexao, "Com_stmt_execute")};
    };
    auto comandos = [this] { return StatusDaSessao(*conexao, "Com_insert") + StatusDaSessao(*conexao, "Com_update"); };
    TDataSet q(conexao.get());
    q.SetSQL(BancosLines());
    auto upd = std::make_shared<TUpdateSQL>();
    upd->InsertSQL = {QStringLiteral("INSERT INTO bancos (codBanco, nome) VALUES (:new_codBanco, :new_nome)")};
    upd->ModifySQL = {QStringLiteral("UPDATE bancos SET nome = :new_nome WHERE codBanco = :old_codBanco")};
    q.SetUpdateObject(upd);
    q.Open();
    TDataSet outro(conexao.get());
    outro.SetSQL(BancosLines());
    outro.SetUpdateObject(upd);
    outro.Open();
    const Contagem antes = prepares();
    const int comandosAntes = comandos();
    auto inserir = [&q](int codigo, const QString &nome) {
        q.Append();
        q.FieldByName(QStringLiteral("codBanco"))->SetAsInteger(codigo);
        q.FieldByName(QStringLiteral("nome"))->SetAsString(nome);
        q.Post();
    };
    for (int codigo = 10; codigo < 15; ++codigo) {
        inserir(codigo, QStringLiteral("Banco %1").arg(codigo));
    }
    q.Edit();
    q.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Alterado"));
    q.Post();
    // Another dataset posting the same text uses the connection's statement.
    outro.Append();
    outro.FieldByName(QStringLiteral("codBanco"))->SetAsInteger(20);
    outro.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("Outro"));
    outro.Post();
    const Contagem depois = prepares();
    EXPECT_EQ(depois.prepares - antes.prepares, 2); // the insert and the update
    EXPECT_EQ(depois.resets - antes.resets, 0);
    EXPECT_EQ(depois.executes - antes.executes, 7);
    EXPECT_EQ(comandos() - comandosAntes, 7); // six inserts, one update

    // A duplicate key fails as before and leaves the statement usable.
    EXPECT_THROW(inserir(10, QStringLiteral("Repetido")), Exception);
    q.Cancel();
    inserir(15, QStringLiteral("Depois do erro"));

    // The session is killed: the connection comes back and the next post prepares afresh.
    conexao->Commit();
    QSqlQuery id(conexao->Db());
    ASSERT_TRUE(id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next());
    TestDb::Exec(QStringLiteral("KILL %1").arg(id.value(0).toLongLong()));
    EXPECT_FALSE(conexao->Ping());
    ASSERT_TRUE(conexao->Reconnect());
    inserir(16, QStringLiteral("Depois da reconexão"));
    conexao->Commit();
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT GROUP_CONCAT(codBanco ORDER BY codBanco) FROM bancos WHERE "
                                            "codBanco >= 10"))
                  .toString(),
              QStringLiteral("10,11,12,13,14,15,16,20"));
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT nome FROM bancos WHERE codBanco = 14")).toString(),
              QStringLiteral("Alterado"));
}

TEST(SQLNamedToPositional, SkipsQuotesAndComments)
{
    struct Case
    {
        QString sql;
        QString positional;
        QStringList names;
    };
    const Case cases[] = {
        {QStringLiteral("SELECT * FROM t WHERE a = :a AND b = :b_2 OR a = :a"),
         QStringLiteral("SELECT * FROM t WHERE a = ? AND b = ? OR a = ?"),
         {QStringLiteral("a"), QStringLiteral("b_2"), QStringLiteral("a")}},
        {QStringLiteral("SELECT ':x', \"it's :y\", `c:z` FROM t /* :w */ WHERE h = '10:30' AND q = :q"),
         QStringLiteral("SELECT ':x', \"it's :y\", `c:z` FROM t /* :w */ WHERE h = '10:30' AND q = ?"),
         {QStringLiteral("q")}},
        {QStringLiteral("SELECT 'a\\':b' , @v := 1, x::int"), QStringLiteral("SELECT 'a\\':b' , @v := 1, x::int"), {}},
    };
    for (const Case &c : cases) {
        QStringList names;
        EXPECT_EQ(SQLNamedToPositional(c.sql, &names), c.positional);
        EXPECT_EQ(names, c.names);
    }
}

// A statement kept prepared answers each run with its own values, follows a change of text, and
// survives a session the server dropped and a connection made again.
TEST_F(DataSetTest, PreparedStatementKeptBetweenRuns)
{
    REQUIRE_TEST_DB();
    const auto nomes = [](QSqlQuery &q) {
        QStringList r;
        while (q.next()) {
            r << q.value(0).toString();
        }
        return r;
    };
    const QString porChave = QStringLiteral("SELECT nome FROM bancos WHERE codBanco = :cod");
    TConsultaPreparada c;
    struct Case
    {
        QString sql;
        QVariantMap parametros;
        QStringList esperado;
    };
    const Case cases[] = {
        {porChave, {{QStringLiteral("cod"), 1}}, {QStringLiteral("Zeta")}},
        {porChave, {{QStringLiteral("cod"), 3}}, {QStringLiteral("Meio")}},
        {porChave, {{QStringLiteral("cod"), 9}}, {}},
        {QStringLiteral("SELECT nome FROM bancos WHERE ativo = :ativo AND codBanco >= :cod ORDER BY codBanco"),
         {{QStringLiteral("ativo"), QStringLiteral("S")}, {QStringLiteral("cod"), 1}},
         {QStringLiteral("Zeta"), QStringLiteral("Meio")}},
        {porChave, {{QStringLiteral("cod"), 2}}, {QStringLiteral("Alfa")}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.esperado.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(nomes(c.Executar(*conexao, k.sql, k.parametros)), k.esperado);
    }

    // The session is killed: its statements are gone, the next run prepares again.
    QSqlQuery id(conexao->Db());
    ASSERT_TRUE(id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next());
    TestDb::Exec(QStringLiteral("KILL %1").arg(id.value(0).toLongLong()));
    ASSERT_TRUE(conexao->Reconnect());
    EXPECT_EQ(nomes(c.Executar(*conexao, porChave, {{QStringLiteral("cod"), 1}})), QStringList{QStringLiteral("Zeta")});

    // Another connection: the statement is made on it.
    auto outra = MakeTestConexao();
    outra->Connect();
    EXPECT_EQ(nomes(c.Executar(*outra, porChave, {{QStringLiteral("cod"), 3}})), QStringList{QStringLiteral("Meio")});

    EXPECT_THROW(c.Executar(*outra, QStringLiteral("SELECT nada FROM bancos WHERE codBanco = :cod"), {}), Exception);
}

} // namespace Teste_UDataSet
