// The clinic's sale item in memory: its 47 values in column order with their sizes and decimals,
// the item status names, the daily-rate count, and the sales engine's item of the same class name
// living beside it in one program.
#include "fiscal/uDtoItensVenda.h"
#include "petshop/Dto.ItensVendas.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <type_traits>

namespace Teste_Dto_ItensVendas {

using DtoItensVendas::TItemVendaDto;
using DtoItensVendas::TStatus;

static_assert(!std::is_same_v<DtoItensVendas::TItemVendaDto, uDtoItensVenda::TItemVendaDto>);

TEST(ItemVendaDto, FortySevenValuesInColumnOrder)
{
    const TItemVendaDto d;
    EXPECT_EQ(QStringLiteral("itens_vendas"), d.GetTableName());
    ASSERT_EQ(47, d.Properties().size());
    struct Case
    {
        int pos;
        const char *coluna;
        TKeyField chave;
        int tamanho; // a text's limit; -1 for the other kinds
        int decimais;
    };
    const Case cases[] = {
        {0, "idVendaItem", TKeyField::AutoInc, -1, 0},
        {7, "nome", TKeyField::Normal, 50, 0},
        {10, "qtde", TKeyField::Normal, -1, 3},
        {13, "pesoLiquido", TKeyField::Normal, -1, 4},
        {24, "pICMS", TKeyField::Normal, -1, 2},
        {27, "vendedor", TKeyField::ForeignField, 60, 0},
        {33, "status", TKeyField::Normal, -1, 0},
        {36, "tipoProd", TKeyField::ForeignField, -1, 0},
        {38, "pet", TKeyField::ForeignField, 50, 0},
        {39, "agenda", TKeyField::ForeignField, -1, 0},
        {40, "entrega", TKeyField::ForeignField, -1, 0},
        {42, "codTipoPg", TKeyField::ForeignField, 0, 0},
        {43, "vCalcao", TKeyField::ForeignField, -1, 2},
        {45, "analisador", TKeyField::ForeignField, 60, 0},
        {46, "pComissaoAnalisador", TKeyField::Normal, -1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.coluna);
        const TBaseField *f = d.Properties().at(c.pos).Field;
        EXPECT_EQ(QString::fromLatin1(c.coluna), f->FieldName());
        EXPECT_EQ(c.chave, f->KeyField());
        if (c.tamanho >= 0) {
            EXPECT_EQ(c.tamanho, f->MaxSize());
        }
        EXPECT_EQ(c.decimais, f->QtdeDecimals());
    }
    EXPECT_TRUE(d.Status.IsNull());
    EXPECT_EQ(TStatus::Todos, d.Status.Value());
    EXPECT_EQ(QStringLiteral("Funcionário"), d.Vendedor.DisplayField());
    EXPECT_EQ((QStringList{QStringLiteral("Todos"), QStringLiteral("Pendente"), QStringLiteral("Concluida"),
                           QStringLiteral("Cancelada")}),
              DtoItensVendas::TStatusNomes());
}

TEST(ItemVendaDto, CalcularCountsWholeDaysOfTheStay)
{
    const QDateTime agora = QDateTime::currentDateTime();
    const QDateTime entrada(QDate(2024, 3, 10), QTime(14, 0));
    struct Case
    {
        const char *nome;
        TStatus status;
        QDateTime dataHora;
        QDateTime dhFim; // invalid: no check-out
        const char *valUn;
        int qtde;
        const char *total;
    };
    const Case cases[] = {
        {"pendente 30 h", TStatus::Pendente, agora.addSecs(-30 * 3600), QDateTime(), "50", 1, "50"},
        {"pendente 49 h", TStatus::Pendente, agora.addSecs(-49 * 3600), QDateTime(), "50", 2, "100"},
        {"pendente 2 h", TStatus::Pendente, agora.addSecs(-2 * 3600), QDateTime(), "50", 1, "50"},
        // A pending stay runs to now even when a check-out is already set.
        {"pendente com fim", TStatus::Pendente, agora.addSecs(-49 * 3600), agora.addDays(30), "10", 2, "20"},
        {"concluida 13/03 13:59", TStatus::Concluida, entrada, QDateTime(QDate(2024, 3, 13), QTime(13, 59)), "80", 2,
         "160"},
        {"concluida 13/03 14:00", TStatus::Concluida, entrada, QDateTime(QDate(2024, 3, 13), QTime(14, 0)), "80", 3,
         "240"},
        {"fim antes da entrada", TStatus::Concluida, entrada, QDateTime(QDate(2024, 3, 8), QTime(14, 0)), "80", 2,
         "160"},
        {"tres diarias exatas", TStatus::Concluida, entrada, entrada.addDays(3), "33.333", 3, "99.999"},
        // Closed without a check-out time: counted up to now, not from the zero date.
        {"concluida sem fim", TStatus::Concluida, agora.addSecs(-49 * 3600), QDateTime(), "50", 2, "100"},
        {"cancelada sem fim", TStatus::Cancelada, agora.addSecs(-2 * 3600), QDateTime(), "50", 1, "50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TItemVendaDto d;
        d.Status.SetValue(c.status);
        d.DataHora.SetValue(c.dataHora);
        if (c.dhFim.isValid()) {
            d.DhFim.SetValue(c.dhFim);
        }
        d.ValUn.SetValue(Currency::fromSql(QString::fromLatin1(c.valUn)));
        d.PDesconto.SetValue(Currency(10));
        d.VDesconto.SetValue(Currency::fromSql(QStringLiteral("5.5")));
        d.Calcular();
        EXPECT_EQ(Currency(c.qtde), d.Qtde.Value());
        EXPECT_EQ(Currency::fromSql(QString::fromLatin1(c.total)), d.VSubTotal.Value());
        EXPECT_EQ(d.VSubTotal.Value(), d.VTotal.Value());
        EXPECT_EQ(Currency(10), d.PDesconto.Value());
        EXPECT_EQ(Currency::fromSql(QStringLiteral("5.5")), d.VDesconto.Value());
        EXPECT_TRUE(d.VAcrescimo.IsNull());
    }
}

} // namespace Teste_Dto_ItensVendas
