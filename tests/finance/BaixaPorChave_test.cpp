// The write-off against the test database when the shared accounts list is open on another
// screen's filter (the account is found by its key all the same, and the list keeps its rows),
// and the remainder of an account paid partly from credit: paid later in money, it counts as
// money in the comparatives, as another workstation reads them.
#include "FinanceiroTeste.h"
#include "core/UUnidadeTrabalho.h"
#include "finance/ComparativoContas.h"
#include "finance/CreditoDebito.h"
#include "finance/UFinanceiro.h"

namespace Teste_BaixaPorChave {

using namespace FinanceiroTeste;

namespace {

class BaixaPorChave_Fixture : public Fixture
{
protected:
    void TearDown() override
    {
        if (dm && dm->zqContas && dm->zqContas->Active()) {
            SQLRemoveWhere(*dm->zqContas, false);
        }
        Fixture::TearDown();
    }
    // One write-off of `valor` in its own unit, kept.
    static bool Baixar(TBaixa &baixa, qint64 id, Currency valor, bool credito)
    {
        TUnidadeTrabalho unidade(*Con());
        baixa.Clear();
        baixa.IdConta = id;
        baixa.IdCaixa = 1;
        baixa.IdOperador = Operador;
        baixa.CodTipoPg = QStringLiteral("01");
        baixa.DtBaixa = QDateTime::currentDateTime();
        baixa.ValBaixa = valor;
        baixa.ConferirSaldo = credito;
        const bool ok = baixa.Baixar(true, true, credito);
        unidade.Confirmar();
        return ok;
    }
};

TEST_F(BaixaPorChave_Fixture, TheMultipleReceiptSettlesAccountsTheOpenListDoesNotShow)
{
    const qint64 primeira =
        Conta(QStringLiteral("C"), Cliente, QStringLiteral("40.00"), QDate::currentDate(), QStringLiteral("Primeira"));
    const qint64 segunda = Conta(QStringLiteral("C"), Cliente, QStringLiteral("60.00"), QDate::currentDate().addDays(1),
                                 QStringLiteral("Segunda"));
    const qint64 outra = Conta(QStringLiteral("C"), Fornecedor, QStringLiteral("15.00"), QDate::currentDate(),
                               QStringLiteral("De outro"));
    // The accounts list of another screen, filtered on another person's account.
    ASSERT_TRUE(AddSQLCondition(*dm->zqContas, QStringLiteral("c.idConta = %1").arg(outra), true));
    ASSERT_EQ(dm->zqContas->RecordCount(), 1);

    TBaixa baixa(dm);
    const TCarregaCreditoDebito carregado = TCreditoDebito::CarregarContas(*dm, baixa, Cliente);
    TPedidoCreditoDebito p;
    p.IdPessoa = Cliente;
    p.Caixa = QStringLiteral("1");
    p.ContaEscolhida = true;
    p.CodTipoPg = QStringLiteral("01");
    p.Valor = Currency(100);
    ASSERT_EQ(TCreditoDebito::Lancar(*dm, baixa, p, carregado, QStringLiteral("Multiplos Recebimentos")).Fim,
              TFimCreditoDebito::Lancado)
        << presenter->lastText().toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT idConta, status, valBaixa FROM contas ORDER BY idConta")),
              (QStringList{QStringLiteral("%1|P|40.00").arg(primeira), QStringLiteral("%1|P|60.00").arg(segunda),
                           QStringLiteral("%1|A|0.00").arg(outra)}));
    EXPECT_EQ(
        Contar(
            QStringLiteral("livro_caixa WHERE tipo = 'C' AND docGerador IN ('%1', '%2')").arg(primeira).arg(segunda)),
        2);
    // The other screen's list still shows its own row only.
    ASSERT_EQ(dm->zqContas->RecordCount(), 1);
    EXPECT_EQ(dm->zqContas->FieldByName(QStringLiteral("idConta"))->AsInt64(), outra);
}

TEST_F(BaixaPorChave_Fixture, TheRemainderOfACreditPaymentPaidInMoneyCountsAsMoney)
{
    const qint64 id = Conta(QStringLiteral("C"), Cliente, QStringLiteral("100.00"), QDate::currentDate(),
                            QStringLiteral("Banho e tosa"));
    Credito(Cliente, QStringLiteral("30.00"));
    TBaixa baixa(dm);
    ASSERT_TRUE(Baixar(baixa, id, Currency(30), true));
    const qint64 resto = baixa.GetIdContaResto();
    ASSERT_GT(resto, 0);
    EXPECT_EQ(Ler(QStringLiteral("SELECT CONCAT_WS('|', status, valor, historico) FROM contas WHERE idConta = %1")
                      .arg(resto)),
              QStringLiteral("A|70.00|RST:%1 Banho e tosa").arg(id));
    ASSERT_TRUE(Baixar(baixa, resto, Currency(70), false));

    // What was received in money this month, as the other workstation sums it.
    const Currency dinheiro = Currency::fromSql(
        Ler(QStringLiteral("SELECT SUM(valBaixa) FROM contas WHERE tipo = 'C' AND status = 'P' AND idConta = %1")
                .arg(resto)));
    EXPECT_EQ(dinheiro, Currency(70));
    QDate inicio = QDate::currentDate(), fim = QDate::currentDate();
    const QList<TMesComparativo> meses = TComparativoContas::CompararRecebidoPago(*Con(), inicio, fim);
    ASSERT_EQ(meses.size(), 1);
    EXPECT_EQ(meses.first().Recebido, dinheiro);
}

} // namespace

} // namespace Teste_BaixaPorChave
