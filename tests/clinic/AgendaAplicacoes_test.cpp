// The dose schedule of a prescription as a case table: the times it gives, what an extension
// adds, what a cut takes away (stored doses set aside for cancelling, applied ones kept,
// cancelled ones not counted), and the urgency of a dose at a given moment.
#include "clinic/AgendaAplicacoes.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace Teste_AgendaAplicacoes {

using DtoAplicacoes::TAplicacoesDto;
using DtoAplicacoes::TStatus;
using DtoReceituarioPet::TReceituarioPetDto;

namespace {

const QDateTime AgendaAplicacoesTeste_Inicio(QDate(2026, 3, 1), QTime(8, 0));

QString AgendaAplicacoesTeste_Horas(const TObjLst<TAplicacoesDto> &aLista)
{
    QStringList horas;
    for (const TAplicacoesDto *a : aLista) {
        horas << a->DataHora.Value().toString(QStringLiteral("d HH:mm"));
    }
    return horas.join(QLatin1Char(' '));
}

} // namespace

TEST(AgendaAplicacoes, TheScheduleFollowsTheIntervalAndTheDuration)
{
    struct Caso
    {
        const char *nome;
        int intervalo;
        int dias;
        // Then: -1 leaves the first schedule alone.
        int diasDepois;
        bool gravadas;      // the first schedule was stored before the change
        int concluida;      // index of a dose applied before the change, -1 none
        int cancelada;      // index of a dose cancelled before the change, -1 none
        const char *horas;  // the list afterwards
        int descartadas;    // stored doses set aside for cancelling
    };
    const Caso casos[] = {
        {"8h for 2 days", 8, 2, -1, false, -1, -1, "1 08:00 1 16:00 2 00:00 2 08:00 2 16:00 3 00:00", 0},
        {"extended to 3 days", 8, 2, 3, false, -1, -1,
         "1 08:00 1 16:00 2 00:00 2 08:00 2 16:00 3 00:00 3 08:00 3 16:00 4 00:00", 0},
        {"cut to 1 day, never stored", 8, 3, 1, false, -1, -1, "1 08:00 1 16:00 2 00:00", 0},
        {"cut to 1 day, stored", 8, 3, 1, true, -1, -1, "1 08:00 1 16:00 2 00:00", 6},
        {"an applied dose survives a cut", 8, 2, 1, true, 4, -1, "1 08:00 1 16:00 2 16:00", 3},
        {"a cut below the applied keeps them", 24, 2, 0, true, 1, -1, "2 08:00", 1},
        // The cancelled 20:00 stays in the list and a new one takes its turn.
        {"a cancelled dose does not count", 12, 1, 2, true, -1, 1, "1 08:00 1 20:00 1 20:00 2 08:00 2 20:00", 0},
        // The cancelled 08:00 frees its own turn: never a second live dose at 20:00.
        {"a dose cancelled early is given again at its own time", 12, 1, 2, true, -1, 0,
         "1 08:00 1 20:00 2 08:00 2 20:00 1 08:00", 0},
        {"every 24 h for 5 days", 24, 5, -1, false, -1, -1, "1 08:00 2 08:00 3 08:00 4 08:00 5 08:00", 0},
        {"interval 0 gives none", 0, 3, -1, false, -1, -1, "", 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TReceituarioPetDto receita;
        receita.IdProduto.SetValue(7);
        receita.Nome.SetValue(QStringLiteral("DIPIRONA"));
        receita.ValUn.SetValue(Currency(12));
        receita.Dosagem.SetValue(3);
        receita.IntervaloHoras.SetValue(c.intervalo);
        receita.DuracaoDias.SetValue(c.dias);
        receita.DhInicio.SetValue(AgendaAplicacoesTeste_Inicio);
        DtoInternacao::TInternacaoDto internacao;
        internacao.IdCliente.SetValue(20);
        internacao.Cliente.SetValue(QStringLiteral("ANA"));
        internacao.IdPet.SetValue(1);
        internacao.Pet.SetValue(QStringLiteral("REX"));
        TObjLst<TAplicacoesDto> lista(true, true);
        TObjLst<TAplicacoesDto> descartadas;
        GerarAplicacoes(lista, receita, internacao, descartadas);
        ASSERT_EQ(receita.GetQtdeAplicacoes(), lista.Count());
        for (const TAplicacoesDto *a : lista) {
            EXPECT_EQ(TStatus::Pendente, a->Status.Value());
            EXPECT_EQ(Currency(1), a->Qtde.Value());
            EXPECT_EQ(3, a->Dosagem.Value());
            EXPECT_EQ(Currency(12), a->ValUn.Value());
            EXPECT_EQ(Currency(12), a->VSubTotal.Value());
            EXPECT_EQ(Currency(), a->VTotal.Value());
            EXPECT_EQ(7, a->IdProduto.Value());
            EXPECT_EQ(1, a->IdPet.Value());
            EXPECT_EQ(20, a->IdCliente.Value());
        }
        if (c.gravadas) {
            for (TAplicacoesDto *a : lista) {
                a->MarkRecorded();
            }
        }
        if (c.concluida >= 0) {
            lista[c.concluida]->Status.SetValue(TStatus::Concluida);
        }
        if (c.cancelada >= 0) {
            lista[c.cancelada]->Status.SetValue(TStatus::Cancelada);
        }
        if (c.diasDepois >= 0) {
            receita.DuracaoDias.SetValue(c.diasDepois);
            GerarAplicacoes(lista, receita, internacao, descartadas);
        }
        EXPECT_EQ(QString::fromLatin1(c.horas), AgendaAplicacoesTeste_Horas(lista));
        EXPECT_EQ(c.descartadas, descartadas.Count());
        for (const TAplicacoesDto *a : descartadas) {
            EXPECT_NE(TStatus::Concluida, a->Status.Value());
        }
    }
}

TEST(AgendaAplicacoes, TheLinkIsTheEqualPrescriptionKeyANullCountingAsZero)
{
    TReceituarioPetDto nova;
    TReceituarioPetDto gravada;
    gravada.IdReceituarioPet.SetValue(5);
    TAplicacoesDto semReceita;
    semReceita.IdReceituarioPet.SetIsNull();
    TAplicacoesDto daGravada;
    daGravada.IdReceituarioPet.SetValue(5);
    EXPECT_TRUE(PertenceReceita(semReceita, nova));
    EXPECT_FALSE(PertenceReceita(semReceita, gravada));
    EXPECT_TRUE(PertenceReceita(daGravada, gravada));
    EXPECT_FALSE(PertenceReceita(daGravada, nova));
}

TEST(AgendaAplicacoes, UrgencyFollowsTheClock)
{
    const QDateTime nove(QDate(2026, 3, 1), QTime(9, 0, 0));
    struct Caso
    {
        TStatus status;
        QTime agora;
        TUrgenciaAplicacao esperada;
    };
    const Caso casos[] = {
        {TStatus::Pendente, QTime(8, 49, 0), TUrgenciaAplicacao::Normal},
        {TStatus::Pendente, QTime(8, 49, 1), TUrgenciaAplicacao::Atencao},
        {TStatus::Pendente, QTime(8, 59, 59), TUrgenciaAplicacao::Atencao},
        {TStatus::Pendente, QTime(9, 0, 0), TUrgenciaAplicacao::Atrasada},
        {TStatus::Pendente, QTime(11, 0, 0), TUrgenciaAplicacao::Atrasada},
        {TStatus::Concluida, QTime(9, 0, 0), TUrgenciaAplicacao::Concluida},
        {TStatus::Cancelada, QTime(9, 0, 0), TUrgenciaAplicacao::Cancelada},
        {TStatus::Sem, QTime(9, 0, 0), TUrgenciaAplicacao::Normal},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.agora.toString().toStdString());
        EXPECT_EQ(c.esperada, UrgenciaAplicacao(c.status, nove, QDateTime(nove.date(), c.agora)));
    }
    EXPECT_EQ(TUrgenciaAplicacao::Normal, UrgenciaAplicacao(TStatus::Pendente, QDateTime(), nove));
}

} // namespace Teste_AgendaAplicacoes
