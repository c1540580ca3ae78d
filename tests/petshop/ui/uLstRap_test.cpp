// The ticket list from its menu item: the period and status filters, the deletion of an open
// ticket with its items and schedule rows, the refusals for a closed ticket and for one holding a
// posted deposit, and the printouts with the services heading (nothing with an empty list).
#include "RapTeste.h"

#include "sales/ui/UrptVenda.h"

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
        {3, QStringLiteral("O RAP possui calção lançado. Apague o item do calção na ficha do RAP antes de apagar o "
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

} // namespace Teste_uLstRap
