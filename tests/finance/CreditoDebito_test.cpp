// The multiple receipt against the test database: what is written to contas, livro_caixa and
// diferenca for each way credit and money meet the receivables, the apportioning of typed totals,
// and another workstation changing the customer between the load and the settlement.
#include "FinanceiroTeste.h"
#include "core/UUnidadeTrabalho.h"
#include "core/uCalculo.h"
#include "finance/CreditoDebito.h"
#include "finance/UFinanceiro.h"

#include <QSqlDatabase>
#include <functional>

namespace Teste_CreditoDebito {

using namespace FinanceiroTeste;

namespace {

Currency M(const char *t)
{
    return Currency::fromSql(QString::fromLatin1(t));
}

class CreditoDebitoTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        NaOutra(QStringLiteral("DROP TRIGGER IF EXISTS credito_debito_falha"));
    }

    TCarregaCreditoDebito Carregar() { return TCreditoDebito::CarregarContas(*dm, baixa, Cliente); }

    TPedidoCreditoDebito Pedido(const char *valor, const QString &conta = QString())
    {
        TPedidoCreditoDebito p;
        p.IdPessoa = Cliente;
        p.Caixa = QStringLiteral("1");
        p.CodContasCaixa = conta;
        p.ContaEscolhida = true;
        p.CodTipoPg = QStringLiteral("01");
        p.Valor = M(valor);
        return p;
    }

    TRespostaCreditoDebito Lancar(const TPedidoCreditoDebito &p, const TCarregaCreditoDebito &c)
    {
        return TCreditoDebito::Lancar(*dm, baixa, p, c, QStringLiteral("Multiplos Recebimentos"));
    }

    static QString Saldo()
    {
        return Ler(QStringLiteral("SELECT CAST(COALESCE(SUM(IF(tipo = 'C', vValor, -vValor)), 0) AS DECIMAL(12, 2)) "
                                  "FROM diferenca WHERE idPessoa = 20"));
    }

    TBaixa baixa{dm};
};

struct CasoLancamento
{
    const char *nome;
    QList<const char *> contas; // values, the older first
    const char *credito;
    const char *valor;
    QString conta;
    // status|valBaixa|history head, by number; "#n" stands for the n-th receivable's number
    QStringList contasDepois;
    const char *saldo;
    QStringList creditosCaixa; // cash-book rows of new credit
};

QString UsarIds(QString s, const QList<qint64> &ids)
{
    for (qsizetype i = ids.size(); i > 0; --i) {
        s.replace(QStringLiteral("#%1").arg(i), QString::number(ids[i - 1]));
    }
    return s;
}

TEST_F(CreditoDebitoTest, CreditFirstThenMoneyWritesWhatEachCaseNeeds)
{
    const QList<CasoLancamento> casos = {
        {"two receivables, part of the second",
         {"100.00", "50.00"},
         "0",
         "120.00",
         QString(),
         {"P|100.00|Primeira", "P|20.00|Segunda", "A|0.00|RST:#2 Segunda"},
         "0.00",
         {}},
        {"credit then money on one receivable, the rest as credit",
         {"120.00"},
         "50.00",
         "100.00",
         QString(),
         {"P|50.00|[PgCred] Primeira", "P|70.00|RST:#1 Primeira"},
         "30.00",
         {"C|30.00|Crédito valor: R$30,00|1.01"}},
        {"credit alone", {"30.00"}, "50.00", "0", QString(), {"P|30.00|[PgCred] Primeira"}, "20.00", {}},
        {"no receivables, all as credit",
         {},
         "0",
         "80.00",
         QStringLiteral("1.01"),
         {},
         "80.00",
         {"C|80.00|Crédito valor: R$80,00|1.01"}},
    };
    const QStringList historicos{QStringLiteral("Primeira"), QStringLiteral("Segunda")};
    for (const CasoLancamento &caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char *t : {"livro_caixa", "diferenca", "contas"}) {
            NaOutra(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        QList<qint64> ids;
        for (qsizetype i = 0; i < caso.contas.size(); ++i) {
            ids << Conta(QStringLiteral("C"), Cliente, QString::fromLatin1(caso.contas[i]),
                         QDate::currentDate().addDays(int(i)), historicos[i]);
        }
        if (M(caso.credito) > Currency()) {
            Credito(Cliente, QString::fromLatin1(caso.credito));
        }
        const TCarregaCreditoDebito carregado = Carregar();
        EXPECT_EQ(carregado.Credito, M(caso.credito));
        ASSERT_EQ(Lancar(Pedido(caso.valor, caso.conta), carregado).Fim, TFimCreditoDebito::Lancado)
            << presenter->lastText().toStdString();

        QStringList esperadas;
        for (const QString &l : caso.contasDepois) {
            esperadas << UsarIds(l, ids);
        }
        EXPECT_EQ(Linhas(QStringLiteral("SELECT status, valBaixa, historico FROM contas ORDER BY idConta")), esperadas);
        EXPECT_EQ(Saldo(), QString::fromLatin1(caso.saldo));
        EXPECT_EQ(Linhas(QStringLiteral("SELECT tipo, valor, historico, codContasCaixa FROM livro_caixa WHERE "
                                        "historico LIKE 'Crédito valor%' AND docGerador = '' ORDER BY 1")),
                  caso.creditosCaixa);
    }
}

TEST_F(CreditoDebitoTest, EveryCashBookRowOfTheSettlementIsThere)
{
    const qint64 id =
        Conta(QStringLiteral("C"), Cliente, QStringLiteral("120.00"), QDate::currentDate(), QStringLiteral("Consulta"));
    Credito(Cliente, QStringLiteral("50.00"));
    ASSERT_EQ(Lancar(Pedido("100.00"), Carregar()).Fim, TFimCreditoDebito::Lancado);
    const QString resto = Ler(QStringLiteral("SELECT MAX(idConta) FROM contas"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT tipo, valor, docGerador FROM livro_caixa ORDER BY idLivroCaixa")),
              (QStringList{QStringLiteral("C|50.00|%1").arg(id), QStringLiteral("D|50.00|%1").arg(id),
                           QStringLiteral("C|70.00|%1").arg(resto), QStringLiteral("C|30.00|")}));
}

TEST_F(CreditoDebitoTest, FineAndInterestAfterTheGraceDaysAreComputedAndSettled)
{
    SetCfgInt(*Con(), Cfg::contas_DiasAtrazo, 2);
    SetCfgDecimal(*Con(), Cfg::contas_multa, M("2"));
    SetCfgDecimal(*Con(), Cfg::contas_juros, M("1"));
    Con()->Commit();
    const qint64 atrasada = Conta(QStringLiteral("C"), Cliente, QStringLiteral("100.00"),
                                  QDate::currentDate().addDays(-5), QStringLiteral("Atrasada"));
    Conta(QStringLiteral("C"), Cliente, QStringLiteral("40.00"), QDate::currentDate().addDays(-2),
          QStringLiteral("Na carencia"));
    const TCarregaCreditoDebito c = Carregar();
    ASSERT_EQ(c.Contas.size(), 2);
    EXPECT_EQ(c.Contas[0].IdConta, atrasada);
    EXPECT_EQ(c.Contas[0].vMulta, M("2"));
    EXPECT_EQ(c.Contas[0].vJuros, M("5"));
    EXPECT_EQ(c.Contas[1].vMulta, Currency());
    EXPECT_EQ(c.Contas[1].vJuros, Currency());
    const TTotaisCreditoDebito t = TCreditoDebito::Totalizar(c.Contas);
    EXPECT_EQ(t.Debito, M("147"));
    EXPECT_EQ(t.Multa, M("2"));
    EXPECT_EQ(t.Juros, M("5"));

    ASSERT_EQ(Lancar(Pedido("147.00"), c).Fim, TFimCreditoDebito::Lancado);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT status, valMulta, valJuros, valBaixa FROM contas ORDER BY idConta")),
              (QStringList{QStringLiteral("P|2.00|5.00|107.00"), QStringLiteral("P|0.00|0.00|40.00")}));
    EXPECT_EQ(Saldo(), QStringLiteral("0.00"));
}

TEST_F(CreditoDebitoTest, ApportionedSharesAddUpToTheTypedTotal)
{
    auto linhas = [](std::initializer_list<const char *> valores) {
        QList<TContaCreditoDebito> l;
        for (const char *v : valores) {
            TContaCreditoDebito c;
            c.Valor = M(v);
            l << c;
        }
        return l;
    };
    QList<TContaCreditoDebito> c = linhas({"100.00", "200.00"});
    ASSERT_TRUE(TCreditoDebito::Ratear(c, TRateioCreditoDebito::Desconto, M("10")));
    EXPECT_EQ(c[0].vDesconto, M("3.33"));
    EXPECT_EQ(c[1].vDesconto, M("6.67"));

    // Rounding that gives too much before the last row: the stored shares still add up.
    struct Caso
    {
        QList<TContaCreditoDebito> contas;
        const char *total;
    };
    const QList<Caso> casos = {{linhas({"1.00", "1.00", "1.00"}), "0.02"},
                               {linhas({"0.03", "0.03", "0.03", "0.03"}), "0.05"},
                               {linhas({"10.00", "0.01", "0.01", "0.01", "0.01"}), "0.07"},
                               {linhas({"33.33", "33.33", "33.34"}), "1.00"}};
    for (const TRateioCreditoDebito qual :
         {TRateioCreditoDebito::Desconto, TRateioCreditoDebito::Multa, TRateioCreditoDebito::Juros}) {
        for (Caso caso : casos) {
            ASSERT_TRUE(TCreditoDebito::Ratear(caso.contas, qual, M(caso.total)));
            Currency soma;
            for (const TContaCreditoDebito &l : caso.contas) {
                const Currency v = qual == TRateioCreditoDebito::Desconto ? l.vDesconto
                                   : qual == TRateioCreditoDebito::Multa  ? l.vMulta
                                                                          : l.vJuros;
                EXPECT_GE(v, Currency()) << caso.total;
                EXPECT_EQ(TCalculo::Arredondamento(v, -2), v);
                soma += v;
            }
            EXPECT_EQ(soma, M(caso.total)) << caso.total;
        }
    }

    QString erro;
    c = linhas({"100.00"});
    c[0].vMulta = M("1");
    EXPECT_FALSE(TCreditoDebito::Ratear(c, TRateioCreditoDebito::Multa, M("-1"), &erro));
    EXPECT_EQ(erro, QStringLiteral("O valor da Multa deve ser maior ou igual a zero."));
    EXPECT_EQ(c[0].vMulta, M("1"));
    EXPECT_FALSE(TCreditoDebito::Ratear(c, TRateioCreditoDebito::Juros, M("-1"), &erro));
    EXPECT_EQ(erro, QStringLiteral("O valor do Juro deve ser maior ou igual a zero."));
    EXPECT_FALSE(TCreditoDebito::Ratear(c, TRateioCreditoDebito::Desconto, M("-1"), &erro));
    EXPECT_EQ(erro, QStringLiteral("O valor do Desconto deve ser maior ou igual a zero."));
}

TEST_F(CreditoDebitoTest, AnApportionedDiscountReachesTheWriteOffs)
{
    Conta(QStringLiteral("C"), Cliente, QStringLiteral("100.00"), QDate::currentDate(), QStringLiteral("A"));
    Conta(QStringLiteral("C"), Cliente, QStringLiteral("200.00"), QDate::currentDate().addDays(1), QStringLiteral("B"));
    TCarregaCreditoDebito c = Carregar();
    ASSERT_TRUE(TCreditoDebito::Ratear(c.Contas, TRateioCreditoDebito::Desconto, M("10")));
    EXPECT_EQ(TCreditoDebito::Totalizar(c.Contas).Debito, M("290"));
    ASSERT_EQ(Lancar(Pedido("290.00"), c).Fim, TFimCreditoDebito::Lancado);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT status, valDesconto, valBaixa FROM contas ORDER BY idConta")),
              (QStringList{QStringLiteral("P|3.33|96.67"), QStringLiteral("P|6.67|193.33")}));
    EXPECT_EQ(Contar(QStringLiteral("diferenca")), 0);
}

TEST_F(CreditoDebitoTest, ChecksComeInOrderAndWriteNothing)
{
    const TCarregaCreditoDebito vazio;
    struct Caso
    {
        const char *nome;
        std::function<void(TPedidoCreditoDebito &)> mudar;
        QString mensagem;
        TFocoCreditoDebito foco;
    };
    const QList<Caso> casos = {
        {"no register",
         [](TPedidoCreditoDebito &p) {
             p.Caixa = QStringLiteral("- Geral");
             p.IdPessoa = 0;
         },
         QStringLiteral("Selecione um caixa"), TFocoCreditoDebito::Caixa},
        {"no customer",
         [](TPedidoCreditoDebito &p) {
             p.IdPessoa = 0;
             p.CodTipoPg.clear();
         },
         QStringLiteral("Selecione um cliente"), TFocoCreditoDebito::Cliente},
        {"default account without receivables", [](TPedidoCreditoDebito &p) { p.CodContasCaixa.clear(); },
         QStringLiteral("Selecione um plano de contas do caixa"), TFocoCreditoDebito::ContaCaixa},
        {"no payment type",
         [](TPedidoCreditoDebito &p) {
             p.CodTipoPg.clear();
             p.Valor = Currency();
         },
         QStringLiteral("Selecione uma forma de pagamento"), TFocoCreditoDebito::FormaPgto},
        {"nothing available", [](TPedidoCreditoDebito &p) { p.Valor = Currency(); },
         QStringLiteral("Informe o valor pago"), TFocoCreditoDebito::Valor},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TPedidoCreditoDebito p = Pedido("10.00", QStringLiteral("1.01"));
        caso.mudar(p);
        const TRespostaCreditoDebito r = Lancar(p, vazio);
        EXPECT_EQ(r.Fim, TFimCreditoDebito::Fica);
        EXPECT_EQ(r.Foco, caso.foco);
        EXPECT_EQ(presenter->lastText(), caso.mensagem);
    }
    presenter->answers.push_back(MsgResult::No);
    EXPECT_EQ(Lancar(Pedido("10.00", QStringLiteral("1.01")), vazio).Fim, TFimCreditoDebito::Fica);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Deseja realizar o pagamento?"));
    EXPECT_EQ(Contar(QStringLiteral("diferenca")) + Contar(QStringLiteral("livro_caixa")), 0);
}

TEST_F(CreditoDebitoTest, AFailureAtTheLeftoverCreditLeavesNothing)
{
    NaOutra(QStringLiteral("CREATE TRIGGER credito_debito_falha BEFORE INSERT ON livro_caixa FOR EACH ROW "
                           "BEGIN IF NEW.historico LIKE 'Crédito valor%' THEN SIGNAL SQLSTATE '45000' "
                           "SET MESSAGE_TEXT = 'falha planejada'; END IF; END"));
    Conta(QStringLiteral("C"), Cliente, QStringLiteral("100.00"), QDate::currentDate(), QStringLiteral("A"));
    Credito(Cliente, QStringLiteral("10.00"));
    const TRespostaCreditoDebito r = Lancar(Pedido("120.00"), Carregar());
    NaOutra(QStringLiteral("DROP TRIGGER credito_debito_falha"));
    EXPECT_EQ(r.Fim, TFimCreditoDebito::Falhou);
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("falha planejada")))
        << presenter->lastText().toStdString();
    Con()->Commit();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT status, historico FROM contas")), QStringList{QStringLiteral("A|A")});
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), 0);
    EXPECT_EQ(Saldo(), QStringLiteral("10.00"));
}

TEST_F(CreditoDebitoTest, AnotherWorkstationChangingTheCustomerMakesItRefuse)
{
    struct Caso
    {
        const char *nome;
        QString naOutra;
    };
    const QList<Caso> casos = {
        {"credit spent", QStringLiteral("INSERT INTO diferenca (idPessoa, dtBase, tipo, vValor, historico) VALUES "
                                        "(20, CURDATE(), 'D', 50.00, 'outra estacao')")},
        {"receivable settled", QStringLiteral("UPDATE contas SET status = 'P', valBaixa = valor")},
        {"receivable added", QStringLiteral("INSERT INTO contas (tpOrigem, idOrigem, tipo, status, idPessoa, "
                                            "parcela, qtdeParcelas, historico, codContasCaixa, dtLancamento, "
                                            "dtVencimento, valor, codTipoPg, idCaixa) VALUES ('-', 0, 'C', 'A', "
                                            "20, 1, 1, 'Nova', '1.01', NOW(), CURDATE(), 5.00, '01', 1)")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char *t : {"livro_caixa", "diferenca", "contas"}) {
            NaOutra(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Conta(QStringLiteral("C"), Cliente, QStringLiteral("120.00"), QDate::currentDate(), QStringLiteral("A"));
        Credito(Cliente, QStringLiteral("50.00"));
        const TCarregaCreditoDebito c = Carregar();
        NaOutra(caso.naOutra);
        const QStringList contasOutra = Linhas(QStringLiteral("SELECT idConta, status FROM contas"));
        const QString saldoOutra = Saldo();
        EXPECT_EQ(Lancar(Pedido("100.00"), c).Fim, TFimCreditoDebito::Recarregar);
        EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("Nada foi gravado")));
        Con()->Commit();
        EXPECT_EQ(Linhas(QStringLiteral("SELECT idConta, status FROM contas")), contasOutra);
        EXPECT_EQ(Saldo(), saldoOutra);
        EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), 0);
    }
}

TEST_F(CreditoDebitoTest, TheCustomerStaysLockedUntilTheSettlementEnds)
{
    Conta(QStringLiteral("C"), Cliente, QStringLiteral("30.00"), QDate::currentDate(), QStringLiteral("A"));
    Credito(Cliente, QStringLiteral("50.00"));
    const TCarregaCreditoDebito c = Carregar();
    {
        // Another window's pending work keeps the settlement from committing: its locks stay.
        TUnidadeTrabalho outra(*Con());
        ASSERT_EQ(Lancar(Pedido("0"), c).Fim, TFimCreditoDebito::Lancado);
        QSqlQuery q(OutraEstacao());
        EXPECT_FALSE(q.exec(QStringLiteral("SELECT idPessoa FROM pessoas WHERE idPessoa = 20 FOR UPDATE NOWAIT")));
        outra.Confirmar();
    }
    EXPECT_EQ(Saldo(), QStringLiteral("20.00"));
    // A second settlement loaded before the first committed finds the credit changed.
    EXPECT_EQ(Lancar(Pedido("0"), c).Fim, TFimCreditoDebito::Recarregar);
    Con()->Commit();
    EXPECT_EQ(Saldo(), QStringLiteral("20.00"));
}

} // namespace

} // namespace Teste_CreditoDebito
