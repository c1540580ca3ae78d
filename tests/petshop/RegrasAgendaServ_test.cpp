// The schedule's rules without a screen: the slots from the settings, the rows of the weekly and
// the daily grid, the style table, the loaded range as the user moves, the booking's checks in
// their order, and a booking turned into a sale on the real tables (and refused, writing nothing,
// when its lines do not name every key).
#include "PetsTeste.h"
#include "core/Currency.h"
#include "core/UConfiguracoes.h"
#include "petshop/Blo.AgendaServ.h"
#include "petshop/RegrasAgendaServ.h"

#include <QDateTime>
#include <memory>

namespace Teste_RegrasAgendaServ {

using DtoItensVendas::TStatus;
using PetsTeste::Grava;
using PetsTeste::Pessoa;
using RegrasAgendaServ::TEstiloAgenda;

namespace {

const QDate RegrasAgendaServTeste_Base(2024, 3, 4);

TAgendaServDto *RegrasAgendaServTeste_Ag(TObjLst<TAgendaServDto> &aLista, qint32 aId, const QDateTime &aDh,
                                         qint32 aVendedor = 0, qint64 aItem = 0)
{
    auto *a = new TAgendaServDto;
    a->IdAgenda.SetValue(aId);
    a->DataHora.SetValue(aDh);
    a->IdVendedor.SetValue(aVendedor);
    a->IdVendaItem.SetValue(aItem);
    a->Produto.SetValue(QStringLiteral("SERVICO %1").arg(aId));
    aLista.Add(a);
    return a;
}

QDateTime RegrasAgendaServTeste_Dh(int aDia, int aHora, int aMinuto = 0)
{
    return QDateTime(RegrasAgendaServTeste_Base.addDays(aDia), QTime(aHora, aMinuto));
}

QStringList RegrasAgendaServTeste_Horas(const QList<RegrasAgendaServ::TLinhaDiaria> &aLinhas)
{
    QStringList l;
    for (const RegrasAgendaServ::TLinhaDiaria &d : aLinhas) {
        l << d.Hora.toString(QStringLiteral("HH:mm")) + (d.Id > 0 ? QStringLiteral("#%1").arg(d.Id) : QString());
    }
    return l;
}

} // namespace

TEST(RegrasAgendaServTest, SlotsFromTwoTimesOfDay)
{
    struct Case
    {
        const char *primeiro;
        const char *ultimo;
        int quantos;
        const char *inicio;
        const char *fim;
    };
    const Case cases[] = {
        {"08:00:00", "18:00:00", 21, "08:00", "18:00"},   {"09:00:00", "12:00:00", 7, "09:00", "12:00"},
        {"08:00:00", "não é hora", 21, "08:00", "18:00"}, {"", "", 21, "08:00", "18:00"},
        {"8:30", "10:00", 4, "08:30", "10:00"},           {"09:15:00", "10:00:00", 2, "09:15", "09:45"},
        {"12:00:00", "12:00:00", 1, "12:00", "12:00"},    {"13:00:00", "12:00:00", 0, "", ""},
        {"23:00:00", "23:59:59", 2, "23:00", "23:30"},
    };
    for (const Case &c : cases) {
        const QList<QTime> h =
            RegrasAgendaServ::Horarios(RegrasAgendaServ::HoraAgenda(QString::fromUtf8(c.primeiro), QTime(8, 0)),
                                       RegrasAgendaServ::HoraAgenda(QString::fromUtf8(c.ultimo), QTime(18, 0)));
        ASSERT_EQ(c.quantos, h.size()) << c.primeiro << " " << c.ultimo;
        if (c.quantos > 0) {
            EXPECT_EQ(QLatin1String(c.inicio), h.first().toString(QStringLiteral("HH:mm"))) << c.primeiro;
            EXPECT_EQ(QLatin1String(c.fim), h.last().toString(QStringLiteral("HH:mm"))) << c.primeiro;
        }
    }
    EXPECT_EQ(QStringLiteral("[08:00:00]"), RegrasAgendaServ::EntradaHora(QTime(8, 0)));
}

TEST(RegrasAgendaServTest, TheWeekPutsEachDaysNthAppointmentInRowN)
{
    TObjLst<TAgendaServDto> lista(true);
    RegrasAgendaServTeste_Ag(lista, 1, RegrasAgendaServTeste_Dh(-1, 10));
    RegrasAgendaServTeste_Ag(lista, 2, RegrasAgendaServTeste_Dh(0, 9));
    RegrasAgendaServTeste_Ag(lista, 3, RegrasAgendaServTeste_Dh(2, 8));
    RegrasAgendaServTeste_Ag(lista, 4, RegrasAgendaServTeste_Dh(2, 9));
    RegrasAgendaServTeste_Ag(lista, 5, RegrasAgendaServTeste_Dh(2, 10));
    RegrasAgendaServTeste_Ag(lista, 6, RegrasAgendaServTeste_Dh(7, 10));
    const RegrasAgendaServ::TGradeSemanal g = RegrasAgendaServ::MontarSemana(lista, RegrasAgendaServTeste_Base);
    EXPECT_EQ(RegrasAgendaServTeste_Base, g.Dias[0]);
    EXPECT_EQ(RegrasAgendaServTeste_Base.addDays(6), g.Dias[6]);
    ASSERT_EQ(3, g.Linhas.size());
    QList<QList<qint32>> ids;
    for (const auto &linha : g.Linhas) {
        QList<qint32> l;
        for (const QString &celula : linha) {
            l << RegrasAgendaServ::IdDaCelula(celula);
        }
        ids << l;
    }
    EXPECT_EQ((QList<qint32>{2, 0, 3, 0, 0, 0, 0}), ids[0]);
    EXPECT_EQ((QList<qint32>{0, 0, 4, 0, 0, 0, 0}), ids[1]);
    EXPECT_EQ((QList<qint32>{0, 0, 5, 0, 0, 0, 0}), ids[2]);
    EXPECT_EQ(QStringLiteral("[3]  06/03/24 08:00"), g.Linhas[0][2]);

    TObjLst<TAgendaServDto> vazia(true);
    EXPECT_EQ(1, RegrasAgendaServ::MontarSemana(vazia, RegrasAgendaServTeste_Base).Linhas.size());
    EXPECT_EQ(QStringLiteral("SEG.  04/03"),
              RegrasAgendaServ::TituloDia(RegrasAgendaServTeste_Base, QLocale(QLocale::Portuguese, QLocale::Brazil)));
    EXPECT_EQ(0, RegrasAgendaServ::IdDaCelula(QStringLiteral("sem chave\r[5]")));
    EXPECT_EQ(0, RegrasAgendaServ::IdDaCelula(QStringLiteral("[x] 04/03/24")));
}

TEST(RegrasAgendaServTest, TheDayOfOneEmployeeBetweenItsSlots)
{
    const QList<QTime> padrao = RegrasAgendaServ::Horarios(QTime(8, 0), QTime(18, 0));
    struct Agendado
    {
        qint32 id;
        int dia;
        int hora;
        int minuto;
        qint32 vendedor;
    };
    struct Case
    {
        const char *nome;
        QList<Agendado> agenda;
        qint32 funcionario;
        int linhas;
        QStringList esperado; // the rows around 09:00 to 10:30
    };
    const QStringList livres{"09:00", "09:30", "10:00", "10:30"};
    const Case cases[] = {
        {"a day without appointments", {}, 7, 21, livres},
        {"09:15 between two slots", {{1, 0, 9, 15, 7}}, 7, 22, {"09:00", "09:15#1", "09:30", "10:00", "10:30"}},
        {"10:00 in place of the slot", {{1, 0, 10, 0, 7}}, 7, 21, {"09:00", "09:30", "10:00#1", "10:30"}},
        {"two at 10:00",
         {{2, 0, 10, 0, 7}, {1, 0, 10, 0, 7}},
         7,
         22,
         {"09:00", "09:30", "10:00#2", "10:00#1", "10:30"}},
        {"another employee", {{1, 0, 10, 0, 8}}, 7, 21, livres},
        {"another day", {{1, 1, 10, 0, 7}}, 7, 21, livres},
        {"- Sem", {{1, 0, 10, 0, 7}, {3, 0, 10, 0, 0}}, -1, 21, livres},
    };
    for (const Case &c : cases) {
        TObjLst<TAgendaServDto> lista(true);
        for (const Agendado &a : c.agenda) {
            RegrasAgendaServTeste_Ag(lista, a.id, RegrasAgendaServTeste_Dh(a.dia, a.hora, a.minuto), a.vendedor, 10);
        }
        const QList<RegrasAgendaServ::TLinhaDiaria> dia =
            RegrasAgendaServ::MontarDia(lista, RegrasAgendaServTeste_Base, c.funcionario, padrao);
        ASSERT_EQ(c.linhas, dia.size()) << c.nome;
        const QStringList horas = RegrasAgendaServTeste_Horas(dia);
        EXPECT_EQ(QStringLiteral("08:00"), horas.first()) << c.nome;
        EXPECT_EQ(QStringLiteral("18:00"), horas.last()) << c.nome;
        EXPECT_EQ(c.esperado, horas.mid(2, c.esperado.size())) << c.nome;
    }
    // A first slot after the last gives no free rows.
    TObjLst<TAgendaServDto> lista(true);
    RegrasAgendaServTeste_Ag(lista, 1, RegrasAgendaServTeste_Dh(0, 10), 7, 10)->Pet.SetValue(QStringLiteral("REX"));
    const auto dia = RegrasAgendaServ::MontarDia(lista, RegrasAgendaServTeste_Base, 7, {});
    ASSERT_EQ(1, dia.size());
    EXPECT_EQ(QStringLiteral("SERVICO 1|REX"), dia[0].Servico + QLatin1Char('|') + dia[0].Pet);
}

TEST(RegrasAgendaServTest, TheStyleByItemStatusSaleStatusAndKind)
{
    struct Case
    {
        TStatus status;
        const char *venda;
        TTipoProd tipo;
        TEstiloAgenda estilo;
    };
    const Case cases[] = {
        {TStatus::Concluida, "F", TTipoProd::Transporte, TEstiloAgenda::Concluido},
        {TStatus::Concluida, "F", TTipoProd::Higiene, TEstiloAgenda::Concluido},
        {TStatus::Concluida, "F", TTipoProd::Consulta, TEstiloAgenda::Concluido},
        {TStatus::Concluida, "F", TTipoProd::Exame, TEstiloAgenda::Concluido},
        {TStatus::Pendente, "A", TTipoProd::Transporte, TEstiloAgenda::TR},
        {TStatus::Pendente, "A", TTipoProd::Higiene, TEstiloAgenda::HB},
        {TStatus::Pendente, "A", TTipoProd::Consulta, TEstiloAgenda::CN},
        {TStatus::Pendente, "A", TTipoProd::Internacao, TEstiloAgenda::Nenhum},
        {TStatus::Pendente, "F", TTipoProd::Consulta, TEstiloAgenda::CN},
        {TStatus::Concluida, "A", TTipoProd::Transporte, TEstiloAgenda::TrConcluido},
        {TStatus::Concluida, "A", TTipoProd::Higiene, TEstiloAgenda::HbConcluido},
        {TStatus::Concluida, "A", TTipoProd::Consulta, TEstiloAgenda::CNConcluido},
        {TStatus::Concluida, "A", TTipoProd::Aplicacao, TEstiloAgenda::Nenhum},
        {TStatus::Cancelada, "A", TTipoProd::Transporte, TEstiloAgenda::Cancelado},
        {TStatus::Cancelada, "A", TTipoProd::Higiene, TEstiloAgenda::Cancelado},
        {TStatus::Todos, "A", TTipoProd::Higiene, TEstiloAgenda::Cancelado},
        {TStatus::Cancelada, "A", TTipoProd::Consulta, TEstiloAgenda::Nenhum},
        {TStatus::Cancelada, "F", TTipoProd::Higiene, TEstiloAgenda::Cancelado},
        // A booking without sale item: kind Sem, no sale status.
        {TStatus::Pendente, "", TTipoProd::Sem, TEstiloAgenda::Nenhum},
    };
    for (const Case &c : cases) {
        TAgendaServDto a;
        a.Status.SetValue(c.status);
        a.StatusVenda.SetValue(QLatin1String(c.venda));
        a.TipoProd.SetValue(c.tipo);
        EXPECT_EQ(int(c.estilo), int(RegrasAgendaServ::Estilo(a))) << int(c.status) << c.venda << int(c.tipo);
    }
    EXPECT_EQ(0u, RegrasAgendaServ::CorEstilo(TEstiloAgenda::Nenhum));
    QStringList legenda;
    for (const TEstiloAgenda e : RegrasAgendaServ::EstilosLegenda) {
        legenda << RegrasAgendaServ::LegendaEstilo(e) +
                       QStringLiteral("=%1").arg(RegrasAgendaServ::CorEstilo(e), 6, 16);
    }
    EXPECT_EQ((QStringList{"Transporte=599afb", "Tansp Con=acccfd", "Higiene=2fff2f", "Higie Con=aaffaa",
                           "Consulta=ff5b5b", "Cons Con=ff8080", "Finalisado=c0c0c0", "Cancelado=c0c0c0"}),
              legenda);
}

TEST(RegrasAgendaServTest, TheRangeGrowsAWeekAtTheEndTheDayIsLeaving)
{
    RegrasAgendaServ::TPeriodoAgenda p = RegrasAgendaServ::TPeriodoAgenda::Abertura(RegrasAgendaServTeste_Base);
    EXPECT_EQ(RegrasAgendaServTeste_Base.addDays(-2), p.dtInicio);
    EXPECT_EQ(RegrasAgendaServTeste_Base.addDays(7), p.dtFim);
    // The week shown is always loaded, also on the last day before a load.
    EXPECT_EQ(RegrasAgendaServTeste_Base.addDays(13), p.FimCarregado());
    for (int i = 1; i <= 7; ++i) {
        EXPECT_FALSE(p.Proximo()) << i;
        EXPECT_GE(p.FimCarregado(), p.dtBase.addDays(6)) << i;
    }
    EXPECT_EQ(p.dtFim, p.dtBase);
    EXPECT_TRUE(p.Proximo());
    EXPECT_EQ(RegrasAgendaServTeste_Base.addDays(14), p.dtFim);
    EXPECT_EQ(RegrasAgendaServTeste_Base.addDays(8), p.dtBase);

    p = RegrasAgendaServ::TPeriodoAgenda::Abertura(RegrasAgendaServTeste_Base);
    EXPECT_FALSE(p.Anterior());
    EXPECT_FALSE(p.Anterior());
    EXPECT_TRUE(p.Anterior());
    EXPECT_EQ(RegrasAgendaServTeste_Base.addDays(-9), p.dtInicio);
    EXPECT_EQ(RegrasAgendaServTeste_Base.addDays(-3), p.dtBase);

    EXPECT_EQ(QStringLiteral("04/03/2024  -  10/03/2024"), RegrasAgendaServ::Legenda(true, RegrasAgendaServTeste_Base));
    EXPECT_EQ(QStringLiteral("04/03/2024"), RegrasAgendaServ::Legenda(false, RegrasAgendaServTeste_Base));
}

TEST(RegrasAgendaServTest, TheBookingsChecksInTheirOrder)
{
    const QDate hoje(2024, 3, 4);
    const QString ok = QStringLiteral("[5] X");
    struct Case
    {
        const char *nome;
        QDate data;
        bool novo;
        bool hora;
        QString produto, veterinario, cliente, pet;
        QString mensagem; // empty: accepted
    };
    const Case cases[] = {
        {"new, yesterday", hoje.addDays(-1), true, false, "[0]", "[0]", "[0]", "[0]",
         QStringLiteral("A data de um agendamento não pode ser inferior a data atual.")},
        {"stored, yesterday", hoje.addDays(-1), false, true, ok, ok, ok, ok, QString()},
        {"new, today", hoje, true, true, ok, ok, ok, ok, QString()},
        {"nothing chosen", hoje, true, false, "[0]", "[0]", "[0]", "[0]",
         QStringLiteral("Selecione uma hora para a consulta.")},
        {"an hour only", hoje, true, true, "[0]", "[0]", "[0]", "[0]", QStringLiteral("Selecione uma consulta.")},
        {"no key", hoje, true, true, "CONSULTA", ok, ok, ok, QStringLiteral("Selecione uma consulta.")},
        {"no veterinarian", hoje, true, true, ok, "", ok, ok, QStringLiteral("Selecione um veterinário.")},
        {"no customer", hoje, true, true, ok, ok, "[abc] X", ok, QStringLiteral("Selecione um cliente.")},
        {"no pet", hoje, true, true, ok, ok, ok, "[-2] X", QStringLiteral("Selecione um pet.")},
    };
    for (const Case &c : cases) {
        RegrasAgendaServ::TAgendamentoDigitado d;
        d.Data = c.data;
        d.Novo = c.novo;
        d.HoraEscolhida = c.hora;
        d.Produto = c.produto;
        d.Veterinario = c.veterinario;
        d.Cliente = c.cliente;
        d.Pet = c.pet;
        const TReturnBoolean r = RegrasAgendaServ::ValidarAgendamento(d, hoje);
        EXPECT_EQ(!c.mensagem.isEmpty(), r.HasError) << c.nome;
        EXPECT_EQ(c.mensagem, r.Mensage) << c.nome;
        EXPECT_EQ(c.mensagem.isEmpty(), r.Value) << c.nome;
    }
}

class RegrasAgendaServDbTest : public PetsTeste::Fixture
{
protected:
    void prepare() override
    {
        PetsTeste::Fixture::prepare();
        Pessoa(5, QStringLiteral("MARIA CLIENTE"));
        Pessoa(7, QStringLiteral("DRA VET"));
        Pessoa(9, QStringLiteral("OPERADOR"));
        PetsTeste::Pet(3, QStringLiteral("REX"));
        Grava(QStringLiteral(
            "INSERT INTO produtos (idProduto, nome, tipoProd, valVenda) VALUES (12, 'CONSULTA GERAL', 3, 85.50)"));
    }

    // A stored booking of the lines given.
    std::unique_ptr<TAgendaServDto> Agendamento(const QString &aObs)
    {
        Grava(QStringLiteral("INSERT INTO agenda_serv (idAgenda, dataHora, obs) VALUES (40, '2024-03-06 10:30:00', "
                             "'%1')")
                  .arg(aObs));
        TAgendaServBlo blo(conexao.get());
        const TReturnObjLst<TAgendaServDto> r = blo.SelectByData(QDate(2024, 3, 6), QDate(2024, 3, 6));
        EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
        EXPECT_EQ(1, r.Value->Count());
        return std::unique_ptr<TAgendaServDto>(r.Value->Extract(r.Value->First()));
    }
};

TEST_F(RegrasAgendaServDbTest, ABookingBecomesAnOpenSaleWithOnePendingItemAtTheServicesPrice)
{
    std::unique_ptr<TAgendaServDto> a =
        Agendamento(QStringLiteral("[12]  CONSULTA GERAL\r[7] DRA VET\r[3] REX\r[5] MARIA CLIENTE\r"));
    const TReturnBoolean r = RegrasAgendaServ::CriarVendaAgendamento(conexao.get(), *a, 9, QStringLiteral("OPERADOR"));
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(r.Value);
    ASSERT_GT(a->IdVenda.Value(), 0);
    ASSERT_GT(a->IdVendaItem.Value(), 0);
    EXPECT_EQ(
        "5|PET|MARIA CLIENTE|A|2024-03-06|10:30:00|85.500|85.500|9",
        NaTransacao(QStringLiteral("SELECT CONCAT_WS('|', idCliente, tipo, razaoSocial, status, dtVenda, hrVenda, "
                                   "subtotal, vTotal, idVendedor) FROM vendas WHERE idVenda = %1")
                        .arg(a->IdVenda.Value()))
            .toString()
            .toStdString());
    EXPECT_EQ("1|7|12|CONSULTA GERAL|3|2024-03-06 10:30:00|1|1.000|85.500|85.500|85.500",
              NaTransacao(QStringLiteral("SELECT CONCAT_WS('|', idItem, idVendedor, idProduto, nome, idPet, dataHora, "
                                         "status, qtde, valUn, vSubTotal, vTotal) FROM itens_vendas WHERE idVenda = %1")
                              .arg(a->IdVenda.Value()))
                  .toString()
                  .toStdString());
    EXPECT_EQ(a->IdVendaItem.Value(),
              NaTransacao(QStringLiteral("SELECT idVendaItem FROM agenda_serv WHERE idAgenda = 40")).toLongLong());
    // Nothing is committed by the conversion.
    EXPECT_EQ(0, PetsTeste::Le(QStringLiteral("SELECT COUNT(*) FROM vendas")).toInt());
}

TEST_F(RegrasAgendaServDbTest, ABookingWhoseLinesLackAKeyWritesNothing)
{
    struct Case
    {
        const char *nome;
        QString obs;
    };
    const Case cases[] = {
        {"no lines", QString()},
        {"three lines", QStringLiteral("[12]  CONSULTA GERAL\r[7] DRA VET\r[3] REX")},
        {"a customer key that is no number", QStringLiteral("[12]  CONSULTA GERAL\r[7] DRA VET\r[3] REX\r[x] MARIA\r")},
        {"service 0", QStringLiteral("[0]  \r[7] DRA VET\r[3] REX\r[5] MARIA CLIENTE\r")},
        {"customer 0", QStringLiteral("[12]  CONSULTA GERAL\r[7] DRA VET\r[3] REX\r[0] \r")},
        {"a line without key", QStringLiteral("[12]  CONSULTA GERAL\rDRA VET\r[3] REX\r[5] MARIA CLIENTE\r")},
    };
    for (const Case &c : cases) {
        Grava(QStringLiteral("DELETE FROM agenda_serv"));
        std::unique_ptr<TAgendaServDto> a = Agendamento(c.obs);
        ASSERT_TRUE(a) << c.nome;
        const TReturnBoolean r = RegrasAgendaServ::CriarVendaAgendamento(conexao.get(), *a, 0, QString());
        EXPECT_TRUE(r.HasError) << c.nome;
        EXPECT_FALSE(r.Value) << c.nome;
        EXPECT_TRUE(r.Mensage.startsWith(QStringLiteral("O agendamento não informa ")))
            << c.nome << ": " << r.Mensage.toStdString();
        EXPECT_EQ(0, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM vendas")).toInt()) << c.nome;
        EXPECT_EQ(0, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM itens_vendas")).toInt()) << c.nome;
    }
}

TEST_F(RegrasAgendaServDbTest, TheSlotsComeFromTheSettingsTable)
{
    struct Case
    {
        const char *primeiro; // nullptr: no row
        const char *ultimo;
        int quantos;
    };
    const Case cases[] = {
        {nullptr, nullptr, 21},
        {"09:00:00", "12:00:00", 7},
        {"08:00:00", "dezoito", 21},
        {"xx", "09:00:00", 3},
    };
    for (const Case &c : cases) {
        Grava(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'INFOGERAL'"));
        if (c.primeiro) {
            SetConfig(QStringLiteral("infoGeral"), QStringLiteral("primeiroAgendamento"), QLatin1String(c.primeiro),
                      false, *conexao);
            SetConfig(QStringLiteral("infoGeral"), QStringLiteral("ultimoAgendamento"), QLatin1String(c.ultimo), false,
                      *conexao);
        }
        EXPECT_EQ(c.quantos, RegrasAgendaServ::HorariosAgenda(*conexao).size()) << (c.primeiro ? c.primeiro : "none");
        conexao->Rollback();
    }
}

} // namespace Teste_RegrasAgendaServ
