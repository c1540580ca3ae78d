// The stock-at-a-date windows under offscreen against the real triggers' data: the inventory
// at today's midnight (later movements of today left out, positive balances only, by group with
// the totals) and the stock position now with a brand chosen in the search dialog and a price
// table, read back from the PDF with pdftotext; the code list by the regime; and the empty
// result's warning.
#include "../RelatoriosTelaTeste.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "reports/ui/UrptEstoque.h"
#include "reports/ui/UrptInventario.h"
#include "shell/UVariaveisGlobais.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>

namespace Teste_UrptInventario {

class RptInventarioTest : public RelatoriosTeste::Tela
{
protected:
    void SetUp() override
    {
        Tela::SetUp();
        crt = Empresa.CRT;
    }
    void TearDown() override
    {
        Empresa.CRT = crt;
        Tela::TearDown();
    }
    int crt = 0;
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

// The code list and its caption follow what the regime stores: CRT 2 (Simples Nacional over its
// sub-limit) and 3 keep origin and CST ("060"), so a checked CST matches without the origin digit;
// CRT 1 keeps CSOSNs, which the suite's CSTs never equal.
TEST_F(RptInventarioTest, TheCodeListAndItsMatchFollowTheRegime)
{
    struct Caso
    {
        int crt;
        const char *rotulo;
        const char *primeiro; // the list's first entry
        const char *codigo;   // the entry checked
        const char *farinha;  // the flour's line, empty: nothing listed
    };
    const Caso casos[] = {
        {1, "CSOSN", "[101]", "[500]", ""},
        {2, "CST", "[00]", "[60]", "303 FARINHA KG 46,00 2,125 97,750"},
        {3, "CST", "[00]", "[60]", "303 FARINHA KG 46,00 2,125 97,750"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.crt);
        Empresa.CRT = c.crt;
        TrptInventario rpt;
        rpt.show();
        EXPECT_EQ(rpt.lblCST->text(), QString::fromLatin1(c.rotulo));
        const QStringList itens = rpt.clbCST->GetItems();
        ASSERT_FALSE(itens.isEmpty());
        EXPECT_TRUE(itens.first().startsWith(QLatin1String(c.primeiro))) << itens.first().toStdString();
        int i = 0;
        while (i < itens.size() && !itens.at(i).startsWith(QLatin1String(c.codigo))) {
            ++i;
        }
        ASSERT_LT(i, itens.size());
        rpt.clbCST->SetChecked(i, true);
        // The products' own code, then the items' codes (the flour's items are all "060").
        for (const bool cadastro : {true, false}) {
            SCOPED_TRACE(cadastro);
            rpt.cbUtilizarCSTCadastro->setChecked(cadastro);
            const QString texto = Imprimir(rpt);
            if (*c.farinha == 0) {
                EXPECT_TRUE(texto.isEmpty());
                EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
                continue;
            }
            ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
            EXPECT_EQ(Linha(texto, QStringLiteral("FARINHA")), QString::fromLatin1(c.farinha));
            EXPECT_FALSE(texto.contains(QStringLiteral("RACAO")));
        }
    }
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
