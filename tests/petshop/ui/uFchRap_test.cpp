// The ticket item dialog: the hour lists, the layout and the employee search by service kind,
// the checks in their order (as a table), the numbering and the pet carried to the next item,
// a stored item neither busy with itself nor reopened, and the default deposit written without
// a commit of its own.
#include "RapTeste.h"

#include "petshop/Dto.ItensVendas.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>

namespace Teste_uFchRap {

using DtoItensVendas::TStatus;

namespace {

QString Dia(int dias)
{
    return QDate::currentDate().addDays(dias).toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

class FchRapTeste : public RapTeste
{
protected:
    // Employee 30 already booked on another ticket at today + dias, hora.
    void Ocupar(int dias, const QString &hora)
    {
        Exec(QStringLiteral("INSERT IGNORE INTO vendas (idVenda, tipo, status, dtVenda, idCliente) "
                            "VALUES (900, 'PET', 'A', CURDATE(), 20)"));
        Exec(QStringLiteral("INSERT IGNORE INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, nome, "
                            "idVendedor, status) VALUES (900, 900, 1, 100, 'BANHO', 30, 1)"));
        Exec(QStringLiteral("INSERT INTO agenda_serv (idAgenda, idVendaItem, dataHora) VALUES (900, 900, '%1 %2')")
                 .arg(QDate::currentDate().addDays(dias).toString(Qt::ISODate), hora));
    }
};

TEST_F(FchRapTeste, HourListsAndTheLayoutFollowTheServiceKind)
{
    REQUIRE_TEST_DB();
    TfmdRap *f = NovaFicha();
    ASSERT_NE(f, nullptr);
    TfchRap *i = NovoItem(f, QStringLiteral("1"), QStringLiteral("100"), QString());
    ASSERT_NE(i, nullptr);
    ASSERT_EQ(i->cbHora->count(), 21);
    EXPECT_EQ(i->cbHora->itemText(0), QStringLiteral("[08:00:00]"));
    EXPECT_EQ(i->cbHora->itemText(20), QStringLiteral("[18:00:00]"));
    ASSERT_EQ(i->cbHrEntrega->count(), 22);
    EXPECT_EQ(i->cbHrEntrega->itemText(0), QStringLiteral("- Sem -"));
    EXPECT_EQ(i->cbHrEntrega->itemText(1), QStringLiteral("[08:00:00]"));

    // Grooming: a groomer, no delivery hour.
    EXPECT_EQ(i->lblFuncionario->text(), QStringLiteral("Banhador"));
    EXPECT_FALSE(i->liFuncionario->isHidden());
    EXPECT_TRUE(i->liHrEntrega->isHidden());
    EXPECT_TRUE(i->edtFuncionario->text().isEmpty());
    EXPECT_EQ(i->edtValorUn->Value(), 50.0);
    escolhas = {QStringLiteral("40")};
    i->edtFuncionarioPropertiesButtonClick();
    EXPECT_EQ(titulos.last(), QStringLiteral("Lista auxiliar de Funcionários"));
    EXPECT_TRUE(sqls.last().contains(QStringLiteral("tpBanhador = 'S'")));
    EXPECT_TRUE(i->edtFuncionario->text().isEmpty()) << "the vet is no groomer";
    EXPECT_EQ(ofertados, QStringList{QStringLiteral("ausente:40")});

    // Transport: a driver and a delivery hour.
    escolhas = {QStringLiteral("101")};
    i->edtProdutoPropertiesButtonClick();
    EXPECT_EQ(i->lblFuncionario->text(), QStringLiteral("Transportador"));
    EXPECT_FALSE(i->liHrEntrega->isHidden());
    EXPECT_TRUE(i->lgCalcao->isHidden());

    // Hospitalisation: no employee, the deposit group with no deposit until the shop types one, quantity fixed.
    escolhas = {QStringLiteral("102")};
    i->edtProdutoPropertiesButtonClick();
    EXPECT_TRUE(i->liFuncionario->isHidden());
    EXPECT_FALSE(i->lgCalcao->isHidden());
    EXPECT_FALSE(i->lgValores->isHidden());
    EXPECT_TRUE(i->edtQuantidade->ReadOnlyEx());
    EXPECT_EQ(i->edtValorCalcao->Value(), 0.0);
}

TEST_F(FchRapTeste, TheChecksInTheirOrder)
{
    REQUIRE_TEST_DB();
    struct Caso
    {
        const char *nome;
        const char *pet;
        const char *servico;
        const char *funcionario;
        int dias;
        const char *hora;
        const char *entrega;
        double calcao;
        int ocupadoDias; // -99: nobody booked
        const char *ocupadoHora;
        QString esperado; // empty: accepted
    };
    const Caso casos[] = {
        {"no pet", "", "100", "30", 0, "10:00:00", "", -1, -99, "", QStringLiteral("Selecione um pet")},
        {"no employee", "1", "100", "", 0, "10:00:00", "", -1, -99, "", QStringLiteral("Selecione um Funcionario.")},
        {"six days back", "1", "100", "30", -6, "10:00:00", "", -1, -99, "",
         QStringLiteral("Não é possível agendar um serviço retroativo para a data ") + Dia(-6)},
        {"five days back", "1", "100", "30", -5, "10:00:00", "", -1, -99, "", QString()},
        {"delivery at the pick-up slot", "1", "101", "30", 1, "10:00:00", "10:00:00", -1, -99, "",
         QStringLiteral("A hora da entrega deve ser superior a hora da busca")},
        {"delivery at the next slot", "1", "101", "30", 1, "10:00:00", "10:30:00", -1, -99, "", QString()},
        {"employee busy at the hour", "1", "100", "30", 2, "10:00:00", "", -1, 2, "10:00:00",
         QStringLiteral("O funcionário [30] BETO BANHOS já está ocupado na hora ") + Dia(2) +
             QStringLiteral(" 10:00:00: agendamento [900] de ") + Dia(2) + QStringLiteral(" 10:00 (BANHO)")},
        {"employee busy at the delivery", "1", "101", "30", 3, "10:00:00", "11:00:00", -1, 3, "11:00:00",
         QStringLiteral("O funcionário [30] BETO BANHOS já está ocupado na hora de entrega ") + Dia(3) +
             QStringLiteral(" 11:00:00: agendamento [900] de ") + Dia(3) + QStringLiteral(" 11:00 (BANHO)")},
        {"deposit of zero", "1", "102", "", 0, "10:00:00", "", 0, -99, "",
         QStringLiteral("Informe o valor do caução.")},
        {"deposit given", "1", "102", "", 0, "10:00:00", "", 300, -99, "", QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Exec(QStringLiteral("DELETE FROM agenda_serv"));
        if (c.ocupadoDias != -99) {
            Ocupar(c.ocupadoDias, QString::fromLatin1(c.ocupadoHora));
        }
        TfmdRap *f = NovaFicha();
        ASSERT_NE(f, nullptr);
        presenter->shown.clear();
        const bool aceito =
            Item(f, QString::fromLatin1(c.pet), QString::fromLatin1(c.servico), QString::fromLatin1(c.funcionario),
                 c.dias, QString::fromLatin1(c.hora), QString::fromLatin1(c.entrega), c.calcao);
        EXPECT_EQ(aceito, c.esperado.isEmpty()) << Textos().join(QLatin1Char('|')).toStdString();
        if (!c.esperado.isEmpty()) {
            EXPECT_EQ(presenter->lastText(), c.esperado);
            EXPECT_EQ(f->ListaItens()->Count(), 0) << "nothing is added";
        } else {
            ASSERT_EQ(f->ListaItens()->Count(), 1);
            EXPECT_EQ(f->ListaItens()->First()->Status.Value(), TStatus::Pendente);
        }
        if (auto *i = Aberta<TfchRap>()) {
            i->Fechar();
        }
        f->Fechar();
        Processar();
    }
}

TEST_F(FchRapTeste, ItemsAreNumberedAndTheNextStartsWithThePreviousPet)
{
    REQUIRE_TEST_DB();
    TfmdRap *f = NovaFicha();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Item(f, QStringLiteral("2"), QStringLiteral("104"), QString(), 0, "10:00:00"));
    ASSERT_TRUE(Item(f, QString(), QStringLiteral("100"), QStringLiteral("30"), 0, "10:00:00"));
    ASSERT_TRUE(Item(f, QString(), QStringLiteral("100"), QStringLiteral("31"), 0, "10:00:00"));
    ASSERT_EQ(f->ListaItens()->Count(), 3);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(f->ListaItens()->Items(n)->IdItem.Value(), n + 1);
        EXPECT_EQ(f->ListaItens()->Items(n)->IdPet.Value(), 2);
        EXPECT_EQ(f->ListaItens()->Items(n)->Pet.Value(), QStringLiteral("MIMI"));
    }
    EXPECT_EQ(f->ListaItens()->Items(1)->Agenda.Value(), QDateTime(QDate::currentDate(), QTime(10, 0)));
    EXPECT_EQ(f->edtTotal->text(), QStringLiteral("130,00"));
}

TEST_F(FchRapTeste, AStoredItemIsNotBusyWithItselfAndStaysConcluded)
{
    REQUIRE_TEST_DB();
    TfmdRap *f = NovaFicha();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Item(f, QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("30"), 1, "09:00:00"));
    const TReturnBoolean r = f->SalvarRap();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    Exec(QStringLiteral("UPDATE itens_vendas SET status = 2"));
    f->Execute(f->Dto());
    ASSERT_EQ(f->ListaItens()->Count(), 1);
    ASSERT_EQ(f->ListaItens()->First()->Status.Value(), TStatus::Concluida);
    f->BtnEditClick();
    Processar();
    TfchRap *i = Aberta<TfchRap>();
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->cbHora->currentText(), QStringLiteral("[09:00:00]"));
    presenter->shown.clear();
    EXPECT_TRUE(Ok(i)) << Textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f->ListaItens()->First()->Status.Value(), TStatus::Concluida);
}

TEST_F(FchRapTeste, TheDepositSettingRidesOnTheTicketsNextCommit)
{
    REQUIRE_TEST_DB();
    TfmdRap *f = NovaFicha();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Item(f, QStringLiteral("1"), QStringLiteral("102"), QString(), 0, "10:00:00", QString(), 650));
    const auto outra = [] {
        QSqlDatabase db = TestDb::SchemaConnection(QStringLiteral("rap_outra"), Schema());
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'INTERNACAO' AND chave = 'VALOR_CALCAO'"));
        return q.next() ? q.value(0).toString() : QString();
    };
    EXPECT_EQ(outra(), QString()) << "not committed by the dialog";
    const TReturnBoolean r = f->SalvarRap();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(outra().startsWith(QStringLiteral("650")));
    // The next hospitalisation starts with it.
    TfchRap *i = NovoItem(f, QString(), QStringLiteral("102"), QString());
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->edtValorCalcao->Value(), 650.0);
}

} // namespace Teste_uFchRap
