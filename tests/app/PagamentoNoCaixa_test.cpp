// Sales handed to a counter-sale window that is already open, through the real main window: the
// counter opened from the menu with the register open and a sale closed there first, then a
// service ticket saved and finished into it and paid (twice, the window opened again between
// them), and a clinic's sale opened from the counter's list of open sales and paid. Each sale is
// stored once with its payment and its movement, and the window carries on.
#include "BalcaoTeste.h"
#include "ProgramaTeste.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "petshop/ui/uFchRap.h"
#include "petshop/ui/uFmdRap.h"
#include "petshop/ui/uLstRap.h"
#include "sales/LancamentoItem.h"
#include "sales/ui/UfrmFinalizaVendaBalcao.h"
#include "sales/ui/UfrmVendaBalcao.h"
#include "shell/UVariaveisGlobais.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTime>
#include <deque>

namespace Teste_PagamentoNoCaixa {

// Plays a cashier's work through the real screens and checks it in the database. Products, people
// and settings are stored once for the suite; before each test a register is opened and the
// screens' search and close-sale dialogs are replaced by functions that answer at once. Those
// functions take their choices from `escolhas`, and message boxes take theirs from
// `presenter->answers`, so both must be filled before the click or key that needs them. The
// helpers sell, finish a ticket or pay, and `Gravado` then condenses what a sale left in the
// tables into one line for comparison.
class PagamentoNoCaixaTest : public ProgramaTeste::Fixture
{
protected:
    // A static set-up declared here hides the base one, so the base is called by hand. Without a
    // database or a completed start there is nothing to seed, and it returns early.
    static void SetUpTestSuite()
    {
        ProgramaTeste::Fixture::SetUpTestSuite();
        if (!TestDb::Available() || !StartupOk) {
            return;
        }
        // The statements run in list order. The stock update changes only rows that already exist,
        // so it stays below the products, and the owner link comes last because it names pet 1 and
        // person 20, both stored above it.
        for (const char *sql : {
                 BalcaoTeste::Grupos,
                 "INSERT INTO produtos (idProduto, idgrupoProduto, nome, un, codBarras, status, tpManufatura, "
                 "valVenda, valCompra, tipoProd) VALUES (100, 10, 'BANHO', 'UN', '', 'A', 'T', 50, 0, 2), "
                 "(103, 10, 'CONSULTA', 'UN', '', 'A', 'T', 80, 0, 3), "
                 "(104, 11, 'RACAO', 'UN', '', 'A', 'T', 30, 10, 0)",
                 BalcaoTeste::CodigosFiscais,
                 "UPDATE produtos_estoque SET estoque = 1000",
                 BalcaoTeste::Caixa,
                 "REPLACE INTO pessoas (idPessoa, razaoSocial, tpCliente, tpVendedor, tpBanhador) VALUES "
                 "(10, 'VENDEDORA', 'N', 'S', 'N'), (20, 'ANA CLIENTE', 'S', 'N', 'N'), "
                 "(30, 'BETO BANHOS', 'N', 'N', 'S')",
                 BalcaoTeste::Dinheiro,
                 BalcaoTeste::ContasVenda,
                 "INSERT INTO pets (idPet, nome) VALUES (1, 'REX')",
                 "INSERT INTO pets_proprietarios (idPet, idPessoa) VALUES (1, 20)",
             }) {
            Exec(QString::fromUtf8(sql));
        }
        TConexao &c = *dm->ZConnection;
        SetCfgCode(c, Cfg::InfoGeral_codContasCaixaVenda, QStringLiteral("1.01"), true);
        SetCfgCode(c, Cfg::InfoGeral_codContaCaixaEstorno, QStringLiteral("1.02"), true);
        SetCfgCode(c, Cfg::InfoGeral_idEstoquePadraoVenda, QStringLiteral("1"), true);
        SetCfgBool(c, Cfg::InfoGeral_ControleDoCaixa, true, true);
        SetCfgBool(c, Cfg::NFCe_ativado, false, true);
        // Until this commit, a rollback on the same connection would take all the seeded rows
        // away.
        dm->ZConnection->Commit();
    }

    void SetUp() override
    {
        ProgramaTeste::Fixture::SetUp();
        // A fatal failure or a skip in the base set-up returns only from that function, so it has
        // to be looked for here before the database is used.
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        // This workstation's register, open for the operator logged in.
        IdCaixaAtual = 1;
        // Openings left by an earlier test are removed first, leaving exactly one: register 1, the
        // same number as `IdCaixaAtual`, opened by the current operator.
        Exec(QStringLiteral("DELETE FROM entrada_operadores"));
        Exec(QStringLiteral("INSERT INTO entrada_operadores (idEntradaOperador, idCaixa, idOprAbertura, dtHrEntrada) "
                            "VALUES (getId('entrada_operadores'), 1, %1, NOW())")
                 .arg(IdOperadorLogado.toInt()));
        dm->ZConnection->Commit();
        // Stands in for the user in a search dialog: it searches with an empty text, takes the
        // next id from `escolhas` and leaves the dataset on the matching row before accepting.
        // With no id queued it answers as a cancelled search.
        const auto escolher = [this](TlstAuxiliar &d) {
            d.edtConsulta->setText(QString());
            d.Pesquisar(false);
            if (escolhas.empty()) {
                return int(QDialog::Rejected);
            }
            const QString id = escolhas.front();
            escolhas.pop_front();
            // Record numbers start at 1 while the loop counts from 0, hence `i + 1`.
            for (int i = 0; i < d.zrqAuxiliar->RecordCount(); ++i) {
                d.zrqAuxiliar->SetRecNo(i + 1);
                // The searches do not share one key column, so both names are tried; a column the
                // query lacks gives a null field and is passed over.
                for (const char *coluna : {"ID", "idVenda"}) {
                    const TField *f = d.zrqAuxiliar->FindField(QString::fromLatin1(coluna));
                    if (f && f->AsString() == id) {
                        return int(QDialog::Accepted);
                    }
                }
            }
            // An assertion that returns from the function cannot be used in a lambda returning a
            // value, so the failure is recorded and the search ends as cancelled.
            ADD_FAILURE() << "no row " << id.toStdString() << " in " << d.zrqAuxiliar->SQLText().toStdString();
            return int(QDialog::Rejected);
        };
        // The three screens draw from the same queue, so ids must be queued in the order in which
        // the searches open.
        TfchRap::ExecutarBusca = escolher;
        TfmdRap::ExecutarBusca = escolher;
        TfrmVendaBalcao::ExecutarBusca = escolher;
        // The close-sale dialog as the cashier uses it: the total in cash, "Pagar".
        TfrmVendaBalcao::ExecutarFechamento = [](TfrmFinalizaVendaBalcao &d) {
            // `show()` returns at once, where `exec()` would wait in its own event loop, so the
            // click can follow it and `result()` then tells how the dialog ended.
            d.show();
            QTest::mouseClick(d.BtnPagar, Qt::LeftButton);
            return d.result();
        };
    }
    void TearDown() override
    {
        // The hooks are static and the search one holds `this`; left in place, they would outlive
        // the fixture and reach a destroyed queue.
        TfchRap::ExecutarBusca = nullptr;
        TfmdRap::ExecutarBusca = nullptr;
        TfrmVendaBalcao::ExecutarBusca = nullptr;
        TfrmVendaBalcao::ExecutarFechamento = nullptr;
        ProgramaTeste::Fixture::TearDown();
        IdCaixaAtual = 0;
    }

    static void Processar()
    {
        // The first pass deletes screens already waiting for deletion, the event run may close
        // others, and the last pass deletes those too, so they are gone before the next lookup.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void Clicar(QWidget *tela, const char *nome)
    {
        auto *b = tela->findChild<QPushButton *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, b) << nome;
        // A disabled button ignores the mouse, and without this check the test would fail later
        // for a less obvious reason. The assertion leaves only this helper; the caller carries on.
        ASSERT_TRUE(b->isEnabled()) << nome;
        QTest::mouseClick(b, Qt::LeftButton);
        Processar();
    }
    static QString Texto(const QString &sql) { return Valor(sql).toString(); }
    // A window closed before, or a dialog, leaves none active on the offscreen platform: keys
    // reach the screens of the active window only.
    void Ativar() const
    {
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
        // Activation may come after the call returns, so it is waited for. The result is not used:
        // when the time runs out, the caller still goes on.
        ProgramaTeste::Espera([this] { return w->isActiveWindow(); }, 2000);
    }

    TfrmVendaBalcao *AbrirCaixa()
    {
        Menu("VendaBalcao1");
        TfrmVendaBalcao *v = Tela<TfrmVendaBalcao>();
        // Only records the failure, because the function returns a value; callers must check the
        // pointer for null themselves.
        EXPECT_NE(nullptr, v) << Mensagens().join(QLatin1Char('|')).toStdString();
        return v;
    }
    // F6 in the window, "Deseja pagar?" Yes, "Deseja Imprimir o comprovante?" as given.
    void Pagar(TfrmVendaBalcao *v, bool imprimir)
    {
        Ativar();
        // Old messages are dropped so that a failure text shows only those of this payment. The
        // answers are consumed in order and must be in place before F6 raises the questions.
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes, imprimir ? MsgResult::Yes : MsgResult::No};
        v->edtLancamento->setFocus();
        QTest::keyClick(v->edtLancamento, Qt::Key_F6);
        Processar();
    }
    // A counter sale of a bag of food, paid in cash in the open window.
    void VenderRacao(TfrmVendaBalcao *v)
    {
        Ativar();
        v->edtLancamento->setFocus();
        // 104 is the RACAO product seeded at 30. Exactly one row must follow, which also proves
        // that the window held no items from an earlier sale.
        QTest::keyClicks(v->edtLancamento, QStringLiteral("1*104"));
        QTest::keyClick(v->edtLancamento, Qt::Key_Return);
        ASSERT_EQ(1, v->ItensVenda()->rowCount())
            << v->lblAviso->text().toStdString() << " " << Mensagens().join(QLatin1Char('|')).toStdString();
        Pagar(v, false);
        // An empty item list shows that the payment went through and the window is ready for the
        // next sale.
        ASSERT_EQ(0, v->ItensVenda()->rowCount()) << Mensagens().join(QLatin1Char('|')).toStdString();
    }
    // "Clínica > RAP's > Adicionar": a bath for the pet at `hora` today, "Salvar", "Deseja
    // finalizar a venda?" Yes. The ticket's sale.
    qint64 RapFinalizado(const QString &hora)
    {
        // Goes from the ticket list to the ticket and then to its item, each screen opened by a
        // button of the one before. If a screen does not appear it returns 0, which the caller
        // rejects.
        Menu("RAPs1");
        auto *lista = Tela<TlstRap>();
        EXPECT_NE(nullptr, lista);
        if (!lista) {
            return 0;
        }
        Clicar(lista, "BtnAdd");
        auto *rap = Tela<TfmdRap>();
        EXPECT_NE(nullptr, rap) << Mensagens().join(QLatin1Char('|')).toStdString();
        if (!rap) {
            return 0;
        }
        // Consumed by the next two calls: 10 is VENDEDORA, 20 is ANA CLIENTE.
        escolhas = {QStringLiteral("10"), QStringLiteral("20")};
        rap->edtVendedorPropertiesButtonClick();
        rap->edtClientePropertiesButtonClick();
        Clicar(rap, "BtnAdd");
        auto *item = Tela<TfchRap>();
        EXPECT_NE(nullptr, item) << Mensagens().join(QLatin1Char('|')).toStdString();
        if (!item) {
            return 0;
        }
        // In the order of the three calls below: pet 1 (REX, owned by client 20), product 100
        // (BANHO) and person 30 (BETO BANHOS).
        escolhas = {QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("30")};
        item->edtPetPropertiesButtonClick();
        item->edtProdutoPropertiesButtonClick();
        item->edtFuncionarioPropertiesButtonClick();
        item->edtData->SetDate(QDate::currentDate());
        // The entries are matched by their beginning, so "15:00" looks for text starting with
        // "[15:00"; -1 means that no such time is offered.
        const int slot = item->cbHora->findText(QLatin1Char('[') + hora, Qt::MatchStartsWith);
        EXPECT_GE(slot, 0) << hora.toStdString();
        item->cbHora->setCurrentIndex(slot);
        Clicar(item, "BtnOk");
        // The item screen has to be gone; if it refused the data, its messages are printed.
        EXPECT_EQ(nullptr, Tela<TfchRap>()) << Mensagens().join(QLatin1Char('|')).toStdString();
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes}; // "Deseja finalizar a venda?"
        Clicar(rap, "BtnOk");
        // The product filter keeps out sales of kind PET without a bath, such as the consultation
        // of the other test. With no match MAX is NULL, which becomes 0.
        return Valor(QStringLiteral("SELECT MAX(v.idVenda) FROM vendas v JOIN itens_vendas i USING (idVenda) WHERE "
                                    "v.tipo = 'PET' AND i.idProduto = 100"))
            .toLongLong();
    }
    // What one paid sale left: its status and total, its movements (a sale of services has its
    // service document instead), and its receivables written off with their cash-book rows.
    static QString Gravado(qint64 idVenda)
    {
        // Shared by two subqueries below: `arg` replaces every `%2` with it, and its `v` refers to
        // the outer sale row.
        const QString contas = QStringLiteral(
            "FROM contas c WHERE c.tipo = 'C' AND ((c.tpOrigem = 'MOV' AND c.idOrigem IN (SELECT idMovimentacao FROM "
            "movimentacao WHERE idVenda = v.idVenda)) OR (c.tpOrigem = 'SER' AND c.idOrigem IN (SELECT idServico "
            "FROM servicos WHERE idVenda = v.idVenda)))");
        // For example, "F|50.00|1|1 1|1" means status F, total 50.00, one movement or service
        // document, one receivable of which one has status P, and one cash-book row. COALESCE
        // matters when there are no receivables: SUM would be NULL and the whole field would drop
        // out of the line instead of reading "0 0".
        return Texto(QStringLiteral("SELECT CONCAT_WS('|', v.status, CAST(v.vTotal AS DECIMAL(10,2)), "
                                    "(SELECT COUNT(*) FROM movimentacao m WHERE m.idVenda = v.idVenda) + (SELECT "
                                    "COUNT(*) FROM servicos s WHERE s.idVenda = v.idVenda), "
                                    "(SELECT CONCAT(COUNT(*), ' ', COALESCE(SUM(c.status = 'P'), 0)) %2), "
                                    "(SELECT COUNT(*) FROM livro_caixa l WHERE l.docGerador IN (SELECT c.idConta %2))) "
                                    "FROM vendas v WHERE v.idVenda = %1")
                         .arg(idVenda)
                         .arg(contas));
    }

    // Ids the coming searches will pick, first in, first out.
    std::deque<QString> escolhas;
};

TEST_F(PagamentoNoCaixaTest, ATicketFinishedIntoAnOpenCounterWindowIsPaidThereOnce)
{
    for (const char *hora : {"15:00", "16:00"}) {
        SCOPED_TRACE(hora);
        TfrmVendaBalcao *v = AbrirCaixa();
        ASSERT_NE(nullptr, v);
        ASSERT_NO_FATAL_FAILURE(VenderRacao(v));
        // Counted after the counter sale and before the ticket, so the later `+ 1` stands for the
        // ticket alone and paying it must add nothing.
        const int vendasAntes = Valor(QStringLiteral("SELECT COUNT(*) FROM vendas")).toInt();

        const qint64 rap = RapFinalizado(QString::fromLatin1(hora));
        ASSERT_GT(rap, 0) << Mensagens().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(v, Tela<TfrmVendaBalcao>()) << "the ticket went to the window already open";
        ASSERT_NE(nullptr, v->Venda());
        EXPECT_EQ(rap, v->Venda()->GetDados()->IdVenda);
        ASSERT_EQ(1, v->ItensVenda()->rowCount());
        EXPECT_EQ(QStringLiteral("50,00"), v->LabelTotal->text());
        Pagar(v, true);
        EXPECT_EQ(QStringLiteral("F|50.00|1|1 1|1"), Gravado(rap)) << Mensagens().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(vendasAntes + 1, Valor(QStringLiteral("SELECT COUNT(*) FROM vendas")).toInt())
            << "no sale stored twice, none added";
        EXPECT_EQ(nullptr, Tela<TfrmVendaBalcao>()) << "the window closes itself after the ticket's sale";
        // The ticket list opened by `RapFinalizado` is closed so that the next round opens its
        // own.
        if (auto *lista = Tela<TlstRap>()) {
            lista->close();
            Processar();
        }
    }
    // Two rounds of one counter sale and one ticket make 4. The whole table is counted, so the
    // test must begin with no finished sale stored.
    EXPECT_EQ(QStringLiteral("4"), Texto(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE status = 'F'")));
}

// A clinic's sale (a consultation charged as a sale of kind PET) opened in an open window from
// its list of open sales, after a counter sale there, is paid there with its own total.
TEST_F(PagamentoNoCaixaTest, AClinicsSaleOpenedFromTheOpenSalesIsPaidInTheSameWindow)
{
    // The open sale is written straight into the tables, with 80 as its total and in its single
    // item (product 103), so no clinic screen is involved.
    Exec(QStringLiteral("INSERT INTO vendas (idVenda, idCliente, tipo, razaoSocial, status, dtVenda, hrVenda, "
                        "subtotal, vTotal) VALUES (getId('vendas'), 20, 'PET', 'ANA CLIENTE', 'A', CURDATE(), "
                        "CURTIME(), 80, 80)"));
    const qint64 clinica = Valor(QStringLiteral("SELECT MAX(idVenda) FROM vendas WHERE tipo = 'PET'")).toLongLong();
    Exec(QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, nome, qtde, valUn, "
                        "vSubTotal, vTotal, status, cancelado, tipo) VALUES (getId('itens_vendas'), %1, 1, 103, "
                        "'CONSULTA', 1, 80, 80, 80, 2, 'N', 'S')")
             .arg(clinica));
    dm->ZConnection->Commit();
    TfrmVendaBalcao *v = AbrirCaixa();
    ASSERT_NE(nullptr, v);
    ASSERT_NO_FATAL_FAILURE(VenderRacao(v));
    // The only id queued: F4 opens the list of open sales, where the search function picks this
    // row.
    escolhas = {QString::number(clinica)};
    Ativar();
    v->edtLancamento->setFocus();
    QTest::keyClick(v->edtLancamento, Qt::Key_F4);
    Processar();
    ASSERT_NE(nullptr, v->Venda());
    ASSERT_EQ(clinica, v->Venda()->GetDados()->IdVenda) << Mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QStringLiteral("80,00"), v->LabelTotal->text());
    Pagar(v, true);
    EXPECT_EQ(QStringLiteral("F|80.00|1|1 1|1"), Gravado(clinica)) << Mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(v, Tela<TfrmVendaBalcao>()) << "the counter's own list leaves the window open";
    // Selling again proves that nothing of the clinic's sale stayed behind, since the helper
    // requires exactly one item after its entry.
    ASSERT_NO_FATAL_FAILURE(VenderRacao(v));
}

} // namespace Teste_PagamentoNoCaixa
