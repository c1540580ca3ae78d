// The renegotiation's plan and interval field, and its job against the real schema: the new
// accounts and their due dates, the sellers' commissions moved onto them, the old accounts and
// commissions cancelled, payables that never touch comissoes, and an old account settled on
// another workstation stopping the job with nothing written.
#include "JobsTeste.h"
#include "core/Currency.h"
#include "core/UDataSet.h"
#include "finance/Renegociacao.h"

#include <QDate>

namespace Teste_Renegociacao {

using namespace JobsTeste;

namespace {

const QDate Hoje(2025, 1, 31);

TEST(RenegociacaoPlano, JurosCompostos)
{
    struct Case
    {
        const char *capital;
        const char *entrada;
        bool comEntrada;
        int quantidade;
        const char *juros;
        const char *entradaEfetiva, *parcelado, *parcela, *montante;
    };
    const Case cases[] = {
        {"1000", "0", false, 3, "0", "0", "1000", "333.3333", "999.9999"},
        {"1000", "0", false, 3, "2", "0", "1061.2", "353.7333", "1061.1999"},
        // A down payment above the capital is cut to it; without "SIM" it is 0.
        {"1000", "1500", true, 3, "0", "1000", "0", "0", "1000"},
        {"1000", "200", false, 2, "0", "0", "1000", "500", "1000"},
        // No instalments: the down payment and what remains.
        {"1000", "300", true, 0, "2", "300", "700", "0", "1000"},
    };
    for (const Case &c : cases) {
        TCalcularParcelas p;
        p.Capital = Currency::fromSql(QString::fromLatin1(c.capital));
        p.Entrada = Currency::fromSql(QString::fromLatin1(c.entrada));
        p.ComEntrada = c.comEntrada;
        p.Quantidade = c.quantidade;
        p.Juros = Currency::fromSql(QString::fromLatin1(c.juros));
        p.CalcularComJurosComposto();
        EXPECT_EQ(Currency::fromSql(QString::fromLatin1(c.entradaEfetiva)), p.Entrada) << c.capital << c.juros;
        EXPECT_EQ(Currency::fromSql(QString::fromLatin1(c.parcelado)), p.CapitalParcelado) << c.juros;
        EXPECT_EQ(Currency::fromSql(QString::fromLatin1(c.parcela)), p.Parcela) << c.juros;
        EXPECT_EQ(Currency::fromSql(QString::fromLatin1(c.montante)), p.Montante) << c.juros;
    }
}

TEST(RenegociacaoPlano, CampoDeIntervalos)
{
    EXPECT_EQ(QStringLiteral("30\\30\\30"), TRenegociacao::IntervalosPadrao(3));
    EXPECT_EQ(QString(), TRenegociacao::IntervalosPadrao(0));
    struct Case
    {
        const char *texto;
        const char *limpo;
        int quantidade;
    };
    const Case cases[] = {
        {"\\30\\45\\", "30\\45", 2}, {"30", "30", 1}, {"0", "0", 0}, {"", "", 0}, {"abc", "abc", 0},
        {"30\\\\", "30\\", 2},
    };
    for (const Case &c : cases) {
        int n = -1;
        EXPECT_EQ(QString::fromLatin1(c.limpo), TRenegociacao::LimparIntervalos(QString::fromLatin1(c.texto), &n))
            << c.texto;
        EXPECT_EQ(c.quantidade, n) << c.texto;
    }
    EXPECT_EQ((QList<int>{30, 30, 30}), TRenegociacao::Intervalos(QStringLiteral("30"), 3));
    EXPECT_EQ((QList<int>{45, 30, 30, 10}), TRenegociacao::Intervalos(QStringLiteral("45\\0\\x\\10"), 4));
    EXPECT_FALSE(TRenegociacao::AceitaTeclaIntervalo(QString(), QLatin1Char('\\')));
    EXPECT_FALSE(TRenegociacao::AceitaTeclaIntervalo(QStringLiteral("30\\"), QLatin1Char('\\')));
    EXPECT_TRUE(TRenegociacao::AceitaTeclaIntervalo(QStringLiteral("30"), QLatin1Char('\\')));
    EXPECT_TRUE(TRenegociacao::AceitaTeclaIntervalo(QStringLiteral("30"), QLatin1Char('.')));
    EXPECT_FALSE(TRenegociacao::AceitaTeclaIntervalo(QStringLiteral("30"), QLatin1Char('a')));
    EXPECT_TRUE(TRenegociacao::AceitaTeclaValor(QLatin1Char(',')));
    EXPECT_FALSE(TRenegociacao::AceitaTeclaValor(QLatin1Char('.')));
    EXPECT_FALSE(TRenegociacao::AceitaTeclaValor(QLatin1Char('a')));
}

class RenegociacaoTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Pessoa(301, "A", "0", QString(), 0);
        Pessoa(310, "A", "0", QString(), 0); // sellers
        Pessoa(311, "A", "0", QString(), 0);
    }

    TPlanoRenegociacao Plano(int parcelas, const QString &parcela, const QString &entrada = QStringLiteral("0"))
    {
        TPlanoRenegociacao p;
        p.Tipo = tcCredito;
        p.IdPessoa = 301;
        p.IdOperador = Operador;
        p.IdCaixa = Caixa;
        p.CodContasCaixa = QStringLiteral("1.01");
        p.CodTipoPgEntrada = QStringLiteral("DI");
        p.CodTipoPgParcela = QStringLiteral("BO");
        p.Entrada = Currency::fromSql(entrada);
        p.QtdeParcelas = parcelas;
        p.Parcela = Currency::fromSql(parcela);
        p.Intervalos = TRenegociacao::IntervalosPadrao(parcelas);
        p.Hoje = Hoje;
        return p;
    }
    void Comissao(qint64 conta, int vendedor, const QString &valor, const QString &status = QStringLiteral("A"))
    {
        Exec(QStringLiteral("INSERT INTO comissoes (idVendedor, idConta, dtBase, tipo, status, vValor, historico) "
                            "VALUES (%1, %2, '2025-01-10', 'C', '%3', %4, 'venda')")
                 .arg(vendedor)
                 .arg(conta)
                 .arg(status, valor));
    }
    void MarcarTodas(TRenegociacao &r)
    {
        for (TContaRenegociacao &c : r.Contas()) {
            c.Marca = 1;
        }
    }
};

TEST_F(RenegociacaoTest, CarregaEMarca)
{
    Conta(301, "C", "A", "100.00", "2025-01-20", "a");
    Conta(301, "C", "A", "50.00", "2025-01-05", "b");
    Conta(301, "C", "P", "70.00", "2025-01-06", "paga");
    Conta(301, "D", "A", "30.00", "2025-01-06", "pagar");
    Conta(301, "C", "A", "10.00", "2025-03-06", "fora");
    TRenegociacao r(dm.get());
    r.CarregarContas(tcCredito, 301, QDate(2025, 1, 1), QDate(2025, 1, 31));
    ASSERT_EQ(2u, r.Contas().size());
    EXPECT_EQ(QStringLiteral("b"), r.Contas()[0].historico);
    EXPECT_EQ(Currency(150), r.Debito());
    EXPECT_EQ(Currency(), r.SomarMarcadas());
    r.Contas()[1].Marca = 1;
    EXPECT_EQ(Currency(100), r.SomarMarcadas());
}

TEST_F(RenegociacaoTest, NovasContasComissoesECancelamento)
{
    const qint64 a = Conta(301, "C", "A", "600.00", "2025-01-10", "Venda 1", "MOV");
    const qint64 b = Conta(301, "C", "A", "400.00", "2025-01-12", "Venda 2", "MOV");
    Comissao(a, 310, "30");
    Comissao(b, 310, "20");
    Comissao(b, 311, "9");
    Comissao(a, 311, "100", QStringLiteral("G"));
    TRenegociacao r(dm.get());
    r.CarregarContas(tcCredito, 301, QDate(2025, 1, 1), QDate(2025, 1, 31));
    MarcarTodas(r);
    TPlanoRenegociacao p = Plano(3, QStringLiteral("266.6667"), QStringLiteral("200"));
    p.Intervalos = QStringLiteral("30\\45");
    p.DiaVencimento = 0;
    r.Renegociar(p);

    const QString antigas = QStringLiteral("%1, %2").arg(a).arg(b);
    const QStringList novas = Linhas(
        QStringLiteral("SELECT status, tipo, tpOrigem, CONCAT(parcela, '/', qtdeParcelas), valor, dtVencimento, "
                       "codTipoPg, historico FROM contas WHERE idConta NOT IN (%1) ORDER BY idConta")
            .arg(antigas));
    const QString h = QStringLiteral("Renegociadas: ") + antigas;
    // Down payment today; then 30 days (one month), 45 days (a month and 15 days) and the
    // missing third item 30, each from the previous date (31 January cut to 28 February stays cut).
    EXPECT_EQ((QStringList{"A|C|-|0/4|200.00|2025-01-31|DI|" + h, "A|C|-|1/4|266.67|2025-02-28|BO|" + h,
                           "A|C|-|2/4|266.67|2025-04-12|BO|" + h, "A|C|-|3/4|266.66|2025-05-12|BO|" + h}),
              novas);
    const QList<QString> ids = Linhas(QStringLiteral("SELECT idConta FROM contas WHERE idConta NOT IN (%1) "
                                                     "ORDER BY idConta")
                                          .arg(antigas));
    EXPECT_EQ(ids.join(QStringLiteral(", ")), r.ContasGeradas());
    // Each seller's open commissions (50.00 and 9.00) over the four new accounts.
    EXPECT_EQ(8, Valor(QStringLiteral("SELECT COUNT(*) FROM comissoes WHERE idConta NOT IN (%1)").arg(antigas)).toInt());
    EXPECT_EQ((QStringList{"310|12.500|A|C|2025-01-31|" + h, "311|2.250|A|C|2025-01-31|" + h}),
              Linhas(QStringLiteral("SELECT idVendedor, vValor, status, tipo, dtBase, historico FROM comissoes "
                                    "WHERE idConta = %1 ORDER BY idVendedor")
                         .arg(ids.first())));
    EXPECT_EQ(QStringLiteral("2025-04-12"),
              Valor(QStringLiteral("SELECT MIN(dtBase) FROM comissoes WHERE idConta = %1").arg(ids.at(2))).toString());
    // The old accounts and their open commissions are cancelled; the generated one stays.
    const QString marca = QStringLiteral("Conta Renegocidada: ") + r.ContasGeradas();
    EXPECT_EQ((QStringList{"C|" + marca, "C|" + marca}),
              Linhas(QStringLiteral("SELECT status, historico FROM contas WHERE idConta IN (%1) ORDER BY idConta")
                         .arg(antigas)));
    EXPECT_EQ((QStringList{"C", "C", "C", "G"}),
              Linhas(QStringLiteral("SELECT status FROM comissoes WHERE idConta IN (%1) ORDER BY status")
                         .arg(antigas)));
    EXPECT_FALSE(dm->zqComissoes->Active());
}

// The stored instalments add up to the plan: the last one takes the cents the others leave.
TEST_F(RenegociacaoTest, ParcelasSomamOTotal)
{
    struct Caso
    {
        const char *divida;
        int parcelas;
        const char *parcela;
        QStringList valores;
    };
    const Caso casos[] = {
        {"1000.00", 3, "333.3333", {"333.33", "333.33", "333.34"}},
        {"1000.00", 3, "353.7333", {"353.73", "353.73", "353.74"}},
        {"100.00", 6, "16.6667", {"16.67", "16.67", "16.67", "16.67", "16.67", "16.65"}},
        {"90.00", 3, "30", {"30.00", "30.00", "30.00"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.parcela);
        const qint64 antiga = Conta(301, "C", "A", QLatin1String(c.divida), "2025-01-10", "Venda");
        TRenegociacao r(dm.get());
        r.CarregarContas(tcCredito, 301, QDate(2025, 1, 1), QDate(2025, 1, 31));
        MarcarTodas(r);
        r.Renegociar(Plano(c.parcelas, QLatin1String(c.parcela)));
        EXPECT_EQ(c.valores, Linhas(QStringLiteral("SELECT valor FROM contas WHERE idConta IN (%1) ORDER BY parcela")
                                        .arg(r.ContasGeradas())));
        Exec(QStringLiteral("DELETE FROM contas WHERE idConta = %1 OR idConta IN (%2)").arg(antiga).arg(r.ContasGeradas()));
    }
}

TEST_F(RenegociacaoTest, SemParcelasComEntradaEDiaDoCliente)
{
    const qint64 a = Conta(301, "C", "A", "500.00", "2025-01-10", "Venda 1");
    TRenegociacao r(dm.get());
    r.CarregarContas(tcCredito, 301, QDate(2025, 1, 1), QDate(2025, 1, 31));
    MarcarTodas(r);
    TPlanoRenegociacao p = Plano(0, QStringLiteral("0"), QStringLiteral("150"));
    p.DiaVencimento = 5;
    r.Renegociar(p);
    EXPECT_EQ((QStringList{"0/1|150.00|2025-01-05|DI"}),
              Linhas(QStringLiteral("SELECT CONCAT(parcela, '/', qtdeParcelas), valor, dtVencimento, codTipoPg FROM "
                                    "contas WHERE idConta <> %1")
                         .arg(a)));
}

TEST_F(RenegociacaoTest, PagarNaoTocaComissoes)
{
    const qint64 a = Conta(301, "D", "A", "300.00", "2025-01-10", "Compra 1");
    Comissao(a, 310, "30");
    TRenegociacao r(dm.get());
    r.CarregarContas(tcDebito, 301, QDate(2025, 1, 1), QDate(2025, 1, 31));
    MarcarTodas(r);
    TPlanoRenegociacao p = Plano(3, QStringLiteral("100"));
    p.Tipo = tcDebito;
    r.Renegociar(p);
    EXPECT_EQ(QStringList{"A|30.000"}, Linhas(QStringLiteral("SELECT status, vValor FROM comissoes")));
    EXPECT_EQ(3, Valor(QStringLiteral("SELECT COUNT(*) FROM contas WHERE tipo = 'D' AND status = 'A'")).toInt());
}

TEST_F(RenegociacaoTest, ContaBaixadaEmOutraEstacaoParaTudo)
{
    // Rows another workstation sees: committed.
    const qint64 a = Conta(301, "C", "A", "100.00", "2025-01-10", "Venda 1");
    const qint64 b = Conta(301, "C", "A", "200.00", "2025-01-11", "Venda 2");
    Comissao(a, 310, "10");
    dm->ZConnection->Commit();
    TRenegociacao r(dm.get());
    r.CarregarContas(tcCredito, 301, QDate(2025, 1, 1), QDate(2025, 1, 31));
    MarcarTodas(r);
    Segunda(QStringLiteral("UPDATE contas SET status = 'P', valBaixa = valor, dtBaixa = NOW() WHERE idConta = %1")
                .arg(b));
    const int contas = Valor(QStringLiteral("SELECT COUNT(*) FROM contas")).toInt();
    try {
        r.Renegociar(Plano(2, QStringLiteral("150")));
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro ao Gerar Contas.\r\nAs contas %1 ").arg(b)))
            << e.message().toStdString();
    }
    EXPECT_EQ(contas, Valor(QStringLiteral("SELECT COUNT(*) FROM contas")).toInt());
    EXPECT_EQ(QStringLiteral("A"), Valor(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(a)));
    EXPECT_EQ(1, Valor(QStringLiteral("SELECT COUNT(*) FROM comissoes")).toInt());
    EXPECT_FALSE(dm->zqComissoes->Active());
}

} // namespace

} // namespace Teste_Renegociacao
