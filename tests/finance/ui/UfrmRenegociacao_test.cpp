// The renegotiation window under offscreen: the person search, marking by the popup and by the
// space bar, the plan's figures as the user types, the interval field, the checks before anything
// is written (the payment types among them), the committed job, and a job stopped because an
// account was settled on another workstation meanwhile.
#include "JobsTelaTeste.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/UlstAuxiliar.h"
#include "finance/ui/UfrmRenegociacao.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

namespace Teste_UfrmRenegociacao {

using namespace JobsTeste;

namespace {

class UfrmRenegociacaoTest : public TelaFixture
{
protected:
    void SetUp() override
    {
        TelaFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Pessoa(301, "A", "0", QString(), 0);
        hoje = QDate::currentDate();
        a = Conta(301, "C", "A", "600.00", hoje.addDays(-10).toString(Qt::ISODate), "Venda 1", "MOV");
        b = Conta(301, "C", "A", "400.00", hoje.addDays(-5).toString(Qt::ISODate), "Venda 2", "MOV");
        Exec(QStringLiteral("INSERT INTO comissoes (idVendedor, idConta, dtBase, tipo, status, vValor, historico) "
                            "VALUES (301, %1, '2025-01-10', 'C', 'A', 30, 'venda')")
                 .arg(a));
        dm->ZConnection->Commit();
        TfrmRenegociacao::ExecutarBusca = [this](TlstAuxiliar &d) {
            titulo = d.windowTitle();
            d.edtConsulta->setText(QStringLiteral("PESSOA 301"));
            d.Pesquisar(false);
            return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        };
    }
    void TearDown() override
    {
        TfrmRenegociacao::ExecutarBusca = nullptr;
        TelaFixture::TearDown();
    }

    // The window with the person chosen, both accounts marked and a plan of 3 instalments at 2%.
    TfrmRenegociacao *Preparada()
    {
        TfrmRenegociacao *f = Abrir<TfrmRenegociacao>();
        if (!f) {
            return nullptr;
        }
        QTest::mouseClick(f->btnCliente, Qt::LeftButton);
        f->cxGrid->setCurrentIndex(f->cxGrid->model()->index(0, 0));
        f->actMarcar->trigger();
        f->cxGrid->setCurrentIndex(f->cxGrid->model()->index(1, 0));
        f->cxGrid->setFocus();
        QTest::keyClick(f->cxGrid, Qt::Key_Space);
        f->cbEntrada->setCurrentIndex(1); // NÃO
        f->seQtdeParcelas->setFocus();
        f->seQtdeParcelas->setValue(3);
        f->edtpJuros->setFocus();
        f->edtpJuros->selectAll();
        QTest::keyClicks(f->edtpJuros, QStringLiteral("2"));
        f->seQtdeParcelas->setFocus();
        f->cbCaixa->setCurrentIndex(0);
        return f;
    }

    QDate hoje;
    qint64 a = 0, b = 0;
    QString titulo;
};

TEST_F(UfrmRenegociacaoTest, PlanoNaTelaEContasRenegociadas)
{
    TfrmRenegociacao *f = Preparada();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Clientes"), titulo);
    EXPECT_EQ(QStringLiteral("PESSOA 301"), f->edtCliente->text());
    EXPECT_EQ(2, f->cxGrid->model()->rowCount());
    EXPECT_EQ(QStringLiteral("1000,00"), f->edtDebitoTotal->text());
    EXPECT_EQ(QStringLiteral("1000,00"), f->edtSubtotal->text());
    EXPECT_EQ(QStringLiteral("30\\30\\30"), f->edtInterParcelas->text());
    EXPECT_FALSE(f->edtvEntrada->isEnabled());
    EXPECT_EQ(QStringLiteral("353,733"), f->edtValParcela->text());
    EXPECT_EQ(QStringLiteral("1061,20"), f->edtTotalGeral->text());
    // Typing rules: no letters in money fields, no "\" twice in the interval field.
    f->edtvDesconto->setFocus();
    QTest::keyClicks(f->edtvDesconto, QStringLiteral("a."));
    EXPECT_EQ(QStringLiteral("0,00"), f->edtvDesconto->text());

    // The instalments' payment type is checked before anything is written.
    presenter->shown.clear();
    QTest::mouseClick(f->btnRenegociar, Qt::LeftButton);
    EXPECT_EQ(QStringList{"Selecione um tipo de pagamento."}, Mensagens());
    EXPECT_EQ(0, Gravado(QStringLiteral("SELECT COUNT(*) FROM contas WHERE status = 'C'")).toInt());

    ASSERT_TRUE(Escolher(f->cbTipoPgPar, QStringLiteral("BO")));
    presenter->shown.clear();
    QTest::mouseClick(f->btnRenegociar, Qt::LeftButton);
    EXPECT_EQ((QStringList{"Deseja renegociar as contas marcadas?", "Contas Renegociadas com Sucesso!"}), Mensagens());
    // The last instalment takes the cents: the three add up to the plan's 1.061,20.
    EXPECT_EQ((QStringList{"1/3|353.73|BO", "2/3|353.73|BO", "3/3|353.74|BO"}),
              GravadoLinhas(QStringLiteral("SELECT CONCAT(parcela, '/', qtdeParcelas), valor, codTipoPg FROM contas "
                                           "WHERE status = 'A' ORDER BY idConta")));
    EXPECT_EQ(QStringLiteral("Conta Renegocidada: ") + f->sContas,
              Gravado(QStringLiteral("SELECT historico FROM contas WHERE idConta = %1").arg(a)).toString());
    EXPECT_EQ(QStringLiteral("C"), Gravado(QStringLiteral("SELECT status FROM comissoes WHERE idConta = %1").arg(a)));
    EXPECT_EQ(3, Gravado(QStringLiteral("SELECT COUNT(*) FROM comissoes WHERE status = 'A'")).toInt());
    // Reset and listed again: the new instalments are the person's open accounts now (the
    // third falls due in three months, outside the range).
    EXPECT_EQ(QStringLiteral("0,00"), f->edtTotalGeral->text());
    EXPECT_EQ(0, f->seQtdeParcelas->value());
    EXPECT_EQ(Currency(), f->vSubtotal);
}

TEST_F(UfrmRenegociacaoTest, VerificacoesNaOrdem)
{
    TfrmRenegociacao *f = Abrir<TfrmRenegociacao>();
    ASSERT_NE(nullptr, f);
    QTest::mouseClick(f->btnRenegociar, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Selecione um cliente."), presenter->lastText());
    QTest::mouseClick(f->btnCliente, Qt::LeftButton);
    QTest::mouseClick(f->btnRenegociar, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Selecione pelo menos um conta."), presenter->lastText());
    f->cxGrid->setCurrentIndex(f->cxGrid->model()->index(0, 0));
    f->actMarcar->trigger();
    QTest::mouseClick(f->btnRenegociar, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Selecione um caixa."), presenter->lastText());
    f->cbCaixa->setCurrentIndex(0);
    QTest::mouseClick(f->btnRenegociar, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("A entrada e/ou a quantidade de parcelas deve(m) ser maior que zero."),
              presenter->lastText());
    // A down payment without its payment type.
    f->cbEntrada->setCurrentIndex(0);
    f->edtvEntrada->setFocus();
    f->edtvEntrada->selectAll();
    QTest::keyClicks(f->edtvEntrada, QStringLiteral("700"));
    f->cxGrid->setFocus();
    // Above the capital of 600.00: cut to it.
    EXPECT_EQ(QStringLiteral("600,00"), f->edtvEntrada->text());
    QTest::mouseClick(f->btnRenegociar, Qt::LeftButton);
    EXPECT_EQ(QStringLiteral("Selecione um tipo de pagamento."), presenter->lastText());
    // The interval field's items give the number of instalments.
    f->edtInterParcelas->setFocus();
    f->edtInterParcelas->clear();
    // A "\\" is refused in the empty field and right after another one.
    QTest::keyClicks(f->edtInterParcelas, QStringLiteral("\\45\\\\45\\"));
    f->cxGrid->setFocus();
    EXPECT_EQ(QStringLiteral("45\\45"), f->edtInterParcelas->text());
    EXPECT_EQ(2, f->seQtdeParcelas->value());
    EXPECT_EQ(0, Gravado(QStringLiteral("SELECT COUNT(*) FROM contas WHERE status <> 'A'")).toInt());
}

TEST_F(UfrmRenegociacaoTest, ContaBaixadaEmOutraEstacaoNaoGravaNada)
{
    TfrmRenegociacao *f = Preparada();
    ASSERT_NE(nullptr, f);
    ASSERT_TRUE(Escolher(f->cbTipoPgPar, QStringLiteral("BO")));
    Segunda(QStringLiteral("UPDATE contas SET status = 'P', valBaixa = valor, dtBaixa = NOW() WHERE idConta = %1")
                .arg(b));
    presenter->shown.clear();
    QTest::mouseClick(f->btnRenegociar, Qt::LeftButton);
    ASSERT_EQ(2, presenter->shown.size());
    EXPECT_TRUE(presenter->shown.last().text.startsWith(QStringLiteral("Erro ao Gerar Contas.\r\nAs contas %1 ").arg(b)))
        << presenter->shown.last().text.toStdString();
    EXPECT_EQ(2, Gravado(QStringLiteral("SELECT COUNT(*) FROM contas")).toInt());
    EXPECT_EQ(QStringLiteral("A"), Gravado(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(a)));
    EXPECT_EQ(QStringLiteral("A"), Gravado(QStringLiteral("SELECT status FROM comissoes")));
    // The plan stays on screen to be tried again.
    EXPECT_EQ(QStringLiteral("1000,00"), f->edtSubtotal->text());
}

} // namespace

} // namespace Teste_UfrmRenegociacao
