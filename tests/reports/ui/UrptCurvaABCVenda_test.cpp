// The ABC curve of sales under offscreen, opened from its menu item: the products of the
// finished sales of the month ranked by value (the cancelled item left out), their costs,
// shares and classes computed here from the fixture's items and read back from the PDF; one
// seller chosen in the search dialog holding the whole total (class A); the class colours; and
// the warning of a period without sales.
#include "../RelatoriosVendasTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "reports/ui/UrptCurvaABCVenda.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

namespace Teste_UrptCurvaABCVenda {

class RptCurvaABCVendaTest : public RelatoriosTeste::TelaMenu
{
protected:
    static void SetUpTestSuite()
    {
        TelaMenu::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("UPDATE itens_vendas SET vAquisicao = 12 WHERE idProduto = 301"));
    }
    // Two decimals with a decimal comma, from ten-thousandths.
    static QString Dois(qint64 dezMilesimos) { return Currency::fromRaw(dezMilesimos).toBrazilian(2, true); }
};

TEST_F(RptCurvaABCVendaTest, TheRankingWithSharesAndClasses)
{
    auto *rpt = Abrir<TrptCurvaABCVenda>("CurvaABCdaVenda1");
    ASSERT_NE(rpt, nullptr);
    EXPECT_EQ(rpt->windowTitle(), QStringLiteral("Curva ABC da Venda"));
    EXPECT_EQ(rpt->edtPessoas->text(), QStringLiteral("TODOS"));
    EXPECT_EQ(rpt->cbGrupoProduto->currentText(), QStringLiteral("- Todos"));
    const QString texto = Imprimir(*rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();

    // RACAO: 2 + 3 + 9 sold (the cancelled unit of sale 900 does not count) at 20,00 and cost 12,00;
    // FARINHA: 1 at 4,00 without cost.
    const qint64 racao = (40 + 60 + 180) * 10000;
    const qint64 farinha = 4 * 10000;
    const qint64 total = racao + farinha;
    const qint64 pRacao = (racao * 100 * 10000 + total / 2) / total; // ten-thousandths of a percent
    const qint64 pFarinha = (farinha * 100 * 10000 + total / 2) / total;
    EXPECT_EQ(Linha(texto, QStringLiteral("% Acumulado")),
              QStringLiteral("Produto UN Qtde Valor Custo Lucro % % Acumulado"));
    EXPECT_EQ(Linha(texto, QStringLiteral("RACAO")), QStringLiteral("301 RACAO KG 14,00 280,00 168,00 112,00 ") +
                                                         Dois(pRacao) + QLatin1Char(' ') + Dois(pRacao));
    EXPECT_EQ(Linha(texto, QStringLiteral("FARINHA")), QStringLiteral("303 FARINHA KG 1,00 4,00 0,00 4,00 ") +
                                                           Dois(pFarinha) + QLatin1Char(' ') + Dois(pRacao + pFarinha));
    EXPECT_EQ(Linha(texto, QStringLiteral("Qtde Itens")), QStringLiteral("Qtde Itens 2 15,00 284,00 168,00 116,00"));
    EXPECT_LT(texto.indexOf(QStringLiteral("RACAO")), texto.indexOf(QStringLiteral("FARINHA")));
    EXPECT_TRUE(Linha(texto, QStringLiteral("Periodo de:")).startsWith(QStringLiteral("Periodo de:")));
    ASSERT_EQ(rpt->fdmMestre.size(), 2);
    EXPECT_EQ(rpt->fdmMestre[0].pSimples, Currency::fromRaw(pRacao));
    // 98,59 % already passes 95: class C, as the second.
    EXPECT_EQ(rpt->fdmMestre[0].tipo, 2);
    EXPECT_EQ(rpt->fdmMestre[1].tipo, 2);

    // Seller 51 sold only sale 901: one product with the whole total, class A.
    escolha = QStringLiteral("51");
    rpt->btnVendedor->click();
    EXPECT_EQ(rpt->edtPessoas->text(), QStringLiteral("[51] VENDEDOR DOIS"));
    const QString um = Imprimir(*rpt);
    EXPECT_EQ(Linha(um, QStringLiteral("RACAO")), QStringLiteral("301 RACAO KG 3,00 60,00 36,00 24,00 100,00 100,00"));
    EXPECT_FALSE(um.contains(QStringLiteral("FARINHA")));
    EXPECT_TRUE(um.contains(QStringLiteral("Vendedor: [51] VENDEDOR DOIS")));
    ASSERT_EQ(rpt->fdmMestre.size(), 1);
    EXPECT_EQ(rpt->fdmMestre[0].tipo, 0);

    EXPECT_EQ(TrptCurvaABCVenda::CorDaClasse(0), QColor(0x80, 0xFF, 0x80));
    EXPECT_EQ(TrptCurvaABCVenda::CorDaClasse(1), QColor(0xFF, 0xFF, 0x80));
    EXPECT_EQ(TrptCurvaABCVenda::CorDaClasse(2), QColor(0xFF, 0x80, 0x80));

    // A month without sales.
    rpt->dpInicio->setDateTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
    rpt->dpFim->setDateTime(QDateTime(QDate(2001, 1, 31), QTime(23, 59, 59)));
    EXPECT_TRUE(Imprimir(*rpt).isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
}

} // namespace Teste_UrptCurvaABCVenda
