// The gain-per-sale window under offscreen: opened from its menu item through the table of
// screens for the month (the worked sale of two units, its shares and totals, the open status by
// default, every status with the referral sale), and for one sale through the sales screens' hook,
// read back from the PDF with pdftotext.
#include "../RelatoriosVendasTeste.h"
#include "reports/ui/UrptGanhoPorVenda.h"
#include "sales/ui/UGanhoPorVenda.h"

#include <QRadioButton>

namespace Teste_UrptGanhoPorVenda {

class RptGanhoPorVendaTest : public RelatoriosTeste::TelaMenu
{
protected:
    static void SetUpTestSuite()
    {
        // Its own sales, not the family's.
        Tela::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("UPDATE produtos SET pImpVenda = 10 WHERE idProduto IN (301, 303)"));
        Segunda(
            QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tpVendedor) VALUES (50, 'VENDEDOR UM', 'S'), "
                           "(51, 'VENDEDOR DOIS', 'S')"));
        Segunda(QStringLiteral(
            "INSERT INTO vendas (idVenda, status, dtVenda, hrVenda, vTotal, comissao, idVendedor) VALUES "
            "(700, 'A', CURDATE(), '10:00:00', 19, 0.95, 50), (701, 'F', CURDATE(), '11:00:00', 10, 0, 51), "
            "(702, 'A', CURDATE(), '12:00:00', 0, 0, 50)"));
        Segunda(QStringLiteral(
            "INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, qtde, valUn, vAcrescimo, vDesconto, "
            "vAquisicao, vTotal, vComissao3, cancelado) VALUES "
            "(700, 1, 301, 'RACAO', 2, 10, 1, 2, 6, 19, 0, 'N'), (700, 2, 301, 'RACAO', 5, 10, 0, 0, 6, 50, 0, 'S'), "
            "(701, 1, 303, 'FARINHA', 2, 5, 0, 0, 2, 10, 1, 'N'), "
            "(702, 1, 303, 'FARINHA', 1, 0, 0, 0, 2, 0, 0, 'N')"));
    }

    void TearDown() override
    {
        CriarGanhoPorVenda = nullptr;
        TelaMenu::TearDown();
    }
};

TEST_F(RptGanhoPorVendaTest, TheMonthFromTheMenuWithEveryShareAndTheTotals)
{
    menu->Executar(QStringLiteral("GanhoporVenda1"));
    auto *rpt = MDI.FormCriado<TrptGanhoPorVenda>();
    ASSERT_NE(rpt, nullptr);
    EXPECT_EQ(rpt->windowTitle(), QStringLiteral("Ganho por Venda"));
    EXPECT_TRUE(rpt->rbAberto->isChecked());
    const QString texto = Imprimir(*rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(Linha(texto, QStringLiteral("Periodo de")),
              QStringLiteral("Periodo de ") +
                  QDate(hoje.year(), hoje.month(), 1).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
                  QDate(hoje.year(), hoje.month(), hoje.daysInMonth()).toString(QStringLiteral("dd/MM/yyyy")) +
                  QStringLiteral(" 23:59:59 Vendedor:"));
    EXPECT_EQ(Linha(texto, QStringLiteral("0000000700")),
              hoje.toString(QStringLiteral("dd/MM/yyyy")) +
                  QStringLiteral(" 0000000700 VENDEDOR UM 0000000301 - RACAO 20,000$ 5,00% 10,00% 19,000$ 63,16% "
                                 "10,00% 5,00% 21,84%"));
    EXPECT_EQ(Linha(texto, QStringLiteral("1,00$")), QStringLiteral("1,00$ 2,00$ 12,00$ 1,90$ 0,95$ 4,15$"));
    EXPECT_EQ(Linha(texto, QStringLiteral("TOTAL:")),
              QStringLiteral("TOTAL: 20,00 1,00 2,00 19,00 12,00 1,90 0,95 4,15"));
    EXPECT_FALSE(texto.contains(QStringLiteral("0000000701")));
    EXPECT_FALSE(texto.contains(QStringLiteral("0000000702")));

    // Every status: the referral sale too; the totals start again at zero.
    rpt->rbTodos->setChecked(true);
    const QString todos = Imprimir(*rpt);
    EXPECT_EQ(Linha(todos, QStringLiteral("0000000701")),
              hoje.toString(QStringLiteral("dd/MM/yyyy")) +
                  QStringLiteral(" 0000000701 VENDEDOR DOIS 0000000303 - FARINHA 10,000$ 0,00% 0,00% 8,000$ 50,00% "
                                 "10,00% 0,00% 40,00%"));
    EXPECT_EQ(Linha(todos, QStringLiteral("4,00$")), QStringLiteral("0,00$ 0,00$ 4,00$ 0,80$ 0,00$ 3,20$"));
    EXPECT_EQ(Linha(todos, QStringLiteral("TOTAL:")),
              QStringLiteral("TOTAL: 30,00 1,00 2,00 27,00 16,00 2,70 0,95 7,35"));
}

TEST_F(RptGanhoPorVendaTest, OneSaleThroughTheSalesScreensHook)
{
    ASSERT_TRUE(CriarGanhoPorVenda);
    pdf.clear();
    ImprimirGanhoPorVenda(janela.get(), 702, QStringLiteral("Vendas"));
    ASSERT_FALSE(pdf.isEmpty()) << presenter->lastText().toStdString();
    const QString texto = Texto(pdf);
    EXPECT_EQ(Linha(texto, QStringLiteral("Venda: ")), QStringLiteral("Venda: 0000000702"));
    // A sale of total zero is listed for itself, its item of value zero without a division.
    EXPECT_TRUE(
        Linha(texto, QStringLiteral("0000000702 "))
            .endsWith(QStringLiteral("0000000303 - FARINHA 0,000$ 0,00% 0,00% 0,000$ 0,00% 10,00% 0,00% 0,00%")))
        << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("inf")));
}

} // namespace Teste_UrptGanhoPorVenda
