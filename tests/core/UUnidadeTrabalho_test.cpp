// Units of work on one shared connection against the real server: what each screen's unit
// commits, keeps or undoes, and what another workstation sees meanwhile.
#include "ConexaoTeste.h"
#include "DataSetTeste.h"
#include "TestDatabase.h"
#include "core/Exception.h"
#include "core/UUnidadeTrabalho.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace Teste_UUnidadeTrabalho {

class UnidadeTrabalhoTest : public ConexaoFixture
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ut_linhas (id INT PRIMARY KEY, dono VARCHAR(10))"));
        TestDb::Exec(QStringLiteral("DELETE FROM ut_linhas"));
    }
    void inserir(int id, const char *dono)
    {
        QSqlQuery q(conexao->Db());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO ut_linhas VALUES (%1, '%2')").arg(id).arg(QLatin1String(dono))));
    }
    // What this connection holds, committed or not, and what another workstation sees.
    int aqui(int id)
    {
        QSqlQuery q(conexao->Db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM ut_linhas WHERE id = %1").arg(id)));
        return q.next() ? q.value(0).toInt() : -1;
    }
    int gravada(int id)
    {
        return ScalarOnSecond(QStringLiteral("SELECT COUNT(*) FROM ut_linhas WHERE id = %1").arg(id)).toInt();
    }
    const int telaA = 0, telaB = 0;
};

TEST_F(UnidadeTrabalhoTest, TheOnlyUnitCommitsNestedOnesWaitForTheOutermost)
{
    REQUIRE_TEST_DB();
    {
        TUnidadeTrabalho fora(*conexao);
        inserir(1, "fora");
        {
            TUnidadeTrabalho dentro(*conexao);
            inserir(2, "dentro");
            EXPECT_NE(fora.Savepoint(), dentro.Savepoint());
            EXPECT_FALSE(dentro.Confirmar());
        }
        {
            TUnidadeTrabalho falha(*conexao);
            inserir(3, "falha");
            EXPECT_TRUE(falha.Desfazer());
        }
        EXPECT_EQ(gravada(1) + gravada(2), 0);
        EXPECT_EQ(aqui(3), 0);
        EXPECT_EQ(TUnidadeTrabalho::Abertas(*conexao), 1);
        EXPECT_TRUE(fora.Confirmar());
    }
    EXPECT_EQ(gravada(1), 1);
    EXPECT_EQ(gravada(2), 1);
    EXPECT_EQ(gravada(3), 0);
    EXPECT_FALSE(TUnidadeTrabalho::Pendente(*conexao));
    {
        TUnidadeTrabalho esquecida(*conexao);
        inserir(4, "esq");
    } // not confirmed: undone
    EXPECT_EQ(aqui(4), 0);
    // A step kept for its caller's commit is not committed even alone; the caller's commit stores it.
    {
        TUnidadeTrabalho passo(*conexao);
        inserir(5, "passo");
        passo.Manter();
    }
    EXPECT_EQ(aqui(5), 1);
    EXPECT_EQ(gravada(5), 0);
    EXPECT_TRUE(TUnidadeTrabalho::Pendente(*conexao));
    EXPECT_TRUE(TUnidadeTrabalho(*conexao).Confirmar());
    EXPECT_EQ(gravada(5), 1);
}

// Screen A holds pending work (its savepoint open) while screen B's unit ends one way or the other.
TEST_F(UnidadeTrabalhoTest, AnotherScreensUnitNeitherCommitsNorUndoesPendingWork)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        bool bConfirma;
    };
    const Case cases[] = {{"B commits", true}, {"B fails", false}};
    int id = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const int a = id++, b = id++;
        auto pendenteA = std::make_unique<TUnidadeTrabalho>(*conexao, &telaA);
        inserir(a, "A");
        {
            TUnidadeTrabalho::TDonoAtual rodando(&telaB);
            TUnidadeTrabalho ub(*conexao);
            inserir(b, "B");
            if (c.bConfirma) {
                EXPECT_FALSE(ub.Confirmar()); // waits for A: a commit now would store A's half
            } else {
                EXPECT_TRUE(ub.Desfazer());
            }
        }
        EXPECT_EQ(gravada(a), 0);
        EXPECT_EQ(aqui(a), 1); // A's work is still there
        EXPECT_EQ(aqui(b), c.bConfirma ? 1 : 0);
        EXPECT_TRUE(pendenteA->Confirmar());
        EXPECT_EQ(gravada(a), 1);
        EXPECT_EQ(gravada(b), c.bConfirma ? 1 : 0);
        EXPECT_FALSE(TUnidadeTrabalho::Pendente(*conexao));
    }
}

// A unit waiting (a question on the screen) while another screen saves: its failure does not
// take that save with it; what it wrote stays and is committed with the other screen's work.
TEST_F(UnidadeTrabalhoTest, AFailingUnitNeverUndoesWhatAnotherScreenKeptAfterIt)
{
    REQUIRE_TEST_DB();
    // The waiting unit belongs to a screen, or to none (a step run outside any handler).
    const void *donos[] = {&telaA, nullptr};
    int id = 20;
    for (const void *dono : donos) {
        SCOPED_TRACE(dono ? "a screen's unit waits" : "a unit of no screen waits");
        const int a = id++, b = id++;
        TUnidadeTrabalho espera(*conexao, dono);
        inserir(a, "A");
        {
            TUnidadeTrabalho marca(*conexao, &telaB);
            inserir(b, "B");
            EXPECT_FALSE(marca.Confirmar());
        }
        EXPECT_EQ(gravada(b), 0);
        EXPECT_FALSE(espera.Desfazer());
        EXPECT_EQ(gravada(b), 1);
        EXPECT_EQ(gravada(a), 1);
    }
    // A business step of no screen inside a screen's save is undone with it.
    {
        TUnidadeTrabalho salvar(*conexao, &telaA);
        inserir(40, "A");
        {
            TUnidadeTrabalho passo(*conexao, nullptr);
            inserir(41, "-");
            EXPECT_FALSE(passo.Confirmar());
        }
        EXPECT_TRUE(salvar.Desfazer());
        EXPECT_EQ(aqui(40) + aqui(41), 0);
    }

    // Two screens pending at once: the older one's undo would take the younger's savepoint.
    auto a = std::make_unique<TUnidadeTrabalho>(*conexao, &telaA);
    inserir(50, "A");
    auto b = std::make_unique<TUnidadeTrabalho>(*conexao, &telaB);
    inserir(51, "B");
    EXPECT_TRUE(b->Desfazer());
    EXPECT_EQ(aqui(51), 0);
    EXPECT_TRUE(a->Desfazer());
    EXPECT_EQ(aqui(50), 0);
    EXPECT_FALSE(TUnidadeTrabalho::Pendente(*conexao));
}

// A unit opened with no transaction on the session marks the start of the next one: no
// savepoint is sent, nor a commit when it wrote nothing; undone, it is the transaction's
// rollback, which frees its row locks at once. Inside an open transaction it sets its savepoint
// and keeps what came before it.
TEST_F(UnidadeTrabalhoTest, AUnitAtTheTransactionsStartCostsNoExchangeOfItsOwn)
{
    REQUIRE_TEST_DB();
    using DataSetTeste::StatusDaSessao;
    const auto trocas = [this] {
        return StatusDaSessao(*conexao, "Com_savepoint") + StatusDaSessao(*conexao, "Com_commit") +
               StatusDaSessao(*conexao, "Com_rollback");
    };
    TestDb::Exec(QStringLiteral("INSERT INTO ut_linhas VALUES (61, 'antes')"));
    conexao->Commit();
    ASSERT_FALSE(conexao->EmTransacao());
    int antes = trocas();
    {
        TUnidadeTrabalho vazia(*conexao);
        EXPECT_TRUE(vazia.Confirmar());
    }
    EXPECT_EQ(trocas(), antes);

    {
        TUnidadeTrabalho desfeita(*conexao);
        QSqlQuery q(conexao->Db());
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE ut_linhas SET dono = 'durante' WHERE id = 61")));
        inserir(60, "x");
        EXPECT_TRUE(conexao->EmTransacao());
        EXPECT_TRUE(desfeita.Desfazer());
    }
    EXPECT_FALSE(conexao->EmTransacao());
    EXPECT_EQ(aqui(60), 0);
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT dono FROM ut_linhas WHERE id = 61 FOR UPDATE NOWAIT")).toString(),
              QStringLiteral("antes"));

    // Kept for a later commit, it waits: the next unit sets its savepoint and commits both.
    conexao->Commit();
    {
        TUnidadeTrabalho passo(*conexao);
        inserir(64, "passo");
        passo.Manter();
    }
    EXPECT_EQ(gravada(64), 0);
    {
        TUnidadeTrabalho fora(*conexao);
        inserir(65, "fora");
        EXPECT_TRUE(fora.Confirmar());
    }
    EXPECT_EQ(gravada(64) + gravada(65), 2);

    // Work of no unit already in the transaction stays when a unit opened after it is undone.
    inserir(62, "solta");
    antes = StatusDaSessao(*conexao, "Com_savepoint");
    {
        TUnidadeTrabalho depois(*conexao);
        EXPECT_EQ(StatusDaSessao(*conexao, "Com_savepoint"), antes + 1);
        inserir(63, "depois");
        EXPECT_TRUE(depois.Desfazer());
    }
    EXPECT_EQ(aqui(62), 1);
    EXPECT_EQ(aqui(63), 0);
}

// An error answer tells no transaction state: a unit whose first statement changed a row and then
// failed still ends its transaction when undone, and the row's lock goes with it.
TEST_F(UnidadeTrabalhoTest, AUnitWhoseFirstStatementFailsStillReleasesItsLocks)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO ut_linhas VALUES (70, 'a'), (71, 'b')"));
    conexao->Commit();
    ASSERT_FALSE(conexao->EmTransacao());
    {
        TUnidadeTrabalho u(*conexao);
        QSqlQuery q(conexao->Db());
        // Row 70 is changed (and locked) first; row 71's new value is too long for its column.
        ASSERT_FALSE(q.exec(QStringLiteral("UPDATE ut_linhas SET dono = IF(id = 70, 'novo', REPEAT('x', 20)) "
                                           "WHERE id IN (70, 71) ORDER BY id")));
        EXPECT_TRUE(conexao->EmTransacao());
        EXPECT_TRUE(u.Desfazer());
    }
    EXPECT_EQ(ScalarOnSecond(QStringLiteral("SELECT dono FROM ut_linhas WHERE id = 70 FOR UPDATE NOWAIT")).toString(),
              QStringLiteral("a"));
}

TEST_F(UnidadeTrabalhoTest, ASavepointLostWithTheSessionIsReportedNotCommitted)
{
    REQUIRE_TEST_DB();
    TUnidadeTrabalho u(*conexao);
    inserir(30, "x");
    ASSERT_TRUE(conexao->Reconnect());
    EXPECT_THROW(u.Confirmar(), Exception);
    EXPECT_EQ(gravada(30), 0);
    conexao->Disconnect();
    EXPECT_THROW({ TUnidadeTrabalho fechada(*conexao); }, Exception);
    conexao->Connect();
}

} // namespace Teste_UUnidadeTrabalho
