// The ticket save checks the professional's slot again under the professional's lock: a slot
// booked by another workstation after the item dialog closed is refused at the save, nothing of
// the item's booking is written, and a free slot is booked as before.
#include "RapTeste.h"

#include "petshop/Dto.ItensVendas.h"

#include <QSqlDatabase>

namespace Teste_uFmdRapAgendaTrava {

namespace {

class uFmdRapAgendaTrava_Fixture : public RapTeste
{
protected:
    static QSqlDatabase Outra() { return TestDb::SchemaConnection(QStringLiteral("rap_trava_outra"), Schema()); }
    static int ContarNaOutra(const QString &sql)
    {
        QSqlQuery q(Outra());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
};

TEST_F(uFmdRapAgendaTrava_Fixture, ASlotBookedElsewhereAfterTheItemDialogIsRefusedAtTheSave)
{
    REQUIRE_TEST_DB();
    TfmdRap *f = NovaFicha();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(Item(f, QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("30"), 1, "10:00:00"))
        << presenter->lastText().toStdString();
    // Another workstation books BETO BANHOS at the same time from the booking dialog.
    const QString quando = QDate::currentDate().addDays(1).toString(Qt::ISODate) + QStringLiteral(" 10:00:00");
    TestDb::ExecOn(Outra(), QStringLiteral("INSERT INTO agenda_serv (idAgenda, dataHora, obs) VALUES (77, '%1', "
                                           "'[100]  BANHO\\r[30] BETO BANHOS\\r[2] MIMI\\r[20] ANA CLIENTE\\r')")
                                .arg(quando));
    const TReturnBoolean r = f->SalvarRap();
    ASSERT_TRUE(r.HasError);
    EXPECT_TRUE(r.Mensage.startsWith(QStringLiteral("O funcionário BETO BANHOS já está ocupado na hora ")))
        << r.Mensage.toStdString();
    EXPECT_TRUE(r.Mensage.contains(QStringLiteral("agendamento [77]"))) << r.Mensage.toStdString();
    EXPECT_EQ(ContarNaOutra(QStringLiteral("SELECT COUNT(*) FROM agenda_serv WHERE idVendaItem IS NOT NULL")), 0);

    // The other booking moves away: the same save books the slot.
    TestDb::ExecOn(Outra(), QStringLiteral("UPDATE agenda_serv SET dataHora = dataHora + INTERVAL 2 HOUR "
                                           "WHERE idAgenda = 77"));
    const TReturnBoolean s = f->SalvarRap();
    ASSERT_FALSE(s.HasError) << s.Mensage.toStdString();
    EXPECT_EQ(ContarNaOutra(QStringLiteral("SELECT COUNT(*) FROM agenda_serv WHERE idVendaItem IS NOT NULL AND "
                                           "dataHora = '%1'")
                                .arg(quando)),
              1);
}

} // namespace

} // namespace Teste_uFmdRapAgendaTrava
