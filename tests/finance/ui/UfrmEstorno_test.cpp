// The reversal dialog under offscreen against the private server: the cash accounts of the
// opposite kind, the checks in order, a reason of nine characters after trimming refused and
// one of ten accepted, a reason longer than its column kept cut, and nothing committed when the
// user says No.
#include "FinanceiroTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditEx.h"
#include "finance/ui/UfrmEstorno.h"

#include <QApplication>
#include <QPushButton>

namespace Teste_UfrmEstorno {

using namespace FinanceiroTeste;

namespace {

class EstornoTest : public Fixture
{
protected:
    // A receivable settled through the cash book of register 1.
    qint64 ContaPaga(const QString &tipo = QStringLiteral("C"))
    {
        const qint64 id = Conta(tipo, tipo == QLatin1String("C") ? Cliente : Fornecedor, QStringLiteral("80.00"),
                                QDate::currentDate(), QStringLiteral("Venda 3"));
        Exec(QStringLiteral("UPDATE contas SET status = 'P', valBaixa = 80, dtBaixa = NOW(), caixaBaixa = 1 "
                            "WHERE idConta = %1")
                 .arg(id));
        Exec(QStringLiteral("INSERT INTO livro_caixa (dtLancamento, tipo, valor, codTipoPg, docGerador, historico, "
                            "codContasCaixa, caixa, idCaixa) VALUES (NOW(), '%1', 80, '01', %2, 'Venda 3', "
                            "'1.01', 1, 1)")
                 .arg(tipo)
                 .arg(id));
        Con()->Commit();
        return id;
    }
    void Abrir(qint64 id)
    {
        form = std::make_unique<TfrmEstorno>(nullptr, dm);
        form->PreencherDaConta(id);
        form->show();
        QApplication::processEvents();
    }
    std::unique_ptr<TfrmEstorno> form;
};

TEST_F(EstornoTest, OppositeKindAndChecks)
{
    const qint64 id = ContaPaga();
    Abrir(id);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Estorno"));
    EXPECT_EQ(form->edtNome->text(), QStringLiteral("JOÃO DA SILVA"));
    // A receivable is reversed with a debit account (no transfer accounts).
    EXPECT_EQ(form->cbContaCaixa->Items(),
              (QStringList{QStringLiteral("[2.01]  DEVOLUCOES"), QStringLiteral("[2.02]  PAGAMENTOS")}));
    EXPECT_EQ(form->cbCaixa->count(), 1);
    form->BtnOk->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione um plano de contas do caixa."));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Information);
    form->cbContaCaixa->setCurrentIndex(0);
    form->cbCaixa->setCurrentIndex(-1);
    form->BtnOk->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione um caixa."));
    form->cbCaixa->setCurrentIndex(0);
    form->edtMotivo->setText(QStringLiteral("   123456789   "));
    form->BtnOk->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("O motivo do estorno deve conter no minimo 10 caracteres"));
    EXPECT_EQ(QApplication::focusWidget(), form->edtMotivo);
    // No to the question leaves the dialog open and the account settled.
    form->edtMotivo->setText(QStringLiteral(" 1234567890 "));
    presenter->answers.push_back(MsgResult::No);
    form->BtnOk->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Deseja dar ESTORNAR nessa conta?"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Ler(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(id)), QStringLiteral("P"));
    // Ten characters after trimming: reversed and committed.
    form->BtnOk->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Ler(QStringLiteral("SELECT CONCAT(status, '|', motivoExtorno) FROM contas WHERE idConta = %1").arg(id)),
              QStringLiteral("A|1234567890"));
    EXPECT_EQ(Ler(QStringLiteral("SELECT COUNT(*) FROM livro_caixa WHERE tipo = 'D' AND codContasCaixa = '2.01'")),
              QStringLiteral("1"));
}

TEST_F(EstornoTest, PayableOffersCreditAccountsAndLongReasonIsCut)
{
    const qint64 id = ContaPaga(QStringLiteral("D"));
    Abrir(id);
    EXPECT_EQ(form->cbContaCaixa->Items(), QStringList{QStringLiteral("[1.01]  RECEBIMENTOS")});
    form->cbContaCaixa->setCurrentIndex(0);
    const QString motivo = QStringLiteral("Pagamento lançado em duplicidade pelo caixa da manhã, conferido");
    ASSERT_GT(motivo.size(), 50);
    form->edtMotivo->setText(motivo);
    form->BtnOk->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Ler(QStringLiteral("SELECT motivoExtorno FROM contas WHERE idConta = %1").arg(id)), motivo.left(50));
    EXPECT_EQ(Ler(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(id)), QStringLiteral("A"));
}

} // namespace

} // namespace Teste_UfrmEstorno
