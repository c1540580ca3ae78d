// The commission closing against the real schema, in both modes: the totals, the payable of
// the balance, every commission that entered the balance marked generated, a seller without a
// balance left untouched, the list statement, and the due day clipped to the month.
#include "JobsTeste.h"
#include "core/Currency.h"
#include "core/UCatalogoConfig.h"
#include "core/UDataSet.h"
#include "core/UDBUtils.h"
#include "finance/GeracaoComissao.h"

#include <QDate>

namespace Teste_GeracaoComissao {

using namespace JobsTeste;

namespace {

const QDate Fechamento(2025, 2, 28);
constexpr int Vendedor = 401;

class GeracaoComissaoTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Pessoa(Vendedor, "A", "0", QString(), 0);
        Pessoa(402, "A", "0", QString(), 0);
    }
    void Modo(int modo) { SetCfgInt(*dm->ZConnection, Cfg::InfoGeral_TipoComissao, modo); }
    qint64 Comissao(qint64 conta, const QString &tipo, const QString &valor, const QString &dtBase = "2025-02-10",
                    int vendedor = Vendedor)
    {
        Exec(QStringLiteral("INSERT INTO comissoes (idVendedor, idConta, dtBase, tipo, status, vValor, historico) "
                            "VALUES (%1, %2, '%3', '%4', 'A', %5, 'venda')")
                 .arg(vendedor)
                 .arg(conta > 0 ? QString::number(conta) : QStringLiteral("NULL"), dtBase, tipo, valor));
        return Valor(QStringLiteral("SELECT MAX(idComissao) FROM comissoes")).toLongLong();
    }
    qint64 ContaPaga(const QString &valor)
    {
        const qint64 id = Conta(402, "C", "P", valor, "2025-02-05", "Venda", "MOV");
        Exec(QStringLiteral("UPDATE contas SET dtBaixa = '2025-02-06 10:00:00', valBaixa = valor WHERE idConta = %1")
                 .arg(id));
        return id;
    }
    TFechamentoComissao Pedido()
    {
        TFechamentoComissao f;
        f.IdVendedor = Vendedor;
        f.Fechamento = Fechamento;
        f.Vencimento = QDate(2025, 3, 10);
        f.IdCaixa = Caixa;
        f.CodContasCaixa = QStringLiteral("2.01");
        f.CodTipoPg = QStringLiteral("DI");
        f.IdOperador = Operador;
        return f;
    }
};

TEST_F(GeracaoComissaoTest, DebitoECreditosPagosNoModoDeParcelas)
{
    Modo(4);
    const qint64 c1 = Comissao(ContaPaga("400"), "C", "40");
    const qint64 c2 = Comissao(ContaPaga("200"), "C", "20");
    // A debit whose account is still open: deducted, and so closed too.
    const qint64 aberta = Conta(402, "C", "A", "500.00", "2025-03-05", "Venda 9", "MOV");
    const qint64 d1 = Comissao(aberta, "D", "10");
    // A credit whose account is open waits for its payment.
    const qint64 espera = Comissao(aberta, "C", "50");
    // Another seller's, and one after the closing date.
    Comissao(ContaPaga("100"), "C", "15", "2025-02-10", 402);
    const qint64 depois = Comissao(0, "C", "7", "2025-03-02");

    TGeracaoComissao g(dm.get());
    ASSERT_TRUE(g.ModoStatus());
    const TTotaisComissao t = g.Totais(Vendedor, Fechamento);
    EXPECT_EQ(Currency(50), t.Aberto);
    EXPECT_EQ(Currency(60), t.Credito);
    EXPECT_EQ(Currency(10), t.Debito);
    EXPECT_EQ(Currency(50), t.Saldo());
    EXPECT_EQ(Currency(), t.Gerado);

    const qint64 pagar = g.Fechar(Pedido());
    ASSERT_GT(pagar, 0);
    EXPECT_EQ(QStringLiteral("D|A|401|0/0|50.00|2025-03-10|Pagamento de comissão.|DI|2.01|1|-"),
              Linhas(QStringLiteral("SELECT tipo, status, idPessoa, CONCAT(parcela, '/', qtdeParcelas), valor, "
                                    "dtVencimento, historico, codTipoPg, codContasCaixa, idCaixa, tpOrigem FROM "
                                    "contas WHERE idConta = %1")
                         .arg(pagar))
                  .join(QString()));
    EXPECT_EQ((QList<qint64>{c1, c2, d1}), g.Fechadas());
    EXPECT_EQ((QStringList{QStringLiteral("%1|G|2025-02-28").arg(c1), QStringLiteral("%1|G|2025-02-28").arg(c2),
                           QStringLiteral("%1|G|2025-02-28").arg(d1), QStringLiteral("%1|A|-").arg(espera),
                           QStringLiteral("%1|A|-").arg(depois)}),
              Linhas(QStringLiteral("SELECT idComissao, status, dtFechamento FROM comissoes WHERE idVendedor = %1 "
                                    "ORDER BY status DESC, idComissao")
                         .arg(Vendedor)));
    EXPECT_EQ(QDate(2025, 3, 10), CfgDate(*dm->ZConnection, Cfg::vendas_DataVencimentoComissao));

    // After the closing: the balance is gone, the generated total shows.
    const TTotaisComissao depoisDe = g.Totais(Vendedor, Fechamento);
    EXPECT_EQ(Currency(), depoisDe.Saldo());
    EXPECT_EQ(Currency(50), depoisDe.Gerado);
    EXPECT_EQ(Currency(50), depoisDe.Total());
    // Paid once the account is: the next closing pays it.
    Exec(QStringLiteral("UPDATE contas SET status = 'P', dtBaixa = '2025-03-20 09:00:00' WHERE idConta = %1")
             .arg(aberta));
    // (with the one of 2 March, which has no account)
    EXPECT_EQ(Currency(57), g.Totais(Vendedor, QDate(2025, 3, 31)).Credito);
}

TEST_F(GeracaoComissaoTest, ModoSimplesContaTudoQueEstaAberto)
{
    Modo(0);
    const qint64 aberta = Conta(402, "C", "A", "500.00", "2025-03-05", "Venda 9", "MOV");
    Comissao(aberta, "C", "60");
    Comissao(0, "D", "10");
    TGeracaoComissao g(dm.get());
    ASSERT_FALSE(g.ModoStatus());
    const TTotaisComissao t = g.Totais(Vendedor, Fechamento);
    EXPECT_EQ(Currency(60), t.Aberto);
    EXPECT_EQ(Currency(60), t.Credito);
    EXPECT_EQ(Currency(10), t.Debito);
    ASSERT_GT(g.Fechar(Pedido()), 0);
    EXPECT_EQ(QStringLiteral("50.00"),
              Valor(QStringLiteral("SELECT valor FROM contas WHERE historico = 'Pagamento de comissão.'")));
    EXPECT_EQ(0, Valor(QStringLiteral("SELECT COUNT(*) FROM comissoes WHERE status = 'A'")).toInt());
}

TEST_F(GeracaoComissaoTest, SemSaldoNadaEGravado)
{
    Modo(0);
    Comissao(0, "D", "10");
    TGeracaoComissao g(dm.get());
    EXPECT_EQ(Currency(-10), g.Totais(Vendedor, Fechamento).Saldo());
    EXPECT_EQ(0, g.Fechar(Pedido()));
    EXPECT_EQ(0, Valor(QStringLiteral("SELECT COUNT(*) FROM contas WHERE tipo = 'D'")).toInt());
    EXPECT_EQ(QStringLiteral("A"), Valor(QStringLiteral("SELECT status FROM comissoes")));
}

TEST_F(GeracaoComissaoTest, ListaDoVendedor)
{
    Modo(4);
    const qint64 paga = ContaPaga("400");
    Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, idVenda, dtMovimentacao, dtEmissao) VALUES (900, 55, '2025-02-05', '2025-02-05')"));
    Exec(QStringLiteral("UPDATE contas SET idOrigem = 900, parcela = 1, qtdeParcelas = 2 WHERE idConta = %1").arg(paga));
    Comissao(paga, "C", "40");
    Comissao(0, "D", "10", "2025-02-01");
    const qint64 cancelada = Conta(402, "C", "C", "100.00", "2025-02-05", "Cancelada", "MOV");
    Comissao(cancelada, "C", "5");
    TGeracaoComissao g(dm.get());
    auto q = CreateQuery(*dm->ZConnection, g.SQLLista().join(QLatin1Char('\n')), false);
    q->SetParam(QStringLiteral("idVendedor"), Vendedor);
    q->SetParam(QStringLiteral("dtHrFim"), TGeracaoComissao::FimDoDia(Fechamento));
    q->Open();
    QStringList linhas;
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList c;
        for (const char *f : {"tipo", "dtBase", "statusConta", "statusComissao", "parcelas", "vValor", "idVenda",
                              "codStatusConta", "codStatusComissao"}) {
            const TField *campo = q->FieldByName(QLatin1String(f));
            c << (QLatin1String(f) == QLatin1String("vValor") ? campo->AsCurrency().toSql() : campo->AsString());
        }
        linhas << c.join(QLatin1Char('|'));
    }
    // The account's settlement date stands for the commission's; the cancelled account's is out.
    EXPECT_EQ((QStringList{"D|01/02/2025||Aberta||-10|||A", "C|06/02/2025|Paga|Aberta|1/2|40|55|P|A"}),
              linhas);
}

TEST(GeracaoComissaoDatas, VencimentoNoMesCorrente)
{
    EXPECT_EQ(QDate(2026, 4, 30), TGeracaoComissao::VencimentoInicial(QDate(2026, 1, 31), QDate(2026, 4, 10)));
    EXPECT_EQ(QDate(2026, 2, 28), TGeracaoComissao::VencimentoInicial(QDate(2025, 12, 30), QDate(2026, 2, 1)));
    EXPECT_EQ(QDate(2026, 4, 15), TGeracaoComissao::VencimentoInicial(QDate(2026, 1, 15), QDate(2026, 4, 10)));
    EXPECT_EQ(QDateTime(QDate(2026, 4, 10), QTime(23, 59, 59)), TGeracaoComissao::FimDoDia(QDate(2026, 4, 10)));
}

} // namespace

} // namespace Teste_GeracaoComissao
