// The account record screen under offscreen against the private server: paid and cancelled
// accounts read-only; an edit saved with the launching operator kept; a new account saved with
// status "A", the operator and the register; a second workstation's change refusing the save
// with nothing of the edit stored and the row left unlocked; and "Recalcular Valor" with its
// fine and interest, the same date refused and a text that is no date asked again.
#include "FinanceiroTeste.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBDateEditEx.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UlstAuxiliar.h"
#include "finance/ui/UfchContas.h"
#include "shell/UUserControl.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace Teste_UfchContas {

using namespace FinanceiroTeste;

namespace {

class FichaContasTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        SetUserControlAtual(nullptr);
        janela = std::make_unique<QMainWindow>();
        area = new QMdiArea(janela.get());
        janela->setCentralWidget(area);
        janela->resize(1200, 800);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        MDI.SetFormPai(janela.get());
        TfchContas::ExecutarBusca = [this](TlstAuxiliar &d) {
            titulos << d.windowTitle();
            d.edtConsulta->setText(busca);
            d.Pesquisar(false);
            return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        };
    }
    void TearDown() override
    {
        TfchContas::ExecutarBusca = nullptr;
        for (QMdiSubWindow *sw : area->subWindowList()) {
            sw->close();
        }
        Processar();
        janela.reset();
        SQLReset(*dm->zqContas);
        TipoContaAtual = QStringLiteral("C");
        Fixture::TearDown();
    }
    static void Processar()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The screen on the account (edit), or on a new row when id is 0.
    TfchContas *Abrir(qint64 id, const QString &tipo = QStringLiteral("C"))
    {
        TipoContaAtual = tipo;
        SQLReset(*dm->zqContas);
        EXPECT_TRUE(AddSQLCondition(*dm->zqContas, QStringLiteral("c.idConta = %1").arg(id), true));
        if (id > 0) {
            dm->zqContas->Edit();
        } else {
            dm->zqContas->Append();
        }
        MDI.CriaForm<TfchContas>();
        form = MDI.FormCriado<TfchContas>();
        EXPECT_NE(nullptr, form.data()) << presenter->lastText().toStdString();
        if (form) {
            form->show();
            Processar();
        }
        return form;
    }
    static void Digitar(QLineEdit *e, const QString &texto)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
    }
    void Salvar()
    {
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
        Processar();
    }

    std::unique_ptr<QMainWindow> janela;
    QMdiArea *area = nullptr;
    QPointer<TfchContas> form;
    QString busca;
    QStringList titulos;
};

TEST_F(FichaContasTest, PaidAndCancelledAreReadOnly)
{
    struct Case
    {
        const char *status;
        bool editavel;
    };
    const Case cases[] = {{"A", true}, {"P", false}, {"C", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        const qint64 id = Conta(QStringLiteral("C"), Cliente, QStringLiteral("80.00"), QDate(2026, 5, 10),
                                QStringLiteral("Banho"), QLatin1String(c.status));
        ASSERT_NE(nullptr, Abrir(id));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Ficha de contas a RECEBER"));
        EXPECT_EQ(form->findChild<QPushButton *>(QStringLiteral("BtnOk"))->isEnabled(), c.editavel);
        EXPECT_EQ(form->btnRecalcular->isEnabled(), c.editavel);
        EXPECT_EQ(form->cbTipoPg->GetCode().toString(), QStringLiteral("01"));
        EXPECT_EQ(form->cbContaCaixa->GetCode().toString(), QStringLiteral("1.01"));
        EXPECT_EQ(form->cbCaixa->GetCode().toInt(), 1);
        EXPECT_EQ(form->edtNome->text(), QStringLiteral("JOÃO DA SILVA"));
        form->close();
        Processar();
    }
}

TEST_F(FichaContasTest, AnEditKeepsWhoLaunchedIt)
{
    const qint64 id =
        Conta(QStringLiteral("D"), Fornecedor, QStringLiteral("250.00"), QDate(2026, 6, 1), QStringLiteral("COMPRA"));
    Exec(QStringLiteral("UPDATE contas SET caixaLancamento = 7, dtUltimaAlteracao = '2026-01-02 03:04:05' "
                        "WHERE idConta = %1")
             .arg(id));
    Con()->Commit();
    ASSERT_NE(nullptr, Abrir(id, QStringLiteral("D")));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Ficha de contas a PAGAR"));
    Digitar(form->edtHistorico, QStringLiteral("compra de racao"));
    Digitar(form->edtValor, QStringLiteral("260"));
    form->mmObs->setPlainText(QStringLiteral("Entregar na Loja"));
    Salvar();
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT tipo, status, historico, valor, caixaLancamento, idCaixa, codTipoPg, "
                                    "codContasCaixa, obs FROM contas WHERE idConta = %1")
                         .arg(id)),
              QStringList{QStringLiteral("D|A|COMPRA DE RACAO|260.00|7|1|01|2.02|Entregar na Loja")});
    EXPECT_NE(Ler(QStringLiteral("SELECT dtUltimaAlteracao FROM contas WHERE idConta = %1").arg(id)).left(10),
              QStringLiteral("2026-01-02"));
}

TEST_F(FichaContasTest, ANewAccountTakesTheOperatorAndTheRegister)
{
    Exec(QStringLiteral("REPLACE INTO centro_custo (idCentroCusto, descricao) VALUES (4, 'BANHO E TOSA')"));
    Con()->Commit();
    ASSERT_NE(nullptr, Abrir(0));
    EXPECT_EQ(form->cbTipoPg->currentIndex(), 0);
    EXPECT_EQ(form->edtDtLancamento->date(), QDate::currentDate());
    busca = QStringLiteral("JOÃO");
    QTest::mouseClick(form->btnPessoa, Qt::LeftButton);
    busca = QStringLiteral("BANHO");
    QTest::mouseClick(form->btnCentroCusto, Qt::LeftButton);
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Lista Auxiliar de Clientes"),
                                    QStringLiteral("Lista Auxiliar de Centro de Custo")}));
    EXPECT_EQ(form->edtNome->text(), QStringLiteral("JOÃO DA SILVA"));
    EXPECT_EQ(form->edtCentroCusto->text(), QStringLiteral("BANHO E TOSA"));
    form->edtDtVencimento->setDate(QDate(2026, 7, 15));
    Digitar(form->edtValor, QStringLiteral("45"));
    Digitar(form->edtHistorico, QStringLiteral("Avulsa"));
    Digitar(form->edtParcela, QStringLiteral("1"));
    Digitar(form->edtQtdeParcelas, QStringLiteral("1"));
    // Each refusal in turn.
    Salvar();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione uma conta do caixa."));
    form->cbContaCaixa->SetIndexByCode(QStringLiteral("1.01"), -1);
    form->cbCaixa->setCurrentIndex(-1);
    Salvar();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione um caixa."));
    EXPECT_EQ(Contar(QStringLiteral("contas")), 0);
    form->cbCaixa->SetIndexByCode(1, -1);
    presenter->shown.clear();
    Salvar();
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT tipo, status, idPessoa, historico, valor, dtVencimento, caixaLancamento, "
                                    "idCaixa, codTipoPg, codContasCaixa, idCentroCusto, parcela FROM contas")),
              QStringList{QStringLiteral("C|A|20|AVULSA|45.00|2026-07-15|1|1|01|1.01|4|1")});
}

TEST_F(FichaContasTest, AChangeOnAnotherWorkstationCancelsTheSave)
{
    const qint64 id =
        Conta(QStringLiteral("C"), Cliente, QStringLiteral("100.00"), QDate(2026, 5, 10), QStringLiteral("BANHO"));
    Exec(QStringLiteral("UPDATE contas SET dtUltimaAlteracao = '2026-01-02 03:04:05' WHERE idConta = %1").arg(id));
    Con()->Commit();
    ASSERT_NE(nullptr, Abrir(id));
    Digitar(form->edtValor, QStringLiteral("90"));
    Digitar(form->edtHistorico, QStringLiteral("MINHA EDICAO"));
    // The other workstation saves first.
    NaOutra(QStringLiteral("UPDATE contas SET valor = 120, historico = 'DA OUTRA', "
                           "dtUltimaAlteracao = '2026-01-02 03:04:06' WHERE idConta = %1")
                .arg(id));
    Salvar();
    EXPECT_EQ(presenter->lastText(),
              QStringLiteral("Esta conta foi alterada em outro computador, portanto, operação será cancelada."));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Information);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT valor, historico FROM contas WHERE idConta = %1").arg(id)),
              QStringList{QStringLiteral("120.00|DA OUTRA")});
    // The refused save holds no lock on the row.
    QSqlDatabase outra = OutraEstacao();
    TestDb::ExecOn(outra, QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    QSqlQuery u(outra);
    EXPECT_TRUE(u.exec(QStringLiteral("UPDATE contas SET obs = 'livre' WHERE idConta = %1").arg(id)))
        << u.lastError().text().toStdString();

    // The same stamp at whole seconds lets the save through.
    ASSERT_NE(nullptr, Abrir(id));
    Digitar(form->edtHistorico, QStringLiteral("AGORA SIM"));
    presenter->shown.clear();
    Salvar();
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(Ler(QStringLiteral("SELECT historico FROM contas WHERE idConta = %1").arg(id)),
              QStringLiteral("AGORA SIM"));
}

TEST_F(FichaContasTest, RecalculateTheValueForANewDueDate)
{
    SetCfgInt(*Con(), Cfg::contas_DiasAtrazo, 0);
    SetCfgDecimal(*Con(), Cfg::contas_multa, Currency(2));
    SetCfgDecimal(*Con(), Cfg::contas_juros, Currency::fromRaw(3300));
    Con()->Commit();
    const QDate vencimento(2026, 5, 10);
    const qint64 id =
        Conta(QStringLiteral("C"), Cliente, QStringLiteral("100.00"), vencimento, QStringLiteral("BANHO"));
    ASSERT_NE(nullptr, Abrir(id));

    // The same date: refused, nothing changes.
    presenter->inputs = {vencimento.toString(QStringLiteral("dd/MM/yyyy"))};
    QTest::mouseClick(form->btnRecalcular, Qt::LeftButton);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("A nova data de vencimento é igual a data de vencimento atual."));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Error);
    EXPECT_EQ(dm->zqContas->FieldByName(QStringLiteral("valor"))->AsCurrency(), Currency(100));
    EXPECT_EQ(dm->zqContas->FieldByName(QStringLiteral("dtVencimento"))->AsDate(), vencimento);

    // A text that is no date asks again; ten days later adds the fine once and ten days of interest.
    presenter->shown.clear();
    presenter->inputs = {QStringLiteral("31/02/2026"), vencimento.addDays(10).toString(QStringLiteral("dd/MM/yyyy"))};
    QTest::mouseClick(form->btnRecalcular, Qt::LeftButton);
    ASSERT_EQ(presenter->shown.size(), 2);
    for (const ShownMessage &m : presenter->shown) {
        EXPECT_EQ(m.kind, QStringLiteral("input"));
        EXPECT_EQ(m.caption, QStringLiteral("Data de vencimento"));
        EXPECT_EQ(m.text, QStringLiteral("Informe a nova data de vencimento"));
    }
    EXPECT_EQ(presenter->shown.first().initial, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(presenter->shown.last().initial, QStringLiteral("31/02/2026"));
    EXPECT_EQ(dm->zqContas->FieldByName(QStringLiteral("valor"))->AsCurrency(), Currency::fromRaw(1053000));
    EXPECT_EQ(form->edtDtVencimento->date(), vencimento.addDays(10));
    // Nothing is saved until "Salvar".
    EXPECT_EQ(Ler(QStringLiteral("SELECT valor FROM contas WHERE idConta = %1").arg(id)), QStringLiteral("100.00"));
    Salvar();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT valor, dtVencimento FROM contas WHERE idConta = %1").arg(id)),
              QStringList{QStringLiteral("105.30|2026-05-20")});
}

} // namespace

} // namespace Teste_UfchContas
