// The launch dialog under offscreen against the private server: a table of launches (a down
// payment with instalments, one instalment, a down payment typed after the count, a customer's
// due day, a payable, nothing to launch) read back from a second connection; the refusals; and
// a launch that fails half-way, rolled back whole with the dialog still holding what was typed.
#include "FinanceiroTeste.h"
#include "core/NumberText.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/SpinEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "finance/ui/UfrmLancaContas.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace Teste_UfrmLancaContas {

using namespace FinanceiroTeste;

namespace {

constexpr int UfrmLancaContasTest_ClienteDia5 = 22;

class LancaContasTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Exec(QStringLiteral("REPLACE INTO pessoas (idPessoa, razaoSocial, tpCliente, tpFornecedor, cpfCnpj, "
                            "codCidade, diaVencimento) VALUES (22, 'ANA DIA CINCO', 'S', 'N', '987.654.321-00', "
                            "'9999901', 5)"));
        Exec(QStringLiteral("UPDATE pessoas SET tpFornecedor = 'S', diaVencimento = NULL WHERE idPessoa = 21"));
        Exec(QStringLiteral("UPDATE pessoas SET diaVencimento = NULL WHERE idPessoa = 20"));
        Con()->Commit();
        TfrmLancaContas::ExecutarBusca = [this](TlstAuxiliar &d) {
            titulo = d.windowTitle();
            d.edtConsulta->setText(busca);
            d.Pesquisar(false);
            return d.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        };
    }
    void TearDown() override
    {
        TfrmLancaContas::ExecutarBusca = nullptr;
        TipoContaAtual = QStringLiteral("C");
        Fixture::TearDown();
    }
    void Abrir(const QString &tipo)
    {
        TipoContaAtual = tipo;
        form = std::make_unique<TfrmLancaContas>(nullptr, dm);
        form->show();
        QApplication::processEvents();
    }
    void Pessoa(const QString &nome)
    {
        busca = nome;
        QTest::mouseClick(form->btnPessoa, Qt::LeftButton);
    }
    static void Digitar(QLineEdit *e, const QString &texto)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
    }
    static QStringList Contas()
    {
        return Linhas(QStringLiteral("SELECT tipo, status, tpOrigem, idPessoa, parcela, qtdeParcelas, valor, "
                                     "dtVencimento, codTipoPg, codContasCaixa, historico, caixaLancamento "
                                     "FROM contas ORDER BY idConta"));
    }

    std::unique_ptr<TfrmLancaContas> form;
    QString busca;
    QString titulo;
};

TEST_F(LancaContasTest, LaunchTable)
{
    const int ano = QDate::currentDate().year();
    const QDate hoje = QDate::currentDate();
    const auto dia = [](const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
    struct Case
    {
        const char *nome;
        const char *tipo;
        const char *pessoa;  // typed into the person search
        const char *entrada; // typed into the down payment; null: left as it opened
        int qtde;            // the count set after the down payment
        const char *valorPar;
        bool contaDepois;     // the down payment typed after the count was set
        QStringList esperado; // tipo|status|origin|person|parcela|qtde|valor|due|tipoPg|cash|history|operator
        bool fecha;
    };
    const QString base = QStringLiteral("|01|1.01|LANCAMENTO|1");
    const Case cases[] = {
        {"down payment and three instalments",
         "C",
         "JOÃO",
         "100",
         3,
         "50",
         false,
         {QStringLiteral("C|A|-|20|0|3|100.00|") + dia(hoje) + base,
          QStringLiteral("C|A|-|20|1|3|50.00|%1-02-10").arg(ano) + base,
          QStringLiteral("C|A|-|20|2|3|50.00|%1-03-10").arg(ano) + base,
          QStringLiteral("C|A|-|20|3|3|50.00|%1-04-10").arg(ano) + base},
         true},
        {"one instalment a month after the base",
         "C",
         "JOÃO",
         nullptr,
         1,
         "80",
         false,
         {QStringLiteral("C|A|-|20|1|1|80.00|%1-02-10").arg(ano) + base},
         true},
        {"a down payment typed after the count",
         "C",
         "JOÃO",
         "100",
         3,
         "50",
         true,
         {QStringLiteral("C|A|-|20|0|0|100.00|") + dia(hoje) + base},
         true},
        {"the customer's due day",
         "C",
         "ANA DIA",
         "10",
         2,
         "30",
         false,
         {QStringLiteral("C|A|-|22|0|2|10.00|") + dia(QDate(hoje.year(), hoje.month(), 5)) + base,
          QStringLiteral("C|A|-|22|1|2|30.00|%1-02-05").arg(ano) + base,
          QStringLiteral("C|A|-|22|2|2|30.00|%1-03-05").arg(ano) + base},
         true},
        {"a payable",
         "D",
         "RAÇÕES",
         nullptr,
         2,
         "75",
         false,
         {QStringLiteral("D|A|-|21|1|2|75.00|%1-02-10|01|2.02|LANCAMENTO|1").arg(ano),
          QStringLiteral("D|A|-|21|2|2|75.00|%1-03-10|01|2.02|LANCAMENTO|1").arg(ano)},
         true},
        {"nothing to launch", "C", "JOÃO", nullptr, 3, "0", false, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Exec(QStringLiteral("DELETE FROM contas"));
        Con()->Commit();
        const bool receber = QLatin1String(c.tipo) == QLatin1String("C");
        Abrir(QLatin1String(c.tipo));
        EXPECT_EQ(form->windowTitle(), receber ? QStringLiteral("Lançamento de contas a RECEBER")
                                               : QStringLiteral("Lançamento de contas a PAGAR"));
        EXPECT_EQ(form->seQtdeParcelas->value(), 0);
        EXPECT_EQ(form->seIntervalo->value(), 30);
        EXPECT_EQ(form->dtpBase->date(), hoje);
        EXPECT_EQ(form->cbTipoPg->GetCode().toString(), QStringLiteral("01"));
        EXPECT_EQ(form->cbContaCaixa->currentIndex(), -1);
        Pessoa(QString::fromUtf8(c.pessoa));
        EXPECT_EQ(titulo, receber ? QStringLiteral("Lista auxiliar de Clientes")
                                  : QStringLiteral("Lista auxiliar de Fornecedores"));
        EXPECT_EQ(QApplication::focusWidget(), form->edtEntrada);
        if (c.entrada && !c.contaDepois) {
            Digitar(form->edtEntrada, QLatin1String(c.entrada));
            EXPECT_EQ(form->LDtBase->text(), QStringLiteral("Venci. da Entrada"));
            EXPECT_EQ(form->seQtdeParcelas->value(), 0);
        }
        form->seQtdeParcelas->setValue(c.qtde);
        Digitar(form->edtValorPar, QLatin1String(c.valorPar));
        if (c.entrada && c.contaDepois) {
            Digitar(form->edtEntrada, QLatin1String(c.entrada));
            EXPECT_EQ(form->seQtdeParcelas->value(), 0);
        }
        form->dtpBase->SetDate(QDate(ano, 1, 10));
        form->cbContaCaixa->SetIndexByCode(receber ? QStringLiteral("1.01") : QStringLiteral("2.02"), -1);
        Digitar(form->edtHistorico, QStringLiteral("LANCAMENTO"));
        presenter->shown.clear();
        QTest::mouseClick(form->BtnOk, Qt::LeftButton);
        EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
        EXPECT_EQ(Contas(), c.esperado);
        EXPECT_EQ(form->isVisible(), !c.fecha);
        EXPECT_EQ(form->result(), c.fecha ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }
}

TEST_F(LancaContasTest, ZeroDownPaymentAsksForOneInstalment)
{
    Abrir(QStringLiteral("C"));
    Digitar(form->edtEntrada, QStringLiteral("25"));
    EXPECT_EQ(form->LDtBase->text(), QStringLiteral("Venci. da Entrada"));
    Digitar(form->edtEntrada, QStringLiteral("0"));
    EXPECT_EQ(form->LDtBase->text(), QStringLiteral("Venci. 1ª Parcela"));
    EXPECT_EQ(form->seQtdeParcelas->value(), 1);
    form->seQtdeParcelas->setValue(-3);
    EXPECT_EQ(form->seQtdeParcelas->value(), 0);
}

TEST_F(LancaContasTest, Refusals)
{
    Abrir(QStringLiteral("C"));
    Digitar(form->edtEntrada, QStringLiteral("100"));
    QTest::mouseClick(form->BtnOk, Qt::LeftButton);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Escolha um cliente."));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Error);
    Pessoa(QStringLiteral("JOÃO"));
    QTest::mouseClick(form->BtnOk, Qt::LeftButton);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione o Cod. de Conta do Caixa!"));
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Lançamento de contas a RECEBER"));
    EXPECT_EQ(Contar(QStringLiteral("contas")), 0);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(LancaContasTest, AFailedLaunchLeavesNothing)
{
    // The second instalment is refused by the server after the down payment and the first
    // instalment were written.
    Exec(QStringLiteral("DROP TRIGGER IF EXISTS teste_lanca_contas_falha"));
    Exec(QStringLiteral("CREATE TRIGGER teste_lanca_contas_falha BEFORE INSERT ON contas FOR EACH ROW "
                        "BEGIN IF NEW.parcela = 2 AND NEW.historico = 'FALHA' THEN "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'parcela recusada'; END IF; END"));
    Con()->Commit();
    Abrir(QStringLiteral("C"));
    Pessoa(QStringLiteral("JOÃO"));
    Digitar(form->edtEntrada, QStringLiteral("100"));
    form->seQtdeParcelas->setValue(3);
    Digitar(form->edtValorPar, QStringLiteral("50"));
    form->cbContaCaixa->SetIndexByCode(QStringLiteral("1.01"), -1);
    Digitar(form->edtHistorico, QStringLiteral("FALHA"));
    QTest::mouseClick(form->BtnOk, Qt::LeftButton);
    Exec(QStringLiteral("DROP TRIGGER teste_lanca_contas_falha"));
    Con()->Commit();
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("TContas.Lancar")))
        << presenter->lastText().toStdString();
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("parcela recusada")));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Error);
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Lançamento de contas a RECEBER"));
    // Nothing stayed, not even on the dialog's own connection.
    EXPECT_EQ(Contar(QStringLiteral("contas")), 0);
    QSqlQuery q(dm->ZConnection->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM contas")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    // The dialog stays open with what was typed, and a second try launches everything.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->edtCodPessoa->text(), QStringLiteral("20"));
    EXPECT_EQ(TextToCurrency(form->edtEntrada->text()), Currency(100));
    EXPECT_EQ(form->seQtdeParcelas->value(), 3);
    Digitar(form->edtHistorico, QStringLiteral("SEGUNDA"));
    presenter->shown.clear();
    QTest::mouseClick(form->BtnOk, Qt::LeftButton);
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(Contar(QStringLiteral("contas")), 4);
    EXPECT_FALSE(form->isVisible());
}

} // namespace

} // namespace Teste_UfrmLancaContas
