// The appointment's text, which the schedule shows and reads back line by line: the head line,
// then the booking lines kept in obs (without sale item) or built from the joined values (with
// one), always six lines when there are any, whatever line breaks the names carry.
#include "petshop/Dto.AgendaServ.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace Teste_Dto_AgendaServ {

namespace {

void DtoAgendaServTeste_Nomes(TAgendaServDto &d, const QString &sufixo)
{
    d.IdProduto.SetValue(12);
    d.Produto.SetValue(QStringLiteral("BANHO") + sufixo);
    d.IdVendedor.SetValue(7);
    d.Vendedor.SetValue(QStringLiteral("JOANA") + sufixo);
    d.IdPet.SetValue(3);
    d.Pet.SetValue(QStringLiteral("REX") + sufixo);
    d.IdCliente.SetValue(5);
    d.Cliente.SetValue(QStringLiteral("MARIA") + sufixo);
}

} // namespace

TEST(AgendaServDto, DefaultsAndSizes)
{
    const TAgendaServDto d;
    EXPECT_EQ(QStringLiteral("agenda_serv"), d.GetTableName());
    ASSERT_EQ(17, d.Properties().size());
    EXPECT_EQ(DtoItensVendas::TStatus::Pendente, d.Status.Value());
    EXPECT_EQ(TTipoProd::Sem, d.TipoProd.Value());
    EXPECT_FALSE(d.TemItem());
    TAgendaServDto c;
    c.Produto.SetValue(QString(40, QLatin1Char('S')));
    c.Concatos.SetValue(QString(40, QLatin1Char('9')));
    EXPECT_EQ(30, c.Produto.Value().size());
    EXPECT_EQ(33, c.Concatos.Value().size());
}

TEST(AgendaServDto, ToStringKeepsItsSixLineLayout)
{
    struct Case
    {
        const char *nome;
        qint64 idVendaItem; // -1: left null
        QString obs;        // null: left null
        QString sufixo;     // after each joined name
        QString concatos;
        QStringList linhas;
    };
    const QString cab = QStringLiteral("[41]  06/03/24 10:05");
    const Case cases[] = {
        {"agendamento sem item",
         -1,
         QStringLiteral("[1]  TOSA\r[2] ANA\r[3] BOB\r[4] CARLA\r"),
         QString(),
         QString(),
         {cab, QStringLiteral("[1]  TOSA"), QStringLiteral("[2] ANA"), QStringLiteral("[3] BOB"),
          QStringLiteral("[4] CARLA"), QString()}},
        {"agendamento sem item e obs vazia", 0, QString(), QString(), QString(), {cab}},
        {"item 1 mostra os dados juntados",
         1,
         QStringLiteral("IGNORADA"),
         QString(),
         QStringLiteral("3333-4444 / 9999-8888"),
         {cab, QStringLiteral("[12]  BANHO"), QStringLiteral("[7] JOANA"), QStringLiteral("[3] REX"),
          QStringLiteral("[5] MARIA"), QStringLiteral("3333-4444 / 9999-8888")}},
        {"quebras de linha nos nomes",
         9,
         QString(),
         QStringLiteral("\r\nX\n"),
         QStringLiteral("1\r2"),
         {cab, QStringLiteral("[12]  BANHOX"), QStringLiteral("[7] JOANAX"), QStringLiteral("[3] REXX"),
          QStringLiteral("[5] MARIAX"), QStringLiteral("12")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TAgendaServDto d;
        d.IdAgenda.SetValue(41);
        d.DataHora.SetValue(QDateTime(QDate(2024, 3, 6), QTime(10, 5, 59)));
        if (c.idVendaItem >= 0) {
            d.IdVendaItem.SetValue(c.idVendaItem);
        }
        if (!c.obs.isNull()) {
            d.Obs.SetValue(c.obs);
        }
        DtoAgendaServTeste_Nomes(d, c.sufixo);
        d.Concatos.SetValue(c.concatos);
        EXPECT_EQ(c.linhas, d.ToString().split(QLatin1Char('\r')));
    }
    // Keys not set are written as 0; the booking lines alone have no head line.
    TAgendaServDto vazio;
    EXPECT_EQ(QStringLiteral("[0]  \r[0] \r[0] \r[0] \r"), vazio.LinhasAgendamento());
}

} // namespace Teste_Dto_AgendaServ
