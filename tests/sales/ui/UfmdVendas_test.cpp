// The sale-order screen under offscreen against the whole schema and the data module: a new
// order's defaults, the per-item discount mode, the value discount capped at the subtotal and
// set back to the plan's maximum, the down payment against the plan's minimum, CIF and FOB
// freight, the credit panel, the keys in "Placa" and "Frete", a status changed by another
// workstation, the RT dialog, the new customer through the person record with its timer, and an
// item added through the item editor.
#include "../../stock/MovimentoTeste.h"
#include "ImpressaoQt.h"
#include "core/UCatalogoConfig.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "fiscal/uDtoVenda.h"
#include "registries/URegrasPessoas.h"
#include "sales/uVenda.h"
#include "sales/ui/UfchVendas.h"
#include "sales/ui/UfmdVendas.h"
#include "sales/ui/UfrmRT.h"
#include "shell/UVariaveisGlobais.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <functional>

using uDtoItensVenda::TItemVendaDto;

namespace {

class FmdVendasTest : public MovimentoTeste::Fixture
{
protected:
    static void SetUpTestSuite()
    {
        MovimentoTeste::Fixture::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        for (const char *sql : {
                 "SET FOREIGN_KEY_CHECKS = 0",
                 "INSERT IGNORE INTO tipo_pg (codTipoPg, descricao) VALUES ('01', 'DINHEIRO')",
                 "INSERT INTO pessoas (idPessoa, razaoSocial, tpVendedor, tpCliente, limiteCredito) VALUES "
                 "(60, 'VENDEDORA VERA', 'S', 'N', 0), (61, 'CLIENTE SEM CONTAS', 'N', 'S', 750), "
                 "(62, 'ARQUITETA ANA', 'N', 'N', 0)",
                 "INSERT INTO setores (idSetor, nome) VALUES (92, 'VENDAS')",
                 "INSERT INTO setores_por_operador (idOperador, idSetor, idPessoa) VALUES (1, 92, 60)",
                 "INSERT INTO plano_vendas (idPlanoVenda, nome, ativo, entradaMin, descontoMax, acrescimoMax, juros, "
                 "intervalo, codTipoPgEnt, codTipoPgPar) VALUES (71, 'A PRAZO 20', 'S', 20, 10, 5, 0, '30', '01', "
                 "'01')",
                 "INSERT INTO vendas (idVenda, status, dtVenda) VALUES (9701, 'A', CURDATE())",
             }) {
            Segunda(QString::fromLatin1(sql));
        }
    }
    void SetUp() override
    {
        MovimentoTeste::Fixture::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        TFactorySQLUpdate::Create(dm->zqPessoas);
        Segunda(QStringLiteral("UPDATE vendas SET status = 'A' WHERE idVenda = 9701"));
    }
    void TearDown() override
    {
        TfmdVendas::ExecutarBusca = nullptr;
        TfmdVendas::ExecutarRT = nullptr;
        TfmdVendas::AbrirFichaPessoa = nullptr;
        if (tela) {
            tela->Fechar();
            Processar();
        }
        MovimentoTeste::Fixture::TearDown();
        venda.reset();
    }

    // A new order (items of these unit prices, each of quantity 1) on the screen; `tipo` the
    // discount mode of the settings.
    TfmdVendas *Abrir(std::initializer_list<const char *> precos = {}, int tipo = 0,
                      const std::function<void(TVenda &)> &preparar = {})
    {
        SetCfgInt(*dm->ZConnection, Cfg::InfoGeral_TipoDesconto, tipo);
        venda = std::make_unique<TVenda>(dm->ZConnection, TModoVenda::Pedidos);
        venda->NewVenda();
        for (const char *p : precos) {
            auto *i = new TItemVendaDto(true);
            i->IdProduto = 42;
            i->Nome = QStringLiteral("AREIA SANITARIA");
            i->Qtde = Currency(1);
            i->ValUn = Currency::fromSql(QLatin1String(p));
            i->Tipo = QStringLiteral("P");
            i->Un = QStringLiteral("UN");
            venda->AddItem(i);
        }
        if (preparar) {
            preparar(*venda);
        }
        MDI.CriaForm<TfmdVendas>();
        tela = MDI.FormCriado<TfmdVendas>();
        EXPECT_NE(tela, nullptr);
        if (tela) {
            tela->Execute(venda.get(), false);
        }
        Processar();
        return tela;
    }
    TVendaDto &d() { return *venda->GetDados(); }
    // Types over the field's text and leaves it.
    void Digitar(QLineEdit *e, const QString &texto)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        tela->DBGridEx->setFocus(Qt::TabFocusReason);
    }
    QStringList Mostrados(const char *tipo) const
    {
        QStringList r;
        for (const ShownMessage &m : presenter->shown) {
            if (m.kind == QLatin1String(tipo)) {
                r << m.text;
            }
        }
        return r;
    }
    static Currency M(const char *t) { return Currency::fromSql(QLatin1String(t)); }
    // A shop-wide release password, so that a limit asks for it (the script types none: refused).
    void Senha() { SetCfgText(*dm->ZConnection, Cfg::InfoGeral_SenhaDesconto, QStringLiteral("4321")); }

    std::unique_ptr<TVenda> venda;
    QPointer<TfmdVendas> tela;
};

TEST_F(FmdVendasTest, ANewOrderTakesTheOperatorsSellerTodayAndOpen)
{
    struct Case
    {
        int tipo;
        const char *foco;
    };
    const Case cases[] = {{0, "BtnAdd"}, {1, "btnPlano"}};
    for (const Case &c : cases) {
        Abrir({}, c.tipo);
        ASSERT_TRUE(tela);
        EXPECT_EQ(tela->windowTitle(), QStringLiteral("Ficha de Vendas"));
        EXPECT_EQ(tela->edtVendedor->text(), QStringLiteral("VENDEDORA VERA"));
        EXPECT_EQ(d().Vendedor->Idpessoa(), 60);
        EXPECT_EQ(tela->edtData->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(d().Status, svAberta);
        EXPECT_EQ(tela->edtStatus->text(), QStringLiteral("Aberto"));
        ASSERT_NE(tela->focusWidget(), nullptr);
        EXPECT_EQ(tela->focusWidget()->objectName(), QLatin1String(c.foco)) << c.tipo;
        EXPECT_EQ(tela->cbTipoFrete->currentText(), QStringLiteral("[1] CIF"));
        EXPECT_TRUE(tela->edtFrete->isReadOnly());
        EXPECT_TRUE(tela->edtPDesconto->isReadOnly()); // no plan yet
        EXPECT_TRUE(tela->edtEntrada->isReadOnly());
        tela->Fechar();
        Processar();
    }
}

TEST_F(FmdVendasTest, PerItemDiscountsNeedAPlanAndKeepTheSaleFieldsLocked)
{
    Abrir({}, 1);
    ASSERT_TRUE(tela);
    QTest::mouseClick(tela->findChild<QPushButton *>(QStringLiteral("BtnAdd")), Qt::LeftButton);
    EXPECT_EQ(Mostrados("box"), QStringList{QStringLiteral("Devido o Desconto ser por Item, é Obrigatório\rselecionar "
                                                           "o plano de vendas antes de adicionar um produto.")});
    EXPECT_FALSE(MDI.FindForm<TfchVendas>());
    tela->SelecionarPlano(71);
    EXPECT_EQ(tela->edtPlano->text(), QStringLiteral("A PRAZO 20"));
    for (TEditNumericEx *e : {tela->edtPDesconto, tela->edtVDesconto, tela->edtPAcrescimo, tela->edtVAcrescimo}) {
        EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
    }
    EXPECT_FALSE(tela->edtEntrada->isReadOnly());
}

TEST_F(FmdVendasTest, AValueDiscountIsCappedAtTheSubtotalThenSetBackToThePlansMaximum)
{
    Senha();
    Abrir({"100", "200"});
    ASSERT_TRUE(tela);
    tela->SelecionarPlano(71);
    ASSERT_FALSE(tela->edtVDesconto->isReadOnly());
    Digitar(tela->edtVDesconto, QStringLiteral("500,00"));
    // 500 on 300 is 300 (100 %): above the plan's 10 % the release is asked and refused.
    EXPECT_EQ(Mostrados("password"),
              QStringList{QStringLiteral("O desconto máximo é de 10,00%. Desbloquear Desconto?")});
    EXPECT_FALSE(venda->DescontoMaior);
    EXPECT_EQ(d().GetPDescontoTotal(), Currency(10));
    EXPECT_EQ(d().GetVDescontoTotal(), Currency(30));
    EXPECT_EQ(tela->edtPDesconto->text(), QStringLiteral("10,000"));
    EXPECT_EQ(tela->edtVDesconto->text(), QStringLiteral("30,000"));
    EXPECT_EQ(tela->edtTotal->text(), QStringLiteral("270,000"));
    EXPECT_TRUE(d().VDesconto.isZero()); // the typed value lives only in the items

    // A surcharge typed over the discount is dropped.
    presenter->shown.clear();
    Digitar(tela->edtPAcrescimo, QStringLiteral("3"));
    EXPECT_EQ(tela->edtPAcrescimo->text(), QStringLiteral("0,000"));
    EXPECT_EQ(d().GetVDescontoTotal(), Currency(30));
    EXPECT_TRUE(d().GetVAcrescimoTotal().isZero());
    EXPECT_TRUE(Mostrados("password").isEmpty());
}

TEST_F(FmdVendasTest, TheDownPaymentAgainstThePlansMinimum)
{
    struct Case
    {
        std::initializer_list<const char *> itens;
        const char *digitado;
        bool pergunta;
        const char *entrada;
    };
    const Case cases[] = {
        {{"1000"}, "199,9", false, "199.9"}, // 19,99 %: within 0.01 point
        {{"1000"}, "199,8", true, "200"},    // 19,98 %: asked, refused, the minimum back
        {{}, "10", false, "10"},             // no total: no percentage yet, nothing asked
    };
    for (const Case &c : cases) {
        presenter->shown.clear();
        Senha(); // closing the screen before rolled it back
        Abrir(c.itens);
        ASSERT_TRUE(tela);
        tela->SelecionarPlano(71);
        Digitar(tela->edtEntrada, QString::fromLatin1(c.digitado));
        EXPECT_EQ(Mostrados("password"),
                  c.pergunta ? QStringList{QStringLiteral("A Entrada Mínima é de 20%. Desbloquear Entrada?")}
                             : QStringList())
            << c.digitado;
        EXPECT_EQ(d().VEntrada, M(c.entrada)) << c.digitado;
        tela->Fechar();
        Processar();
    }
}

TEST_F(FmdVendasTest, CifLocksTheFreightAndFobOpensIt)
{
    Abrir({"100"});
    ASSERT_TRUE(tela);
    EXPECT_EQ(d().TipoFrete, 1);
    tela->cbTipoFrete->setCurrentIndex(0);
    emit tela->cbTipoFrete->activated(0);
    EXPECT_EQ(d().TipoFrete, 0);
    EXPECT_FALSE(tela->edtFrete->isReadOnly());
    Digitar(tela->edtFrete, QStringLiteral("15"));
    EXPECT_EQ(d().Frete, Currency(15));
    EXPECT_EQ(tela->edtTotal->text(), QStringLiteral("115,000"));
    tela->cbTipoFrete->setCurrentIndex(1);
    emit tela->cbTipoFrete->activated(1);
    EXPECT_TRUE(d().Frete.isZero());
    EXPECT_TRUE(tela->edtFrete->isReadOnly());
    EXPECT_EQ(tela->edtFrete->text(), QStringLiteral("0,000"));
    EXPECT_EQ(tela->edtTotal->text(), QStringLiteral("100,000"));
}

TEST_F(FmdVendasTest, TheCreditPanelOfACustomerWithoutAccountsAndTheKeysInPlacaAndFrete)
{
    SetCfgBool(*dm->ZConnection, Cfg::vendas_HabilitarDadosVeiculo, true);
    QStringList titulos;
    TfmdVendas::ExecutarBusca = [&](TlstAuxiliar &b) {
        titulos << b.windowTitle();
        b.edtConsulta->setText(QStringLiteral("SEM CONTAS"));
        b.Pesquisar(false);
        return b.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    Abrir({"100"});
    ASSERT_TRUE(tela);
    ASSERT_TRUE(tela->edtPlaca->isVisibleTo(tela));
    tela->edtPlaca->setFocus();
    QTest::keyClick(tela->edtPlaca, Qt::Key_C);
    EXPECT_EQ(tela->edtPlaca->text(), QStringLiteral("C"));
    EXPECT_TRUE(titulos.isEmpty());

    tela->cbTipoFrete->setCurrentIndex(0);
    emit tela->cbTipoFrete->activated(0);
    tela->edtFrete->setFocus();
    QTest::keyClick(tela->edtFrete, Qt::Key_C);
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Lista auxiliar de Clientes")});
    EXPECT_EQ(tela->edtCliente->text(), QStringLiteral("CLIENTE SEM CONTAS"));
    EXPECT_EQ(tela->edtLimite->text(), QStringLiteral("750,00"));
    EXPECT_EQ(tela->edtDisponivel->text(), QStringLiteral("750,000"));
    EXPECT_EQ(tela->edtEmAtraso->text(), QStringLiteral("0,000"));
    // Leaving "Placa" copies it into the sale.
    tela->edtPlaca->setFocus();
    tela->edtFrete->setFocus();
    EXPECT_EQ(d().PlacaVeiculo, QStringLiteral("C"));
}

TEST_F(FmdVendasTest, AStatusChangedByAnotherWorkstationRefusesTheItemActions)
{
    const QString alterada =
        QStringLiteral("Esta venda foi alterada em outro computador, portanto, operação será cancelada.");
    Abrir({}, 0, [](TVenda &v) {
        v.GetDados()->IdVenda = 9701;
        v.GetDados()->Status = svAberta;
    });
    ASSERT_TRUE(tela);
    QTest::mouseClick(tela->findChild<QPushButton *>(QStringLiteral("BtnDelete")), Qt::LeftButton);
    EXPECT_EQ(Mostrados("box"), QStringList{QStringLiteral("Não existe registro para deleção.")});
    Segunda(QStringLiteral("UPDATE vendas SET status = 'F' WHERE idVenda = 9701"));
    for (const char *botao : {"BtnAdd", "BtnEdit", "BtnDelete"}) {
        presenter->shown.clear();
        QTest::mouseClick(tela->findChild<QPushButton *>(QLatin1String(botao)), Qt::LeftButton);
        EXPECT_EQ(Mostrados("box"), QStringList{alterada}) << botao;
    }
    EXPECT_FALSE(MDI.FindForm<TfchVendas>());
}

TEST_F(FmdVendasTest, TheRtDialogNeedsATotalAndCopiesItsChoiceBack)
{
    Abrir();
    ASSERT_TRUE(tela);
    int aberturas = 0;
    TfmdVendas::ExecutarRT = [&](TfrmRT &rt) {
        ++aberturas;
        EXPECT_EQ(rt.ValorVenda, M("1234.56"));
        rt.IdPessoaRT = 62;
        rt.NomeRT = QStringLiteral("ARQUITETA ANA");
        rt.pRT = Currency(5);
        rt.vRT = M("61.728");
        return int(QDialog::Accepted);
    };
    tela->DBGridEx->setFocus();
    QTest::keyClick(tela->DBGridEx, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Mostrados("box"), QStringList{QStringLiteral("Para ter acesso ao RT o TOTAL deve ser maior que ZERO.")});
    EXPECT_EQ(aberturas, 0);
    tela->Fechar();
    Processar();

    Abrir({"1234.56"});
    ASSERT_TRUE(tela);
    tela->DBGridEx->setFocus();
    QTest::keyClick(tela->DBGridEx, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(d().IdPessoaRT, 62);
    EXPECT_EQ(d().NomeRT, QStringLiteral("ARQUITETA ANA"));
    EXPECT_EQ(d().PRT, Currency(5));
    EXPECT_EQ(d().VRT, M("61.728"));
}

TEST_F(FmdVendasTest, ANewCustomerBecomesTheCustomerOnceThePersonRecordIsDone)
{
    int aberturas = 0;
    TfmdVendas::AbrirFichaPessoa = [&] { ++aberturas; };
    Abrir({"100"});
    ASSERT_TRUE(tela);
    TDataSet *p = dm->zqPessoas;
    ASSERT_FALSE(p->Active());
    QTest::mouseClick(tela->btnNovo, Qt::LeftButton);
    EXPECT_EQ(aberturas, 1);
    EXPECT_TRUE(tela->TimerCliente->isActive());
    EXPECT_EQ(tela->TimerCliente->interval(), 1000);
    ASSERT_EQ(p->State(), TDataSetState::dsInsert);

    // While the record is being typed a tick waits.
    tela->TimerClienteTimer();
    EXPECT_TRUE(tela->TimerCliente->isActive());

    // The record saves the person (as the person screen does) and the next tick takes it.
    p->FieldByName(QStringLiteral("razaoSocial"))->SetAsString(QStringLiteral("NOVA CLIENTE"));
    p->FieldByName(QStringLiteral("tpCliente"))->SetAsString(QStringLiteral("S"));
    p->Post();
    FichaPessoaGravada = true;
    const int id = p->FieldByName(QStringLiteral("idPessoa"))->AsInteger();
    ASSERT_GT(id, 0);
    tela->TimerClienteTimer();
    EXPECT_FALSE(tela->TimerCliente->isActive());
    ASSERT_TRUE(d().Cliente);
    EXPECT_EQ(d().Cliente->Idpessoa(), id);
    EXPECT_EQ(tela->edtCliente->text(), QStringLiteral("NOVA CLIENTE"));
    EXPECT_FALSE(p->Active()); // closed again, as it was

    // A screen closed while it waits takes its timer with it.
    QTest::mouseClick(tela->btnNovo, Qt::LeftButton);
    QPointer<QTimer> timer = tela->TimerCliente;
    ASSERT_TRUE(timer->isActive());
    p->Cancel();
    tela->Fechar();
    Processar();
    EXPECT_TRUE(timer.isNull());
    EXPECT_FALSE(VendaDiretaAtiva);
}

TEST_F(FmdVendasTest, AnItemAddedThroughTheItemEditorIsShownWithThePlanRecalculated)
{
    Config("BloquearEstoqueNegativo", QStringLiteral("False"));
    Config("idEstoquePadraoVenda", QStringLiteral("1")); // the lookup asks for no location
    Abrir();
    ASSERT_TRUE(tela);
    tela->SelecionarPlano(71);
    dialogos->produtos = {42};
    QTest::mouseClick(tela->findChild<QPushButton *>(QStringLiteral("BtnAdd")), Qt::LeftButton);
    Processar();
    auto *editor = MDI.FormCriado<TfchVendas>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Item()->IdProduto, 42);
    presenter->answers.push_back(MsgResult::No); // no other item
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
    Processar();
    EXPECT_FALSE(MDI.FindForm<TfchVendas>());
    ASSERT_EQ(tela->fdmItens->rowCount(), 1);
    EXPECT_EQ(tela->fdmItens->item(0, 1)->text(), QStringLiteral("42 - AREIA SANITARIA"));
    EXPECT_EQ(tela->edtSubTotal->text(), QStringLiteral("20,000"));
    EXPECT_EQ(d().VEntrada, Currency(4)); // 20 % of 20
    EXPECT_EQ(tela->edtEntrada->text(), QStringLiteral("4,000"));
}

TEST_F(FmdVendasTest, FinalisedCancelledOrUnconfirmedSalesLockTheEditingSet)
{
    struct Case
    {
        const char *nome;
        TStatusVenda status;
        bool confirmacaoManual;
        bool salvar;
        const char *foco;
    };
    const Case cases[] = {
        {"finalised", svFinalizada, true, false, "BtnCancel"},
        {"cancelled", svCancelada, true, false, "BtnCancel"},
        {"saved by its caller", svAberta, false, true, "BtnOk"},
    };
    for (const Case &c : cases) {
        venda = std::make_unique<TVenda>(dm->ZConnection, TModoVenda::Pedidos);
        venda->NewVenda();
        venda->GetDados()->IdVenda = 9701;
        venda->GetDados()->Status = c.status;
        MDI.CriaForm<TfmdVendas>();
        tela = MDI.FormCriado<TfmdVendas>();
        ASSERT_TRUE(tela);
        tela->ConfirmacaoManual = c.confirmacaoManual;
        tela->Execute(venda.get(), false);
        Processar();
        for (const char *nome : {"BtnAdd", "BtnDelete", "BtnEdit", "btnCliente", "btnNovo", "btnPlano", "btnVendedor",
                                 "BtnMC", "BtnGerarOS", "BtnCEntrega"}) {
            EXPECT_FALSE(tela->findChild<QWidget *>(QLatin1String(nome))->isEnabled()) << c.nome << " " << nome;
        }
        EXPECT_FALSE(tela->cbTipoFrete->isEnabled()) << c.nome;
        EXPECT_FALSE(tela->edtEntrada->isEnabled()) << c.nome;
        EXPECT_TRUE(tela->mmObs->isReadOnly()) << c.nome;
        EXPECT_EQ(tela->findChild<QPushButton *>(QStringLiteral("BtnOk"))->isEnabled(), c.salvar) << c.nome;
        ASSERT_NE(tela->focusWidget(), nullptr) << c.nome;
        EXPECT_EQ(tela->focusWidget()->objectName(), QLatin1String(c.foco)) << c.nome;
        tela->Fechar();
        Processar();
    }
}

TEST_F(FmdVendasTest, TheSellerAndPlanLookupsListOnlySellersAndActivePlans)
{
    Segunda(QStringLiteral("INSERT IGNORE INTO plano_vendas (idPlanoVenda, nome, ativo, entradaMin, intervalo, "
                           "codTipoPgEnt, codTipoPgPar) VALUES (72, 'PLANO INATIVO', 'N', 0, '30', '01', '01')"));
    QStringList titulos, linhas;
    TfmdVendas::ExecutarBusca = [&](TlstAuxiliar &b) {
        titulos << b.windowTitle();
        b.Pesquisar(false);
        linhas.clear();
        for (b.zrqAuxiliar->First(); !b.zrqAuxiliar->Eof(); b.zrqAuxiliar->Next()) {
            linhas << b.zrqAuxiliar->FieldByName(QStringLiteral("Nome"))->AsString();
        }
        b.zrqAuxiliar->First();
        return b.zrqAuxiliar->IsEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    Abrir({"100"});
    ASSERT_TRUE(tela);
    tela->DBGridEx->setFocus();
    QTest::keyClick(tela->DBGridEx, Qt::Key_V);
    EXPECT_EQ(linhas, QStringList{QStringLiteral("VENDEDORA VERA")});
    // An inactive default plan is not taken without the dialog, which lists only active plans.
    tela->SelecionarPlano(72);
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Lista auxiliar de Vendedores"),
                                    QStringLiteral("Lista auxiliar de Planos de Vendas")}));
    EXPECT_EQ(linhas, QStringList{QStringLiteral("A PRAZO 20")});
    EXPECT_EQ(d().PlanoVenda->IdPlanoVenda, 71);
    EXPECT_EQ(tela->edtPlano->text(), QStringLiteral("A PRAZO 20"));
    EXPECT_EQ(tela->edtEntrada->text(), QStringLiteral("20,000"));
}

TEST_F(FmdVendasTest, TheItemKeysEditACopySelectItAgainAndDelete)
{
    Config("BloquearEstoqueNegativo", QStringLiteral("False"));
    Config("idEstoquePadraoVenda", QStringLiteral("1"));
    Abrir({"100", "200"});
    ASSERT_TRUE(tela);
    ASSERT_EQ(tela->fdmItens->rowCount(), 2);
    EXPECT_EQ(tela->fdmItens->item(1, 7)->text(), QStringLiteral("200,000"));
    // Down outside the grid moves its row; F2 in the grid edits a copy of that item.
    auto *adicionar = tela->findChild<QPushButton *>(QStringLiteral("BtnAdd"));
    adicionar->setFocus();
    QTest::keyClick(adicionar, Qt::Key_Down);
    EXPECT_EQ(tela->DBGridEx->currentIndex().row(), 1);
    tela->DBGridEx->setFocus();
    QTest::keyClick(tela->DBGridEx, Qt::Key_F2);
    Processar();
    auto *editor = MDI.FormCriado<TfchVendas>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Item()->IdItem, 2);
    EXPECT_NE(editor->Item(), d().Itens[1]);
    editor->Fechar();
    Processar();
    EXPECT_FALSE(MDI.FindForm<TfchVendas>());
    EXPECT_EQ(tela->DBGridEx->currentIndex().row(), 1); // the edited item is selected again

    // Delete in the grid removes the current item.
    tela->DBGridEx->setFocus();
    QTest::keyClick(tela->DBGridEx, Qt::Key_Delete);
    ASSERT_EQ(d().Itens.Count(), 1);
    EXPECT_EQ(d().Itens[0]->IdItem, 1);
    ASSERT_EQ(tela->fdmItens->rowCount(), 1);
    EXPECT_EQ(tela->edtTotal->text(), QStringLiteral("100,000"));

    // Insert opens the editor for a new item.
    adicionar->setFocus();
    QTest::keyClick(adicionar, Qt::Key_Insert);
    Processar();
    editor = MDI.FormCriado<TfchVendas>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Item()->IdItem, 0);
}

} // namespace
