// The accounts list under offscreen against the private server: the situation, period and
// payment-type filters with their four totals, the person code, the deletes and the other refusals
// held in the handlers, paying from credit at the balance's edges, the cancellation reason, and
// the payables window with its captions, hidden buttons and supplier search, and an operator linked
// to no register told where the access to one is given.
#include "FinanceiroTeste.h"
#include "JanelaPrincipalTeste.h"
#include "core/UDataSet.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/IrParaLinha.h"
#include "core/ui/UMDI.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "finance/ui/UfrmBaixa.h"
#include "finance/ui/UfrmOperadorCaixa.h"
#include "finance/ui/UlstCaixas.h"
#include "finance/ui/UlstContas.h"
#include "shell/UUserControl.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace Teste_UlstContas {

using namespace FinanceiroTeste;

namespace {

class ListaContasTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        SetUserControlAtual(nullptr);
        TUserControl::LimparCatalogoExtras();
        janela = std::make_unique<QMainWindow>();
        area = new QMdiArea(janela.get());
        janela->setCentralWidget(area);
        janela->resize(1400, 900);
        janela->show();
        QApplication::setActiveWindow(janela.get());
        MDI.SetFormPai(janela.get());
        Exec(QStringLiteral("UPDATE pessoas SET tpFornecedor = 'S' WHERE idPessoa = 21"));
        Con()->Commit();
        TlstContas::ExecutarDialogo = [this](QDialog &d) {
            dialogos << QString::fromLatin1(d.metaObject()->className());
            if (auto *b = qobject_cast<TfrmBaixa *>(&d)) {
                pagoBaixa = b->edtValPago->text();
                creditoBaixa = b->fPagoSaldo;
            }
            if (auto *busca = qobject_cast<TlstAuxiliar *>(&d)) {
                titulos << busca->windowTitle();
                busca->edtConsulta->setText(textoBusca);
                busca->Pesquisar(false);
                return busca->zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
    }
    void TearDown() override
    {
        TlstContas::ExecutarDialogo = nullptr;
        TlstCaixas::ExecutarAcesso = nullptr;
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
    TlstContas *Abrir(const QString &tipo = QStringLiteral("C"))
    {
        TipoContaAtual = tipo;
        MDI.CriaForm<TlstContas>();
        auto *l = MDI.FormCriado<TlstContas>();
        EXPECT_NE(nullptr, l);
        if (l) {
            l->show();
            Processar();
        }
        return l;
    }
    static QStringList Ids(TlstContas *l)
    {
        QStringList ids;
        TDataSet *q = dm->zqContas;
        if (!q->Active()) {
            return ids;
        }
        const TField *f = q->FieldByName(QStringLiteral("idConta"));
        for (int i = 0; i < q->RecordCount(); ++i) {
            ids << q->RowValue(i, f).toString();
        }
        ids.sort();
        Q_UNUSED(l);
        return ids;
    }
    static QStringList Totais(TlstContas *l)
    {
        return {l->edtContasPagas->text(), l->edtContasVencer->text(), l->edtContasVencidas->text(),
                l->edtGeral->text()};
    }
    // Makes the account the grid's current row.
    static void Selecionar(TlstContas *l, qint64 id)
    {
        auto *grade = l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"));
        TDataSet *q = dm->zqContas;
        const TField *f = q->FieldByName(QStringLiteral("idConta"));
        for (int i = 0; i < q->RecordCount(); ++i) {
            if (q->RowValue(i, f).toLongLong() == id) {
                grade->setCurrentIndex(grade->model()->index(i, 0));
                q->SetRecNo(i + 1);
                return;
            }
        }
        ADD_FAILURE() << "account " << id << " not listed";
    }
    static QString Id(qint64 id) { return QString::number(id); }

    std::unique_ptr<QMainWindow> janela;
    QMdiArea *area = nullptr;
    QStringList dialogos;
    QStringList titulos;
    QString textoBusca;
    QString pagoBaixa;
    bool creditoBaixa = false;
};

TEST_F(ListaContasTest, FiltersAndTotals)
{
    const QDate hoje = QDate::currentDate();
    const QDate fimMes(hoje.year(), hoje.month(), hoje.daysInMonth());
    const QDate inicioMes(hoje.year(), hoje.month(), 1);
    // Due at the month's end (falling due), two months back (overdue), paid today, cancelled.
    const qint64 aVencer = Conta("C", Cliente, "100.00", fimMes, "Venda 1");
    Exec(QStringLiteral("UPDATE contas SET codTipoPg = '02' WHERE idConta = %1").arg(aVencer));
    const qint64 antiga = Conta("C", Cliente, "50.00", inicioMes.addMonths(-2), "Venda 2");
    const qint64 paga = Conta("C", Cliente, "70.00", inicioMes, "Venda 3");
    Exec(QStringLiteral("UPDATE contas SET status = 'P', valBaixa = 70, dtBaixa = NOW() WHERE idConta = %1").arg(paga));
    const qint64 cancelada = Conta("C", Cliente, "30.00", inicioMes, "Venda 4", QStringLiteral("C"));
    Conta("D", Fornecedor, "999.00", fimMes, "Compra 1");
    Con()->Commit();

    TlstContas *l = Abrir();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Lista de contas a RECEBER"));
    EXPECT_EQ(l->cbSituacao->currentText(), QStringLiteral("Aberto"));
    EXPECT_EQ(l->cbFormaPgto->itemText(0), QStringLiteral(" - Todas"));
    EXPECT_EQ(l->dpInicio->date(), inicioMes);
    EXPECT_EQ(l->dpFim->date(), fimMes);

    struct Case
    {
        int situacao;
        bool somentePrazo;
        const char *tipoPg;
        QStringList ids;
        QStringList totais; // paid, falling due, overdue, general
    };
    const Case cases[] = {
        {1, false, nullptr, {Id(aVencer), Id(antiga)}, {"0,00", "100,00", "50,00", "150,00"}},
        {1, true, nullptr, {Id(aVencer)}, {"0,00", "100,00", "0,00", "100,00"}},
        {3, false, nullptr, {Id(cancelada)}, {"0,00", "0,00", "0,00", "0,00"}},
        {2, false, nullptr, {Id(paga)}, {"70,00", "0,00", "0,00", "70,00"}},
        {0, false, nullptr, {Id(aVencer), Id(antiga), Id(paga), Id(cancelada)}, {"70,00", "100,00", "50,00", "220,00"}},
        {1, false, "02", {Id(aVencer)}, {"0,00", "100,00", "0,00", "100,00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situacao * 10 + int(c.somentePrazo));
        l->cbFormaPgto->setCurrentIndex(0);
        if (c.tipoPg) {
            ASSERT_TRUE(l->cbFormaPgto->findText(QStringLiteral("[02]"), Qt::MatchStartsWith) > 0);
            l->cbFormaPgto->setCurrentIndex(l->cbFormaPgto->findText(QStringLiteral("[02]"), Qt::MatchStartsWith));
        }
        l->cbSomentePrazo->setChecked(c.somentePrazo);
        l->cbSituacao->setCurrentIndex(c.situacao);
        QStringList esperado = c.ids;
        esperado.sort();
        EXPECT_EQ(Ids(l), esperado);
        EXPECT_EQ(Totais(l), c.totais);
    }
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
}

TEST_F(ListaContasTest, PersonCode)
{
    const qint64 dele = Conta("C", Cliente, "10.00", QDate::currentDate(), "Venda 1");
    Exec(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente) VALUES (22, 'OUTRO', 'S') "
                        "ON DUPLICATE KEY UPDATE razaoSocial = 'OUTRO'"));
    Con()->Commit();
    Conta("C", 22, "20.00", QDate::currentDate(), "Venda 2");
    TlstContas *l = Abrir();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(Ids(l).size(), 2);
    // Only digits can be typed.
    l->edtCodigo->setFocus();
    QTest::keyClicks(l->edtCodigo, QStringLiteral("2x0"));
    EXPECT_EQ(l->edtCodigo->text(), QStringLiteral("20"));
    QTest::keyClick(l->edtCodigo, Qt::Key_Return);
    EXPECT_EQ(l->edtNome->text(), QStringLiteral("JOÃO DA SILVA"));
    EXPECT_EQ(Ids(l), QStringList{Id(dele)});
    l->edtCodigo->setText(QStringLiteral("99999"));
    QTest::keyClick(l->edtCodigo, Qt::Key_Return);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Código não encontrado."));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Error);
    EXPECT_TRUE(l->edtCodigo->text().isEmpty());
    // "Limpar": every person again.
    l->btnLimpar->click();
    EXPECT_EQ(l->edtNome->text(), QStringLiteral("Todos"));
    EXPECT_EQ(Ids(l).size(), 2);
}

TEST_F(ListaContasTest, DeleteAndRefusalsInTheHandlers)
{
    const QDate hoje = QDate::currentDate();
    struct Case
    {
        const char *origem;
        const char *status;
        const char *mensagem; // nullptr: deleted
    };
    const Case cases[] = {
        {"VEN", "A", nullptr},
        {"DNF", "A", "Esta conta esta associada a uma movimentação por isso NÃO pode ser apagada."},
        {"MOV", "A", "Esta conta esta associada a uma movimentação por isso NÃO pode ser apagada."},
        {"-", "P", "não é possível apagar uma conta baixada."},
    };
    TlstContas *l = Abrir();
    ASSERT_NE(nullptr, l);
    l->cbSituacao->setCurrentIndex(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.origem);
        const qint64 id = Conta("C", Cliente, "10.00", hoje, "Conta", QString::fromLatin1(c.status),
                                QString::fromLatin1(c.origem), 5);
        if (QLatin1String(c.status) == QLatin1String("P")) {
            Exec(QStringLiteral("UPDATE contas SET valBaixa = 10, dtBaixa = NOW() WHERE idConta = %1").arg(id));
            Con()->Commit();
        }
        l->Filtrar();
        Selecionar(l, id);
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        l->BtnDeleteClickContas();
        const int resta = Ler(QStringLiteral("SELECT COUNT(*) FROM contas WHERE idConta = %1").arg(id)).toInt();
        if (c.mensagem) {
            EXPECT_EQ(resta, 1);
            EXPECT_EQ(presenter->lastText(), QString::fromUtf8(c.mensagem));
        } else {
            EXPECT_EQ(resta, 0);
        }
    }

    // The other refusals hold when the handler is reached directly, whatever the buttons show.
    const qint64 aberta = Conta("C", Cliente, "10.00", hoje, "Aberta");
    const qint64 paga = Conta("C", Cliente, "10.00", hoje, "Paga", QStringLiteral("P"));
    Exec(QStringLiteral("UPDATE contas SET valBaixa = 10, dtBaixa = NOW() WHERE idConta = %1").arg(paga));
    Con()->Commit();
    l->Filtrar();
    struct Recusa
    {
        qint64 id;
        void (TlstContas::*acao)();
        const char *mensagem;
    };
    const Recusa recusas[] = {
        {paga, &TlstContas::btnBaixarClick, "A conta não esta em aberto portanto não pode ser baixada."},
        {paga, &TlstContas::btnBaixarCreditoClick, "A conta não esta em aberto portanto não pode ser baixada."},
        {aberta, &TlstContas::btnEstornarClick, "A conta não esta baixada."},
        {paga, &TlstContas::btnCancelarClick, "Esta conta não está em Aberto"},
    };
    for (const Recusa &r : recusas) {
        SCOPED_TRACE(r.mensagem);
        Selecionar(l, r.id);
        dialogos.clear();
        (l->*r.acao)();
        EXPECT_EQ(presenter->lastText(), QString::fromUtf8(r.mensagem));
        EXPECT_TRUE(dialogos.isEmpty());
    }
    EXPECT_EQ(Ler(QStringLiteral("SELECT CONCAT(status, '|', (SELECT status FROM contas WHERE idConta = %2)) FROM "
                                 "contas WHERE idConta = %1")
                      .arg(aberta)
                      .arg(paga)),
              QStringLiteral("A|P"));
    // Nobody logged in: no action that changes an account goes on.
    IdOperadorLogado.clear();
    Selecionar(l, aberta);
    l->btnBaixarClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não Existe nenhum Operador Cadastrado!"));
    l->btnLancarClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não Existe nenhum Operador Cadastrado!"));
    EXPECT_TRUE(dialogos.isEmpty());
}

TEST_F(ListaContasTest, PayFromCredit)
{
    struct Case
    {
        const char *saldo;
        std::deque<QString> respostas;
        const char *pago; // nullptr: no write-off dialog
        int perguntas;
    };
    const Case cases[] = {
        {"0.004", {}, nullptr, 0},
        {"0.006", {QStringLiteral("0,01")}, "0,01", 1},
        {"0.01", {QStringLiteral("0,01")}, "0,01", 1},
        {"50.00", {QStringLiteral("50,01"), QStringLiteral("0"), QStringLiteral("abc"), QStringLiteral("50,00")},
         "50,00", 4},
        {"50.00", {QStringLiteral("60,00")}, nullptr, 2}, // asked again, then cancelled
    };
    TlstContas *l = Abrir();
    ASSERT_NE(nullptr, l);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saldo);
        Exec(QStringLiteral("DELETE FROM diferenca"));
        Con()->Commit();
        Credito(Cliente, QString::fromLatin1(c.saldo));
        const qint64 id = Conta("C", Cliente, "80.00", QDate::currentDate(), "Venda");
        l->Filtrar();
        Selecionar(l, id);
        presenter->shown.clear();
        presenter->inputs = c.respostas;
        dialogos.clear();
        pagoBaixa.clear();
        l->btnBaixarCreditoClick();
        int perguntas = 0;
        for (const ShownMessage &m : presenter->shown) {
            perguntas += m.kind == QLatin1String("input");
        }
        EXPECT_EQ(perguntas, c.perguntas);
        if (c.pago) {
            EXPECT_EQ(dialogos, QStringList{QStringLiteral("TfrmBaixa")});
            EXPECT_EQ(pagoBaixa, QString::fromLatin1(c.pago));
            EXPECT_TRUE(creditoBaixa);
        } else {
            EXPECT_TRUE(dialogos.isEmpty());
        }
        if (c.perguntas == 0) {
            EXPECT_EQ(presenter->lastText(), QStringLiteral("Cliente sem saldo suficiente!"));
        }
    }
    // The question names the balance and the amount due.
    EXPECT_EQ(presenter->shown.first().text,
              QStringLiteral("Seu saldo disponível é: 50,00\nO valor da conta é: 80,00\nQuanto você deseja usar do "
                             "crédito?"));
    EXPECT_EQ(presenter->shown.first().caption, QStringLiteral("Lista de contas a RECEBER"));
}

TEST_F(ListaContasTest, CancellationReason)
{
    const QString longo = QStringLiteral("Motivo muito longo para a coluna: cliente desistiu da compra toda");
    struct Case
    {
        std::deque<QString> respostas;
        const char *status;
        QString motivo;
        int perguntas;
    };
    const Case cases[] = {
        {{QStringLiteral("12345678901234"), QString()}, "A", QString(), 2},
        {{QStringLiteral("12345678901234"), QStringLiteral("123456789012345")}, "C", QStringLiteral("123456789012345"),
         2},
        {{}, "A", QString(), 1},
        {{longo}, "C", longo.left(50), 1},
    };
    TlstContas *l = Abrir();
    ASSERT_NE(nullptr, l);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.perguntas);
        const qint64 id = Conta("C", Cliente, "10.00", QDate::currentDate(), "Conta");
        l->Filtrar();
        Selecionar(l, id);
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        presenter->inputs = c.respostas;
        l->btnCancelarClick();
        ASSERT_FALSE(presenter->shown.isEmpty());
        EXPECT_EQ(presenter->shown.first().text, QStringLiteral("Deseja cancelar a conta %1?").arg(id));
        int perguntas = 0;
        for (const ShownMessage &m : presenter->shown) {
            if (m.kind == QLatin1String("input")) {
                ++perguntas;
                EXPECT_EQ(m.caption, QStringLiteral("Informe o motivo do Cancelamento"));
            }
        }
        EXPECT_EQ(perguntas, c.perguntas);
        EXPECT_EQ(Ler(QStringLiteral("SELECT CONCAT(status, '|', COALESCE(motivoCancelamento, '')) FROM contas WHERE "
                                     "idConta = %1")
                          .arg(id)),
                  QString::fromLatin1(c.status) + QLatin1Char('|') + c.motivo);
    }
}

TEST_F(ListaContasTest, PayablesWindow)
{
    TlstContas *l = Abrir(QStringLiteral("D"));
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Lista de contas a PAGAR"));
    EXPECT_FALSE(l->btnBaixarCredito->isVisible());
    EXPECT_FALSE(l->btnAdicionais->isVisible());
    EXPECT_TRUE(l->btnBaixar->isVisible());
    EXPECT_EQ(l->lblPessoa->text(), QStringLiteral("Fornecedor"));
    EXPECT_EQ(l->lblContasPagas->text(), QStringLiteral("Contas Pagas"));
    EXPECT_EQ(l->cbGrupos->Items(), (QStringList{QStringLiteral("Todos"), QStringLiteral("Fornecedores"),
                                                 QStringLiteral("Beneficiários")}));
    // The search lists suppliers: the customer is not found, the supplier is.
    textoBusca = QStringLiteral("JOÃO");
    l->btnPessoaClick();
    EXPECT_EQ(l->IdPessoa(), 0);
    textoBusca = QStringLiteral("RAÇÕES");
    l->btnPessoaClick();
    EXPECT_EQ(l->IdPessoa(), Fornecedor);
    EXPECT_EQ(titulos.last(), QStringLiteral("Lista Auxiliar de Fornecedores"));
    EXPECT_EQ(l->edtNome->text(), QStringLiteral("RAÇÕES NORTE LTDA"));
}

} // namespace

// An operator linked to no register ("Financeiro > Contas a Receber", F5, "Ok") is told where the
// access to a register is given, not only to pick one from a box that offers none; done there, the
// same write-off goes through.
TEST_F(ListaContasTest, AnOperatorWithoutARegisterIsToldWhereToGetOne)
{
    IdOperadorLogado = QString::number(OperadorSemCaixa);
    Exec(QStringLiteral("UPDATE acesso_operadores SET tipo = 'U', status = 0 WHERE idOperador IN (1, 3)"));
    const qint64 id = Conta("C", Cliente, "100.00", QDate::currentDate(), "Venda");
    Con()->Commit();
    int recibos = 0;
    struct Recibos
    {
        TReportPreviewHook anterior;
        ~Recibos() { SetReportPreviewHook(anterior); }
    } recibo{SetReportPreviewHook([&recibos](TReport &, QWidget *, bool) { ++recibos; })};
    QStringList caixas;
    TlstContas::ExecutarDialogo = [this, &caixas](QDialog &d) {
        auto *b = qobject_cast<TfrmBaixa *>(&d);
        if (!b) {
            return int(QDialog::Rejected);
        }
        b->show();
        QApplication::processEvents();
        caixas << b->cbCaixa->currentText();
        QTest::keyClicks(b->edtValPago, QStringLiteral("100,00"));
        presenter->answers = {MsgResult::Yes};
        QTest::mouseClick(b->BtnOk, Qt::LeftButton);
        return b->result();
    };
    TJanelaPrincipalTeste principal(*janela, area);
    auto *l = principal.AbrirPeloMenu<TlstContas>("ContasaReceber1", Con());
    ASSERT_NE(nullptr, l);
    const auto baixar = [this, l, id] {
        presenter->shown.clear();
        Selecionar(l, id);
        auto *grade = l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1"));
        grade->setFocus();
        QTest::keyClick(grade, Qt::Key_F5);
    };
    baixar();
    ASSERT_EQ(caixas, QStringList{QString()});
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(presenter->shown.last().text,
              QStringLiteral("Nenhum caixa está liberado para este operador. Libere um em: Financeiro >> Base >> "
                             "Caixas, escolha o caixa, menu \"Acesso ao caixa\", marque o operador e clique em "
                             "Salvar."));
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Baixa"));
    EXPECT_EQ(Ler(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(id)), QStringLiteral("A"));

    // What the message says, done: the register of the counter given to the operator.
    auto *lista = principal.AbrirPeloMenu<TlstCaixas>("Caixas1", Con());
    ASSERT_NE(nullptr, lista);
    TDataSet *q = dm->zqCaixas;
    ASSERT_TRUE(IrParaLinha(*q, q->FindField(QStringLiteral("idCaixa")), QStringLiteral("1"),
                            lista->findChild<QTableView *>(QStringLiteral("cxGrid1"))));
    bool marcado = false;
    TlstCaixas::ExecutarAcesso = [&marcado](TfrmOperadorCaixa &dlg) {
        dlg.show();
        for (int i = 0; i < dlg.CheckListBox->count(); ++i) {
            if (dlg.CheckListBox->item(i)->text() == QStringLiteral("[3] semcaixa")) {
                dlg.CheckListBox->SetChecked(i, true);
                marcado = true;
            }
        }
        QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
        return dlg.result();
    };
    ASSERT_EQ(lista->Acessoaocaixa1->text(), QStringLiteral("Acesso ao caixa"));
    lista->Acessoaocaixa1->trigger();
    ASSERT_TRUE(marcado);
    ASSERT_EQ(Ler(QStringLiteral("SELECT GROUP_CONCAT(idOperador ORDER BY idOperador) FROM operador_caixa WHERE "
                                 "idCaixa = 1")),
              QStringLiteral("1,3"));
    principal.Ativar(l);
    caixas.clear();
    baixar();
    EXPECT_EQ(caixas, QStringList{QStringLiteral("[1]  CAIXA BALCAO")});
    EXPECT_EQ(Ler(QStringLiteral("SELECT CONCAT(status, '|', idCaixa) FROM contas WHERE idConta = %1").arg(id)),
              QStringLiteral("P|1"))
        << presenter->lastText().toStdString();
    EXPECT_EQ(recibos, 1);
}

TEST_F(ListaContasTest, TheTotalsAreReadAgainWhenTheListComesBackToTheFront)
{
    const QDate hoje = QDate::currentDate();
    const QDate fimMes(hoje.year(), hoje.month(), hoje.daysInMonth());
    Conta("C", Cliente, "100.00", fimMes, "Venda 1");
    Con()->Commit();
    TJanelaPrincipalTeste principal(*janela, area);
    auto *l = principal.AbrirPeloMenu<TlstContas>("ContasaReceber1", Con());
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(Totais(l), (QStringList{"0,00", "100,00", "0,00", "100,00"}));
    // Adicionar opens the record in front; another account is posted meanwhile.
    QTest::mouseClick(l->findChild<QPushButton *>(QStringLiteral("BtnAdd")), Qt::LeftButton);
    QCoreApplication::processEvents();
    QWidget *ficha = principal.Ativa();
    ASSERT_NE(nullptr, ficha);
    ASSERT_NE(l, ficha);
    Conta("C", Cliente, "50.00", fimMes, "Venda 2");
    Con()->Commit();
    EXPECT_EQ(Totais(l), (QStringList{"0,00", "100,00", "0,00", "100,00"})) << "behind the record";
    // Back to the list: its totals are read again.
    principal.Ativar(l);
    EXPECT_EQ(Totais(l), (QStringList{"0,00", "150,00", "0,00", "150,00"}));
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
}

} // namespace Teste_UlstContas
