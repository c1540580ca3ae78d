// The service schedule on the real tables: the select with its six joins, the appointments of a
// span of days, an employee's availability at a moment, and the booking lines written for a
// booking without sale item only.
#include "PetsTeste.h"
#include "petshop/Blo.AgendaServ.h"

#include <QList>

namespace Teste_Blo_AgendaServ {

using DtoItensVendas::TStatus;
using PetsTeste::Grava;
using PetsTeste::Pessoa;

namespace {

void BloAgendaServTeste_Venda(qint64 id, const char *status, int idCliente = 5)
{
    Grava(QStringLiteral("INSERT INTO vendas (idVenda, tipo, status, idCliente) VALUES (%1, 'PET', '%2', %3)")
              .arg(id)
              .arg(QLatin1String(status))
              .arg(idCliente));
}

void BloAgendaServTeste_Item(qint64 idVendaItem, qint64 idVenda, int idVendedor, TStatus status, int idPet = 3)
{
    Grava(
        QStringLiteral("INSERT INTO itens_vendas (idVendaItem, idVenda, idItem, idProduto, idVendedor, status, idPet) "
                       "VALUES (%1, %2, 1, 12, %3, %4, %5)")
            .arg(idVendaItem)
            .arg(idVenda)
            .arg(idVendedor)
            .arg(int(status))
            .arg(idPet));
}

void BloAgendaServTeste_Agenda(int idAgenda, const QString &idVendaItem, const char *dataHora,
                               const QString &obs = QStringLiteral("NULL"))
{
    Grava(QStringLiteral("INSERT INTO agenda_serv (idAgenda, idVendaItem, dataHora, obs) VALUES (%1, %2, '%3', %4)")
              .arg(idAgenda)
              .arg(idVendaItem, QLatin1String(dataHora), obs));
}

} // namespace

class AgendaServBloTest : public PetsTeste::Fixture
{
protected:
    void prepare() override
    {
        PetsTeste::Fixture::prepare();
        Pessoa(5, QStringLiteral("MARIA CLIENTE"), QStringLiteral("'3333-4444'"), QStringLiteral("'99999-8888'"));
        Pessoa(6, QStringLiteral("JOSE SEM CELULAR"), QStringLiteral("'3333-0000'"));
        for (int id : {7, 8, 9, 10}) {
            Pessoa(id, QStringLiteral("FUNCIONARIO %1").arg(id));
        }
        PetsTeste::Pet(3, QStringLiteral("REX"));
        Grava(QStringLiteral("INSERT INTO produtos (idProduto, nome, tipoProd) VALUES (12, 'BANHO E TOSA', 2)"));
    }
};

TEST_F(AgendaServBloTest, DefaultSelectJoinsItemSaleServiceEmployeeCustomerAndPet)
{
    TAgendaServBlo blo(conexao.get());
    const QStringList sql = blo.GetDefaultSelect();
    ASSERT_EQ(25, sql.size());
    EXPECT_EQ(QStringLiteral("SELECT"), sql.at(0));
    EXPECT_EQ(QStringLiteral("  i.idProduto,"), sql.at(1));
    EXPECT_EQ(QStringLiteral("  pc.razaoSocial AS cliente,"), sql.at(13));
    EXPECT_EQ(QStringLiteral("  agenda_serv.idAgenda,"), sql.at(14));
    EXPECT_EQ(QStringLiteral("  agenda_serv.obs"), sql.at(17));
    EXPECT_EQ(QStringLiteral("FROM agenda_serv"), sql.at(18));
    EXPECT_EQ(QStringLiteral("  LEFT JOIN pets         AS a  ON (a.idPet       = i.idPet)"), sql.at(24));

    BloAgendaServTeste_Venda(1, "A");
    BloAgendaServTeste_Venda(2, "F", 6);
    BloAgendaServTeste_Item(101, 1, 7, TStatus::Concluida);
    BloAgendaServTeste_Item(102, 2, 8, TStatus::Pendente);
    BloAgendaServTeste_Agenda(1, QStringLiteral("101"), "2024-03-06 10:00:00", QStringLiteral("'ANTIGA'"));
    BloAgendaServTeste_Agenda(2, QStringLiteral("102"), "2024-03-06 11:00:00");
    BloAgendaServTeste_Agenda(3, QStringLiteral("NULL"), "2024-03-06 12:00:00", QStringLiteral("'[12]  BANHO'"));
    const TReturnObjLst<TAgendaServDto> r = blo.SelectAll();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(3, r.Value->Count());
    const TAgendaServDto *com = r.Value->Find("idAgenda", 1);
    ASSERT_NE(nullptr, com);
    EXPECT_EQ(101, com->IdVendaItem.Value());
    EXPECT_EQ(TStatus::Concluida, com->Status.Value());
    EXPECT_EQ(QStringLiteral("A"), com->StatusVenda.Value());
    EXPECT_EQ(12, com->IdProduto.Value());
    EXPECT_EQ(QStringLiteral("BANHO E TOSA"), com->Produto.Value());
    EXPECT_EQ(TTipoProd::Higiene, com->TipoProd.Value());
    EXPECT_EQ(QStringLiteral("FUNCIONARIO 7"), com->Vendedor.Value());
    EXPECT_EQ(1, com->IdVenda.Value());
    EXPECT_EQ(QStringLiteral("MARIA CLIENTE"), com->Cliente.Value());
    EXPECT_EQ(QStringLiteral("3333-4444 / 99999-8888"), com->Concatos.Value());
    EXPECT_EQ(QStringLiteral("REX"), com->Pet.Value());
    // A customer without a mobile number has no contacts at all.
    const TAgendaServDto *semCelular = r.Value->Find("idAgenda", 2);
    ASSERT_NE(nullptr, semCelular);
    EXPECT_TRUE(semCelular->Concatos.IsNull());
    EXPECT_EQ(QStringLiteral("JOSE SEM CELULAR"), semCelular->Cliente.Value());
    const TAgendaServDto *sem = r.Value->Find("idAgenda", 3);
    ASSERT_NE(nullptr, sem);
    EXPECT_EQ(0, sem->IdVendaItem.Value());
    EXPECT_EQ(TStatus::Pendente, sem->Status.Value());
    EXPECT_EQ(TTipoProd::Sem, sem->TipoProd.Value());
    EXPECT_EQ(0, sem->IdVendedor.Value());
    EXPECT_TRUE(sem->Produto.Value().isEmpty());
    EXPECT_EQ(QStringLiteral("[3]  06/03/24 12:00\r[12]  BANHO"), sem->ToString());
}

TEST_F(AgendaServBloTest, SelectByDataTakesWholeDaysAndLeavesOutCancelledSales)
{
    BloAgendaServTeste_Venda(1, "A");
    BloAgendaServTeste_Venda(2, "C");
    BloAgendaServTeste_Venda(3, "F");
    BloAgendaServTeste_Item(101, 1, 7, TStatus::Pendente);
    BloAgendaServTeste_Item(102, 2, 7, TStatus::Pendente);
    BloAgendaServTeste_Item(103, 3, 7, TStatus::Concluida);
    // Monday 4 March 2024 to Wednesday 6 March.
    BloAgendaServTeste_Agenda(1, QStringLiteral("101"), "2024-03-06 18:00:00");
    BloAgendaServTeste_Agenda(2, QStringLiteral("101"), "2024-03-07 00:00:00");
    BloAgendaServTeste_Agenda(3, QStringLiteral("NULL"), "2024-03-05 09:00:00");
    BloAgendaServTeste_Agenda(4, QStringLiteral("102"), "2024-03-05 10:00:00");
    BloAgendaServTeste_Agenda(5, QStringLiteral("103"), "2024-03-04 00:00:00");
    BloAgendaServTeste_Agenda(6, QStringLiteral("NULL"), "2024-03-03 23:59:59");
    BloAgendaServTeste_Agenda(7, QStringLiteral("NULL"), "2024-03-06 23:59:59");
    struct Case
    {
        QDate inicio, fim;
        QList<int> ids; // in this order
    };
    const Case cases[] = {
        {QDate(2024, 3, 4), QDate(2024, 3, 6), {5, 3, 1, 7}}, {QDate(2024, 3, 6), QDate(2024, 3, 6), {1, 7}},
        {QDate(2024, 3, 5), QDate(2024, 3, 5), {3}},          {QDate(2024, 3, 7), QDate(2024, 3, 7), {2}},
        {QDate(2024, 3, 6), QDate(2024, 3, 4), {}},
    };
    TAgendaServBlo blo(conexao.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inicio.toString(Qt::ISODate).toStdString() + " " + c.fim.toString(Qt::ISODate).toStdString());
        const TReturnObjLst<TAgendaServDto> r = blo.SelectByData(c.inicio, c.fim);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        QList<int> ids;
        for (const TAgendaServDto *a : *r.Value) {
            ids << a->IdAgenda.Value();
        }
        EXPECT_EQ(c.ids, ids);
    }
}

// Every appointment takes its half-hour slot: times less than 30 minutes apart collide, and the
// check names the appointment in the way. A booking not yet turned into a sale keeps the
// employee its lines name busy; cancelled items and sales free their slot.
TEST_F(AgendaServBloTest, ChecaDisponibilidadeComparesHalfHourSlots)
{
    BloAgendaServTeste_Venda(1, "A");
    BloAgendaServTeste_Venda(2, "C");
    BloAgendaServTeste_Venda(3, "A");
    BloAgendaServTeste_Item(101, 1, 7, TStatus::Pendente);
    BloAgendaServTeste_Item(102, 1, 9, TStatus::Cancelada);
    BloAgendaServTeste_Item(103, 2, 10, TStatus::Pendente);
    BloAgendaServTeste_Item(104, 3, 8, TStatus::Concluida);
    BloAgendaServTeste_Agenda(1, QStringLiteral("101"), "2024-03-06 10:00:00");
    BloAgendaServTeste_Agenda(2, QStringLiteral("102"), "2024-03-06 10:00:00");
    BloAgendaServTeste_Agenda(3, QStringLiteral("103"), "2024-03-06 10:00:00");
    // A booking of employee 8 not yet turned into a sale.
    BloAgendaServTeste_Agenda(4, QStringLiteral("NULL"), "2024-03-06 11:00:00",
                              QStringLiteral("'[12]  BANHO\r[8] FUNCIONARIO 8\r[3] REX\r[5] MARIA\r'"));
    const QDate dia(2024, 3, 6);
    const QString dasDez = QStringLiteral("agendamento [1] de 06/03/2024 10:00 (BANHO E TOSA, REX)");
    const QString dasOnze = QStringLiteral("agendamento [4] de 06/03/2024 11:00 (BANHO, REX)");
    struct Case
    {
        const char *nome;
        QDate data;
        QTime hora;
        int funcionario;
        qint64 item;
        QString ocupadoPor; // empty: free
    };
    const Case cases[] = {
        {"10:00 ocupado", dia, QTime(10, 0), 7, 0, dasDez},
        {"milissegundos nao contam", dia, QTime(10, 0, 0, 500), 7, 0, dasDez},
        {"10:15 dentro da meia hora", dia, QTime(10, 15), 7, 0, dasDez},
        {"09:45 invade a meia hora", dia, QTime(9, 45), 7, 0, dasDez},
        {"10:29:59", dia, QTime(10, 29, 59), 7, 0, dasDez},
        {"09:30 termina quando a outra comeca", dia, QTime(9, 30), 7, 0, QString()},
        {"10:30 comeca quando a outra termina", dia, QTime(10, 30), 7, 0, QString()},
        {"outro dia", dia.addDays(1), QTime(10, 0), 7, 0, QString()},
        {"outro funcionario", dia, QTime(10, 0), 8, 0, QString()},
        {"o proprio item", dia, QTime(10, 0), 7, 101, QString()},
        {"outro item", dia, QTime(10, 0), 7, 104, dasDez},
        {"item cancelado", dia, QTime(10, 0), 9, 0, QString()},
        {"venda cancelada", dia, QTime(10, 0), 10, 0, QString()},
        {"agendamento sem item", dia, QTime(11, 0), 8, 0, dasOnze},
        {"agendamento sem item, 10:45", dia, QTime(10, 45), 8, 0, dasOnze},
        {"agendamento sem item de outro", dia, QTime(11, 0), 7, 0, QString()},
    };
    TAgendaServBlo blo(conexao.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        const TReturnBoolean r = blo.ChecaDisponibilidade(c.data, c.hora, c.funcionario, c.item);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(c.ocupadoPor.isEmpty(), r.Value);
        EXPECT_EQ(c.ocupadoPor, r.Mensage);
    }
    // The same booking after its conversion into a sale keeps the employee of its item busy.
    Exec(QStringLiteral("UPDATE agenda_serv SET idVendaItem = 104 WHERE idAgenda = 4"));
    EXPECT_FALSE(blo.ChecaDisponibilidade(dia, QTime(11, 0), 8).Value);
    EXPECT_TRUE(blo.ChecaDisponibilidade(dia, QTime(11, 0), 8, 104).Value);
}

TEST_F(AgendaServBloTest, ObsIsRebuiltOnlyForABookingWithoutSaleItem)
{
    TAgendaServBlo blo(conexao.get());
    TAgendaServDto novo;
    novo.DataHora.SetValue(QDateTime(QDate(2024, 3, 6), QTime(10, 0)));
    novo.IdVendaItem.SetValue(0);
    novo.IdProduto.SetValue(12);
    novo.Produto.SetValue(QStringLiteral("BANHO COMPLETO COM TOSA E HIDRATACAO XYZ"));
    novo.IdVendedor.SetValue(7);
    novo.Vendedor.SetValue(QStringLiteral("FUNCIONARIO\r\n7"));
    novo.IdPet.SetValue(3);
    novo.Pet.SetValue(QStringLiteral("REX"));
    novo.IdCliente.SetValue(5);
    novo.Cliente.SetValue(QStringLiteral("MARIA"));
    blo.SetDto(&novo);
    const TReturnBoolean inserido = blo.Post();
    ASSERT_FALSE(inserido.HasError) << inserido.Mensage.toStdString();
    const int id = novo.IdAgenda.Value();
    ASSERT_GT(id, 0);
    const QString onde = QStringLiteral(" FROM agenda_serv WHERE idAgenda = %1").arg(id);
    EXPECT_EQ(QStringLiteral("[12]  BANHO COMPLETO COM TOSA E HIDR\r[7] FUNCIONARIO7\r[3] REX\r[5] MARIA\r"),
              NaTransacao(QStringLiteral("SELECT obs") + onde).toString());
    EXPECT_TRUE(NaTransacao(QStringLiteral("SELECT idVendaItem") + onde).isNull());

    // Saved again with another pet: the lines follow the names on the object.
    novo.Pet.SetValue(QStringLiteral("TOBY"));
    novo.DataHora.SetValue(QDateTime(QDate(2024, 3, 6), QTime(10, 30)));
    const TReturnBoolean alterado = blo.Post();
    ASSERT_FALSE(alterado.HasError) << alterado.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("[12]  BANHO COMPLETO COM TOSA E HIDR\r[7] FUNCIONARIO7\r[3] TOBY\r[5] MARIA\r"),
              NaTransacao(QStringLiteral("SELECT obs") + onde).toString());

    // An appointment of a sale item keeps its obs whatever the object's names say.
    BloAgendaServTeste_Venda(1, "A");
    BloAgendaServTeste_Item(101, 1, 7, TStatus::Pendente);
    BloAgendaServTeste_Agenda(50, QStringLiteral("101"), "2024-03-06 09:00:00", QStringLiteral("'ANTIGA'"));
    const TReturnObjLst<TAgendaServDto> lidos = blo.SelectBy(QStringLiteral("agenda_serv.idVendaItem"), 101);
    ASSERT_FALSE(lidos.HasError) << lidos.Mensage.toStdString();
    ASSERT_EQ(1, lidos.Value->Count());
    TAgendaServDto *comItem = lidos.Value->First();
    comItem->Pet.SetValue(QStringLiteral("OUTRO"));
    comItem->DataHora.SetValue(QDateTime(QDate(2024, 3, 6), QTime(9, 30)));
    blo.SetDto(comItem);
    const TReturnBoolean r = blo.Post();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(QStringLiteral("ANTIGA|2024-03-06 09:30:00|101"),
              NaTransacao(QStringLiteral("SELECT CONCAT_WS('|', obs, dataHora, idVendaItem) FROM agenda_serv "
                                         "WHERE idAgenda = 50"))
                  .toString());
}

} // namespace Teste_Blo_AgendaServ
