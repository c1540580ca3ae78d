// The credit refund screen under offscreen against the private server: the checks in their
// order, a partial and a whole refund with the rows they commit, the form kept ready for the
// next refund, a second workstation's refund of the same credit meanwhile, and a register that
// the register check refuses.
#include "FinanceiroTeste.h"
#include "core/Blo.Diferenca.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditNumericEx.h"
#include "finance/ui/uFrmDevolucaoCredito.h"

#include <QApplication>
#include <QPushButton>

namespace Teste_uFrmDevolucaoCredito {

using namespace FinanceiroTeste;

namespace {

class DevolucaoCreditoTest : public Fixture
{
protected:
    void Abrir()
    {
        form = std::make_unique<TfrmDevolucaoCredito>(nullptr, dm);
        form->show();
        QApplication::processEvents();
    }
    QString Lancar()
    {
        const int antes = int(presenter->shown.size());
        form->btnLancar->click();
        return presenter->shown.size() > antes ? presenter->shown.last().text : QString();
    }
    Currency Saldo()
    {
        TDiferencaBlo blo(Con());
        return blo.GetSaldo(Cliente);
    }
    std::unique_ptr<TfrmDevolucaoCredito> form;
};

TEST_F(DevolucaoCreditoTest, ControlsAndChoices)
{
    Abrir();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Devolução de Crédito"));
    for (const char *nome : {"edtCliente", "cbCaixa", "cbContasCaixa", "cbTipoPg", "edtCredito", "edtValor",
                             "btnLancar", "BtnCancel"}) {
        EXPECT_NE(form->findChild<QWidget *>(QLatin1String(nome)), nullptr) << nome;
    }
    EXPECT_EQ(form->BtnCancel->toolTip(), QStringLiteral("Cancelar e Sair"));
    // The operator's one register, no head item; debit accounts that are no transfers, none chosen.
    EXPECT_EQ(form->cbCaixa->Items(), QStringList{QStringLiteral("[1]  CAIXA BALCAO")});
    EXPECT_EQ(form->cbCaixa->currentIndex(), 0);
    EXPECT_EQ(form->cbContasCaixa->count(), 2);
    EXPECT_EQ(form->cbContasCaixa->currentIndex(), -1);
    EXPECT_EQ(form->cbTipoPg->currentIndex(), 0);
}

TEST_F(DevolucaoCreditoTest, ChecksInOrder)
{
    Credito(Cliente, QStringLiteral("100"));
    Exec(QStringLiteral("REPLACE INTO pessoas (idPessoa, razaoSocial, tpCliente) VALUES (22, 'SEM CREDITO', 'S')"));
    Con()->Commit();
    Abrir();
    EXPECT_EQ(Lancar(), QStringLiteral("Selectione um cliente."));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Error);
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Devolução de Crédito"));
    form->SelecionarCliente(22, QStringLiteral("SEM CREDITO"));
    form->cbCaixa->setCurrentIndex(-1);
    EXPECT_EQ(Lancar(), QStringLiteral("Selectione um caixa."));
    form->cbCaixa->setCurrentIndex(0);
    EXPECT_EQ(Lancar(), QStringLiteral("Selectione uma conta do caixa."));
    form->cbContasCaixa->setCurrentIndex(0);
    form->cbTipoPg->setCurrentIndex(-1);
    EXPECT_EQ(Lancar(), QStringLiteral("Selecione um tipo de pagamento."));
    form->cbTipoPg->setCurrentIndex(0);
    EXPECT_EQ(form->edtCredito->text(), QStringLiteral("R$ 0,00"));
    EXPECT_EQ(Lancar(), QStringLiteral("O cliente não possui saldo a devolver."));
    form->SelecionarCliente(Cliente, QStringLiteral("JOÃO DA SILVA"));
    EXPECT_EQ(form->edtCliente->text(), QStringLiteral("[20] JOÃO DA SILVA"));
    EXPECT_EQ(form->edtCredito->text(), QStringLiteral("R$ 100,00"));
    EXPECT_EQ(Lancar(), QStringLiteral("O valor a devolver deve ser maior que zero."));
    form->edtValor->setText(QStringLiteral("100,01"));
    EXPECT_EQ(Lancar(), QStringLiteral("O valor informado não pode ser maior que o crédito disponível."));
    EXPECT_EQ(QApplication::focusWidget(), form->edtValor);
    EXPECT_EQ(Contar(QStringLiteral("contas")), 0);
    EXPECT_EQ(Contar(QStringLiteral("diferenca WHERE tipo = 'D'")), 0);
}

TEST_F(DevolucaoCreditoTest, ThirtyOfAHundredAndThenTheRest)
{
    Credito(Cliente, QStringLiteral("100"));
    Abrir();
    form->SelecionarCliente(Cliente, QStringLiteral("JOÃO DA SILVA"));
    form->cbContasCaixa->setCurrentIndex(0);
    form->cbTipoPg->setCurrentIndex(1);
    form->edtValor->setText(QStringLiteral("30,00"));
    EXPECT_EQ(Lancar(), QStringLiteral("Operação realizada con sucesso."));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Information);
    // Committed: the other workstation sees it.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT tipo, status, tpOrigem, idPessoa, valor, valBaixa, codContasCaixa, "
                                    "codTipoPg, historico FROM contas")),
              QStringList{QStringLiteral("D|P|-|20|30.00|30.00|2.01|02|Devolução de crédito para o cliente.")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT tipo, valor, codTipoPg, idCaixa FROM livro_caixa")),
              QStringList{QStringLiteral("D|30.00|02|1")});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT tipo, vValor, historico FROM diferenca WHERE tipo = 'D'")),
              QStringList{QStringLiteral("D|30.000|Devolução de crédito para o cliente.")});
    EXPECT_EQ(Saldo(), Currency(70));
    // Ready for the next one: the customer and the amounts cleared, the choices kept.
    EXPECT_TRUE(form->edtCliente->text().isEmpty());
    EXPECT_EQ(form->edtCredito->text(), QStringLiteral("R$ 0,00"));
    EXPECT_EQ(form->edtValor->text(), QStringLiteral("0,00"));
    EXPECT_EQ(form->cbCaixa->currentIndex(), 0);
    EXPECT_EQ(form->cbContasCaixa->currentIndex(), 0);
    EXPECT_EQ(form->cbTipoPg->currentIndex(), 1);
    // The exact balance may be refunded.
    form->SelecionarCliente(Cliente, QStringLiteral("JOÃO DA SILVA"));
    EXPECT_EQ(form->edtCredito->text(), QStringLiteral("R$ 70,00"));
    form->edtValor->setText(QStringLiteral("70"));
    EXPECT_EQ(Lancar(), QStringLiteral("Operação realizada con sucesso."));
    EXPECT_EQ(Saldo(), Currency());
    EXPECT_EQ(Contar(QStringLiteral("contas")), 2);
}

TEST_F(DevolucaoCreditoTest, CreditRefundedMeanwhileByAnotherWorkstation)
{
    Credito(Cliente, QStringLiteral("100"));
    Abrir();
    form->SelecionarCliente(Cliente, QStringLiteral("JOÃO DA SILVA"));
    form->cbContasCaixa->setCurrentIndex(0);
    form->edtValor->setText(QStringLiteral("30"));
    // The other workstation refunds 80 of the same credit after this one read it.
    NaOutra(QStringLiteral("INSERT INTO diferenca (idPessoa, dtBase, tipo, vValor, historico) VALUES "
                           "(20, CURDATE(), 'D', 80, 'outra estacao')"));
    const QString msg = Lancar();
    EXPECT_TRUE(msg.startsWith(QStringLiteral("O crédito do cliente mudou"))) << msg.toStdString();
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Error);
    EXPECT_EQ(Contar(QStringLiteral("contas")), 0);
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), 0);
    EXPECT_EQ(Saldo(), Currency(20));
    // The input stays for the user.
    EXPECT_EQ(form->edtCliente->text(), QStringLiteral("[20] JOÃO DA SILVA"));
}

TEST_F(DevolucaoCreditoTest, RegisterRefusedByTheCheckWritesNothing)
{
    Credito(Cliente, QStringLiteral("100"));
    Exec(QStringLiteral("UPDATE entrada_operadores SET dtHrSaida = NOW(), idOprFechamento = 1"));
    Con()->Commit();
    Abrir();
    form->SelecionarCliente(Cliente, QStringLiteral("JOÃO DA SILVA"));
    form->cbContasCaixa->setCurrentIndex(0);
    form->edtValor->setText(QStringLiteral("30"));
    presenter->shown.clear();
    form->btnLancar->click();
    ASSERT_GE(presenter->shown.size(), 2);
    EXPECT_TRUE(presenter->shown[0].text.contains(QStringLiteral("está fechado"))) << presenter->shown[0].text.toStdString();
    EXPECT_EQ(presenter->shown[0].caption, QStringLiteral("Aviso"));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Error);
    EXPECT_EQ(Contar(QStringLiteral("contas")), 0);
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), 0);
    EXPECT_EQ(Contar(QStringLiteral("diferenca WHERE tipo = 'D'")), 0);
}

} // namespace

} // namespace Teste_uFrmDevolucaoCredito
