// The ticket list from its menu item: the period and status filters, the deletion of an open
// ticket with its items and schedule rows, the refusals for a closed ticket and for one holding a
// posted deposit, the printouts with the services heading (nothing with an empty list), and the
// ticket screen working on its own copy while the list reloads, deletes or closes, each save
// leaving the list with exactly the rows of its table; what is typed on an open ticket or item is
// dropped only when the operator says so.
#include "RapTeste.h"

#include "core/ui/ButtonEditEx.h"
#include "sales/ui/UrptVenda.h"

#include <QAction>
#include <QTest>
#include <QTimer>

namespace Teste_uLstRap {

class LstRapTeste : public RapTeste
{
protected:
    static void Rap(int id, int dias, const char *status, const char *tipo = "PET")
    {
        Exec(QStringLiteral("INSERT INTO vendas (idVenda, tipo, status, dtVenda, idCliente, razaoSocial, idVendedor) "
                            "VALUES (%1, '%2', '%3', DATE_ADD(CURDATE(), INTERVAL %4 DAY), 20, 'ANA CLIENTE', 10)")
                 .arg(id)
                 .arg(QLatin1String(tipo), QLatin1String(status))
                 .arg(dias));
    }
    static QList<qint64> Ids(const TlstRap *l)
    {
        QList<qint64> r;
        for (const DtoVendas::TVendasDto *d : *l->Lista()) {
            r << d->IdVenda.Value();
        }
        std::sort(r.begin(), r.end());
        return r;
    }
    // The tickets the table holds in the list's period, with the list's status filter at "Todos".
    static QList<qint64> IdsDaTabela()
    {
        QList<qint64> r;
        QSqlQuery q(dm->ZConnection->Db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT idVenda FROM vendas WHERE tipo = 'PET' AND dtVenda BETWEEN "
                                          "DATE_SUB(CURDATE(), INTERVAL 1 DAY) AND DATE_ADD(CURDATE(), INTERVAL 7 DAY) "
                                          "ORDER BY idVenda")));
        while (q.next()) {
            r << q.value(0).toLongLong();
        }
        return r;
    }
    static void Clica(QWidget *tela, const char *nome)
    {
        auto *b = tela->findChild<QPushButton *>(QString::fromLatin1(nome));
        ASSERT_NE(b, nullptr) << nome;
        ASSERT_TRUE(b->isEnabled()) << nome;
        QTest::mouseClick(b, Qt::LeftButton);
        Processar();
    }
    // The search button of a field, answered with the row of this ID.
    void Busca(TButtonEditEx *campo, const char *id)
    {
        escolhas = {QString::fromLatin1(id)};
        campo->Button()->trigger();
        Processar();
    }
    // A click on the child window of a screen.
    void Ativar(QWidget *tela)
    {
        auto *sw = qobject_cast<QMdiSubWindow *>(tela->parentWidget());
        ASSERT_NE(sw, nullptr);
        area->setActiveSubWindow(sw);
        Processar();
    }
    QWidget *Frente() const { return area->activeSubWindow() ? area->activeSubWindow()->widget() : nullptr; }
    void Selecionar(TlstRap *l, qint64 id)
    {
        const DtoVendas::TVendasDto *d = l->Lista()->Find(QStringLiteral("IdVenda"), id);
        ASSERT_NE(d, nullptr) << id;
        Grade(l)->selectRow(int(l->Lista()->IndexOf(d)));
    }
    // An item of product `produto` for pet 1 added on the ticket through the item dialog.
    void AdicionarItem(TfmdRap *f, const char *produto)
    {
        Clica(f, "BtnAdd");
        TfchRap *i = Aberta<TfchRap>();
        ASSERT_NE(i, nullptr) << Textos().join(QLatin1Char('|')).toStdString();
        Busca(i->edtPet, "1");
        Busca(i->edtProduto, produto);
        Clica(i, "BtnOk");
        ASSERT_EQ(Aberta<TfchRap>(), nullptr) << Textos().join(QLatin1Char('|')).toStdString();
    }
    // Salvar on the ticket, not finishing the sale.
    void Salvar(TfmdRap *f)
    {
        presenter->answers = {MsgResult::No}; // "Deseja finalizar a venda?"
        Clica(f, "BtnOk");
    }
};

TEST_F(LstRapTeste, ThePeriodAndStatusFilters)
{
    REQUIRE_TEST_DB();
    Rap(1, -1, "A");
    Rap(2, 7, "A");
    Rap(3, -2, "A");
    Rap(4, 8, "A");
    Rap(5, 0, "F");
    Rap(6, 0, "C");
    Rap(7, 0, "A", "NOR");
    TlstRap *l = AbrirLista();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Lista de RAPs"));
    for (const char *direito :
         {"lstRap.BtnAdd", "lstRap.BtnDelete", "fmdRap.BtnOk", "fmdRap.BtnDelete", "fchRap.BtnOk"}) {
        EXPECT_TRUE(direitosRap.contains(QLatin1String(direito))) << direito;
    }
    EXPECT_EQ(l->edtDtInicio->date(), QDate::currentDate().addDays(-1));
    EXPECT_EQ(l->edtDtFim->date(), QDate::currentDate().addDays(7));
    EXPECT_EQ(l->cbStatus->currentText(), QStringLiteral("[A] Aberto"));
    EXPECT_EQ(Ids(l), (QList<qint64>{1, 2}));
    l->cbStatus->setCurrentIndex(0);
    EXPECT_EQ(Ids(l), (QList<qint64>{1, 2, 5, 6}));
    l->cbStatus->setCurrentIndex(2);
    EXPECT_EQ(Ids(l), (QList<qint64>{5}));
    l->cbStatus->setCurrentIndex(0);
    l->edtDtInicio->SetDate(QDate::currentDate().addDays(-3));
    EXPECT_EQ(Ids(l), (QList<qint64>{1, 2, 3, 5, 6}));
}

TEST_F(LstRapTeste, DeletingAnOpenTicketTakesItsItemsAndRowsAndRefusesWhatWouldOrphan)
{
    REQUIRE_TEST_DB();
    Rap(1, 0, "A");
    Rap(2, 0, "F");
    Rap(3, 0, "A");
    Exec(QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, nome, status) VALUES "
                        "(11, 1, 1, 100, 'BANHO', 1), (31, 3, 1, 102, 'INTERNACAO', 1)"));
    Exec(QStringLiteral("INSERT INTO agenda_serv (idVendaItem, dataHora) VALUES (11, NOW())"));
    Exec(QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idPessoa, valor, "
                        "dtLancamento, dtVencimento, idCaixa, codTipoPg, codContasCaixa) VALUES (500, 'VEN', 'C', 'P', "
                        "3, 20, 700, NOW(), CURDATE(), 1, '01', '1.01')"));
    Exec(QStringLiteral("UPDATE itens_vendas SET idConta = 500 WHERE idVendaItem = 31"));
    TlstRap *l = AbrirLista();
    ASSERT_NE(l, nullptr);
    l->cbStatus->setCurrentIndex(0);
    ASSERT_EQ(l->Lista()->Count(), 3);
    struct Caso
    {
        qint64 id;
        QString recusa; // empty: deleted
    };
    const Caso casos[] = {
        {2, QStringLiteral("Somente um RAP aberto pode ser apagado.")},
        {3, QStringLiteral("O RAP possui caução lançado. Apague o item do caução na ficha do RAP antes de apagar o "
                           "RAP.")},
        {1, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.id);
        const DtoVendas::TVendasDto *alvo = l->Lista()->Find(QStringLiteral("IdVenda"), c.id);
        ASSERT_NE(alvo, nullptr);
        Grade(l)->selectRow(int(l->Lista()->IndexOf(alvo)));
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes};
        l->BtnDeleteClick();
        const int resta = Contar(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE idVenda = %1").arg(c.id));
        if (c.recusa.isEmpty()) {
            EXPECT_EQ(resta, 0);
            EXPECT_EQ(l->Lista()->Find(QStringLiteral("IdVenda"), c.id), nullptr);
        } else {
            EXPECT_EQ(presenter->lastText(), c.recusa);
            EXPECT_EQ(resta, 1);
        }
    }
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idVenda = 1")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM agenda_serv")), 0);
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM contas")), 1);
}

TEST_F(LstRapTeste, PrintoutsCarryTheServicesHeadingAndNeedARow)
{
    REQUIRE_TEST_DB();
    TlstRap *l = AbrirLista();
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(l->Lista()->IsEmpty());
    int abertos = 0;
    QStringList vistos;
    const auto fechar = [&] {
        if (auto *rpt = qobject_cast<TrptVenda *>(QApplication::activeModalWidget())) {
            ++abertos;
            vistos << rpt->windowTitle() + QLatin1Char('|') + rpt->QRLabel11.Caption;
            rpt->reject();
        }
    };
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, fechar);
    vigia.start(20);
    l->BtnPrintClick();
    EXPECT_EQ(abertos, 0) << "nothing with an empty list";

    Rap(1, 0, "A");
    Exec(QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, nome, qtde, valUn, "
                        "vSubTotal, vTotal, status) VALUES (11, 1, 1, 100, 'BANHO', 1, 50, 50, 50, 1)"));
    l->cbStatus->setCurrentIndex(0);
    ASSERT_EQ(l->Lista()->Count(), 1);
    Grade(l)->selectRow(0);
    l->BtnPrintClick();
    l->btnComprovanteEntregaClick();
    vigia.stop();
    EXPECT_EQ(abertos, 2);
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Proposta de venda|Descrição dos Serviços"),
                                   QStringLiteral("Comprovante de Entrega|Descrição dos Serviços")}));
}

TEST_F(LstRapTeste, TheTicketScreenKeepsItsCopyWhileTheListReloadsAndDeletesAndTheSaveShowsTheTable)
{
    REQUIRE_TEST_DB();
    area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    Rap(1, 0, "A");
    Rap(2, 0, "A");
    Exec(QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, nome, qtde, valUn, "
                        "vSubTotal, vTotal, status, idPet) VALUES (11, 1, 1, 104, 'RACAO', 1, 30, 30, 30, 1, 1)"));
    TlstRap *l = AbrirLista();
    ASSERT_NE(l, nullptr);
    Selecionar(l, 1);
    Clica(l, "BtnEdit");
    TfmdRap *f = Aberta<TfmdRap>();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Dto()->IdVenda.Value(), 1);
    EXPECT_NE(f->Dto(), l->Lista()->Find(QStringLiteral("IdVenda"), 1)) << "the ticket screen edits its own copy";

    // Back on the list: another filter reads the rows again, ticket 2 goes, ticket 1 is refused.
    Ativar(l);
    l->cbStatus->setCurrentIndex(0);
    ASSERT_EQ(Ids(l), (QList<qint64>{1, 2}));
    Selecionar(l, 2);
    presenter->answers = {MsgResult::Yes};
    Clica(l, "BtnDelete");
    EXPECT_EQ(Ids(l), (QList<qint64>{1}));
    Selecionar(l, 1);
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    Clica(l, "BtnDelete");
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Feche a ficha do RAP antes de apagá-lo."));
    l->edtDtFim->SetDate(QDate::currentDate().addDays(6)); // one more reload

    // The ticket saved: the list holds exactly the table's tickets, with the new total.
    Ativar(f);
    AdicionarItem(f, "104");
    Salvar(f);
    EXPECT_EQ(Aberta<TfmdRap>(), nullptr) << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Ids(l), IdsDaTabela());
    EXPECT_EQ(Ids(l), (QList<qint64>{1}));
    EXPECT_EQ(l->Lista()->Find(QStringLiteral("IdVenda"), 1)->VTotal.Value(), Currency(60));
    EXPECT_EQ(Contar(QStringLiteral("SELECT COUNT(*) FROM itens_vendas WHERE idVenda = 1")), 2);
}

TEST_F(LstRapTeste, ANewTicketIsSavedAfterItsListClosedAndShownByTheNextList)
{
    REQUIRE_TEST_DB();
    area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    TlstRap *l = AbrirLista();
    ASSERT_NE(l, nullptr);
    Clica(l, "BtnAdd");
    TfmdRap *f = Aberta<TfmdRap>();
    ASSERT_NE(f, nullptr);
    Busca(f->edtVendedor, "10");
    Busca(f->edtCliente, "20");
    AdicionarItem(f, "104");
    qobject_cast<QMdiSubWindow *>(l->parentWidget())->close();
    Processar();
    ASSERT_EQ(Aberta<TlstRap>(), nullptr);
    ASSERT_EQ(Frente(), f);
    Salvar(f);
    EXPECT_EQ(Aberta<TfmdRap>(), nullptr) << Textos().join(QLatin1Char('|')).toStdString();
    const QList<qint64> tabela = IdsDaTabela();
    ASSERT_EQ(tabela.size(), 1);
    // A second save on a reopened ticket, then the list of the day shows it once.
    TlstRap *m = AbrirLista();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Ids(m), tabela);
    Selecionar(m, tabela.first());
    Clica(m, "BtnEdit");
    f = Aberta<TfmdRap>();
    ASSERT_NE(f, nullptr);
    AdicionarItem(f, "104");
    Salvar(f);
    EXPECT_EQ(Ids(m), tabela);
    EXPECT_EQ(m->Lista()->First()->VTotal.Value(), Currency(60));
}

TEST_F(LstRapTeste, WhatIsTypedOnAnOpenTicketOrItemIsDroppedOnlyWhenTheOperatorSaysSo)
{
    REQUIRE_TEST_DB();
    area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    Rap(1, 0, "A");
    TlstRap *l = AbrirLista();
    ASSERT_NE(l, nullptr);
    Clica(l, "BtnAdd");
    TfmdRap *f = Aberta<TfmdRap>();
    ASSERT_NE(f, nullptr);
    Busca(f->edtVendedor, "10");
    Busca(f->edtCliente, "20");
    AdicionarItem(f, "104");
    // Adicionar again on the list: the unsaved new ticket is only brought to the front.
    Ativar(l);
    presenter->shown.clear();
    Clica(l, "BtnAdd");
    EXPECT_EQ(Frente(), f);
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(f->ListaItens()->Count(), 1);
    EXPECT_EQ(f->edtCliente->text(), QStringLiteral("[20] ANA CLIENTE"));

    // Editar of a stored ticket asks first; No keeps what was typed.
    Ativar(l);
    Selecionar(l, 1);
    presenter->answers = {MsgResult::No};
    Clica(l, "BtnEdit");
    EXPECT_EQ(presenter->lastText(),
              QStringLiteral("A ficha do RAP aberta tem alterações não salvas.\rDeseja descartá-las?"));
    EXPECT_EQ(Frente(), f);
    EXPECT_EQ(f->Dto()->IdVenda.Value(), 0);
    EXPECT_EQ(f->ListaItens()->Count(), 1);

    // The item dialog open on a new item: Adicionar brings it back as it was.
    Clica(f, "BtnAdd");
    TfchRap *i = Aberta<TfchRap>();
    ASSERT_NE(i, nullptr);
    Busca(i->edtPet, "2");
    Ativar(f);
    presenter->shown.clear();
    Clica(f, "BtnAdd");
    EXPECT_EQ(Frente(), i);
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(i->edtPet->text(), QStringLiteral("[2] MIMI"));
    // Editar of the stored item asks; No keeps it.
    Ativar(f);
    Grade(f)->selectRow(0);
    presenter->answers = {MsgResult::No};
    Clica(f, "BtnEdit");
    EXPECT_EQ(presenter->lastText(), QStringLiteral("A ficha do item aberta não foi salva.\rDeseja descartá-la?"));
    EXPECT_EQ(Frente(), i);
    EXPECT_EQ(i->edtPet->text(), QStringLiteral("[2] MIMI"));
    i->close();
    Processar();

    // Yes: the stored ticket replaces the typed one.
    Ativar(l);
    Selecionar(l, 1);
    presenter->answers = {MsgResult::Yes};
    Clica(l, "BtnEdit");
    EXPECT_EQ(Frente(), f);
    EXPECT_EQ(f->Dto()->IdVenda.Value(), 1);
    EXPECT_TRUE(f->ListaItens()->IsEmpty());
}

} // namespace Teste_uLstRap
