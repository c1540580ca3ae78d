// The products-sold-per-day window under offscreen, opened from its menu item: today's emitted
// exits that move stock per movement date (an exit emitted today under yesterday's date, a code
// that does not move stock and a cancelled item left out), the days' and the whole total, then
// one seller; and the empty result's warning.
#include "../RelatoriosVendasTeste.h"
#include "reports/ui/UrptVendasnoDiaProdutos.h"

#include <QDateTimeEdit>
#include <QLineEdit>

namespace Teste_UrptVendasnoDiaProdutos {

class RptVendasnoDiaProdutosTest : public RelatoriosTeste::TelaMenu
{
};

TEST_F(RptVendasnoDiaProdutosTest, TodaysExitsPerMovementDate)
{
    auto *rpt = Abrir<TrptVendasnoDiaProdutos>("ProdutosVendidosporDia1");
    ASSERT_NE(rpt, nullptr);
    EXPECT_EQ(rpt->windowTitle(), QStringLiteral("Produtos Vendidos por Dia"));
    const QDate hoje = QDate::currentDate();
    rpt->dpInicio->setDateTime(QDateTime(hoje, QTime(0, 0)));
    rpt->dpFim->setDateTime(QDateTime(hoje, QTime(23, 59, 59)));
    const QString texto = Imprimir(*rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    const QString fmt = QStringLiteral("dd/MM/yyyy");
    EXPECT_EQ(Linha(texto, QStringLiteral("Sub. Total")), QStringLiteral("Produtos Qtde. Val. Venda Sub. Total"));
    // Emitted today, dated yesterday: under yesterday, which comes first.
    const qsizetype ontem = texto.indexOf(QStringLiteral("Dia: ") + hoje.addDays(-1).toString(fmt));
    const qsizetype dia = texto.indexOf(QStringLiteral("Dia: ") + hoje.toString(fmt));
    ASSERT_GE(ontem, 0);
    ASSERT_GT(dia, ontem);
    EXPECT_EQ(Linha(texto.mid(ontem), QStringLiteral("FARINHA")),
              QStringLiteral("0000000000303 - FARINHA 2,000 R$4,000 R$8,00"));
    EXPECT_EQ(Linha(texto.mid(dia), QStringLiteral("RACAO")),
              QStringLiteral("0000000000301 - RACAO 5,000 R$20,000 R$96,00"));
    EXPECT_EQ(Linha(texto.mid(dia), QStringLiteral("FARINHA")),
              QStringLiteral("0000000000303 - FARINHA 1,000 R$4,000 R$4,00"));
    EXPECT_EQ(Linha(texto.mid(dia), QStringLiteral("Total por Dia:")), QStringLiteral("Total por Dia: R$100,00"));
    EXPECT_EQ(Linha(texto, QStringLiteral("Total Geral:")), QStringLiteral("Total Geral: R$108,00"));
    EXPECT_EQ(Linha(texto, QStringLiteral("Vendas no Período")),
              QStringLiteral("Vendas no Período ") + hoje.toString(fmt) + QStringLiteral(" à ") + hoje.toString(fmt) +
                  QStringLiteral(" 23:59:59 Vendedor: TODOS Produto: TODOS"));

    // One seller: the exit without a sale no longer matches.
    escolha = QStringLiteral("51");
    rpt->btnVendedor->click();
    EXPECT_EQ(rpt->edtVendedor->text(), QStringLiteral("[51] VENDEDOR DOIS"));
    const QString dois = Imprimir(*rpt);
    EXPECT_EQ(Linha(dois, QStringLiteral("RACAO")), QStringLiteral("0000000000301 - RACAO 3,000 R$20,000 R$56,00"));
    EXPECT_FALSE(dois.contains(QStringLiteral("FARINHA")));
    EXPECT_EQ(Linha(dois, QStringLiteral("Total Geral:")), QStringLiteral("Total Geral: R$56,00"));

    escolha = QStringLiteral("303");
    rpt->btnProduto->click();
    EXPECT_EQ(rpt->edtProduto->text(), QStringLiteral("[303] FARINHA"));
    EXPECT_TRUE(Imprimir(*rpt).isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
}

} // namespace Teste_UrptVendasnoDiaProdutos
