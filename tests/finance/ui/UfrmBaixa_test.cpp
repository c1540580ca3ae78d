// The write-off dialog under offscreen against the private server: a table of accounts (late
// with grace days, fine and interest; on the due date; a payable at zero rates; change above
// and below zero with its colour; the credit marker in the history), each settled through "Ok"
// and its receipt captured through the preview hook; the loading refusals; an operator without a
// register; and an account settled by another workstation meanwhile.
#include "FinanceiroTeste.h"
#include "TelaPendenteTeste.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "finance/UFinanceiro.h"
#include "finance/ui/UfrmBaixa.h"
#include "registries/ui/UMarcas.h"

#include <QApplication>
#include <QLabel>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace Teste_UfrmBaixa {

using namespace FinanceiroTeste;

namespace {

class BaixaTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        TConfigIni::GetInstance()->ImpressoraMatricial()->SetTipo(0);
        anterior = SetReportPreviewHook([this](TReport &report, QWidget *, bool) {
            recibo = dir.filePath(QStringLiteral("recibo%1.pdf").arg(++recibos));
            QPdfWriter writer(recibo);
            report.SetupDevice(writer);
            report.Prepare(writer);
            report.Render(writer);
        });
    }
    void TearDown() override
    {
        SetReportPreviewHook(anterior);
        Fixture::TearDown();
    }
    bool Abrir(qint64 id)
    {
        form = std::make_unique<TfrmBaixa>(nullptr, dm);
        if (!form->Carregar(QString::number(id))) {
            return false;
        }
        form->show();
        QApplication::processEvents();
        return true;
    }
    void Pagar(const QString &valor)
    {
        form->edtValPago->setText(valor);
        form->Recalcular();
    }
    QString TextoRecibo()
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), recibo, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QColor CorTroco() const { return form->edtTroco->palette().color(QPalette::Text); }

    QTemporaryDir dir;
    TReportPreviewHook anterior;
    QString recibo;
    int recibos = 0;
    std::unique_ptr<TfrmBaixa> form;
};

enum class UfrmBaixaTest_Cor { Neutra, Verde, Vermelha };

TEST_F(BaixaTest, WriteOffTable)
{
    struct Case
    {
        const char *nome;
        const char *tipo;
        int diasAntesDeHoje; // the due date, that many days before today
        const char *historico;
        const char *historicoExibido;
        const char *pago;
        const char *rotulo;
        const char *dias;
        const char *percentuais; // multa|juros|desconto as shown
        const char *encargos;    // desconto|multa|juros
        const char *pagar;
        const char *troco;
        UfrmBaixaTest_Cor cor;
        const char *baixado; // valBaixa written
        int restos;          // open remainders launched
    };
    const Case cases[] = {
        {"three days late", "C", 3, "Venda 1", "Venda 1", "103,50", "Atraso (Dias)", "3", "2|0,5|0", "0,00|2,00|1,50",
         "103,50", "0,00", UfrmBaixaTest_Cor::Neutra, "103.50", 0},
        {"on the due date", "C", 0, "Venda 2", "Venda 2", "100", "Atraso (Dias)", "0", "2|0,5|0", "0,00|0,00|0,00",
         "100,00", "0,00", UfrmBaixaTest_Cor::Neutra, "100.00", 0},
        {"payable at zero rates", "D", 3, "Compra 3", "Compra 3", "100", "Atraso (Dias)", "3", "0,00|0,00|0,00",
         "0,00|0,00|0,00", "100,00", "0,00", UfrmBaixaTest_Cor::Neutra, "100.00", 0},
        {"change in green", "D", 0, "Compra 4", "Compra 4", "120", "Atraso (Dias)", "0", "0,00|0,00|0,00",
         "0,00|0,00|0,00", "100,00", "20,00", UfrmBaixaTest_Cor::Verde, "100.00", 0},
        {"short payment in red", "D", -2, "Compra 5", "Compra 5", "60", "Antec. (Dias)", "2", "0,00|0,00|0,00",
         "0,00|0,00|0,00", "100,00", "-40,00", UfrmBaixaTest_Cor::Vermelha, "60.00", 1},
        {"credit marker removed", "C", 0, "[PGCRED] Venda 6", " Venda 6", "100", "Atraso (Dias)", "0", "2|0,5|0",
         "0,00|0,00|0,00", "100,00", "0,00", UfrmBaixaTest_Cor::Neutra, "100.00", 0},
        {"other spelling kept", "C", 0, "[PgCred] Venda 7", "[PgCred] Venda 7", "100", "Atraso (Dias)", "0", "2|0,5|0",
         "0,00|0,00|0,00", "100,00", "0,00", UfrmBaixaTest_Cor::Neutra, "100.00", 0},
    };
    SetCfgInt(*Con(), Cfg::contas_DiasAtrazo, 2);
    SetCfgDecimal(*Con(), Cfg::contas_multa, Currency(2));
    SetCfgDecimal(*Con(), Cfg::contas_juros, Currency::fromRaw(5000));
    SetCfgDecimal(*Con(), Cfg::contas_desconto, Currency());
    Con()->Commit();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const int pessoa = QLatin1String(c.tipo) == QLatin1String("C") ? Cliente : Fornecedor;
        const qint64 id = Conta(QLatin1String(c.tipo), pessoa, QStringLiteral("100.00"),
                                QDate::currentDate().addDays(-c.diasAntesDeHoje), QString::fromUtf8(c.historico));
        ASSERT_TRUE(Abrir(id));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Baixa"));
        EXPECT_EQ(form->edtNome->text(),
                  pessoa == Cliente ? QStringLiteral("JOÃO DA SILVA") : QStringLiteral("RAÇÕES NORTE LTDA"));
        EXPECT_EQ(form->edtHistorico->text(), QString::fromUtf8(c.historicoExibido));
        EXPECT_EQ(form->LabelDiasParaOPgto->text(), QLatin1String(c.rotulo));
        EXPECT_EQ(form->edtDiasAtraso->text(), QLatin1String(c.dias));
        EXPECT_EQ(QStringList({form->edtMulta->text(), form->edtJuros->text(), form->edtDesconto->text()})
                      .join(QLatin1Char('|')),
                  QLatin1String(c.percentuais));
        EXPECT_EQ(QStringList({form->edtValDesconto->text(), form->edtValMulta->text(), form->edtValJuros->text()})
                      .join(QLatin1Char('|')),
                  QLatin1String(c.encargos));
        // On showing the paid amount is 0 and has the focus.
        EXPECT_EQ(form->edtValPago->text(), QStringLiteral("0,00"));
        EXPECT_EQ(form->cbContaCaixa->GetCode().toString(),
                  pessoa == Cliente ? QStringLiteral("1.01") : QStringLiteral("2.02"));
        EXPECT_EQ(form->cbTipoPag->GetCode().toString(), QStringLiteral("01"));
        Pagar(QLatin1String(c.pago));
        EXPECT_EQ(form->edtValPagar->text(), QLatin1String(c.pagar));
        EXPECT_EQ(form->edtTroco->text(), QLatin1String(c.troco));
        switch (c.cor) {
        case UfrmBaixaTest_Cor::Verde:
            EXPECT_EQ(CorTroco(), QColor(0, 128, 0));
            break;
        case UfrmBaixaTest_Cor::Vermelha:
            EXPECT_EQ(CorTroco(), QColor(255, 0, 0));
            break;
        case UfrmBaixaTest_Cor::Neutra:
            EXPECT_EQ(CorTroco(), form->palette().color(QPalette::WindowText));
            break;
        }
        const int antes = recibos;
        form->BtnOk->click();
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(Ler(QStringLiteral("SELECT CONCAT(status, '|', valBaixa) FROM contas WHERE idConta = %1").arg(id)),
                  QStringLiteral("P|") + QLatin1String(c.baixado));
        EXPECT_EQ(
            Ler(QStringLiteral("SELECT COUNT(*) FROM contas WHERE status = 'A' AND historico LIKE 'RST:%1 %'").arg(id))
                .toInt(),
            c.restos);
        // The receipt was printed at once.
        ASSERT_EQ(recibos, antes + 1);
        const QString t = TextoRecibo();
        EXPECT_TRUE(t.contains(QStringLiteral("Nº: %1").arg(id, 7, 10, QLatin1Char('0')))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("VALOR: R$ ") +
                               QString::fromLatin1(c.baixado).replace(QLatin1Char('.'), QLatin1Char(','))))
            << t.toStdString();
    }
}

TEST_F(BaixaTest, LoadingRefusals)
{
    form = std::make_unique<TfrmBaixa>(nullptr, dm);
    EXPECT_EQ(form->ShowModal(QString()), QDialog::Rejected);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Por favor informe o número da conta"));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Information);
    EXPECT_EQ(form->ShowModal(QStringLiteral("12a")), QDialog::Rejected);
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Error);
    EXPECT_EQ(form->ShowModal(QStringLiteral("999999")), QDialog::Rejected);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("O número informado não foi encontrado."));
    const qint64 paga = Conta(QStringLiteral("C"), Cliente, QStringLiteral("10"), QDate::currentDate(),
                              QStringLiteral("x"), QStringLiteral("P"));
    EXPECT_EQ(form->ShowModal(QString::number(paga)), QDialog::Rejected);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Esta conta não está em Aberto!"));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Warning);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(BaixaTest, ChecksBeforeSettling)
{
    const qint64 id =
        Conta(QStringLiteral("C"), Cliente, QStringLiteral("100"), QDate::currentDate(), QStringLiteral("Venda"));
    ASSERT_TRUE(Abrir(id));
    form->cbTipoPag->setCurrentIndex(-1);
    form->BtnOk->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione um tipo de pagamento."));
    form->cbTipoPag->setCurrentIndex(0);
    form->cbContaCaixa->setCurrentIndex(-1);
    form->BtnOk->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione uma conta do caixa."));
    form->cbContaCaixa->setCurrentIndex(0);
    form->BtnOk->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Conta não pode ser Baixa com valor Zero!"));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Error);
    Pagar(QStringLiteral("100"));
    // No to the question: nothing is written, the dialog stays.
    presenter->answers.push_back(MsgResult::No);
    form->BtnOk->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Deseja dar BAIXA nessa conta?"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Ler(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(id)), QStringLiteral("A"));
    EXPECT_EQ(recibos, 0);
}

// "39,90" typed in front of the "0,00" shown is 39,90, never 39.900,00; a payment whose change
// passes the largest banknote is asked before anything is written.
TEST_F(BaixaTest, AnAmountTypedInFrontAndAPaymentFarAboveTheDue)
{
    const qint64 id =
        Conta(QStringLiteral("C"), Cliente, QStringLiteral("39.90"), QDate::currentDate(), QStringLiteral("Venda"));
    ASSERT_TRUE(Abrir(id));
    QApplication::setActiveWindow(form.get());
    form->edtValPago->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(form->edtValPago->selectedText(), QStringLiteral("0,00"));
    form->edtValPago->setCursorPosition(0);
    QTest::keyClicks(form->edtValPago, QStringLiteral("39,90"));
    EXPECT_EQ(form->edtValPago->text(), QStringLiteral("39,90"));

    Pagar(QStringLiteral("39900,00"));
    EXPECT_EQ(form->edtTroco->text(), QStringLiteral("39860,10"));
    presenter->answers.push_back(MsgResult::No);
    form->BtnOk->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("O valor pago (R$ 39.900,00) passa muito do valor a pagar "
                                                    "(R$ 39,90): o troco seria de R$ 39.860,10. Confirma o valor "
                                                    "pago?"));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Question);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Ler(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(id)), QStringLiteral("A"));
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), 0);

    // Change a customer may get (a R$ 200,00 note for 39,90) is not asked.
    Pagar(QStringLiteral("200,00"));
    const int perguntas = int(presenter->shown.size());
    presenter->answers.push_back(MsgResult::Yes);
    form->BtnOk->click();
    ASSERT_GT(int(presenter->shown.size()), perguntas);
    EXPECT_EQ(presenter->shown[perguntas].text, QStringLiteral("Deseja dar BAIXA nessa conta?"));
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Ler(QStringLiteral("SELECT CONCAT(status, '|', valBaixa) FROM contas WHERE idConta = %1").arg(id)),
              QStringLiteral("P|39.90"));
}

// "Valor Pago" takes an amount's two decimals: a third one typed is refused where the digit would
// go, so "39,905" is 39,90 with no change of 0,01 that no record would hold; digits before the
// comma still go in.
TEST_F(BaixaTest, ThePaidAmountTakesTwoDecimals)
{
    const qint64 id =
        Conta(QStringLiteral("C"), Cliente, QStringLiteral("39.90"), QDate::currentDate(), QStringLiteral("Venda"));
    ASSERT_TRUE(Abrir(id));
    QApplication::setActiveWindow(form.get());
    struct Case
    {
        const char *digitado;
        const char *mostrado;
    };
    const Case cases[] = {{"39,905", "39,90"}, {"40,0055", "40,00"}, {"1234,567", "1234,56"}, {"7,5", "7,5"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.digitado);
        form->edtValPago->setFocus(Qt::OtherFocusReason);
        form->edtValPago->selectAll();
        QTest::keyClicks(form->edtValPago, QString::fromLatin1(c.digitado));
        EXPECT_EQ(form->edtValPago->text(), QString::fromLatin1(c.mostrado));
    }
    // Before the comma a digit goes in whatever the decimals.
    form->edtValPago->selectAll();
    QTest::keyClicks(form->edtValPago, QStringLiteral("9,90"));
    form->edtValPago->setCursorPosition(0);
    QTest::keyClicks(form->edtValPago, QStringLiteral("3"));
    EXPECT_EQ(form->edtValPago->text(), QStringLiteral("39,90"));
    QTest::keyClick(form->edtValPago, Qt::Key_End);
    QTest::keyClicks(form->edtValPago, QStringLiteral("5"));
    EXPECT_EQ(form->edtValPago->text(), QStringLiteral("39,90"));

    // Left, the change is none; settled, the account holds what was shown.
    form->edtValDesconto->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(form->edtTroco->text(), QStringLiteral("0,00"));
    presenter->answers.push_back(MsgResult::Yes);
    form->BtnOk->click();
    EXPECT_EQ(form->result(), QDialog::Accepted) << presenter->lastText().toStdString();
    EXPECT_EQ(Ler(QStringLiteral("SELECT CONCAT(status, '|', valBaixa) FROM contas WHERE idConta = %1").arg(id)),
              QStringLiteral("P|39.90"));
}

TEST_F(BaixaTest, OperatorWithoutRegister)
{
    IdOperadorLogado = QString::number(OperadorSemCaixa);
    const qint64 id =
        Conta(QStringLiteral("C"), Cliente, QStringLiteral("100"), QDate::currentDate(), QStringLiteral("Venda"));
    ASSERT_TRUE(Abrir(id));
    EXPECT_EQ(form->cbCaixa->count(), 0);
    Pagar(QStringLiteral("100"));
    form->BtnOk->click();
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("Nenhum caixa está liberado para este operador.")))
        << presenter->lastText().toStdString();
    EXPECT_EQ(Ler(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(id)), QStringLiteral("A"));
    EXPECT_EQ(recibos, 0);
}

TEST_F(BaixaTest, SettledElsewhereMeanwhile)
{
    const qint64 id =
        Conta(QStringLiteral("C"), Cliente, QStringLiteral("100"), QDate::currentDate(), QStringLiteral("Venda"));
    ASSERT_TRUE(Abrir(id));
    Pagar(QStringLiteral("100"));
    NaOutra(
        QStringLiteral("UPDATE contas SET status = 'P', valBaixa = 100, dtBaixa = NOW() WHERE idConta = %1").arg(id));
    form->BtnOk->click();
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("Esta conta já foi baixada em outra estação")))
        << presenter->lastText().toStdString();
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Warning);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), 0);
    EXPECT_EQ(recibos, 0);
}

TEST_F(BaixaTest, RegisterClosedStopsTheWriteOff)
{
    Exec(QStringLiteral("UPDATE entrada_operadores SET dtHrSaida = NOW(), idOprFechamento = 1"));
    Con()->Commit();
    const qint64 id =
        Conta(QStringLiteral("C"), Cliente, QStringLiteral("100"), QDate::currentDate(), QStringLiteral("Venda"));
    ASSERT_TRUE(Abrir(id));
    Pagar(QStringLiteral("100"));
    form->BtnOk->click();
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("está fechado"))) << presenter->lastText().toStdString();
    EXPECT_EQ(Ler(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(id)), QStringLiteral("A"));
    EXPECT_EQ(recibos, 0);
}

} // namespace

namespace {

TEST_F(BaixaTest, PayFromCredit)
{
    Credito(Cliente, QStringLiteral("100"));
    const qint64 id =
        Conta(QStringLiteral("C"), Cliente, QStringLiteral("60"), QDate::currentDate(), QStringLiteral("Venda 8"));
    form = std::make_unique<TfrmBaixa>(nullptr, dm);
    // As the accounts list does: the mode, the amount and its read-only state before showing.
    form->fPagoSaldo = true;
    ASSERT_TRUE(form->Carregar(QString::number(id)));
    form->edtValPago->setText(QStringLiteral("60,00"));
    form->edtValPago->SetReadOnlyEx(true);
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(form->edtValPago->text(), QStringLiteral("60,00"));
    form->BtnOk->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Ler(QStringLiteral("SELECT CONCAT(status, '|', valBaixa, '|', historico) FROM contas WHERE idConta = %1")
                      .arg(id)),
              QStringLiteral("P|60.00|[PgCred] Venda 8"));
    EXPECT_EQ(Ler(QStringLiteral("SELECT SUM(vValor) FROM diferenca WHERE tipo = 'D' AND idPessoa = 20")),
              QStringLiteral("60.000"));
    EXPECT_EQ(recibos, 1);
}

} // namespace

namespace {

// Another window holds a half-made product composition on the shared connection (its savepoint
// open): the write-off neither stores it nor takes it away, whether the write-off is kept or
// refused, and the composition's own Salvar stores it once, with the write-off.
TEST_F(BaixaTest, AnOpenCompositionSurvivesTheWriteOffAndItsRefusal)
{
    struct Case
    {
        const char *nome;
        bool baixadaNaOutra; // settled by another workstation meanwhile: the write-off goes back
        const char *status;
        int caixa; // cash-book rows of the write-off
    };
    const Case cases[] = {{"written off", false, "P", 1}, {"refused and undone", true, "P", 0}};
    Exec(QStringLiteral("INSERT IGNORE INTO produtos (idProduto, nome) VALUES (901, 'RACAO MIX'), (902, 'MILHO'), "
                        "(903, 'SOJA')"));
    Con()->Commit();
    int componente = 902;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const qint64 id =
            Conta(QStringLiteral("C"), Cliente, QStringLiteral("100"), QDate::currentDate(), QStringLiteral("Venda"));
        ASSERT_TRUE(Abrir(id));
        Pagar(QStringLiteral("100"));
        const QString composicao =
            QStringLiteral("SELECT COUNT(*) FROM composicao WHERE idComposto = 901 AND idComponente = %1")
                .arg(componente);
        TTelaPendenteTeste produto(*Con());
        ASSERT_TRUE(
            produto.Editar(QStringLiteral("INSERT INTO composicao (idComposto, idComponente, qtde) VALUES (901, %1, 2)")
                               .arg(componente)));
        if (c.baixadaNaOutra) {
            NaOutra(QStringLiteral("UPDATE contas SET status = 'P', valBaixa = 100, dtBaixa = NOW() WHERE idConta = %1")
                        .arg(id));
        }
        const int caixaAntes = Contar(QStringLiteral("livro_caixa"));
        form->BtnOk->click();
        EXPECT_EQ(form->result(), c.baixadaNaOutra ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), caixaAntes); // the write-off waits for the other window
        // Nothing committed yet: the composition is still only the other window's pending work.
        EXPECT_EQ(Ler(composicao), QStringLiteral("0"));
        EXPECT_TRUE(produto.Pendente());
        {
            QSqlQuery q(Con()->Db());
            ASSERT_TRUE(q.exec(composicao) && q.next());
            EXPECT_EQ(q.value(0).toInt(), 1) << "the write-off took the other window's work away";
        }
        ASSERT_TRUE(produto.Salvar());
        EXPECT_EQ(Ler(composicao), QStringLiteral("1"));
        EXPECT_EQ(Ler(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(id)), QLatin1String(c.status));
        EXPECT_EQ(Contar(QStringLiteral("livro_caixa")), caixaAntes + c.caixa);
        EXPECT_FALSE(TUnidadeTrabalho::Pendente(*Con()));
        ++componente;
    }
}

// Answers the write-off's question only after running `durante`, as if another window were used
// while the question waits; a record screen's "another one?" is answered No.
class UfrmBaixaTest_Presenter : public ScriptedPresenter
{
public:
    std::function<void()> durante;
    int messageBox(const QString &text, const QString &caption, int flags) override
    {
        if (text == QStringLiteral("Deseja inserir outro registro?")) {
            shown.append({QStringLiteral("box"), caption, text, flags});
            return MsgResult::No;
        }
        if (text == QStringLiteral("Deseja dar BAIXA nessa conta?") && durante) {
            const std::function<void()> d = std::move(durante);
            durante = nullptr;
            d();
        }
        return ScriptedPresenter::messageBox(text, caption, flags);
    }
};

// The write-off's unit is open while its question waits; a brand saved in another window then
// neither commits the write-off nor undoes it, and is stored when the write-off ends, either way.
TEST_F(BaixaTest, ABrandSavedWhileTheQuestionWaitsWaitsForTheWriteOff)
{
    struct Case
    {
        const char *nome;
        int resposta;
        const char *status;
    };
    const Case cases[] = {{"answered Yes", MsgResult::Yes, "P"}, {"answered No", MsgResult::No, "A"}};
    ASSERT_NE(DM1, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const qint64 id =
            Conta(QStringLiteral("C"), Cliente, QStringLiteral("100"), QDate::currentDate(), QStringLiteral("Venda"));
        auto p = std::make_unique<UfrmBaixaTest_Presenter>();
        UfrmBaixaTest_Presenter &pres = *p;
        SetMessagePresenter(std::move(p));
        presenter = &pres;
        ASSERT_TRUE(Abrir(id));
        Pagar(QStringLiteral("100"));
        const QString marca = QStringLiteral("MARCA ") + QLatin1String(c.nome);
        const QString lerMarca = QStringLiteral("SELECT COUNT(*) FROM marcas WHERE descricao = '%1'").arg(marca);
        int abertasAntes = -1, abertasDepois = -1;
        QString vistaDurante;
        bool salva = false;
        pres.answers.push_back(c.resposta);
        pres.durante = [&] {
            abertasAntes = TUnidadeTrabalho::Abertas(*Con());
            TDataSet *m = DM1->zqMarcas;
            if (!m->Active()) {
                m->Open();
            }
            m->Append();
            m->FieldByName(QStringLiteral("descricao"))->SetAsString(marca);
            QPointer<TfchMarcas> ficha = new TfchMarcas;
            ficha->show();
            QApplication::processEvents();
            auto *ok = ficha->findChild<QPushButton *>(QStringLiteral("BtnOk"));
            ASSERT_NE(ok, nullptr);
            ok->click();
            QApplication::processEvents();
            salva = m->State() == TDataSetState::dsBrowse;
            vistaDurante = Ler(lerMarca);
            abertasDepois = TUnidadeTrabalho::Abertas(*Con());
            delete ficha.data();
        };
        form->BtnOk->click();
        EXPECT_TRUE(salva);
        EXPECT_EQ(abertasAntes, 1);                   // the write-off's own unit, open while its question waits
        EXPECT_EQ(vistaDurante, QStringLiteral("0")); // the brand's save did not commit the write-off's unit
        EXPECT_EQ(abertasDepois, 1);                  // nor undo it
        EXPECT_EQ(Ler(lerMarca), QStringLiteral("1"));
        EXPECT_EQ(Ler(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(id)), QLatin1String(c.status));
        EXPECT_FALSE(TUnidadeTrabalho::Pendente(*Con()));
        form.reset();
    }
}

} // namespace

} // namespace Teste_UfrmBaixa
