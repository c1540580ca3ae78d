// A stay's days, subtotal and total by status and by the clock, and the deposit applied as the
// discount at discharge with the sale's total around it.
#include "clinic/Dto.Internacao.h"
#include "clinic/GravacaoInternacao.h"
#include "core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

namespace Teste_Dto_Internacao {

using DtoInternacao::TInternacaoDto;
using DtoInternacao::TStatus;

namespace {

const QDateTime InternacaoTeste_Agora(QDate(2024, 3, 20), QTime(15, 0));

Currency InternacaoTeste_Valor(const char *aTexto)
{
    return Currency::fromSql(QString::fromLatin1(aTexto));
}

} // namespace

TEST(InternacaoDtoTest, CalcularCountsWholeDaysUpToTheRightMoment)
{
    struct Case
    {
        const char *nome;
        TStatus status;
        QDateTime checkin;
        QDateTime checkout; // invalid: none kept
        const char *valUn;
        qint64 dias;
        const char *total;
    };
    const Case cases[] = {
        {"pending 30 h", TStatus::Pendente, InternacaoTeste_Agora.addSecs(-30 * 3600), {}, "250", 1, "250"},
        {"pending 49 h", TStatus::Pendente, InternacaoTeste_Agora.addSecs(-49 * 3600), {}, "250", 2, "500"},
        {"pending 2 h", TStatus::Pendente, InternacaoTeste_Agora.addSecs(-2 * 3600), {}, "250", 1, "250"},
        {"pending 47:59", TStatus::Pendente, InternacaoTeste_Agora.addSecs(-(47 * 3600 + 59 * 60)), {}, "10", 1, "10"},
        // A pending stay ignores a check-out it may still hold.
        {"pending with check-out", TStatus::Pendente, InternacaoTeste_Agora.addDays(-3), InternacaoTeste_Agora.addDays(-2),
         "10", 3, "30"},
        {"concluded 13:59", TStatus::Concluida, QDateTime(QDate(2024, 3, 10), QTime(14, 0)),
         QDateTime(QDate(2024, 3, 13), QTime(13, 59)), "100", 2, "200"},
        {"concluded 14:00", TStatus::Concluida, QDateTime(QDate(2024, 3, 10), QTime(14, 0)),
         QDateTime(QDate(2024, 3, 13), QTime(14, 0)), "100", 3, "300"},
        {"concluded 85.50 x 3", TStatus::Concluida, QDateTime(QDate(2024, 5, 1), QTime(10, 0)),
         QDateTime(QDate(2024, 5, 4), QTime(10, 0)), "85.50", 3, "256.50"},
        {"check-out before check-in", TStatus::Concluida, QDateTime(QDate(2024, 5, 4), QTime(10, 0)),
         QDateTime(QDate(2024, 5, 1), QTime(10, 0)), "1", 3, "3"},
        {"concluded within the hour", TStatus::Concluida, QDateTime(QDate(2024, 5, 4), QTime(10, 0)),
         QDateTime(QDate(2024, 5, 4), QTime(10, 30)), "40", 1, "40"},
        // No check-out: up to now, never from the zero date.
        {"cancelled without check-out", TStatus::Cancelada, InternacaoTeste_Agora.addSecs(-50 * 3600), {}, "10", 2,
         "20"},
        {"cancelled with check-out", TStatus::Cancelada, QDateTime(QDate(2024, 3, 1), QTime(8, 0)),
         QDateTime(QDate(2024, 3, 5), QTime(8, 0)), "10", 4, "40"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TInternacaoDto d;
        d.Status.SetValue(c.status);
        d.DataHora.SetValue(c.checkin);
        if (c.checkout.isValid()) {
            d.DhFim.SetValue(c.checkout);
        }
        d.ValUn.SetValue(InternacaoTeste_Valor(c.valUn));
        d.VDesconto.SetValue(Currency(7));
        d.Calcular(InternacaoTeste_Agora);
        EXPECT_EQ(Currency(c.dias), d.Qtde.Value());
        EXPECT_EQ(InternacaoTeste_Valor(c.total), d.VSubTotal.Value());
        EXPECT_EQ(InternacaoTeste_Valor(c.total), d.VTotal.Value());
        EXPECT_EQ(Currency(7), d.VDesconto.Value()) << "the discount is not Calcular's";
    }
}

TEST(InternacaoDtoTest, TheDepositIsTheDiscountAtDischargeAndTheSaleTotalFollows)
{
    struct Case
    {
        const char *nome;
        TStatus status;
        const char *valUn;
        int dias;
        const char *calcao;
        const char *subtotal;
        const char *vDesconto;
        const char *pDesconto;
        const char *total;
    };
    const Case cases[] = {
        {"deposit above the stay", TStatus::Concluida, "100", 3, "500", "300", "300", "100", "0"},
        {"deposit of half", TStatus::Concluida, "100", 3, "150", "300", "150", "50", "150"},
        {"two days of 250, deposit 700", TStatus::Concluida, "250", 2, "700", "500", "500", "100", "0"},
        {"three days of 250, deposit 700", TStatus::Concluida, "250", 3, "700", "750", "700", "93.333", "50"},
        {"a daily rate of 0", TStatus::Concluida, "0", 3, "700", "0", "0", "0", "0"},
        {"a daily rate and a deposit of 0", TStatus::Concluida, "0", 3, "0", "0", "0", "0", "0"},
        {"cancelled", TStatus::Cancelada, "100", 3, "500", "0", "9", "9", "0"},
        {"pending", TStatus::Pendente, "100", 3, "500", "300", "0", "0", "300"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TInternacaoDto d;
        DtoVendas::TVendasDto venda;
        TObjLst<DtoAmostrasExames::TAmostrasExamesDto> exames;
        auto *exame = new DtoAmostrasExames::TAmostrasExamesDto;
        exame->Status.SetValue(DtoAmostrasExames::TStatus::Pendente);
        exame->VTotal.SetValue(Currency(45));
        exames.Add(exame);
        auto *cancelado = new DtoAmostrasExames::TAmostrasExamesDto;
        cancelado->Status.SetValue(DtoAmostrasExames::TStatus::Cancelada);
        cancelado->VTotal.SetValue(Currency(1000));
        exames.Add(cancelado);
        d.Status.SetValue(c.status);
        d.DataHora.SetValue(InternacaoTeste_Agora.addDays(-c.dias));
        if (c.status != TStatus::Pendente) {
            d.DhFim.SetValue(InternacaoTeste_Agora);
        }
        d.ValUn.SetValue(InternacaoTeste_Valor(c.valUn));
        d.VCalcao.SetValue(InternacaoTeste_Valor(c.calcao));
        d.VDesconto.SetValue(Currency(9));
        d.PDesconto.SetValue(Currency(9));
        TGravacaoInternacao g(nullptr);
        g.Internacao = &d;
        g.Venda = &venda;
        g.Exames = &exames;
        g.Recalcular(InternacaoTeste_Agora);
        EXPECT_EQ(Currency(c.dias), d.Qtde.Value());
        EXPECT_EQ(InternacaoTeste_Valor(c.subtotal), d.VSubTotal.Value());
        EXPECT_EQ(InternacaoTeste_Valor(c.vDesconto), d.VDesconto.Value());
        EXPECT_EQ(InternacaoTeste_Valor(c.pDesconto), d.PDesconto.Value());
        EXPECT_EQ(InternacaoTeste_Valor(c.total), d.VTotal.Value());
        EXPECT_EQ(InternacaoTeste_Valor(c.total) + Currency(45), venda.VTotal.Value());
        EXPECT_EQ(venda.VTotal.Value(), venda.Subtotal.Value());
    }
}

TEST(InternacaoDtoTest, StatusAndStateNamesByOrdinal)
{
    TInternacaoDto d;
    EXPECT_EQ(QStringLiteral("itens_vendas"), d.GetTableName());
    EXPECT_EQ(TStatus::Todos, d.Status.Value());
    EXPECT_EQ(QStringLiteral("Todos"), d.Estado.AsString());
    d.Estado.SetValue(DtoInternacao::TEstado::Requer_Atencao);
    EXPECT_EQ(QStringLiteral("Requer_Atenção"), d.Estado.AsString());
    d.Estado.SetValue(DtoInternacao::TEstado::Gravissimo);
    EXPECT_EQ(QStringLiteral("Gravíssimo"), d.Estado.AsString());
    d.Status.SetValue(TStatus::Concluida);
    EXPECT_EQ(QStringLiteral("Concluida"), d.Status.AsString());
}

} // namespace Teste_Dto_Internacao
