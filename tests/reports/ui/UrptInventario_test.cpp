// The stock-at-a-date windows under offscreen against the real triggers' data: the inventory
// at today's midnight (later movements of today left out, positive balances only, by group with
// the totals) and the stock position now with a brand chosen in the search dialog and a price
// table, read back from the PDF with pdftotext; and the empty result's warning.
#include "../RelatoriosTelaTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "reports/ui/UrptEstoque.h"
#include "reports/ui/UrptInventario.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>

namespace Teste_UrptInventario {

class RptInventarioTest : public RelatoriosTeste::Tela
{
};

TEST_F(RptInventarioTest, TheInventoryAtMidnightByGroupWithItsTotals)
{
    TrptInventario rpt;
    rpt.show();
    EXPECT_EQ(rpt.dpFim->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(rpt.cbStatus->currentText(), QStringLiteral("[A] Ativo"));
    EXPECT_EQ(rpt.cbGrupo->currentText(), QStringLiteral("- Todos"));
    const QString texto = Imprimir(rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Inventário do Estoque")));
    EXPECT_EQ(Linha(texto, QStringLiteral("No dia")), QStringLiteral("No dia ") +
                                                          QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) +
                                                          QStringLiteral(" Situação do Produtos: [A] Ativo"));
    EXPECT_EQ(Linha(texto, QStringLiteral("SEM GRUPO")), QStringLiteral("305 SEM GRUPO UN 7,00 3,000 21,000"));
    EXPECT_EQ(Linha(texto, QStringLiteral("FARINHA")), QStringLiteral("303 FARINHA KG 46,00 2,125 97,750"));
    EXPECT_EQ(Linha(texto, QStringLiteral("RACAO")), QStringLiteral("301 RACAO KG 92,00 10,500 966,000"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Grupo: PADARIA")));
    EXPECT_FALSE(texto.contains(QStringLiteral("ANTIGO")));
    EXPECT_FALSE(texto.contains(QStringLiteral(" PAO ")));
    EXPECT_EQ(Linha(texto, QStringLiteral("Total Geral")), QStringLiteral("Total Geral 1.084,750"));
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Total por Grupo\\s+966,000"))));
    // Groups by description, the product without a group first.
    EXPECT_LT(texto.indexOf(QStringLiteral("SEM GRUPO")), texto.indexOf(QStringLiteral("FARINHA")));
    EXPECT_LT(texto.indexOf(QStringLiteral("FARINHA")), texto.indexOf(QStringLiteral("RACAO")));

    // A later instant counts today's later movements.
    rpt.dpFim->setDateTime(QDateTime(QDate::currentDate(), QTime(23, 0)));
    const QString tarde = Imprimir(rpt);
    EXPECT_EQ(Linha(tarde, QStringLiteral("RACAO")), QStringLiteral("301 RACAO KG 112,00 10,500 1176,000"));
    EXPECT_TRUE(tarde.contains(QStringLiteral("23:00:00")));
}

TEST_F(RptInventarioTest, NothingToShowGivesTheWarning)
{
    TrptInventario rpt;
    rpt.show();
    rpt.cbStatus->setCurrentIndex(1);
    escolha = QStringLiteral("2");
    rpt.btnVendedor->click();
    EXPECT_EQ(rpt.edtMarca->text(), QStringLiteral("[2] MARCA Y"));
    EXPECT_TRUE(Imprimir(rpt).isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
}

TEST_F(RptInventarioTest, TheStockPositionNowAtAPriceTable)
{
    TrptEstoque rpt;
    rpt.show();
    EXPECT_EQ(rpt.ComboGrupo->Items(),
              (QStringList{QStringLiteral("Todos"), QStringLiteral("[001] GERAL"), QStringLiteral("[011] PADARIA"),
                           QStringLiteral("[010] REVENDA"), QStringLiteral("[012] SERVICOS")}));
    escolha = QStringLiteral("1");
    rpt.btnVendedor->click();
    rpt.cbTabelaPrecos->setCurrentIndex(1);
    const QString texto = Imprimir(rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Posição do Estoque")));
    EXPECT_EQ(Linha(texto, QStringLiteral("Situação do Produtos")), QStringLiteral("Situação do Produtos: Ativo"));
    EXPECT_EQ(Linha(texto, QStringLiteral("RACAO")), QStringLiteral("301 RACAO KG 5,00 112,00 18,000 2.016,00"));
    // Own production off: the bread is listed with 0.
    EXPECT_EQ(Linha(texto, QStringLiteral(" PAO ")), QStringLiteral("302 PAO UN 0,00 0,00 3,000 0,00"));
    EXPECT_FALSE(texto.contains(QStringLiteral("FARINHA")));
    EXPECT_EQ(Linha(texto, QStringLiteral("Total Geral")), QStringLiteral("Total Geral 2.016,00"));
}

} // namespace Teste_UrptInventario
