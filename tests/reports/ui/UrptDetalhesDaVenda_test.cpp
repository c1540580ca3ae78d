// The sale-details window under offscreen, opened from its menu item: the movement chosen in the
// search dialog printed as one document (its header, its items with the cancelled one left out of
// the count and the total, its receivables as a padded block), read back from the PDF; the
// messages without a chosen movement; and the instalment line's padding.
#include "../RelatoriosVendasTeste.h"
#include "reports/URelatoriosVendas.h"
#include "reports/ui/UrptDetalhesDaVenda.h"

#include <QLineEdit>

namespace Teste_UrptDetalhesDaVenda {

class RptDetalhesDaVendaTest : public RelatoriosTeste::TelaMenu
{
protected:
    void TearDown() override
    {
        ImprimirCarneDaVenda = nullptr;
        TelaMenu::TearDown();
    }
};

TEST_F(RptDetalhesDaVendaTest, TheChosenMovementWithItsItemsAndReceivables)
{
    auto *rpt = Abrir<TrptDetalhesDaVenda>("DetalhesdaVenda1");
    ASSERT_NE(rpt, nullptr);
    EXPECT_EQ(rpt->windowTitle(), QStringLiteral("Detalhes da Venda"));
    EXPECT_EQ(rpt->BtnPrint->text(), QStringLiteral("Detalhes"));

    // Nothing chosen: neither the details nor the booklet.
    EXPECT_TRUE(Imprimir(*rpt).isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione uma venda"));
    rpt->btnCarne->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione uma Venda."));

    escolha = QStringLiteral("20");
    rpt->btnVenda->click();
    EXPECT_EQ(rpt->edtVenda->text(), QStringLiteral("20"));
    const QString texto = Imprimir(*rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(Linha(texto, QStringLiteral("Número:")), QStringLiteral("Número: 20 Data: ") + hoje);
    EXPECT_EQ(Linha(texto, QStringLiteral("Cliente:")),
              QStringLiteral("Cliente: 70 - CLIENTE A Cidade: CIDADE UM - SP"));
    EXPECT_EQ(Linha(texto, QStringLiteral("Bairro:")), QStringLiteral("Bairro: CENTRO Endereço: RUA A, 10"));
    EXPECT_EQ(Linha(texto, QStringLiteral("CPF / CNPJ:")), QStringLiteral("CPF / CNPJ: 123.456.789-00 Fone: 1111"));
    EXPECT_EQ(Linha(texto, QStringLiteral("Funcionário:")), QStringLiteral("Funcionário: MARIA"));
    EXPECT_EQ(Linha(texto, QStringLiteral("Produto ")), QStringLiteral("Produto Quantidade Val. Un SubTotal"));
    EXPECT_EQ(Linha(texto, QStringLiteral("FARINHA")), QStringLiteral("303 - FARINHA 1,000 4,000 4,00"));
    // The cancelled item still prints (struck through) but is neither counted nor summed.
    EXPECT_EQ(texto.count(QStringLiteral("301 - RACAO")), 2);
    EXPECT_EQ(Linha(texto, QStringLiteral("Qtde. Itens:")), QStringLiteral("Qtde. Itens: 2 TOTAL: 44,00"));
    EXPECT_EQ(Linha(texto, QStringLiteral("000000000500")), QStringLiteral("000000000500 01/02 22,00 ") + hoje +
                                                                QLatin1Char(' ') + hoje + QStringLiteral(" DINHEIRO"));
    EXPECT_EQ(Linha(texto, QStringLiteral("000000000501")),
              QStringLiteral("000000000501 02/02 22,00 ") +
                  QDate::currentDate().addDays(30).toString(QStringLiteral("dd/MM/yyyy")) +
                  QStringLiteral(" DINHEIRO"));
    EXPECT_EQ(rpt->QtdeItens, 2);
    // Three item rows: the next print starts on the other shade.
    EXPECT_TRUE(rpt->gZebrado);

    // "Carnê": the booklet of the movement's sale.
    qint64 carne = 0;
    ImprimirCarneDaVenda = [&carne](QWidget *, qint64 idVenda) { carne = idVenda; };
    rpt->btnCarne->click();
    EXPECT_EQ(carne, 900);

    // The movement still being built is not a sale to detail.
    rpt->idMovimentacao = 22;
    rpt->edtVenda->setText(QStringLiteral("22"));
    EXPECT_TRUE(Imprimir(*rpt).isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
}

TEST(RelatoriosVendas, TheInstalmentLineIsPaddedAndAnUnpaidOneHasBlanks)
{
    TParcelaDetalhe p{12,
                      1,
                      3,
                      Currency::fromSql(QStringLiteral("1234.5")),
                      QDate(2024, 5, 10),
                      QDate(2024, 5, 9),
                      QStringLiteral("PIX")};
    EXPECT_EQ(LinhaParcelaDetalhe(p),
              QStringLiteral("000000000012 01/03     1234,50    10/05/2024    09/05/2024    PIX"));
    p.Baixa = QDate();
    EXPECT_EQ(LinhaParcelaDetalhe(p), QStringLiteral("000000000012 01/03     1234,50    10/05/2024") +
                                          QString(14, QLatin1Char(' ')) + QStringLiteral("    PIX"));
}

} // namespace Teste_UrptDetalhesDaVenda
