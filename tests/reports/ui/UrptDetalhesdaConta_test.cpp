// The account-details window under offscreen, opened from its menu item: the sale items behind
// the account folded into the one paid today, per product with the counts and subtotals (a
// discrimination line without an account id and a paid account outside the period give
// nothing), the filter line's quoted bounds; the defaults again when the window is shown; and
// the empty result's warning.
#include "../RelatoriosVendasTeste.h"
#include "reports/ui/UrptDetalhesdaConta.h"

#include <QDateTimeEdit>

namespace Teste_UrptDetalhesdaConta {

class RptDetalhesdaContaTest : public RelatoriosTeste::TelaMenu
{
};

TEST_F(RptDetalhesdaContaTest, TheItemsBehindTheFoldedAccountsPerProduct)
{
    auto *rpt = Abrir<TrptDetalhesdaConta>("DetalhesdaConta1");
    ASSERT_NE(rpt, nullptr);
    EXPECT_EQ(rpt->windowTitle(), QStringLiteral("Detalhes da Conta"));
    const QDate hoje = QDate::currentDate();
    rpt->dpInicio->setDateTime(QDateTime(hoje, QTime(0, 0)));
    rpt->dpFim->setDateTime(QDateTime(hoje, QTime(23, 59, 59)));
    const QString texto = Imprimir(*rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    const QString dia = hoje.toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(Linha(texto, QStringLiteral("Dt. Venc.")), QStringLiteral("Conta Cliente Dt. Venc. Dt. Baixa Valor"));
    EXPECT_EQ(texto.simplified().count(QStringLiteral("510 CLIENTE A ") + dia + QLatin1Char(' ') + dia), 3);
    EXPECT_TRUE(texto.simplified().contains(QStringLiteral("RACAO 510 CLIENTE A ") + dia + QLatin1Char(' ') + dia +
                                            QStringLiteral(" R$40,00")));
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Qtde.\\s+2\\b"))));
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Sub. Total:\\s+R\\$60,00"))));
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Sub. Total:\\s+R\\$4,00"))));
    EXPECT_EQ(Linha(texto, QStringLiteral("TOTAL:")), QStringLiteral("TOTAL: R$64,00"));
    EXPECT_LT(texto.indexOf(QStringLiteral("RACAO")), texto.indexOf(QStringLiteral("FARINHA")));
    EXPECT_FALSE(texto.contains(QStringLiteral("CLIENTE B")));
    EXPECT_EQ(Linha(texto, QStringLiteral("Detalhes das Contas")),
              QStringLiteral("Detalhes das Contas do período de '") + hoje.toString(QStringLiteral("yyyy-MM-dd")) +
                  QStringLiteral(" 00:00:00' a '") + hoje.toString(QStringLiteral("yyyy-MM-dd")) +
                  QStringLiteral(" 23:59:59'"));

    // Shown again: the month's defaults.
    rpt->hide();
    rpt->show();
    EXPECT_EQ(rpt->dpFim->dateTime(),
              QDateTime(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), QTime(23, 59, 59, 999)));

    rpt->dpInicio->setDateTime(QDateTime(hoje.addDays(1), QTime(0, 0)));
    rpt->dpFim->setDateTime(QDateTime(hoje.addDays(2), QTime(0, 0)));
    EXPECT_TRUE(Imprimir(*rpt).isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
}

} // namespace Teste_UrptDetalhesdaConta
