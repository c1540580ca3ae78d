// The delivery control's step on the private server: A to S and S to E or R with the server's
// moment, a refusal taking what came back off the sale's item (whatever other deliveries of that
// item carried) with the item's totals recomputed, a finished sale left as it is, an excess refused
// before any write, a failure halfway leaving nothing, and two workstations on one delivery.
#include "EntregaTeste.h"
#include "core/Exception.h"
#include "core/UUnidadeTrabalho.h"
#include "relations/UControleEntrega.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace Teste_UControleEntrega {

namespace {

class ControleEntregaTest : public EntregaFixture
{
protected:
    QString sufixo() const override { return QStringLiteral("_controle_entrega"); }
    QString Estado(int idEntrega)
    {
        return Linhas(QStringLiteral("SELECT CONCAT_WS('|', situacao, COALESCE(idRespEntrega, '-'), "
                                     "IFNULL(dtSaida = CURRENT_DATE(), ''), hrSaida IS NOT NULL, "
                                     "IFNULL(dtEntrega = CURRENT_DATE(), ''), hrEntrega IS NOT NULL) "
                                     "FROM entrega WHERE idEntrega = %1")
                          .arg(idEntrega))
            .value(0);
    }
    QStringList ItensVenda()
    {
        return Linhas(QStringLiteral("SELECT idItem, qtde, vSubTotal, vDesconto, vAcrescimo, vTotal FROM itens_vendas "
                                     "WHERE idVenda = 500 AND idItem < 3 ORDER BY idItem"));
    }
    const QStringList vendaIntacta = {QStringLiteral("1|5.000|50.000|0.000|0.000|45.000"),
                                      QStringLiteral("2|3.000|12.000|0.000|0.000|12.600")};
};

TEST_F(ControleEntregaTest, OneStepAtATime)
{
    struct Case
    {
        const char *nome;
        const char *status;     // the sale's
        const char *situacao;   // the delivery's before
        const char *devolvidas; // returned quantities typed, item 1 then item 2
        const char *nova;       // the state after ("" nothing written)
        const char *estado;     // situacao|operator|left today|time|delivered today|time
        QStringList venda;      // the sale's items after; empty: unchanged
    };
    const Case cases[] = {
        {"leaves", "R", "A", "0 0", "S", "S|7|1|1||0", {}},
        {"delivered whole", "R", "S", "0 0", "E", "E|-||0|1|1", {}},
        // Item 1 sold 5: 3 went in an earlier delivery, 2 in this one and all 2 came back.
        {"refused on a reserved sale", "R", "S", "2 0", "R", "R|-||0|1|1",
         {QStringLiteral("1|3.000|30.000|3.000|0.000|27.000"), QStringLiteral("2|3.000|12.000|0.000|0.000|12.600")}},
        {"refused on an open sale", "A", "S", "1 1.5", "R", "R|-||0|1|1",
         {QStringLiteral("1|4.000|40.000|4.000|0.000|36.000"), QStringLiteral("2|1.500|6.000|0.000|0.300|6.300")}},
        {"refused on a finished sale", "F", "S", "2 0", "R", "R|-||0|1|1", {}},
        {"already delivered", "R", "E", "0 0", "", "E|-||0||0", {}},
        {"already refused", "R", "R", "0 0", "", "R|-||0||0", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Exec(QStringLiteral("DELETE FROM entrega_itens"));
        Exec(QStringLiteral("DELETE FROM entrega"));
        Exec(QStringLiteral("UPDATE itens_vendas SET qtde = 5, vSubTotal = 50, vDesconto = 0, vAcrescimo = 0, "
                            "vTotal = 45 WHERE idItem = 1"));
        Exec(QStringLiteral("UPDATE itens_vendas SET qtde = 3, vSubTotal = 12, vDesconto = 0, vAcrescimo = 0, "
                            "vTotal = 12.6 WHERE idItem = 2"));
        Exec(QStringLiteral("UPDATE vendas SET status = '%1' WHERE idVenda = 500").arg(QLatin1String(c.status)));
        Entrega(41, "E", QStringLiteral("(1, 3, 0)"));
        Entrega(42, c.situacao, QStringLiteral("(1, 2, 0), (2, 3, 0)"));
        conexao->Commit();

        TControleEntrega t(*conexao);
        ASSERT_TRUE(t.Carregar(42));
        EXPECT_EQ(t.IdVenda(), 500);
        EXPECT_EQ(t.Situacao(), QLatin1String(c.situacao));
        EXPECT_EQ(t.PodeConfirmar(), *c.nova != 0);
        ASSERT_EQ(t.Itens.size(), 2);
        const QStringList dev = QString::fromLatin1(c.devolvidas).split(QLatin1Char(' '));
        t.Itens[0].qtdeDevolvida = Currency::fromSql(dev[0]);
        t.Itens[1].qtdeDevolvida = Currency::fromSql(dev[1]);
        EXPECT_EQ(t.Confirmar(7), QLatin1String(c.nova));
        EXPECT_EQ(Estado(42), QLatin1String(c.estado));
        EXPECT_EQ(ItensVenda(), c.venda.isEmpty() ? vendaIntacta : c.venda);
        if (QLatin1String(c.nova) == QLatin1String("R")) {
            EXPECT_EQ(Linhas(QStringLiteral("SELECT qtdeDevolvida FROM entrega_itens WHERE idEntrega = 42 ORDER BY idItem")),
                      (QStringList{QString(Currency::fromSql(dev[0]).toFixed(3)), Currency::fromSql(dev[1]).toFixed(3)}));
        }
    }
}

// What the item record typed before the delivery left is taken off the sale once, when the
// delivery comes back refused.
TEST_F(ControleEntregaTest, AReturnTypedBeforeLeavingIsTakenOffOnceAtTheRefusal)
{
    Exec(QStringLiteral("UPDATE itens_vendas SET vDesconto = 0"));
    Exec(QStringLiteral("UPDATE vendas SET status = 'R' WHERE idVenda = 500"));
    Entrega(42, "A", QStringLiteral("(1, 5, 1), (2, 3, 0)"));
    conexao->Commit();
    TControleEntrega t(*conexao);
    ASSERT_TRUE(t.Carregar(42));
    EXPECT_FALSE(t.DevolucaoEditavel());
    EXPECT_EQ(t.Confirmar(7), QStringLiteral("S"));
    EXPECT_EQ(ItensVenda(), vendaIntacta);
    ASSERT_TRUE(t.Carregar(42));
    EXPECT_TRUE(t.DevolucaoEditavel());
    EXPECT_EQ(t.Itens[0].qtdeDevolvida, Currency(1));
    EXPECT_EQ(t.Confirmar(7), QStringLiteral("R"));
    EXPECT_EQ(ItensVenda().value(0), QStringLiteral("1|4.000|40.000|4.000|0.000|36.000"));
}

TEST_F(ControleEntregaTest, AnExcessIsRefusedBeforeAnyWrite)
{
    Exec(QStringLiteral("UPDATE vendas SET status = 'R' WHERE idVenda = 500"));
    Entrega(42, "S", QStringLiteral("(1, 5, 0), (2, 3, 0)"));
    conexao->Commit();
    TControleEntrega t(*conexao);
    ASSERT_TRUE(t.Carregar(42));
    t.Itens[0].qtdeDevolvida = Currency(5); // all of it: accepted
    t.Itens[1].qtdeDevolvida = Currency::fromSql(QStringLiteral("3.001"));
    EXPECT_EQ(t.VerificarDevolucoes(), QStringLiteral("Quantidade Devolvida excede a Quantidade vendida."));
    try {
        t.Confirmar(7);
        ADD_FAILURE();
    } catch (const Exception &ex) {
        EXPECT_EQ(ex.message(), QStringLiteral("Quantidade Devolvida excede a Quantidade vendida."));
    }
    EXPECT_EQ(Estado(42), QStringLiteral("S|-||0||0"));
    EXPECT_EQ(Itens(42), (QStringList{QStringLiteral("1|1|X|UN|5.000|0.000"), QStringLiteral("2|1|X|UN|3.000|0.000")}));
    t.Itens[1].qtdeDevolvida = Currency(3);
    EXPECT_TRUE(t.VerificarDevolucoes().isEmpty());
}

TEST_F(ControleEntregaTest, AFailureHalfwayLeavesNothing)
{
    Exec(QStringLiteral("UPDATE itens_vendas SET vDesconto = 0"));
    Exec(QStringLiteral("UPDATE vendas SET status = 'R' WHERE idVenda = 500"));
    Entrega(42, "S", QStringLiteral("(1, 5, 0), (2, 3, 0)"));
    // The state change, the last statement, fails after the items and the sale were written.
    Exec(QStringLiteral("CREATE TRIGGER entrega_falha BEFORE UPDATE ON entrega FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha no meio'"));
    conexao->Commit();
    TControleEntrega t(*conexao);
    ASSERT_TRUE(t.Carregar(42));
    t.Itens[0].qtdeDevolvida = Currency(2);
    EXPECT_THROW(t.Confirmar(7), Exception);
    Exec(QStringLiteral("DROP TRIGGER entrega_falha"));
    conexao->Commit();
    EXPECT_EQ(Estado(42), QStringLiteral("S|-||0||0"));
    EXPECT_EQ(ItensVenda(), vendaIntacta);
    EXPECT_EQ(Itens(42), (QStringList{QStringLiteral("1|1|X|UN|5.000|0.000"), QStringLiteral("2|1|X|UN|3.000|0.000")}));
}

TEST_F(ControleEntregaTest, NothingLoadedNothingConfirmed)
{
    TControleEntrega t(*conexao);
    EXPECT_FALSE(t.Carregar(0));
    EXPECT_FALSE(t.Carregar(999));
    EXPECT_FALSE(t.PodeConfirmar());
    EXPECT_THROW(t.Confirmar(7), Exception);
}

// Two counters load the same delivery; the second one's "Confirma" waits for the first one's
// commit and then finds the delivery already gone out: it is moved once.
TEST_F(ControleEntregaTest, TwoWorkstationsMoveADeliveryOnce)
{
    Entrega(42, "A", QStringLiteral("(1, 5, 0), (2, 3, 0)"));
    conexao->Commit();
    TControleEntrega primeira(*conexao);
    ASSERT_TRUE(primeira.Carregar(42));
    // The first counter's step inside a unit still open: its lock is held until that unit ends.
    auto externa = std::make_unique<TUnidadeTrabalho>(*conexao);
    EXPECT_EQ(primeira.Confirmar(7), QStringLiteral("S"));

    std::atomic<bool> terminou{false};
    std::string erro;
    QString resultado = QStringLiteral("?");
    std::thread outraEstacao([&] {
        try {
            TConexao b(QStringLiteral("controle_segunda"));
            ConfigureTestConexao(b, schema());
            b.Connect();
            TControleEntrega segunda(b);
            if (!segunda.Carregar(42)) {
                erro = "not loaded";
            } else {
                resultado = segunda.Confirmar(8);
            }
        } catch (const Exception &e) {
            erro = e.message().toStdString();
        }
        terminou = true;
    });
    bool esperando = false;
    QSqlDatabase outra = TestDb::SchemaConnection(QStringLiteral("controle_observa"), schema());
    while (!terminou && !esperando) {
        QSqlQuery q(outra);
        esperando = q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                          "WHERE INFO LIKE 'SELECT situacao FROM entrega%FOR UPDATE' "
                                          "AND ID <> CONNECTION_ID()")) &&
                    q.next() && q.value(0).toInt() > 0;
        QThread::msleep(20);
    }
    EXPECT_TRUE(esperando);
    ASSERT_TRUE(externa->Confirmar());
    externa.reset();
    outraEstacao.join();
    EXPECT_EQ(erro, "A entrega foi alterada em outra estação. Informe a ID da entrega novamente.");
    EXPECT_EQ(resultado, QStringLiteral("?"));
    EXPECT_EQ(Estado(42), QStringLiteral("S|7|1|1||0"));
}

} // namespace

} // namespace Teste_UControleEntrega
