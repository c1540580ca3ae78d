// The multiple receipt screen under offscreen against the private server: its lists and their
// remembered choices, the loaded customer with fine and interest, a computed total kept by "No"
// and apportioned by "Yes", and a settlement through the button that reloads the customer.
#include "RelatorioFinanceiroTeste.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditNumericEx.h"
#include "finance/ui/uFrmCreditoDebito.h"

#include <QStandardItemModel>

namespace Teste_uFrmCreditoDebito {

using namespace FinanceiroTeste;

namespace {

class CreditoDebitoTelaTest : public RelatorioFixture
{
protected:
    TfrmCreditoDebito *Abrir() { return AbrirRelatorio<TfrmCreditoDebito>(); }
};

TEST_F(CreditoDebitoTelaTest, ListsAndRememberedChoices)
{
    SetCfgCode(*Con(), Cfg::frmCreditoDebito_cbFormaPgto, QStringLiteral("02"));
    SetCfgCode(*Con(), Cfg::frmCreditoDebito_cbContaCaixa, QStringLiteral("1.01"));
    Con()->Commit();
    auto *t = Abrir();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Multiplos Recebimentos"));
    EXPECT_EQ(t->cbCaixa->Items(), QStringList{QStringLiteral("[1]  CAIXA BALCAO")});
    EXPECT_EQ(t->cbContaCaixa->Items().value(0), QStringLiteral("- Padrão"));
    EXPECT_EQ(t->cbContaCaixa->count(), 2); // credit accounts that are no transfers
    EXPECT_EQ(t->cbContaCaixa->GetCode().toString(), QStringLiteral("1.01"));
    EXPECT_EQ(t->cbFormaPgto->GetCode().toString(), QStringLiteral("02"));
    EXPECT_EQ(t->btnCliente->toolTip(), QStringLiteral("Lista de Clientes (C)"));
}

TEST_F(CreditoDebitoTelaTest, AComputedFineIsKeptOrApportionedAndSettled)
{
    SetCfgDecimal(*Con(), Cfg::contas_multa, Currency(2));
    Con()->Commit();
    Conta(QStringLiteral("C"), Cliente, QStringLiteral("100.00"), QDate::currentDate().addDays(-3),
          QStringLiteral("Banho"));
    Conta(QStringLiteral("C"), Cliente, QStringLiteral("300.00"), QDate::currentDate().addDays(-1),
          QStringLiteral("Consulta"));
    Credito(Cliente, QStringLiteral("10.00"));
    auto *t = Abrir();
    ASSERT_NE(t, nullptr);
    t->SelecionarCliente(Cliente, QStringLiteral("JOÃO DA SILVA"));
    EXPECT_EQ(t->edtCliente->text(), QStringLiteral("[20] JOÃO DA SILVA"));
    EXPECT_EQ(t->cbContaCaixa->currentIndex(), 0);
    EXPECT_EQ(t->cdsContas->rowCount(), 2);
    EXPECT_DOUBLE_EQ(t->edtMulta->Value(), 8.0);
    EXPECT_DOUBLE_EQ(t->edtDebito->Value(), 408.0);
    EXPECT_DOUBLE_EQ(t->edtCredito->Value(), 10.0);
    EXPECT_DOUBLE_EQ(t->edtSaldo->Value(), -398.0);

    presenter->answers.push_back(MsgResult::No);
    t->edtMulta->SetValue(4);
    t->edtMultaExit();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Multa calculada pelo sistema, deseja alterar esse valor?"));
    EXPECT_DOUBLE_EQ(t->edtMulta->Value(), 8.0);

    presenter->answers.push_back(MsgResult::Yes);
    t->edtMulta->SetValue(4);
    t->edtMultaExit();
    EXPECT_EQ(t->Contas()[0].vMulta, Currency(1));
    EXPECT_EQ(t->Contas()[1].vMulta, Currency(3));
    EXPECT_DOUBLE_EQ(t->edtDebito->Value(), 404.0);
    // No longer computed by the system: a second change asks nothing.
    const qsizetype perguntas = presenter->shown.size();
    t->edtMulta->SetValue(6);
    t->edtMultaExit();
    EXPECT_EQ(presenter->shown.size(), perguntas);
    EXPECT_DOUBLE_EQ(t->edtDebito->Value(), 406.0);

    t->edtValor->SetValue(400);
    EXPECT_DOUBLE_EQ(t->edtSaldo->Value(), 4.0);
    t->btnLancar->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Deseja realizar o pagamento?"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT status, valMulta, valBaixa, LEFT(historico, 4) FROM contas ORDER BY "
                                    "idConta")),
              (QStringList{QStringLiteral("P|1.50|10.00|[PgC"), QStringLiteral("P|4.50|304.50|Cons"),
                           QStringLiteral("P|0.00|91.50|RST:")}));
    EXPECT_EQ(Ler(QStringLiteral("SELECT CAST(SUM(IF(tipo = 'C', vValor, -vValor)) AS DECIMAL(12, 2)) FROM diferenca")),
              QStringLiteral("4.00"));
    EXPECT_EQ(t->cdsContas->rowCount(), 0);
    EXPECT_DOUBLE_EQ(t->edtValor->Value(), 0.0);
    EXPECT_DOUBLE_EQ(t->edtCredito->Value(), 4.0);
    EXPECT_EQ(CfgCode(*Con(), Cfg::frmCreditoDebito_cbCaixa), QStringLiteral("1"));
}

} // namespace

} // namespace Teste_uFrmCreditoDebito
