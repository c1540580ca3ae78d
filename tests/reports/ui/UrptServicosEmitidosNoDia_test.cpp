// The services-per-day window under offscreen, opened from its menu item: today's live items of
// the service documents not cancelled, the day's and the whole total, then one seller (the
// document without a sale left out); and the empty result's warning.
#include "../RelatoriosVendasTeste.h"
#include "reports/ui/UrptServicosEmitidosNoDia.h"

#include <QDateTimeEdit>
#include <QLineEdit>

namespace Teste_UrptServicosEmitidosNoDia {

class RptServicosEmitidosNoDiaTest : public RelatoriosTeste::TelaMenu
{
};

TEST_F(RptServicosEmitidosNoDiaTest, TodaysServicesAndOneSeller)
{
    auto *rpt = Abrir<TrptServicosEmitidosNoDia>("Servicosemitidosnodia1");
    ASSERT_NE(rpt, nullptr);
    EXPECT_EQ(rpt->windowTitle(), QStringLiteral("Serviços prestados no dia"));
    const QDate hoje = QDate::currentDate();
    const QString fmt = QStringLiteral("dd/MM/yyyy");
    rpt->dpInicio->setDate(hoje);
    rpt->dpFim->setDate(hoje);
    const QString texto = Imprimir(*rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Servicos emitidos no dia")));
    EXPECT_EQ(Linha(texto, QStringLiteral("Dia: ")), QStringLiteral("Dia: ") + hoje.toString(fmt));
    EXPECT_EQ(Linha(texto, QStringLiteral("BANHO")), QStringLiteral("0000000000307 - BANHO 3,000 R$50,00 R$140,00"));
    EXPECT_EQ(Linha(texto, QStringLiteral("Total por Dia:")), QStringLiteral("Total por Dia: R$140,00"));
    EXPECT_EQ(Linha(texto, QStringLiteral("Total Geral:")), QStringLiteral("Total Geral: R$140,00"));
    EXPECT_EQ(Linha(texto, QStringLiteral("Vendas no Período")),
              QStringLiteral("Vendas no Período ") + hoje.toString(fmt) + QStringLiteral(" à ") + hoje.toString(fmt) +
                  QStringLiteral(" Vendedor: Todos Serviço: Todos"));

    escolha = QStringLiteral("50");
    rpt->btnVendedor->click();
    const QString um = Imprimir(*rpt);
    EXPECT_EQ(Linha(um, QStringLiteral("BANHO")), QStringLiteral("0000000000307 - BANHO 1,000 R$50,00 R$50,00"));

    // The services dialog lists only products of a service group.
    escolha = QStringLiteral("301");
    rpt->btnServico->click();
    EXPECT_EQ(rpt->edtServico->text(), QStringLiteral("Todos"));
    escolha = QStringLiteral("307");
    rpt->btnServico->click();
    EXPECT_EQ(rpt->edtServico->text(), QStringLiteral("[307] BANHO"));

    rpt->dpInicio->setDate(hoje.addDays(1));
    rpt->dpFim->setDate(hoje.addDays(1));
    EXPECT_TRUE(Imprimir(*rpt).isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
}

} // namespace Teste_UrptServicosEmitidosNoDia
