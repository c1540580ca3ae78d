// The sales-by-product window under offscreen, opened from its menu item: the finished sales
// with an emitted movement per product and sale (the sale whose movement is being built never
// listed), grouped by product with the headings and each group's quantity and total, then one
// classification; and the empty result's warning.
#include "../RelatoriosVendasTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "reports/ui/UrptProdutosVenda.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>

namespace Teste_UrptProdutosVenda {

class RptProdutosVendaTest : public RelatoriosTeste::TelaMenu
{
};

TEST_F(RptProdutosVendaTest, TheSalesPerProductWithTheirGroups)
{
    auto *rpt = Abrir<TrptProdutosVenda>("VendasporProduto1");
    ASSERT_NE(rpt, nullptr);
    EXPECT_EQ(rpt->windowTitle(), QStringLiteral("Relatórios de Vendas por Produto"));
    const QDate fimDoMes(QDate::currentDate().year(), QDate::currentDate().month(), QDate::currentDate().daysInMonth());
    EXPECT_EQ(rpt->dpFim->date(), fimDoMes);
    rpt->chkProdutos->setChecked(true);
    const QString texto = Imprimir(*rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(Linha(texto, QStringLiteral("Faturada")), QStringLiteral("Data Venda Cliente Quant. Faturada NF: Valor"));
    EXPECT_EQ(Linha(texto, QStringLiteral("CLIENTE A")),
              hoje + QStringLiteral(" 900 70 - CLIENTE A 2,000 Sim 123 R$40,000"));
    EXPECT_EQ(Linha(texto, QStringLiteral("CLIENTE B")),
              hoje + QStringLiteral(" 901 71 - CLIENTE B 3,000 Não 124 R$60,000"));
    EXPECT_FALSE(texto.contains(QStringLiteral(" 902 ")));
    EXPECT_TRUE(texto.contains(QStringLiteral("301 - RACAO")));
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Quantidade:\\s+5,000"))));
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Total:\\s+R\\$100,000"))));
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Total:\\s+R\\$4,000"))));
    EXPECT_EQ(Linha(texto, QStringLiteral("TOTAL GERAL:")), QStringLiteral("TOTAL GERAL: R$104,00"));
    EXPECT_LT(texto.indexOf(QStringLiteral("301 - RACAO")), texto.indexOf(QStringLiteral("303 - FARINHA")));
    // (the font joins "fi" into one glyph)
    EXPECT_TRUE(Linha(texto, QStringLiteral("Periodo de:"))
                    .startsWith(QStringLiteral("Periodo de:") +
                                rpt->dpInicio->date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
                                fimDoMes.toString(QStringLiteral("dd/MM/yyyy")) +
                                QStringLiteral("; Produto: TODOS; Classi")));
    EXPECT_TRUE(Linha(texto, QStringLiteral("Periodo de:")).endsWith(QStringLiteral("ção: - Todos")));

    // One classification, no product groups: no headings.
    rpt->chkProdutos->setChecked(false);
    rpt->cbClassificacao->SetIndexByCode(2, 0);
    const QString prata = Imprimir(*rpt);
    EXPECT_TRUE(prata.contains(QStringLiteral("CLIENTE B")));
    EXPECT_FALSE(prata.contains(QStringLiteral("CLIENTE A")));
    EXPECT_FALSE(prata.contains(QStringLiteral("Faturada")));
    EXPECT_EQ(Linha(prata, QStringLiteral("TOTAL GERAL:")), QStringLiteral("TOTAL GERAL: R$60,00"));

    // An end date the user picks ends at its midnight: today's sales fall outside.
    rpt->cbClassificacao->SetItemIndex(0);
    rpt->dpFim->setDate(QDate::currentDate().addDays(1));
    rpt->dpFim->setDate(QDate::currentDate());
    EXPECT_TRUE(Imprimir(*rpt).isEmpty());
    rpt->dpFim->setDate(fimDoMes);
    rpt->cbClassificacao->SetIndexByCode(2, 0);

    // A product chosen in the search dialog that the customer did not buy.
    escolha = QStringLiteral("303");
    rpt->btnProduto->click();
    EXPECT_EQ(rpt->edtProduto->text(), QStringLiteral("303 - FARINHA"));
    EXPECT_TRUE(Imprimir(*rpt).isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
}

} // namespace Teste_UrptProdutosVenda
