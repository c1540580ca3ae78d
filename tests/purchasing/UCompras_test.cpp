// Purchase orders: the payment plan's rules as case tables, and the finishing of an order against
// the test server: one effective entry with its payables summing to the total, a failure in the
// payables leaving nothing, the order locked while it is finished and never entered twice.
#include "ComprasTeste.h"
#include "ProcessosTeste.h"
#include "TravaTeste.h"
#include "core/UUnidadeTrabalho.h"
#include "purchasing/UCompras.h"

#include <QDate>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

namespace Teste_UCompras {

namespace {

Currency UCompras_test_C(const char *texto)
{
    return Currency::fromSql(QString::fromLatin1(texto));
}

TEST(ComprasPlano, IntervalsTextAndCount)
{
    struct Case
    {
        const char *digitado;
        const char *gravado;
        int qtde;
    };
    const Case cases[] = {
        {"30\\45\\", "30\\45", 2},         {"15", "15", 1},   {"0", "0", 0}, {"", "", 0},
        {"\\30\\60\\30", "30\\60\\30", 3}, {"30\\", "30", 1},
    };
    for (const Case &c : cases) {
        QString t = QString::fromLatin1(c.digitado);
        EXPECT_EQ(ContarParcelasCompra(t), c.qtde) << c.digitado;
        EXPECT_EQ(t, QString::fromLatin1(c.gravado)) << c.digitado;
    }
    EXPECT_EQ(IntervalosPadraoCompra(3), QStringLiteral("30\\30\\30"));
    EXPECT_EQ(IntervalosPadraoCompra(1), QStringLiteral("30"));
    EXPECT_EQ(IntervalosPadraoCompra(0), QString());
    EXPECT_EQ(IntervalosParcelasCompra(QStringLiteral("30\\45\\x"), 4), (QList<int>{30, 45, 30, 30}));
    EXPECT_EQ(IntervalosParcelasCompra(QString(), 2), (QList<int>{30, 30}));
    EXPECT_EQ(IntervalosParcelasCompra(QStringLiteral("0\\15"), 2), (QList<int>{0, 15}));
}

TEST(ComprasPlano, IntervalsFieldKeys)
{
    struct Case
    {
        const char *texto;
        char tecla;
        bool aceita;
    };
    const Case cases[] = {
        {"", '3', true},       {"", '.', true},      {"", '\b', true},    {"", '\\', false},
        {"30", '\\', true},   {"30\\", '\\', false}, {"30\\", '4', true}, {"30\\", '\b', true},
        {"30", 'a', false},    {"30", ',', false},   {"30", '-', false},   {"30", ' ', false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TeclaAceitaIntervaloCompra(QString::fromLatin1(c.texto), QLatin1Char(c.tecla)), c.aceita)
            << c.texto << " + " << c.tecla;
    }
}

TEST(ComprasPlano, DueDatesStepByMonthsAndDays)
{
    struct Case
    {
        QDate de;
        int intervalo;
        QDate ate;
    };
    const Case cases[] = {
        {QDate(2019, 1, 31), 30, QDate(2019, 2, 28)}, {QDate(2019, 2, 28), 30, QDate(2019, 3, 28)},
        {QDate(2019, 3, 10), 60, QDate(2019, 5, 10)}, {QDate(2019, 3, 10), 45, QDate(2019, 4, 25)},
        {QDate(2019, 3, 10), 0, QDate(2019, 4, 10)},  {QDate(2019, 3, 10), 15, QDate(2019, 3, 25)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VencimentoSeguinteCompra(c.de, c.intervalo), c.ate) << c.intervalo;
    }
}

TEST(ComprasPlano, UnitValueInstalmentValueAndTheirSum)
{
    struct Item
    {
        const char *qtde, *subTotal, *frete, *atual, *esperado;
    };
    const Item itens[] = {
        {"4", "10", "2", "9", "3"},
        {"0", "10", "2", "9", "9"},
        {"3", "10", "0", "1", "3.3333"},
    };
    for (const Item &i : itens) {
        EXPECT_EQ(ValorUnitarioItemCompra(UCompras_test_C(i.qtde), UCompras_test_C(i.subTotal),
                                          UCompras_test_C(i.frete), UCompras_test_C(i.atual)),
                  UCompras_test_C(i.esperado))
            << i.qtde;
    }
    EXPECT_EQ(SubTotalItemCompra(UCompras_test_C("2.5"), UCompras_test_C("3.333")), UCompras_test_C("8.3325"));

    struct Plano
    {
        const char *total, *entrada;
        int n;
        const char *parcela, *ultima;
    };
    const Plano planos[] = {
        {"100", "10", 3, "30", "30"},       {"100", "0", 3, "33.33", "33.34"},
        {"100.01", "10", 3, "30", "30.01"}, {"0.25", "0", 2, "0.12", "0.13"}, // half to the even digit
        {"50", "50", 0, "0", nullptr},
    };
    for (const Plano &p : planos) {
        const Currency total = UCompras_test_C(p.total), entrada = UCompras_test_C(p.entrada);
        EXPECT_EQ(ValorParcelaCompra(total, entrada, p.n), UCompras_test_C(p.parcela)) << p.total;
        const QList<Currency> l = ParcelasCompra(total, entrada, p.n);
        ASSERT_EQ(l.size(), p.n);
        Currency soma = entrada;
        for (Currency v : l) {
            soma += v;
        }
        if (p.n > 0) {
            EXPECT_EQ(l.last(), UCompras_test_C(p.ultima)) << p.total;
            EXPECT_EQ(soma, total) << p.total;
        }
    }
}

TEST(ComprasPlano, ChecksBeforeFinishing)
{
    TFinalizacaoCompra f;
    EXPECT_EQ(ValidarFinalizacaoCompra(f, Currency(), 1).Mensagem, QStringLiteral("Selecione um Estoque"));
    f.IdEstoque = 4;
    EXPECT_TRUE(ValidarFinalizacaoCompra(f, Currency(), 0).Finalizada); // no payables asked
    f.GerarContas = true;
    EXPECT_EQ(ValidarFinalizacaoCompra(f, Currency(), 1).Mensagem, QStringLiteral("Selecione um caixa."));
    f.IdCaixa = 1;
    EXPECT_EQ(ValidarFinalizacaoCompra(f, Currency(), 1).Mensagem, QStringLiteral("Selecione um Conta Caixa."));
    f.CodContasCaixa = QStringLiteral("2.01");
    const TRespostaFinalizacaoCompra r = ValidarFinalizacaoCompra(f, Currency(), 0);
    EXPECT_EQ(r.Mensagem, QStringLiteral("A entrada e/ou a quantidade de parcelas deve(m) ser maior que zero."));
    EXPECT_EQ(r.Foco, TFocoFinalizacaoCompra::Entrada);
    EXPECT_TRUE(ValidarFinalizacaoCompra(f, Currency(5), 0).Finalizada);
}

class FinalizarCompraTest : public ComprasTeste::Fixture
{
protected:
    // Order `id` of supplier 500: items 2, 3 and 5 of 101..103, total 100.01, down payment 10 and
    // three instalments.
    static void Pedido(int id)
    {
        Exec(QStringLiteral(
                 "INSERT INTO compras (idCompra, idPessoa, status, dtEmissao, hrEmissao, entrada, vEntrada, "
                 "qtdeParcelas, vParcela, intervalo, vTotal, codTipoPgEnt, codTipoPgPar) VALUES "
                 "(%1, 500, 'A', '2024-03-05', '09:15:00', 'S', 10, 3, 30, '30\\\\30\\\\30', 100.01, '01', '99')")
                 .arg(id));
        Exec(QStringLiteral(
                 "INSERT INTO itens_compras (idCompra, idItem, idProduto, qtde, valUn, valFrete, subTotal) VALUES "
                 "(%1, 1, 101, 2, 10, 0, 20), (%1, 2, 102, 3, 10, 0, 30), (%1, 3, 103, 5, 10, 1, 49.01)")
                 .arg(id));
    }

    static TFinalizacaoCompra Escolhas(bool contas = true)
    {
        TFinalizacaoCompra f;
        f.IdEstoque = 4;
        f.IdNatOp = 1;
        f.GerarContas = contas;
        f.IdCaixa = 1;
        f.CodContasCaixa = QStringLiteral("2.01");
        f.CodTipoPgEnt = QStringLiteral("01");
        f.CodTipoPgPar = QStringLiteral("99");
        f.Hoje = QDate(2019, 1, 31);
        return f;
    }

    static std::string Estoques()
    {
        return Linhas(
            QStringLiteral("SELECT idProduto, estoque FROM produtos_estoque WHERE idProduto IN (101, 102, 103) "
                           "ORDER BY idProduto"));
    }
    static QString Somado(const std::string &antes, const QList<int> &mais)
    {
        QStringList r;
        const QStringList l = QString::fromStdString(antes).split(QLatin1Char(';'));
        for (int i = 0; i < l.size(); ++i) {
            const Currency v = Currency::fromSql(l[i].section(QLatin1Char('|'), 1)) + Currency(mais.value(i));
            r << l[i].section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') + v.toFixed(3);
        }
        return r.join(QLatin1Char(';'));
    }
};

TEST_F(FinalizarCompraTest, AnOrderBecomesOneEffectiveEntryWithPayablesSummingToItsTotal)
{
    Pedido(1);
    const std::string antes = Estoques();
    const TRespostaFinalizacaoCompra r = FinalizarCompra(*dm, 1, Escolhas());
    ASSERT_TRUE(r.Finalizada) << r.Mensagem.toStdString();
    ASSERT_GT(r.IdMovimentacao, 0);
    EXPECT_EQ(TUnidadeTrabalho::Abertas(*dm->ZConnection), 0);

    const QString id = QString::number(r.IdMovimentacao);
    EXPECT_EQ(
        Linhas(QStringLiteral("SELECT stMov, modoMov, tpNota, docProprio, idPessoa, nomePessoa, cpfCnpj, rgIe, "
                              "logradouro, telefone, emial, dtMovimentacao, hrMovimentacao, dtEmissao, hrEmissao, "
                              "totalBruto, totalLiquido, idNatOp, idOperador, LENGTH(uuId) FROM movimentacao "
                              "WHERE idMovimentacao = %1")
                   .arg(id)),
        "E|E|NFe|S|500|DISTRIBUIDORA PET SUL LTDA|11444777000161|110042490114|Rua do Comercio|1140041234|"
        "vendas@petsul.com.br|2024-03-05|09:15:00|2024-03-05|09:15:00|100.01|100.01|1|1|36");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idItem, idProduto, idEstoque, qtde, valUn, valFrete, subTotal FROM itens "
                                    "WHERE idMovimentacao = %1 ORDER BY idItem")
                         .arg(id)),
              "1|101|4|2.000|10.0000|0.00|20.00;2|102|4|3.000|10.0000|0.00|30.00;3|103|4|5.000|10.0000|1.00|49.01");
    EXPECT_EQ(QString::fromStdString(Estoques()), Somado(antes, {2, 3, 5}));
    EXPECT_EQ(
        Linhas(QStringLiteral("SELECT tipo, tpOrigem, status, parcela, qtdeParcelas, dtVencimento, valor, codTipoPg, "
                              "historico, idPessoa, idCaixa, codContasCaixa FROM contas WHERE idOrigem = %1 "
                              "AND tpOrigem = 'MOV' ORDER BY parcela")
                   .arg(id)),
        "D|MOV|A|0|4|2019-01-31|10.00|01|Pedido de Compra: 1|500|1|2.01;"
        "D|MOV|A|1|4|2019-02-28|30.00|99|Pedido de Compra: 1|500|1|2.01;"
        "D|MOV|A|2|4|2019-03-28|30.00|99|Pedido de Compra: 1|500|1|2.01;"
        "D|MOV|A|3|4|2019-04-28|30.01|99|Pedido de Compra: 1|500|1|2.01");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT SUM(valor) FROM contas WHERE idOrigem = %1 AND tpOrigem = 'MOV'").arg(id)),
              "100.01");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT status, vTotal FROM compras WHERE idCompra = 1")), "F|100.01");

    // Finishing again enters nothing.
    const TRespostaFinalizacaoCompra de = FinalizarCompra(*dm, 1, Escolhas());
    EXPECT_FALSE(de.Finalizada);
    EXPECT_EQ(de.Mensagem, QStringLiteral("O Pedido de Compra 1 já está finalizado."));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao")), "1");
    EXPECT_EQ(QString::fromStdString(Estoques()), Somado(antes, {2, 3, 5}));
}

TEST_F(FinalizarCompraTest, AFailureInThePayablesLeavesNothingAndTheOrderOpen)
{
    Pedido(2);
    Exec(QStringLiteral("CREATE TRIGGER compras_teste_falha BEFORE INSERT ON contas FOR EACH ROW "
                        "BEGIN IF NEW.historico = 'Pedido de Compra: 2' AND NEW.parcela = 2 THEN "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'conta recusada'; END IF; END"));
    const std::string antes = Estoques();
    const QString movs = LinhasL(QStringLiteral("SELECT COUNT(*) FROM movimentacao")).join(QString());
    try {
        FinalizarCompra(*dm, 2, Escolhas());
        ADD_FAILURE() << "no failure";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro ao Gerar Contas.\n"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("conta recusada"))) << e.message().toStdString();
    }
    Exec(QStringLiteral("DROP TRIGGER compras_teste_falha"));
    EXPECT_EQ(TUnidadeTrabalho::Abertas(*dm->ZConnection), 0);
    dm->ZConnection->Rollback(); // nothing may wait on the connection either
    EXPECT_EQ(LinhasL(QStringLiteral("SELECT COUNT(*) FROM movimentacao")).join(QString()), movs);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM contas WHERE historico = 'Pedido de Compra: 2'")), "0");
    EXPECT_EQ(Estoques(), antes);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT status FROM compras WHERE idCompra = 2")), "A");

    // Mended, the same order finishes once.
    const TRespostaFinalizacaoCompra r = FinalizarCompra(*dm, 2, Escolhas(false));
    ASSERT_TRUE(r.Finalizada) << r.Mensagem.toStdString();
    EXPECT_EQ(QString::fromStdString(Estoques()), Somado(antes, {2, 3, 5}));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM contas WHERE historico = 'Pedido de Compra: 2'")), "0");
}

TEST_F(FinalizarCompraTest, TheOrderIsLockedWhileItIsFinishedAndAnotherWorkstationFindsItFinished)
{
    Pedido(3);
    const std::string antes = Estoques();
    {
        // The order window's unit stays open around the finishing, as a save does.
        TUnidadeTrabalho janela(*dm->ZConnection);
        const TRespostaFinalizacaoCompra r = FinalizarCompra(*dm, 3, Escolhas(false));
        ASSERT_TRUE(r.Finalizada) << r.Mensagem.toStdString();

        QSqlDatabase outra = Outra();
        TestDb::ExecOn(outra, QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
        QSqlQuery q(outra);
        EXPECT_FALSE(q.exec(QStringLiteral("SELECT status FROM compras WHERE idCompra = 3 FOR UPDATE")));
        EXPECT_EQ(Linhas(QStringLiteral("SELECT status FROM compras WHERE idCompra = 3")), "A"); // not yet committed
        janela.Confirmar();
    }
    EXPECT_EQ(Linhas(QStringLiteral("SELECT status FROM compras WHERE idCompra = 3")), "F");
    EXPECT_EQ(QString::fromStdString(Estoques()), Somado(antes, {2, 3, 5}));
    EXPECT_FALSE(FinalizarCompra(*dm, 3, Escolhas(false)).Finalizada);
    EXPECT_EQ(QString::fromStdString(Estoques()), Somado(antes, {2, 3, 5}));
}

TEST_F(FinalizarCompraTest, ASaveLocksTheOrderAndFindsItFinishedElsewhere)
{
    Exec(QStringLiteral(
        "INSERT INTO compras (idCompra, idPessoa, status, dtEmissao) VALUES (5, 500, 'A', '2024-03-07')"));
    {
        TUnidadeTrabalho janela(*dm->ZConnection);
        EXPECT_TRUE(TravarCompraAberta(*dm->ZConnection, 5));
        EXPECT_TRUE(TravarCompraAberta(*dm->ZConnection, 0)); // a new order
        QSqlDatabase outra = Outra();
        TestDb::ExecOn(outra, QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
        QSqlQuery q(outra);
        EXPECT_FALSE(q.exec(QStringLiteral("UPDATE compras SET status = 'F' WHERE idCompra = 5")));
        janela.Desfazer();
    }
    dm->ZConnection->Rollback();
    Exec(QStringLiteral("UPDATE compras SET status = 'F' WHERE idCompra = 5"));
    EXPECT_FALSE(TravarCompraAberta(*dm->ZConnection, 5));
    dm->ZConnection->Rollback();
}

TEST_F(FinalizarCompraTest, AnOrderWithoutItemsGivesAMovementWithoutItemsAndNoPayablesWhenAskedNot)
{
    Exec(QStringLiteral("INSERT INTO compras (idCompra, idPessoa, status, dtEmissao, hrEmissao) VALUES "
                        "(4, 501, 'A', '2024-03-06', '10:00:00')"));
    const TRespostaFinalizacaoCompra r = FinalizarCompra(*dm, 4, Escolhas(false));
    ASSERT_TRUE(r.Finalizada) << r.Mensagem.toStdString();
    const QString id = QString::number(r.IdMovimentacao);
    EXPECT_EQ(
        Linhas(QStringLiteral("SELECT totalLiquido, idPessoa FROM movimentacao WHERE idMovimentacao = %1").arg(id)),
        "0.00|501");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM itens WHERE idMovimentacao = %1").arg(id)), "0");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM contas WHERE idOrigem = %1 AND tpOrigem = 'MOV'").arg(id)),
              "0");
}

// Two workstations finish order 8 at once: this one finishes it inside the window's unit and
// holds the order's row while the other one (a process of its own) finishes the same order and
// waits; once this one commits, the other finds it finished: one entry, stock and payables once.
TEST_F(FinalizarCompraTest, TwoWorkstationsFinishingOneOrderAtOnceEnterItOnce)
{
    Pedido(8);
    const std::string antes = Estoques();
    const QString movimentos = QString::fromStdString(Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao")));
    QList<ProcessosTeste::Filho> filhos;
    {
        TUnidadeTrabalho janela(*dm->ZConnection);
        const TRespostaFinalizacaoCompra r = FinalizarCompra(*dm, 8, Escolhas());
        ASSERT_TRUE(r.Finalizada) << r.Mensagem.toStdString();
        QThread *estacao = QThread::create([&filhos] {
            filhos = ProcessosTeste::Rodar(QStringLiteral("FinalizarCompraFilho.DISABLED_Finaliza"), 1,
                                           {{QStringLiteral("KELMORA_COMPRAS_SCHEMA"), Schema()}},
                                           QStringLiteral("compra:"));
        });
        estacao->start();
        EXPECT_TRUE(TravaTeste::AguardarEspera(Outra(), Schema()));
        EXPECT_EQ(Linhas(QStringLiteral("SELECT status FROM compras WHERE idCompra = 8")), "A");
        EXPECT_TRUE(janela.Confirmar());
        estacao->wait();
        delete estacao;
    }
    ASSERT_EQ(filhos.size(), 1);
    ASSERT_EQ(filhos[0].codigo, 0) << filhos[0].saida.toStdString();
    EXPECT_EQ(filhos[0].linhas.join(QLatin1Char(';')).toStdString(), "O Pedido de Compra 8 já está finalizado.")
        << filhos[0].saida.toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT status, vTotal FROM compras WHERE idCompra = 8")), "F|100.01");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao")),
              QString::number(movimentos.toInt() + 1).toStdString());
    EXPECT_EQ(Estoques(), Somado(antes, {2, 3, 5}).toStdString());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*), SUM(valor) FROM contas WHERE historico = 'Pedido de Compra: 8'")),
              "4|100.01");
}

// The child part: the other workstation finishing order 8 on the parent's schema.
class FinalizarCompraFilho : public FinalizarCompraTest
{
protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
};

TEST_F(FinalizarCompraFilho, DISABLED_Finaliza)
{
    const TRespostaFinalizacaoCompra r = FinalizarCompra(*dm, 8, Escolhas());
    std::printf("compra:%s\n", r.Finalizada ? "ok" : r.Mensagem.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

} // namespace Teste_UCompras
