// The customer card under offscreen, opened from its menu item: "Selecione um Cliente" without a
// customer; the customer block alone without "Detalhamento" (the statements of purchases and
// receivables not run); with it the purchases item by item (the cancelled item and the movement
// still being built left out, "Total Geral" less the item discounts) and the receivables of the
// period open and received (a long history cut, the amount received counted, a cancelled one
// left out); a customer without a known city gives nothing to show.
#include "../RelatoriosVendasTeste.h"
#include "reports/ui/UrptFichaCliente.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

namespace Teste_UrptFichaCliente {

class RptFichaClienteTest : public RelatoriosTeste::TelaMenu
{
protected:
    static void SetUpTestSuite()
    {
        TelaMenu::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        Segunda(QStringLiteral("UPDATE pessoas SET limiteCredito = 1500, email = 'a@cliente.test', cep = '01000-000', "
                               "nomeFantasia = 'FANTASIA A', obs = 'BOM PAGADOR' WHERE idPessoa = 70"));
        Segunda(QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente, codCidade) VALUES "
                               "(73, 'SEM CIDADE', 'S', NULL)"));
        Segunda(QStringLiteral("UPDATE itens SET valDesconto = 1.5 WHERE idMovimentacao = 20 AND idItem = 1"));
        Segunda(QStringLiteral(
                    "INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idPessoa, parcela, qtdeParcelas, "
                    "dtVencimento, valor, dtBaixa, valBaixa, historico, codTipoPg, idCaixa, codContasCaixa) VALUES "
                    "(700, 'MOV', 'C', 'A', 20, 70, 1, 1, CURDATE(), 25, NULL, NULL, '") +
                QString(90, QLatin1Char('H')) +
                QStringLiteral(
                    "', '01', 0, NULL), "
                    "(701, 'MOV', 'C', 'P', 20, 70, 1, 1, CURDATE(), 30, CURDATE(), 31.5, 'PAGA', '01', 0, NULL), "
                    "(702, 'MOV', 'C', 'C', 20, 70, 1, 1, CURDATE(), 99, NULL, NULL, 'CANCELADA', '01', 0, NULL), "
                    "(703, 'MOV', 'C', 'A', 20, 70, 1, 1, '2001-01-01', 77, NULL, NULL, 'ANTIGA', '01', 0, NULL)"));
    }
};

TEST_F(RptFichaClienteTest, TheCardWithAndWithoutTheDetails)
{
    auto *rpt = Abrir<TrptFichaCliente>("FichadoCliente1");
    ASSERT_NE(rpt, nullptr);
    EXPECT_EQ(rpt->windowTitle(), QStringLiteral("Ficha do Cliente"));
    EXPECT_TRUE(Imprimir(*rpt).isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione um Cliente"));

    escolha = QStringLiteral("70");
    rpt->BitBtn1->click();
    EXPECT_EQ(rpt->edtPessoas->text(), QStringLiteral("CLIENTE A"));
    EXPECT_EQ(rpt->IdCliente, 70);
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString simples = Imprimir(*rpt);
    ASSERT_FALSE(simples.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(rpt->ExtratosLidos, 0);
    EXPECT_EQ(Linha(simples, QStringLiteral("Razão Social:")),
              QStringLiteral("Razão Social: CLIENTE A Fantasia: FANTASIA A"));
    EXPECT_EQ(Linha(simples, QStringLiteral("Cidade:")), QStringLiteral("Cidade: CIDADE UM - SP Cep: 01000-000"));
    EXPECT_EQ(Linha(simples, QStringLiteral("Última Compra:")),
              QStringLiteral("Última Compra: ") + hoje + QStringLiteral(" Lim. Crédito: 1.500,00"));
    EXPECT_FALSE(simples.contains(QStringLiteral("COMPRAS")));
    EXPECT_FALSE(simples.contains(QStringLiteral("CONTAS A RECEBER")));

    rpt->cbDetalhamento->setChecked(true);
    const QString texto = Imprimir(*rpt);
    ASSERT_FALSE(texto.isEmpty());
    EXPECT_EQ(rpt->ExtratosLidos, 1);
    EXPECT_TRUE(Linha(texto, QStringLiteral("COMPRAS")).contains(QStringLiteral("Periodo de:")));
    EXPECT_EQ(Linha(texto, QStringLiteral("RACAO")),
              QStringLiteral("0000000020 ") + hoje + QStringLiteral(" RACAO 2,000 20,000 40,00"));
    EXPECT_EQ(Linha(texto, QStringLiteral("FARINHA")),
              QStringLiteral("0000000020 ") + hoje + QStringLiteral(" FARINHA 1,000 4,000 4,00"));
    // The cancelled item (20/3) and the movement being built (22) are not purchases.
    EXPECT_EQ(texto.count(QStringLiteral("0000000020 ")), 2);
    EXPECT_FALSE(texto.contains(QStringLiteral("0000000022 ")));
    EXPECT_EQ(Linha(texto, QStringLiteral("Total:")), QStringLiteral("Total: R$ 44,00"));
    EXPECT_EQ(Linha(texto, QStringLiteral("Desconto:")), QStringLiteral("Desconto: R$ 1,50"));
    EXPECT_EQ(Linha(texto, QStringLiteral("Total Geral:")), QStringLiteral("Total Geral: R$ 42,50"));
    EXPECT_EQ(Linha(texto, QStringLiteral("0000000700")), QStringLiteral("0000000700 ") +
                                                              QString(84, QLatin1Char('H')) + QLatin1Char(' ') + hoje +
                                                              QStringLiteral(" 25,000"));
    EXPECT_EQ(Linha(texto, QStringLiteral("0000000701")),
              QStringLiteral("0000000701 PAGA ") + hoje + QLatin1Char(' ') + hoje + QStringLiteral(" 31,500"));
    EXPECT_FALSE(texto.contains(QStringLiteral("0000000702")));
    EXPECT_FALSE(texto.contains(QStringLiteral("0000000703")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Valor: R$ 25,00")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Valor: R$ 31,50")));
    EXPECT_LT(texto.indexOf(QStringLiteral("CONTAS A RECEBER")), texto.indexOf(QStringLiteral("0000000700")));
    EXPECT_LT(texto.indexOf(QStringLiteral("CONTAS RECEBIDAS")), texto.indexOf(QStringLiteral("0000000701")));

    // A customer without a known city.
    escolha = QStringLiteral("73");
    rpt->BitBtn1->click();
    EXPECT_TRUE(Imprimir(*rpt).isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));

    rpt->btnLimpar->click();
    EXPECT_EQ(rpt->IdCliente, 0);
    EXPECT_TRUE(rpt->edtPessoas->text().isEmpty());
}

} // namespace Teste_UrptFichaCliente
