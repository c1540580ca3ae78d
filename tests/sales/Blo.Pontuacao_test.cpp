// Loyalty points on the real tables: the ABNT rounding of value x factors, the month-end launch
// date, one row per sale or movement (also for two workstations at once), the validity window
// on a fixed server clock, and the balance that follows sale status and cancelled movements.
#include "VendaTeste.h"
#include "core/UConfiguracoes.h"
#include "sales/Blo.Pontuacao.h"

#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <thread>

namespace Teste_Blo_Pontuacao {

class PontuacaoBloTest : public VendaTeste::Fixture
{
protected:
    void SetUp() override
    {
        VendaTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, PontosPorValorPago) VALUES "
                            "(10, 'FATOR DOIS', 2), (11, 'FATOR UM', 1), (12, 'SEM FATOR', NULL)"));
    }
    void Relogio(const char *momento)
    {
        Exec(QStringLiteral("SET TIMESTAMP = UNIX_TIMESTAMP('%1')").arg(QLatin1String(momento)));
    }
    void Venda(qint64 id, const char *status = "F")
    {
        Exec(QStringLiteral("INSERT INTO vendas (idVenda, status) VALUES (%1, '%2')")
                 .arg(id)
                 .arg(QLatin1String(status)));
    }
    void Movimento(qint64 id, const char *stMov = "E")
    {
        Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, stMov, dtMovimentacao, dtEmissao) "
                            "VALUES (%1, '%2', CURDATE(), CURDATE())")
                 .arg(id)
                 .arg(QLatin1String(stMov)));
    }
    void Config(const char *chave, const QVariant &valor)
    {
        SetConfig(QStringLiteral("CartaoFidelidade"), QLatin1String(chave), valor, false, *conexao);
    }
    // A row as another credit or debit would have left it.
    void Linha(qint32 cliente, const char *data, int tipo, int pontos, qint64 venda, qint64 mov)
    {
        Exec(QStringLiteral("INSERT INTO pontuacao_fidelidade (idPontuacao, idCliente, dtLancamento, tipo, pontos, "
                            "idVenda, idMovimentacao) VALUES (getId('pontuacao_fidelidade'), %1, '%2', %3, %4, %5, %6)")
                 .arg(cliente)
                 .arg(QLatin1String(data))
                 .arg(tipo)
                 .arg(pontos)
                 .arg(venda ? QString::number(venda) : QStringLiteral("NULL"))
                 .arg(mov ? QString::number(mov) : QStringLiteral("NULL")));
    }
};

TEST_F(PontuacaoBloTest, CreditRoundsValueTimesBothFactorsByAbntAndIsDatedTheMonthsLastDay)
{
    struct Case
    {
        const char *valor;
        int fatorLoja;
        qint32 cliente;
        int pontos;
    };
    const Case cases[] = {
        {"10.50", 1, 10, 32},   // 31.5: the half goes to the even neighbour
        {"10.83", 1, 10, 32},   // 32.49
        {"10.8367", 1, 10, 33}, // 32.5101
        {"10.25", 1, 11, 20},   // 20.5
        {"10.50", 1, 12, 10},   // a NULL customer factor: the shop's alone, 10.5
        {"10.50", 3, 99, 32},   // no such customer: 31.5
        {"0", 1, 10, 0},        // still a row
    };
    Relogio("2024-02-10 09:00:00");
    qint64 venda = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.valor) + " " + std::to_string(c.cliente));
        Venda(++venda);
        Config("PontosPorValorPago", c.fatorLoja);
        TPontuacaoBlo blo(conexao.get());
        const TReturnBoolean r = blo.AddCredito(venda, c.cliente, Currency::fromSql(QLatin1String(c.valor)));
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(QStringLiteral("%1|2024-02-29|1|%2|<null>").arg(c.cliente).arg(c.pontos),
                  Texto(QStringLiteral("SELECT CONCAT_WS('|', idCliente, dtLancamento, tipo, pontos, "
                                       "IFNULL(idMovimentacao, '<null>')) FROM pontuacao_fidelidade "
                                       "WHERE idVenda = %1")
                            .arg(venda)));
    }
}

TEST_F(PontuacaoBloTest, ASecondCreditOrDebitRewritesItsRow)
{
    Venda(7);
    Movimento(8);
    Relogio("2025-01-20 10:00:00");
    {
        TPontuacaoBlo blo(conexao.get());
        ASSERT_FALSE(blo.AddCredito(7, 10, Currency(10)).HasError);
        ASSERT_FALSE(blo.AddDebito(8, 10, 5).HasError);
    }
    Relogio("2025-02-03 10:00:00");
    TPontuacaoBlo blo(conexao.get());
    const TReturnBoolean c = blo.AddCredito(7, 11, Currency(4));
    ASSERT_FALSE(c.HasError) << c.Mensage.toStdString();
    const TReturnBoolean d = blo.AddDebito(8, 11, 3);
    ASSERT_FALSE(d.HasError) << d.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("2"), Texto(QStringLiteral("SELECT COUNT(*) FROM pontuacao_fidelidade")));
    EXPECT_EQ(QStringLiteral("11|2025-02-28|1|8|<null>"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', idCliente, dtLancamento, tipo, pontos, "
                                   "IFNULL(idMovimentacao, '<null>')) FROM pontuacao_fidelidade WHERE idVenda = 7")));
    EXPECT_EQ(QStringLiteral("11|2025-02-03|2|3|<null>"),
              Texto(QStringLiteral("SELECT CONCAT_WS('|', idCliente, dtLancamento, tipo, pontos, "
                                   "IFNULL(idVenda, '<null>')) FROM pontuacao_fidelidade WHERE idMovimentacao = 8")));
    EXPECT_EQ(8, blo.SelectByIdVenda(7)->Pontos.Value());
    EXPECT_EQ(TTipoPontucao::Debito, blo.SelectByIdMovimentacao(8)->Tipo.Value());
}

TEST_F(PontuacaoBloTest, ValidityWindowEndsOnTheTargetMonthsLastDay)
{
    struct Case
    {
        const char *hoje;
        int meses;
        QDate limite;
    };
    const Case cases[] = {
        {"2025-03-15 12:00:00", 12, QDate(2024, 3, 15)},
        {"2024-03-31 12:00:00", 1, QDate(2024, 2, 29)},
        {"2025-03-31 12:00:00", 1, QDate(2025, 2, 28)},
        {"2025-01-10 12:00:00", 1, QDate(2024, 12, 10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hoje);
        Relogio(c.hoje);
        Config("ValidadePontos", c.meses);
        TPontuacaoBlo blo(conexao.get());
        EXPECT_EQ(c.meses, blo.GetValidadeMeses());
        EXPECT_EQ(c.limite, blo.LimiteValidade());
    }
}

TEST_F(PontuacaoBloTest, BalanceCountsFinishedSalesAndLiveMovementsWithinTheWindow)
{
    Relogio("2025-03-15 12:00:00");
    Config("ValidadePontos", 12);
    Venda(1);
    Venda(2);
    Venda(3, "C");
    Venda(4);
    Movimento(50);
    Movimento(51, "C");
    Movimento(52);
    Linha(10, "2024-03-31", 1, 100, 1, 0);  // on the window's edge month: counts
    Linha(10, "2024-02-29", 1, 1000, 2, 0); // before it: does not
    Linha(10, "2025-01-31", 1, 7, 3, 0);    // sale not finished: neither sum
    Linha(11, "2025-02-28", 1, 9, 4, 0);    // another customer
    Linha(10, "2025-03-15", 2, 30, 0, 50);
    Linha(10, "2025-03-01", 2, 40, 0, 51); // cancelled movement: the points come back
    TPontuacaoBlo blo(conexao.get());
    TReturnPontuacaoValores v = blo.GetValores(10);
    EXPECT_EQ(100, v.Credito);
    EXPECT_EQ(30, v.Debito);
    EXPECT_EQ(70, v.Saldo);

    // A debit still in the window after its credits expired: the balance goes below zero.
    Linha(10, "2025-03-10", 2, 120, 0, 52);
    v = blo.GetValores(10);
    EXPECT_EQ(100, v.Credito);
    EXPECT_EQ(150, v.Debito);
    EXPECT_EQ(-50, v.Saldo);

    v = blo.GetValores(77);
    EXPECT_EQ(0, v.Credito);
    EXPECT_EQ(0, v.Debito);
    EXPECT_EQ(0, v.Saldo);
}

TEST_F(PontuacaoBloTest, TwoWorkstationsCreditingOneSaleLeaveOneRow)
{
    QSqlDatabase outra = VendaTeste::Outra();
    TestDb::ExecOn(outra, QStringLiteral("INSERT INTO vendas (idVenda, status) VALUES (900, 'F')"));
    TestDb::ExecOn(outra, QStringLiteral("DELETE FROM pontuacao_fidelidade WHERE idVenda = 900"));

    TPontuacaoBlo primeira(conexao.get());
    ASSERT_FALSE(primeira.AddCredito(900, 10, Currency(5)).HasError);

    std::atomic<bool> terminou{false};
    TReturnBoolean segundo;
    std::string erro;
    std::thread outraEstacao([&] {
        try {
            TConexao b(QStringLiteral("pontuacao_segunda"));
            ConfigureTestConexao(b, VendaTeste::Schema());
            b.Connect();
            TPontuacaoBlo blo(&b);
            segundo = blo.AddCredito(900, 11, Currency(6));
            b.Commit();
        } catch (const std::exception &e) {
            erro = e.what();
        }
        terminou = true;
    });
    // The second workstation waits on the sale's row until the first one commits.
    bool esperando = false;
    while (!terminou && !esperando) {
        QSqlQuery q(outra);
        // The server lists the statement while it waits for the lock: it cannot end before.
        esperando = q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                          "WHERE INFO LIKE 'SELECT idVenda FROM vendas%FOR UPDATE' "
                                          "AND ID <> CONNECTION_ID()")) &&
                    q.next() && q.value(0).toInt() > 0;
        QThread::msleep(20);
    }
    EXPECT_TRUE(esperando);
    conexao->Commit();
    outraEstacao.join();
    EXPECT_EQ("", erro);
    EXPECT_FALSE(segundo.HasError) << segundo.Mensage.toStdString();
    QSqlQuery q(outra);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), MAX(idCliente), MAX(pontos)) "
                                      "FROM pontuacao_fidelidade WHERE idVenda = 900")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(QStringLiteral("1|11|12"), q.value(0).toString());
    TestDb::ExecOn(outra, QStringLiteral("DELETE FROM pontuacao_fidelidade WHERE idVenda = 900"));
    TestDb::ExecOn(outra, QStringLiteral("DELETE FROM vendas WHERE idVenda = 900"));
    TestDb::ExecOn(outra, QStringLiteral("DELETE FROM pessoas WHERE idPessoa IN (10, 11, 12)"));
}

} // namespace Teste_Blo_Pontuacao
