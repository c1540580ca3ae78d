// The ticket screen: the first save, the schedule rows of a transport as its delivery hour comes
// and goes, the deposit posted once and reversed with its item, the commits of one save with a
// failure injected at an item (the objects back to the last commit, the deposit posted once on
// the next save), the removal of items, a closed ticket read-only, and the finish at the
// counter-sale window: refused with a pending consultation or a sale started there, otherwise paid
// there with the ticket shown finished in the list.
#include "RapTeste.h"

#include "core/ui/EditEx.h"
#include "petshop/Dto.ItensVendas.h"
#include "petshop/Dto.Vendas.h"
#include "petshop/ui/uFrmAgendaServ.h"
#include "sales/ui/UfrmFinalizaVendaBalcao.h"
#include "sales/ui/UfrmVendaBalcao.h"

#include <QLineEdit>
#include <QTest>

namespace Teste_uFmdRap {

using DtoItensVendas::TItemVendaDto;

class FmdRapTeste : public RapTeste
{
protected:
    void TearDown() override
    {
        TfrmVendaBalcao::ExecutarFechamento = nullptr;
        RapTeste::TearDown();
    }
    static void Falhar(int idItem)
    {
        Exec(QStringLiteral("CREATE TRIGGER tg_rap_falha BEFORE INSERT ON itens_vendas FOR EACH ROW BEGIN "
                            "IF NEW.idItem = %1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha injetada'; "
                            "END IF; END")
                 .arg(idItem));
    }
    static int Linhas(const TItemVendaDto *i)
    {
        return Contar(
            QStringLiteral("SELECT COUNT(*) FROM agenda_serv WHERE idVendaItem = %1").arg(i->IdVendaItem.Value()));
    }
};

TEST_F(FmdRapTeste, AFirstSaveGivesKindStatusDateAndNumberAndJoinsTheList)
{
    REQUIRE_TEST_DB();
    TlstRap *l = AbrirLista();
    ASSERT_NE(l, nullptr);
    const qsizetype antes = l->Lista()->Count();
    l->BtnAddClick();
    Processar();
    TfmdRap *f = Aberta<TfmdRap>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->edtStatus->text(), QStringLiteral("A"));
    EXPECT_EQ(f->edtDtVenda->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    presenter->shown.clear();
    f->BtnOkClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione um vendedor"));
    escolhas = {QStringLiteral("10"), QStringLiteral("20")};
    f->edtVendedorPropertiesButtonClick();
    f->edtClientePropertiesButtonClick();
    EXPECT_EQ(f->edtCliente->text(), QStringLiteral("[20] ANA CLIENTE"));
    ASSERT_TRUE(Item(f, QStringLiteral("1"), QStringLiteral("104"), QString(), 0, "10:00:00"));
    const TReturnBoolean r = f->SalvarRap();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    DtoVendas::TVendasDto *d = f->Dto();
    EXPECT_GT(d->IdVenda.Value(), 0);
    EXPECT_EQ(d->Tipo.Value(), QStringLiteral("PET"));
    EXPECT_EQ(d->Status.Value(), QStringLiteral("A"));
    EXPECT_EQ(d->DtVenda.Value(), QDate::currentDate());
    EXPECT_EQ(d->VTotal.Value(), Currency(30));
    // The list reads its rows again and shows the stored ticket (its own object, found by key).
    EXPECT_EQ(l->Lista()->Count(), antes + 1);
    const DtoVendas::TVendasDto *listado = l->Lista()->Find(QStringLiteral("IdVenda"), d->IdVenda.Value());
    ASSERT_NE(listado, nullptr);
    EXPECT_NE(listado, d);
    EXPECT_EQ(listado->VTotal.Value(), Currency(30));
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE tipo = 'PET' AND status = 'A' AND idVendedor "
                                    "= 10 AND idCliente = 20")),
              1);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM itens_vendas")), 1);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM agenda_serv")), 0) << "a product books nothing";
}

TEST_F(FmdRapTeste, ATransportKeepsOneOrTwoScheduleRows)
{
    REQUIRE_TEST_DB();
    TfmdRap *f = NovaFicha();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Item(f, QStringLiteral("1"), QStringLiteral("101"), QStringLiteral("30"), 1, "10:00:00", "11:00:00"));
    TItemVendaDto *item = f->ListaItens()->First();
    struct Passo
    {
        int entrega; // index in the delivery list, 0 for "- Sem -"
        int linhas;
    };
    for (const Passo p :
         {Passo{Slot(QStringLiteral("11:00:00")) + 1, 2}, Passo{0, 1}, Passo{Slot("12:00:00") + 1, 2}}) {
        if (p.entrega != Slot(QStringLiteral("11:00:00")) + 1) {
            f->BtnEditClick();
            Processar();
            TfchRap *i = Aberta<TfchRap>();
            ASSERT_NE(i, nullptr);
            i->cbHrEntrega->setCurrentIndex(p.entrega);
            ASSERT_TRUE(Ok(i)) << presenter->lastText().toStdString();
        }
        const TReturnBoolean r = f->SalvarRap();
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(Linhas(item), p.linhas);
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT MAX(dataHora) FROM agenda_serv")).toDateTime(),
              QDateTime(QDate::currentDate().addDays(1), QTime(12, 0)));
    EXPECT_TRUE(f->Dto()->IdVenda.Value() > 0) << "the ticket gets its number";
}

TEST_F(FmdRapTeste, ADepositIsPostedOnceAndReversedWithItsItem)
{
    REQUIRE_TEST_DB();
    TfmdRap *f = NovaFicha();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Item(f, QStringLiteral("1"), QStringLiteral("102"), QString(), 0, "10:00:00", QString(), 700));
    ASSERT_TRUE(Item(f, QString(), QStringLiteral("102"), QString(), 0, "10:00:00", QString(), 700));
    // A deposit of zero posts nothing.
    f->ListaItens()->Items(1)->VCalcao.SetValue(Currency());
    for (int vez = 0; vez < 2; ++vez) {
        const TReturnBoolean r = f->SalvarRap();
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    }
    const qint64 id = f->Dto()->IdVenda.Value();
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM contas WHERE idOrigem = %1").arg(id)), 1);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM contas")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT historico FROM contas")).toString(),
              QStringLiteral("Calção de internação RAP %1").arg(id));
    EXPECT_EQ(Valor(QStringLiteral("SELECT CAST(valor AS CHAR) FROM contas")).toString().toDouble(), 700.0);
    const qint64 conta = f->ListaItens()->First()->IdConta.Value();
    EXPECT_GT(conta, 0);
    EXPECT_EQ(f->ListaItens()->Items(1)->IdConta.Value(), 0);

    // Removing the item reverses and cancels its account.
    Grade(f)->selectRow(0);
    presenter->answers = {MsgResult::Yes};
    f->BtnDeleteClick();
    EXPECT_EQ(f->ListaItens()->Count(), 1) << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM itens_vendas")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT status FROM contas WHERE idConta = %1").arg(conta)).toString(),
              QStringLiteral("C"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT motivoCancelamento FROM contas WHERE idConta = %1").arg(conta)).toString(),
              QStringLiteral("Item cancelado."));

    // An item not yet stored goes from the list alone.
    ASSERT_TRUE(Item(f, QString(), QStringLiteral("104"), QString(), 0, "10:00:00"));
    Grade(f)->selectRow(1);
    presenter->answers = {MsgResult::Yes};
    f->BtnDeleteClick();
    EXPECT_EQ(f->ListaItens()->Count(), 1);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM itens_vendas")), 1);
}

TEST_F(FmdRapTeste, AFailureAtTheThirdServiceItemKeepsTheTicketAndTheFirstTwo)
{
    REQUIRE_TEST_DB();
    TfmdRap *f = NovaFicha();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Item(f, QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("30"), 1, "10:00:00"));
    ASSERT_TRUE(Item(f, QString(), QStringLiteral("100"), QStringLiteral("30"), 1, "10:30:00"));
    ASSERT_TRUE(Item(f, QString(), QStringLiteral("100"), QStringLiteral("30"), 1, "11:00:00"));
    Falhar(3);
    TReturnBoolean r = f->SalvarRap();
    ASSERT_TRUE(r.HasError);
    EXPECT_TRUE(r.Mensage.contains(QStringLiteral("falha injetada"))) << r.Mensage.toStdString();
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM vendas")), 1);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM itens_vendas")), 2);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM agenda_serv")), 2);
    // The header stored with the last commit carries the totals of the items stored with it.
    const QString totaisDosItens = QStringLiteral(
        "SELECT COUNT(*) FROM vendas v WHERE v.vTotal = (SELECT ROUND(COALESCE(SUM(i.vTotal), 0), 2) FROM itens_vendas i "
        "WHERE i.idVenda = v.idVenda) AND v.subtotal = (SELECT ROUND(COALESCE(SUM(i.vSubTotal), 0), 2) FROM "
        "itens_vendas i WHERE i.idVenda = v.idVenda) AND v.vTotal > 0");
    EXPECT_EQ(Contar(totaisDosItens), 1);
    TItemVendaDto *terceiro = f->ListaItens()->Items(2);
    EXPECT_EQ(terceiro->IdVendaItem.Value(), 0) << "the lost key is given back";
    EXPECT_EQ(terceiro->State(), TState::Insert);
    EXPECT_EQ(f->ListaItens()->Items(1)->State(), TState::Ready);
    EXPECT_GT(f->Dto()->IdVenda.Value(), 0);
    Exec(QStringLiteral("DROP TRIGGER tg_rap_falha"));
    r = f->SalvarRap();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM vendas")), 1);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM itens_vendas")), 3);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM agenda_serv")), 3);
    EXPECT_EQ(Contar(totaisDosItens), 1);
}

TEST_F(FmdRapTeste, ARolledBackSaveLeavesTheDepositToTheNextSaveOnce)
{
    REQUIRE_TEST_DB();
    TlstRap *l = AbrirLista();
    ASSERT_NE(l, nullptr);
    TfmdRap *f = NovaFichaDaLista(l);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Item(f, QStringLiteral("1"), QStringLiteral("102"), QString(), 0, "10:00:00", QString(), 700));
    Falhar(1);
    TReturnBoolean r = f->SalvarRap();
    ASSERT_TRUE(r.HasError);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM contas")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM vendas")), 0);
    EXPECT_TRUE(f->Dto()->State() == TState::New || f->Dto()->State() == TState::Insert);
    EXPECT_EQ(f->Dto()->IdVenda.Value(), 0);
    EXPECT_EQ(f->ListaItens()->First()->IdConta.Value(), 0);
    EXPECT_TRUE(l->Lista()->IsEmpty()) << "a ticket never committed is not listed";
    Exec(QStringLiteral("DROP TRIGGER tg_rap_falha"));
    r = f->SalvarRap();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    const qint64 id = f->Dto()->IdVenda.Value();
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM contas")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CAST(SUM(valor) AS CHAR) FROM contas WHERE idOrigem = %1").arg(id))
                  .toString()
                  .toDouble(),
              700.0);
    EXPECT_NE(l->Lista()->Find(QStringLiteral("IdVenda"), id), nullptr);
}

TEST_F(FmdRapTeste, AClosedTicketIsReadOnly)
{
    REQUIRE_TEST_DB();
    TfmdRap *f = NovaFicha();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Item(f, QStringLiteral("1"), QStringLiteral("104"), QString(), 0, "10:00:00"));
    ASSERT_FALSE(f->SalvarRap().HasError);
    f->Dto()->Status.SetValue(QStringLiteral("F"));
    f->Execute(f->Dto());
    EXPECT_FALSE(f->findChild<QPushButton *>(QStringLiteral("BtnOk"))->isEnabled());
    EXPECT_FALSE(f->findChild<QPushButton *>(QStringLiteral("BtnAdd"))->isEnabled());
    EXPECT_FALSE(f->findChild<QPushButton *>(QStringLiteral("BtnDelete"))->isEnabled());
    EXPECT_TRUE(f->findChild<QPushButton *>(QStringLiteral("BtnEdit"))->isEnabled());
    EXPECT_TRUE(f->findChild<QPushButton *>(QStringLiteral("BtnPrint"))->isEnabled());
    EXPECT_FALSE(f->SalvarRap().HasError) << "nothing to write";
}

TEST_F(FmdRapTeste, TheFinishIsRefusedWhileAConsultationIsPending)
{
    REQUIRE_TEST_DB();
    TfmdRap *f = NovaFicha();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Item(f, QStringLiteral("1"), QStringLiteral("103"), QStringLiteral("40"), 0, "15:00:00"));
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes}; // "Deseja finalizar a venda?"
    f->BtnOkClick();
    Processar();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("O item CONSULTA não foi concluído."));
    EXPECT_EQ(Aberta<TfmdRap>(), f) << "the screen stays";
    EXPECT_EQ(Aberta<TfrmVendaBalcao>(), nullptr);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE status = 'A'")), 1);
}

TEST_F(FmdRapTeste, TheCounterSaleWindowPaysTheTicketAndTheListShowsItFinished)
{
    REQUIRE_TEST_DB();
    TlstRap *l = AbrirLista();
    ASSERT_NE(l, nullptr);
    TfmdRap *f = NovaFichaDaLista(l);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Item(f, QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("30"), 0, "16:00:00"));
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes}; // "Deseja finalizar a venda?"
    f->BtnOkClick();
    Processar();
    EXPECT_EQ(Aberta<TfmdRap>(), nullptr) << Textos().join(QLatin1Char('|')).toStdString();
    TfrmVendaBalcao *v = Aberta<TfrmVendaBalcao>();
    ASSERT_NE(v, nullptr) << Textos().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(l->Lista()->Count(), 1);
    DtoVendas::TVendasDto *rap = l->Lista()->First();
    EXPECT_EQ(v->Venda()->GetDados()->IdVenda, rap->IdVenda.Value());
    EXPECT_FALSE(v->btnVendas->isEnabled());
    EXPECT_FALSE(v->BtnCancel->isEnabled());
    EXPECT_FALSE(v->BtnCacelaItem->isEnabled());
    EXPECT_TRUE(v->AutoFechar);
    EXPECT_EQ(v->TipoComissao, TTipoComissao::Item);

    TfrmVendaBalcao::ExecutarFechamento = [](TfrmFinalizaVendaBalcao &d) {
        d.show();
        d.BtnPagarClick();
        return d.result();
    };
    presenter->answers = {MsgResult::Yes, MsgResult::No}; // "Deseja pagar?", the receipt
    v->edtLancamento->setFocus();
    QTest::keyClick(v->edtLancamento, Qt::Key_F6);
    Processar();
    EXPECT_EQ(Aberta<TfrmVendaBalcao>(), nullptr) << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rap->Status.Value(), QStringLiteral("F"));
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT status FROM vendas WHERE idVenda = %1").arg(rap->IdVenda.Value())).toString(),
        QStringLiteral("F"));
}

TEST_F(FmdRapTeste, TheHandOverIsRefusedWhileTheCounterHoldsAStartedSale)
{
    REQUIRE_TEST_DB();
    TfmdRap *f = NovaFicha();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Item(f, QStringLiteral("1"), QStringLiteral("104"), QString(), 0, "10:00:00"));
    ASSERT_FALSE(f->SalvarRap().HasError);
    TMenuItemEx *item = menu->Item(QStringLiteral("VendaBalcao1"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    Processar();
    TfrmVendaBalcao *v = Aberta<TfrmVendaBalcao>();
    ASSERT_NE(v, nullptr);
    // The first item entry starts the window's sale.
    ASSERT_TRUE(v->IniciarVenda());
    TVenda *antes = v->Venda();
    const TReturnBoolean r = TfmdRap::PagarNoCaixa(f->Dto()->IdVenda.Value());
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(r.Mensage, QStringLiteral("Existe uma venda em andamento na venda balcão. Finalize ou estacione essa "
                                        "venda antes de pagar o RAP."));
    EXPECT_EQ(v->Venda(), antes) << "the started sale stays";
    EXPECT_TRUE(v->bVendaAberta);
    EXPECT_EQ(v->Venda()->GetDados()->IdVenda, 0);
}

TEST_F(FmdRapTeste, PrintingSavesTheOpenTicketFirst)
{
    REQUIRE_TEST_DB();
    QList<QPair<qint64, bool>> impressos;
    const auto anterior = TfmdRap::ImprimirVenda;
    TfmdRap::ImprimirVenda = [&impressos](QWidget *, qint64 id, bool comprovante) {
        impressos << qMakePair(id, comprovante);
    };
    MDI.CriaForm<TfmdRap>();
    TfmdRap *f = MDI.FormCriado<TfmdRap>();
    ASSERT_NE(f, nullptr);
    rapSemLista = std::make_unique<DtoVendas::TVendasDto>();
    f->Execute(rapSemLista.get());
    presenter->shown.clear();
    f->btnComprovanteEntregaClick();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione um vendedor"));
    EXPECT_TRUE(impressos.isEmpty());
    escolhas = {QStringLiteral("10"), QStringLiteral("20")};
    f->edtVendedorPropertiesButtonClick();
    f->edtClientePropertiesButtonClick();
    ASSERT_TRUE(Item(f, QStringLiteral("1"), QStringLiteral("104"), QString(), 0, "10:00:00"));
    f->btnComprovanteEntregaClick();
    f->BtnPrintClick();
    TfmdRap::ImprimirVenda = anterior;
    const qint64 id = f->Dto()->IdVenda.Value();
    EXPECT_GT(id, 0);
    EXPECT_EQ(rapSemLista->IdVenda.Value(), 0) << "the caller's object stays as it was";
    EXPECT_EQ(impressos, (QList<QPair<qint64, bool>>{{id, true}, {id, false}}));
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idVenda = %1").arg(id)), 1);
}

TEST_F(FmdRapTeste, EnterInTheSellerFieldSearchesInsteadOfSaving)
{
    REQUIRE_TEST_DB();
    MDI.CriaForm<TfmdRap>();
    TfmdRap *f = MDI.FormCriado<TfmdRap>();
    ASSERT_NE(f, nullptr);
    rapSemLista = std::make_unique<DtoVendas::TVendasDto>();
    f->Execute(rapSemLista.get());
    presenter->shown.clear();
    escolhas = {QStringLiteral("10")};
    f->edtVendedor->setFocus();
    QTest::keyClick(f->edtVendedor, Qt::Key_Return);
    Processar();
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Lista auxiliar de Vendedores")});
    EXPECT_EQ(f->edtVendedor->text(), QStringLiteral("[10] VENDEDORA"));
    EXPECT_TRUE(presenter->shown.isEmpty()) << "no save was tried: " << presenter->lastText().toStdString();
}

// The ticket as the main window runs it: opened from the list's menu item, its total follows an
// item changed in the item dialog once the ticket is back in front, and stays right when the
// operator switches to the list and back.
TEST_F(FmdRapTeste, TheTotalIsReadAgainWhenTheTicketComesBackToTheFront)
{
    REQUIRE_TEST_DB();
    area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    Exec(QStringLiteral("INSERT INTO vendas (idVenda, tipo, status, dtVenda, idCliente, razaoSocial, idVendedor, "
                        "vTotal) VALUES (1, 'PET', 'A', CURDATE(), 20, 'ANA CLIENTE', 10, 30)"));
    Exec(QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, nome, qtde, valUn, "
                        "vSubTotal, vTotal, status, idPet) VALUES (11, 1, 1, 104, 'RACAO', 1, 30, 30, 30, 1, 1)"));
    TlstRap *l = AbrirLista();
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->Lista()->Count(), 1);
    Grade(l)->selectRow(0);
    QTest::mouseClick(l->findChild<QPushButton *>(QStringLiteral("BtnEdit")), Qt::LeftButton);
    Processar();
    TfmdRap *f = Aberta<TfmdRap>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->edtTotal->text(), QStringLiteral("30,00"));
    Grade(f)->selectRow(0);
    QTest::mouseClick(f->findChild<QPushButton *>(QStringLiteral("BtnEdit")), Qt::LeftButton);
    Processar();
    TfchRap *i = Aberta<TfchRap>();
    ASSERT_NE(i, nullptr);
    i->edtQuantidade->setFocus();
    i->edtQuantidade->selectAll();
    QTest::keyClicks(i->edtQuantidade, QStringLiteral("3"));
    QTest::mouseClick(i->findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
    Processar();
    ASSERT_EQ(Aberta<TfchRap>(), nullptr) << Textos().join(QLatin1Char('|')).toStdString();
    ASSERT_NE(area->activeSubWindow(), nullptr);
    EXPECT_EQ(area->activeSubWindow()->widget(), f);
    EXPECT_EQ(f->edtTotal->text(), QStringLiteral("90,00"));
    // Away to the list and back.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(l->parentWidget()));
    Processar();
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(f->parentWidget()));
    Processar();
    EXPECT_EQ(f->edtTotal->text(), QStringLiteral("90,00"));
    EXPECT_TRUE(presenter->shown.isEmpty()) << Textos().join(QLatin1Char('|')).toStdString();
}

// The schedule's two hooks as the table of screens sets them: its ticket is the ticket screen on a
// copy of the booking's sale (the schedule's object may go at once), and its "Pagar" is the
// tickets' hand-over, whose refusal it tells.
class FmdRapAgendaTeste : public FmdRapTeste
{
};

TEST_F(FmdRapAgendaTeste, TheScheduleOpensItsTicketOnItsSaleAndPaysThroughTheHandOver)
{
    REQUIRE_TEST_DB();
    ASSERT_TRUE(TfrmAgendaServ::AbrirRap && TfrmAgendaServ::PagarVenda);
    auto venda = std::make_shared<DtoVendas::TVendasDto>();
    venda->IdCliente.SetValue(20);
    venda->RazaoSocial.SetValue(QStringLiteral("ANA CLIENTE"));
    const std::weak_ptr<DtoVendas::TVendasDto> fraca = venda;
    TfrmAgendaServ::AbrirRap(janela.get(), venda);
    venda.reset();
    EXPECT_TRUE(fraca.expired()) << "the ticket screen keeps a copy";
    TfmdRap *f = Aberta<TfmdRap>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->edtCliente->text(), QStringLiteral("[20] ANA CLIENTE"));
    f->close();
    Processar();
    EXPECT_EQ(Aberta<TfmdRap>(), nullptr);

    TfmdRap *g = NovaFicha();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(Item(g, QStringLiteral("1"), QStringLiteral("104"), QString(), 0, "10:00:00"));
    ASSERT_FALSE(g->SalvarRap().HasError);
    const qint64 id = g->Dto()->IdVenda.Value();
    menu->Item(QStringLiteral("VendaBalcao1"))->trigger();
    Processar();
    TfrmVendaBalcao *v = Aberta<TfrmVendaBalcao>();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->IniciarVenda());
    presenter->shown.clear();
    EXPECT_FALSE(TfrmAgendaServ::PagarVenda(id));
    EXPECT_TRUE(Textos().join(QLatin1Char('|')).contains(QStringLiteral("Existe uma venda em andamento")))
        << Textos().join(QLatin1Char('|')).toStdString();
}

} // namespace Teste_uFmdRap
