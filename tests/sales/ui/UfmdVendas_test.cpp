// The sale-order screen under offscreen against the whole schema and the data module: a new
// order's defaults, the per-item discount mode, the value discount capped at the subtotal and
// set back to the plan's maximum, the down payment against the plan's minimum, CIF and FOB
// freight, the credit panel, the keys in "Placa" and "Frete", a status changed by another
// workstation, the RT dialog, the new customer through the person record with its timer, and an
// item added through the item editor.
#include "../../stock/MovimentoTeste.h"
#include "ImpressaoQt.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "devices/UControleCaixa.h"
#include "fiscal/uDtoVenda.h"
#include "registries/URegrasPessoas.h"
#include "sales/uVenda.h"
#include "sales/ui/UDocumentosVenda.h"
#include "sales/ui/UfchVendas.h"
#include "sales/ui/UfmdVendas.h"
#include "sales/ui/UfrmRT.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <functional>

namespace Teste_UfmdVendas {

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

// --- Saving ---------------------------------------------------------------------------------------

class FmdVendasSalvarTest : public FmdVendasTest
{
protected:
    static void SetUpTestSuite()
    {
        FmdVendasTest::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        for (const char *sql : {
                 "SET FOREIGN_KEY_CHECKS = 0",
                 "INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente, limiteCredito) VALUES "
                 "(63, 'CLIENTE EM ATRASO', 'S', 0), (64, 'CLIENTE LIMITE', 'S', 100), "
                 "(65, 'CLIENTE LIMITE ZERO', 'S', 0), (66, 'CLIENTE RECUSADO', 'S', 0)",
                 "INSERT INTO contas (tpOrigem, idOrigem, tipo, status, idPessoa, parcela, qtdeParcelas, historico, "
                 "codContasCaixa, dtLancamento, dtVencimento, valor, codTipoPg, idCaixa) VALUES "
                 "('SEM', 0, 'C', 'A', 63, 1, 1, 'Atraso', '1.01', NOW(), CURDATE() - INTERVAL 10 DAY, 50, '01', 1)",
                 "INSERT INTO plano_vendas (idPlanoVenda, nome, ativo, entradaMin, descontoMax, acrescimoMax, juros, "
                 "intervalo, codTipoPgEnt, codTipoPgPar) VALUES (72, 'A VISTA', 'S', 100, 10, 5, 0, '', '01', '01')",
                 "UPDATE produtos SET cstICMS = '000', cstPIS = '01', cstCOFINS = '01', cstIPI = '99', "
                 "codCfop = '5102', pICMS = 18, pPIS = 1.65, pCOFINS = 7.6 WHERE idProduto = 42",
                 "INSERT IGNORE INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento) VALUES "
                 "('1.01', 'VENDAS', 'L', 'C')",
                 "INSERT IGNORE INTO caixas (idCaixa, tipo, descricao) VALUES (5, 'C', 'CAIXA 5')",
                 "INSERT IGNORE INTO cfops (codCfop, idNatOp, descricao, estoque) VALUES ('5102', NULL, 'VENDA', 0)",
                 "CREATE TRIGGER teste_fmdvendas_recusada BEFORE INSERT ON vendas FOR EACH ROW BEGIN "
                 "IF NEW.idCliente = 66 AND NEW.status = 'F' THEN "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'venda recusada'; END IF; END",
             }) {
            Segunda(QString::fromLatin1(sql));
        }
    }
    void SetUp() override
    {
        FmdVendasTest::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        TfmdVendas::ExecutarDialogo = [this](QDialog &d) {
            dialogos << QString::fromLatin1(d.metaObject()->className());
            return int(QDialog::Rejected);
        };
        DocumentosVenda::ImprimirCarneBloqueto = [this](QWidget *, const QString &id) { carnes << id; };
        DocumentosVenda::MostrarNotaPromissoria = [this](QWidget *, const TNota &n, const TPessoaNota &e,
                                                         const TPessoaNota &) {
            notas.push_back(n);
            emitentes << e.Nome;
        };
        TConexao &c = *dm->ZConnection;
        SetCfgBool(c, Cfg::InfoGeral_ControleDoCaixa, false);
        SetCfgBool(c, Cfg::vendas_GerarCarnePromissoria, false);
        SetCfgText(c, Cfg::InfoGeral_SenhaCliente, QStringLiteral("2468"));
        SetCfgCode(c, Cfg::InfoGeral_codContasCaixaVenda, QStringLiteral("1.01"));
        c.Commit();
        TConfigIni::GetInstance()->SetGerarEntrega(false);
        VendaDiretaAtiva = false;
        IdCaixaAtual = 5;
        LimparContas();
    }
    // The receivables earlier saves left to the customers, which would count against their limits.
    static void LimparContas() { Segunda(QStringLiteral("DELETE FROM contas WHERE idPessoa IN (61, 64, 65, 66)")); }
    void TearDown() override
    {
        TfmdVendas::ExecutarDialogo = nullptr;
        IdCaixaAtual = 0;
        // The register controller was made on this test's connection.
        TControleCaixa::DeleteInstance();
        DocumentosVenda::ImprimirCarneBloqueto = nullptr;
        DocumentosVenda::MostrarNotaPromissoria = nullptr;
        VendaDiretaAtiva = false;
        TUserControl::LimparCatalogoExtras();
        if (TestDb::Available()) {
            TConfigIni::GetInstance()->SetGerarEntrega(false);
        }
        FmdVendasTest::TearDown();
    }
    // An order of 100.00 and 200.00 for the customer under plan `plano`, on a screen that asks
    // (or not) and is (or not) a pre-sale.
    void AbrirPedido(int cliente, bool manual, bool pv = false, int plano = 71)
    {
        SetCfgInt(*dm->ZConnection, Cfg::InfoGeral_TipoDesconto, 0);
        venda = std::make_unique<TVenda>(dm->ZConnection, TModoVenda::Pedidos);
        venda->NewVenda();
        for (const char *p : {"100", "200"}) {
            auto *i = new TItemVendaDto(true);
            i->IdProduto = 42;
            i->Nome = QStringLiteral("AREIA SANITARIA");
            i->Qtde = Currency(1);
            i->ValUn = Currency::fromSql(QLatin1String(p));
            i->Tipo = QStringLiteral("P");
            i->Un = QStringLiteral("UN");
            venda->AddItem(i);
        }
        venda->SetCliente(cliente);
        MDI.CriaForm<TfmdVendas>();
        tela = MDI.FormCriado<TfmdVendas>();
        ASSERT_TRUE(tela);
        tela->ConfirmacaoManual = manual;
        tela->Execute(venda.get(), pv);
        tela->SelecionarPlano(plano);
        Processar();
    }
    void Salvar()
    {
        tela->BtnOkClick();
        Processar();
    }
    QString StatusDe(int cliente)
    {
        return Linhas(QStringLiteral("SELECT status FROM vendas WHERE idCliente = %1 ORDER BY idVenda").arg(cliente))
            .join(QLatin1Char(','));
    }

    QStringList dialogos;
    QStringList carnes;
    std::vector<TNota> notas;
    QStringList emitentes;
};

TEST_F(FmdVendasSalvarTest, SalvoFinalisesReservesOrStores)
{
    const QString debito = QStringLiteral("O cliente está em débito. Por favor informe a senha para liberar a venda.");
    // 300.00 against 100.00 of limit: 200.00 above it.
    const QString limite = QStringLiteral("O limite do cliente foi ultrapassado em R$ 200,00 Reais. Por favor informe "
                                          "a senha para liberar a venda.");
    struct Case
    {
        const char *nome;
        int cliente;
        bool manual;
        bool pv;
        bool controleCaixa;
        std::vector<int> respostas; // "Deseja concluir a venda?", then "Deseja reservar a mercadoria?"
        std::vector<QString> senhas;
        const char *status;  // what was committed; "" when nothing
        QStringList pedidos; // the password prompts, in order
        bool fechou;
    };
    const int S = MsgResult::Yes;
    const int N = MsgResult::No;
    const Case cases[] = {
        {"finalised on Yes", 61, true, false, false, {S}, {}, "F", {}, true},
        {"stored open on No and No", 61, true, false, false, {N, N}, {}, "A", {}, true},
        {"reserved on No and Yes", 61, true, false, false, {N, S}, {}, "R", {}, true},
        {"finalised without questions", 61, false, false, false, {}, {}, "F", {}, true},
        {"a pre-sale is only stored", 61, true, true, false, {N}, {}, "A", {}, true},
        {"a closed register refuses finalising", 61, true, false, true, {S}, {}, "", {}, false},
        {"a closed register refuses a pre-sale", 61, true, true, true, {}, {}, "", {}, false},
        {"overdue: stored open asks nothing", 63, true, false, false, {N, N}, {}, "A", {}, true},
        {"overdue: reserving asks, refused", 63, true, false, false, {N, S}, {}, "", {debito}, false},
        {"overdue: finalising asks, refused", 63, true, false, false, {S}, {}, "", {debito}, false},
        {"overdue: released", 63, true, false, false, {S}, {QStringLiteral("2468")}, "F", {debito}, true},
        {"above the limit asks, refused", 64, true, false, false, {S}, {}, "", {limite}, false},
        {"above the limit released", 64, true, false, false, {N, S}, {QStringLiteral("2468")}, "R", {limite}, true},
        {"a limit of zero never asks", 65, true, false, false, {S}, {}, "F", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Segunda(QStringLiteral("DELETE FROM vendas WHERE idCliente = %1").arg(c.cliente));
        LimparContas();
        SetCfgText(*dm->ZConnection, Cfg::InfoGeral_SenhaCliente, QStringLiteral("2468"));
        SetCfgBool(*dm->ZConnection, Cfg::InfoGeral_ControleDoCaixa, c.controleCaixa);
        dm->ZConnection->Commit();
        AbrirPedido(c.cliente, c.manual, c.pv);
        ASSERT_TRUE(tela);
        presenter->shown.clear();
        presenter->answers.assign(c.respostas.begin(), c.respostas.end());
        presenter->passwords.assign(c.senhas.begin(), c.senhas.end());
        Salvar();
        EXPECT_EQ(StatusDe(c.cliente), QLatin1String(c.status))
            << Mostrados("box").join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Mostrados("password"), c.pedidos);
        EXPECT_EQ(tela.isNull(), c.fechou);
        // A release renews the password: it releases one sale.
        const bool liberou = !c.senhas.empty();
        EXPECT_EQ(CfgText(*dm->ZConnection, Cfg::InfoGeral_SenhaCliente) != QLatin1String("2468"), liberou);
        if (*c.status) {
            // The printout follows a save that asks (none after a save without questions).
            EXPECT_EQ(dialogos.contains(QStringLiteral("TrptVenda")), c.manual);
        } else {
            EXPECT_FALSE(
                venda->GetDados()->IdVenda > 0 &&
                Escalar(
                    QStringLiteral("SELECT COUNT(*) FROM vendas WHERE idVenda = %1").arg(venda->GetDados()->IdVenda))
                        .toInt() > 0);
        }
        dialogos.clear();
        if (tela) {
            tela->Fechar();
            Processar();
        }
    }
}

TEST_F(FmdVendasSalvarTest, AFailedFinalisationLeavesNothingPendingAndTheSaleNew)
{
    Segunda(QStringLiteral("DELETE FROM vendas WHERE idCliente = 66"));
    AbrirPedido(66, true);
    ASSERT_TRUE(tela);
    presenter->answers = {MsgResult::Yes};
    Salvar();
    ASSERT_TRUE(tela);
    EXPECT_TRUE(Mostrados("box").join(QLatin1Char('\n')).contains(QStringLiteral("venda recusada")));
    EXPECT_EQ(StatusDe(66), QString());
    EXPECT_EQ(d().IdVenda, 0);
    EXPECT_EQ(d().Status, svAberta);
    EXPECT_EQ(Escalar(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE idVenda IN "
                                     "(SELECT idVenda FROM vendas WHERE idCliente = 66)"))
                  .toInt(),
              0);
    // Stored open afterwards: a new row, not an update of the one taken back.
    presenter->answers = {MsgResult::No, MsgResult::No};
    Salvar();
    EXPECT_EQ(StatusDe(66), QStringLiteral("A"));
}

// The caller that loads a stored sale and saves it with manual confirmation off (the delivery
// control) finishes a reserved order even where "Salvar" is closed to the operator (catalogued,
// nobody logged in), while the operator's own press stays refused; a finished sale is not stored
// again and its screen closes.
TEST_F(FmdVendasSalvarTest, TheCallersSaveFinishesAReservedOrderWhateverTheButtonsRight)
{
    Segunda(QStringLiteral("DELETE FROM vendas WHERE idCliente = 65"));
    AbrirPedido(65, true);
    ASSERT_TRUE(tela);
    presenter->answers = {MsgResult::No, MsgResult::Yes};
    Salvar();
    ASSERT_EQ(StatusDe(65), QStringLiteral("R"));
    const qint64 id = Escalar(QStringLiteral("SELECT idVenda FROM vendas WHERE idCliente = 65")).toLongLong();
    RegistrarDireitosVendas();
    const auto abrirGravada = [&] {
        venda = std::make_unique<TVenda>(dm->ZConnection, TModoVenda::Pedidos);
        ASSERT_TRUE(venda->SelectVenda(id, false));
        MDI.CriaForm<TfmdVendas>();
        tela = MDI.FormCriado<TfmdVendas>();
        ASSERT_TRUE(tela);
        tela->ConfirmacaoManual = false;
        tela->Execute(venda.get(), false);
        Processar();
    };
    ASSERT_NO_FATAL_FAILURE(abrirGravada());
    EXPECT_FALSE(tela->findChild<QPushButton *>(QStringLiteral("BtnOk"))->isEnabled());
    Salvar();
    EXPECT_EQ(StatusDe(65), QStringLiteral("R"));
    ASSERT_TRUE(tela);
    dialogos.clear();
    presenter->shown.clear();
    tela->SalvarPeloChamador();
    Processar();
    EXPECT_EQ(StatusDe(65), QStringLiteral("F"));
    EXPECT_FALSE(tela);
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(Mostrados("box").isEmpty()) << Mostrados("box").join(QLatin1Char('\n')).toStdString();
    const QString movimentos = QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE idVenda = %1").arg(id);
    EXPECT_EQ(Escalar(movimentos).toInt(), 1);

    ASSERT_NO_FATAL_FAILURE(abrirGravada());
    tela->SalvarPeloChamador();
    Processar();
    EXPECT_FALSE(tela);
    EXPECT_EQ(StatusDe(65), QStringLiteral("F"));
    EXPECT_EQ(Escalar(movimentos).toInt(), 1);
}

TEST_F(FmdVendasSalvarTest, ThePendingDeliveryOfAReservationAndOfAFinalisation)
{
    TConfigIni::GetInstance()->SetGerarEntrega(true);
    struct Case
    {
        const char *nome;
        std::vector<int> respostas;
        bool manual;
        int entregas;
    };
    const Case cases[] = {
        {"reserved", {MsgResult::No, MsgResult::Yes}, true, 1},
        {"finalised", {MsgResult::Yes}, true, 1},
        {"stored open", {MsgResult::No, MsgResult::No}, true, 0},
        {"finalised by the deliveries control", {}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Segunda(QStringLiteral("DELETE FROM vendas WHERE idCliente = 61"));
        LimparContas();
        AbrirPedido(61, c.manual);
        ASSERT_TRUE(tela);
        presenter->answers.assign(c.respostas.begin(), c.respostas.end());
        Salvar();
        const qint64 id = venda->GetDados()->IdVenda;
        ASSERT_GT(id, 0) << Mostrados("box").join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Escalar(QStringLiteral("SELECT COUNT(*) FROM entrega WHERE idVenda = %1 AND situacao = 'A'").arg(id))
                      .toInt(),
                  c.entregas);
        if (c.entregas) {
            EXPECT_EQ(Linhas(QStringLiteral("SELECT ei.idItem, ei.idProduto, ei.qtde FROM entrega_itens ei JOIN "
                                            "entrega e ON e.idEntrega = ei.idEntrega WHERE e.idVenda = %1 "
                                            "ORDER BY ei.idItem")
                                 .arg(id)),
                      (QStringList{QStringLiteral("1|42|1.000"), QStringLiteral("2|42|1.000")}));
        }
        if (tela) {
            tela->Fechar();
            Processar();
        }
    }
}

TEST_F(FmdVendasSalvarTest, TheBookletAndThePromissoryNoteAfterFinalising)
{
    SetCfgBool(*dm->ZConnection, Cfg::vendas_GerarCarnePromissoria, true);
    dm->ZConnection->Commit();
    struct Case
    {
        const char *nome;
        int plano;
        bool parcelas;
    };
    const Case cases[] = {{"with instalments", 71, true}, {"without instalments", 72, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        notas.clear();
        carnes.clear();
        emitentes.clear();
        Segunda(QStringLiteral("DELETE FROM vendas WHERE idCliente = 61"));
        LimparContas();
        AbrirPedido(61, true, false, c.plano);
        ASSERT_TRUE(tela);
        const Currency total = d().GetTotal(true, true, true);
        const Currency entrada = d().VEntrada;
        EXPECT_EQ(d().VParcela > Currency(), c.parcelas);
        presenter->answers = {MsgResult::Yes};
        Salvar();
        const qint64 id = venda->GetDados()->IdVenda;
        ASSERT_EQ(StatusDe(61), QStringLiteral("F")) << Mostrados("box").join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(carnes, QStringList{QString::number(id)});
        ASSERT_EQ(notas.size(), 1u);
        EXPECT_EQ(notas[0].Numero, id);
        EXPECT_EQ(notas[0].Emissao, QDate::currentDate());
        EXPECT_EQ(notas[0].Valor, c.parcelas ? total - entrada : total);
        EXPECT_EQ(emitentes, QStringList{QStringLiteral("61 - CLIENTE SEM CONTAS")});
        const QString ultimo = Escalar(QStringLiteral("SELECT MAX(dtVencimento) FROM contas WHERE tpOrigem = 'MOV' AND "
                                                      "idOrigem IN (SELECT idMovimentacao FROM movimentacao WHERE "
                                                      "idVenda = %1)")
                                           .arg(id))
                                   .toString();
        EXPECT_EQ(notas[0].Vencimento.toString(Qt::ISODate), ultimo.left(10));
    }
}

TEST_F(FmdVendasSalvarTest, TheDirectSaleLoopStartsAClearedSaleOnTheSameObject)
{
    VendaDiretaAtiva = true;
    AbrirPedido(61, true);
    ASSERT_TRUE(tela);
    TVenda *antes = venda.get();
    venda->DescontoMaior = true;
    venda->GetDados()->DeleteItems << 9;
    presenter->answers = {MsgResult::No, MsgResult::No};
    Salvar();
    ASSERT_TRUE(tela);
    EXPECT_EQ(StatusDe(61).isEmpty(), false);
    EXPECT_EQ(tela->Venda(), antes);
    EXPECT_EQ(d().IdVenda, 0);
    EXPECT_EQ(d().Itens.Count(), 0);
    EXPECT_TRUE(d().DeleteItems.isEmpty());
    EXPECT_FALSE(venda->DescontoMaior);
    EXPECT_EQ(d().Status, svAberta);
    EXPECT_TRUE(tela->edtIdVenda->text().isEmpty());
    EXPECT_EQ(tela->fdmItens->rowCount(), 0);
    EXPECT_EQ(d().Vendedor->Idpessoa(), 60); // the operator's seller again
    // Cancelling the untouched next sale ends the mode and closes the screen.
    tela->BtnCancelClick();
    Processar();
    EXPECT_TRUE(tela.isNull()) << Mostrados("box").join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(VendaDiretaAtiva);
}

TEST_F(FmdVendasSalvarTest, McSaysTheReportIsNotAvailable)
{
    Segunda(QStringLiteral("DELETE FROM vendas WHERE idCliente = 61"));
    AbrirPedido(61, true);
    ASSERT_TRUE(tela);
    presenter->answers = {MsgResult::No, MsgResult::No};
    tela->BtnMCClick();
    EXPECT_EQ(StatusDe(61), QStringLiteral("A"));
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("não está disponível")));
}

TEST_F(FmdVendasSalvarTest, DirectSaleFromTheMenuStartsOnASaleOfItsOwn)
{
    VendaDiretaAtiva = true;
    MDI.CriaForm(QStringLiteral("TfmdVendas"), [this] {
        auto *t = new TfmdVendas();
        t->AssumirVenda(std::make_unique<TVenda>(dm->ZConnection, TModoVenda::Pedidos));
        return static_cast<QWidget *>(t);
    });
    tela = MDI.FormCriado<TfmdVendas>();
    ASSERT_TRUE(tela);
    Processar();
    ASSERT_NE(tela->Venda(), nullptr);
    EXPECT_EQ(tela->Venda()->GetDados()->Status, svAberta);
    EXPECT_EQ(tela->edtVendedor->text(), QStringLiteral("VENDEDORA VERA"));
    EXPECT_FALSE(tela->BtnMC->isVisible());
}

} // namespace

} // namespace Teste_UfmdVendas
