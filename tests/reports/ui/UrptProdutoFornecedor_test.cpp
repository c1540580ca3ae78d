// The product, consumption and vehicle-cost windows under offscreen against the March 2025
// fixture, read back from the PDF: a product of two suppliers under each (and twice in the
// minimum-stock totals), the simple list with inactive products at a price table, compositions
// with their component costs, consumption per sector from authorised requests, and the cost
// per kilometre with a reading lower than the one before, a single reading and no account; and
// a print that fails on the database named with its report.
#include "../ExportacaoTeste.h"
#include "../RelatoriosFiscaisTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/URelatoriosProdutos.h"
#include "reports/ui/UrptAlmoxarifado.h"
#include "reports/ui/UrptComposicao.h"
#include "reports/ui/UrptCustoVeiculo.h"
#include "reports/ui/UrptProdutoEstoqueMinimo.h"
#include "reports/ui/UrptProdutoFornecedor.h"
#include "reports/ui/UrptRelacaoSimplesProduto.h"

#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

namespace Teste_UrptProdutoFornecedor {

namespace {

Currency C(const char *v)
{
    return Currency::fromSql(QString::fromLatin1(v));
}

// The text between two marks of a PDF's text (the block of one group).
QString Entre(const QString &texto, const QString &de, const QString &ate)
{
    const qsizetype a = texto.indexOf(de);
    if (a < 0) {
        return QString();
    }
    const qsizetype b = ate.isEmpty() ? -1 : texto.indexOf(ate, a + de.size());
    return b < 0 ? texto.mid(a) : texto.mid(a, b - a);
}

} // namespace

class RptProdutosTest : public RelatoriosTeste::Fiscal
{
};

TEST_F(RptProdutosTest, AProductOfTwoSuppliersStandsUnderEach)
{
    TrptProdutoFornecedor rpt;
    rpt.show();
    EXPECT_EQ(rpt.edtFornecedor->text(), QStringLiteral("[0] Todos"));
    const QString texto = Imprimir(rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Produtos por Fornecedor")));
    const QString alfa = Entre(texto, QStringLiteral("501 - FORNECEDOR ALFA"), QStringLiteral("502 - FORNECEDOR BETA"));
    const QString beta = Entre(texto, QStringLiteral("502 - FORNECEDOR BETA"), QString());
    EXPECT_EQ(LinhaS(alfa, QStringLiteral("RACAO K")), QStringLiteral("401 RACAO K 30,000 100,000 R$10,000"));
    EXPECT_EQ(LinhaS(alfa, QStringLiteral("COLEIRA K")), QStringLiteral("402 COLEIRA K 10,000 50,000 R$5,000"));
    EXPECT_EQ(LinhaS(beta, QStringLiteral("RACAO K")), QStringLiteral("401 RACAO K 30,000 100,000 R$10,000"));
    EXPECT_FALSE(beta.contains(QStringLiteral("COLEIRA")));
    EXPECT_TRUE(Entre(texto, QStringLiteral("SEM FORNECEDOR"), QStringLiteral("501 - FORNECEDOR ALFA"))
                    .contains(QStringLiteral("PETISCO K")));

    escolha = QStringLiteral("502");
    rpt.BitBtn1->click();
    EXPECT_EQ(rpt.edtFornecedor->text(), QStringLiteral("[502] FORNECEDOR BETA"));
    const QString um = Imprimir(rpt);
    EXPECT_TRUE(um.contains(QStringLiteral("502 - FORNECEDOR BETA")));
    EXPECT_FALSE(um.contains(QStringLiteral("FORNECEDOR ALFA")));
    EXPECT_FALSE(um.contains(QStringLiteral("SEM FORNECEDOR")));
}

TEST_F(RptProdutosTest, BelowMinimumCountsAProductOnceUnderEachSupplier)
{
    TrptProdutoEstoqueMinimo rpt;
    rpt.show();
    const QString texto = Imprimir(rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    // Missing: 100 - 30 of 401 at 10, 50 - 10 of 402 at 5; the inactive product and the one
    // without a stored balance are never listed.
    const Currency racao = (C("100") - C("30")) * C("10");
    const Currency coleira = (C("50") - C("10")) * C("5");
    EXPECT_TRUE(texto.contains(QStringLiteral("Telefone: 1111-1111")));
    EXPECT_EQ(Linhas(texto, QStringLiteral("000000401 - RACAO K 100,000 30,000 70,000 R$10,000 R$700,00")), 2);
    EXPECT_EQ(LinhaS(texto, QStringLiteral("000000402 - COLEIRA K")),
              QStringLiteral("000000402 - COLEIRA K 50,000 10,000 40,000 R$5,000 ") + TextoReais(coleira));
    EXPECT_FALSE(texto.contains(QStringLiteral("INATIVO K")));
    EXPECT_FALSE(texto.contains(QStringLiteral("SEM ESTOQUE K")));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("Total Geral:")),
              QStringLiteral("Total Geral: ") + TextoReais(racao + coleira + racao));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("Qtde Total:")), QStringLiteral("Qtde Total: 3"));
    const QString alfa = Entre(texto, QStringLiteral("FORNECEDOR ALFA"), QStringLiteral("FORNECEDOR BETA"));
    EXPECT_EQ(LinhaS(alfa, QStringLiteral("Total:")), QStringLiteral("Total: ") + TextoReais(racao + coleira));
    EXPECT_EQ(LinhaS(alfa, QStringLiteral("Qtde:")), QStringLiteral("Qtde: 2"));

    escolha = QStringLiteral("502");
    rpt.BitBtn1->click();
    EXPECT_EQ(rpt.edtFornecedor->text(), QStringLiteral("502 - FORNECEDOR BETA"));
    const QString beta = Imprimir(rpt);
    EXPECT_EQ(LinhaS(beta, QStringLiteral("Total Geral:")), QStringLiteral("Total Geral: ") + TextoReais(racao));
    EXPECT_FALSE(beta.contains(QStringLiteral("COLEIRA")));
}

TEST_F(RptProdutosTest, TheSimpleListTakesInactiveProductsAtTheChosenTable)
{
    TrptRelacaoSimplesProduto rpt;
    rpt.show();
    rpt.cbGrupoProdutos->SetIndexByCode(QStringLiteral("13"), 0);
    ASSERT_GT(rpt.cbGrupoProdutos->currentIndex(), 0)
        << rpt.cbGrupoProdutos->Items().join(QLatin1Char('|')).toStdString();
    rpt.cbTabelaPrecos->SetItemIndex(1);
    const QString texto = Imprimir(rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(LinhaS(texto, QStringLiteral("RACAO K")), QStringLiteral("00000401 - RACAO K PET K KG 18,500"));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("INATIVO K")), QStringLiteral("00000405 - INATIVO K PET K UN 2,000"));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("Qtde.:")), QStringLiteral("Qtde.: 4"));
    EXPECT_LT(texto.indexOf(QStringLiteral("COLEIRA K")), texto.indexOf(QStringLiteral("INATIVO K")));
    EXPECT_TRUE(LinhaS(texto, QStringLiteral("Grupo de Produto:")).endsWith(QStringLiteral("PET K")));
    rpt.cbTabelaPrecos->SetItemIndex(0);
    EXPECT_EQ(LinhaS(Imprimir(rpt), QStringLiteral("RACAO K")), QStringLiteral("00000401 - RACAO K PET K KG 20,000"));
}

// Saved as CSV and as XLSX, the composition keeps each product with its components and footer.
TEST_F(RptProdutosTest, TheComponentsOfEachProductGoIntoTheCsvAndXlsxFiles)
{
    TrptComposicao rpt;
    rpt.show();
    rpt.cbGrupo->SetIndexByCode(QStringLiteral("14"), 0);
    ExportacaoTeste::Exportar exportar(home->path());
    rpt.BtnPrint->click();
    ASSERT_EQ(exportar.previas, 1) << presenter->lastText().toStdString();
    for (const auto &[forma, linhas] : {std::pair{"CSV", ExportacaoTeste::LerCsv(exportar.csv)},
                                        std::pair{"XLSX", ExportacaoTeste::LerXlsx(exportar.xlsx)}}) {
        SCOPED_TRACE(forma);
        const int produto = ExportacaoTeste::Indice(linhas, QStringLiteral("0000000000403 - PETISCO K 0,000 30,000"));
        ASSERT_GE(produto, 0);
        const int racao = ExportacaoTeste::Indice(linhas, QStringLiteral("0000000000401 - RACAO K 2,000 11,000 ") +
                                                              TextoMascara(C("2") * C("11"), 3, 4));
        const int coleira =
            ExportacaoTeste::Indice(linhas, QStringLiteral("0000000000402 - COLEIRA K 0,500 6,000 3,000"));
        const int rodape = ExportacaoTeste::Indice(
            linhas, QStringLiteral("Qtde 2 2,500 ") + TextoMascara(C("2") * C("11") + C("0.5") * C("6"), 3, 4));
        EXPECT_LT(produto, racao);
        EXPECT_LT(racao, coleira);
        EXPECT_LT(coleira, rodape);
        EXPECT_EQ(ExportacaoTeste::Contar(linhas, QStringLiteral("Qtde 0 0,000 0,000")), 1);
    }
}

TEST_F(RptProdutosTest, CompositionsWithTheCostOfTheirComponents)
{
    TrptComposicao rpt;
    rpt.show();
    rpt.cbGrupo->SetIndexByCode(QStringLiteral("14"), 0);
    const QString texto = Imprimir(rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(LinhaS(texto, QStringLiteral("0000000000403 - PETISCO K")),
              QStringLiteral("0000000000403 - PETISCO K 0,000 30,000"));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("0000000000401 - RACAO K")),
              QStringLiteral("0000000000401 - RACAO K 2,000 11,000 ") + TextoMascara(C("2") * C("11"), 3, 4));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("0000000000402 - COLEIRA K")),
              QStringLiteral("0000000000402 - COLEIRA K 0,500 6,000 3,000"));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("Qtde 2")),
              QStringLiteral("Qtde 2 2,500 ") + TextoMascara(C("2") * C("11") + C("0.5") * C("6"), 3, 4));
    // The product without components: its line and a footer of none.
    EXPECT_TRUE(texto.contains(QStringLiteral("KIT VAZIO K")));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("Qtde 0")), QStringLiteral("Qtde 0 0,000 0,000"));
    EXPECT_LT(texto.indexOf(QStringLiteral("KIT VAZIO K")), texto.indexOf(QStringLiteral("PETISCO K")));
    EXPECT_FALSE(texto.contains(QStringLiteral("INATIVO K")));

    escolha = QStringLiteral("403");
    rpt.BitBtn2->click();
    EXPECT_EQ(rpt.edtProduto->text(), QStringLiteral("[403] PETISCO K"));
    const QString um = Imprimir(rpt);
    EXPECT_FALSE(um.contains(QStringLiteral("KIT VAZIO K")));
    EXPECT_TRUE(
        LinhaS(um, QStringLiteral("Grupo de Produtos:")).endsWith(QStringLiteral(" - Produto: [403] PETISCO K")));
    // A third party's product is not offered; a new group puts the product back to all.
    escolha = QStringLiteral("401");
    rpt.BitBtn2->click();
    EXPECT_EQ(rpt.edtProduto->text(), QStringLiteral("[403] PETISCO K"));
    rpt.cbGrupo->setCurrentIndex(0);
    EXPECT_EQ(rpt.edtProduto->text(), QStringLiteral("TODOS"));
}

TEST_F(RptProdutosTest, ConsumptionPerSectorFromAuthorisedRequests)
{
    TrptAlmoxarifado rpt;
    rpt.show();
    rpt.dtpInicio->setDate(QDate(2025, 3, 1));
    rpt.dtpFim->setDate(QDate(2025, 3, 31));
    const QString texto = Imprimir(rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(LinhaS(texto, QStringLiteral("Periodo de:")), QStringLiteral("Periodo de:01/03/2025 a 31/03/2025:"));
    // 401 twice by one sector (2 + 3), the cancelled line and the unauthorised request left
    // out; the operator of two sectors counts under each.
    const Currency manutencao = (C("2") + C("3")) * C("10") + C("4") * C("5");
    const Currency limpeza = C("4") * C("5");
    const QString m = Entre(texto, QStringLiteral("MANUTENCAO K"), QStringLiteral("TOTAL GERAL"));
    const QString l = Entre(texto, QStringLiteral("LIMPEZA K"), QStringLiteral("MANUTENCAO K"));
    EXPECT_EQ(LinhaS(m, QStringLiteral("401 - RACAO K")),
              QStringLiteral("20/03/2025 401 - RACAO K 5,000 10,000 50,00 31 - OP UM"));
    EXPECT_EQ(LinhaS(m, QStringLiteral("402 - COLEIRA K")),
              QStringLiteral("14/03/2025 402 - COLEIRA K 4,000 5,000 20,00 32 - OP DOIS"));
    EXPECT_EQ(LinhaS(m, QStringLiteral("TOTAL:")),
              QStringLiteral("TOTAL: R$") + manutencao.toFixed(2, QLatin1Char(',')));
    EXPECT_EQ(LinhaS(l, QStringLiteral("TOTAL:")), QStringLiteral("TOTAL: R$") + limpeza.toFixed(2, QLatin1Char(',')));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("TOTAL GERAL:")),
              QStringLiteral("TOTAL GERAL: ") + TextoReais(manutencao + limpeza));

    escolha = QStringLiteral("22");
    rpt.BitBtn1->click();
    EXPECT_EQ(rpt.edtSetor->text(), QStringLiteral("LIMPEZA K"));
    const QString um = Imprimir(rpt);
    EXPECT_FALSE(um.contains(QStringLiteral("MANUTENCAO K")));
    EXPECT_EQ(LinhaS(um, QStringLiteral("TOTAL GERAL:")), QStringLiteral("TOTAL GERAL: ") + TextoReais(limpeza));

    rpt.dtpInicio->setDate(QDate(2025, 5, 1));
    rpt.dtpFim->setDate(QDate(2025, 5, 31));
    EXPECT_TRUE(Imprimir(rpt).isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
}

TEST_F(RptProdutosTest, CostPerKilometreOfAVehiclesAccounts)
{
    TrptCustoVeiculo rpt;
    rpt.show();
    EXPECT_TRUE(Imprimir(rpt).isEmpty());
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione o Plano de Contas do Veículo"));
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Custo por Veículo"));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Error);

    // A sum account is not offered.
    escolha = QStringLiteral("9");
    rpt.BitBtn1->click();
    EXPECT_TRUE(rpt.edtContas->text().isEmpty());
    escolha = QStringLiteral("9.01");
    rpt.BitBtn1->click();
    EXPECT_EQ(rpt.edtContas->text(), QStringLiteral("[9.01] VEICULO ABC"));
    rpt.dpInicio->setDateTime(QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    rpt.dpFim->setDateTime(QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59)));
    const QString texto = Imprimir(rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(LinhaS(texto, QStringLiteral("Custo por Veículo do período")),
              QStringLiteral(
                  "Custo por Veículo do período de 01/03/2025 00:00:00 a 31/03/2025 23:59:59 - [9.01] VEICULO ABC"));
    // The sub-account's entry counts; the lower reading stands as recorded.
    EXPECT_TRUE(texto.contains(QStringLiteral("TROCA DE OLEO")));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("LAVAGEM")),
              QStringLiteral("803 20/03/2025 09:00:00 LAVAGEM 1.150,000 R$ 20,00"));
    EXPECT_FALSE(texto.contains(QStringLiteral("FORA DO PERIODO")));
    EXPECT_FALSE(texto.contains(QStringLiteral("PEDAGIO")));
    const Currency km = C("1200") - C("1000.5");
    const Currency custo = C("150") + C("80.25") + C("20");
    EXPECT_EQ(LinhaS(texto, QStringLiteral("Total KM")), QStringLiteral("Total KM ") + km.toBrazilian(3));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("Total Custo")),
              QStringLiteral("Total Custo R$ ") + TextoMascara(custo, 2, 4));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("Custo/KM")),
              QStringLiteral("Custo/KM R$ ") + TextoMascara(custo / km, 2, 4));
    EXPECT_EQ(rpt.Custo.CustoKm, custo / km);

    // One reading only: no distance, no cost per kilometre.
    escolha = QStringLiteral("9.02");
    rpt.BitBtn1->click();
    const QString um = Imprimir(rpt);
    EXPECT_EQ(LinhaS(um, QStringLiteral("Total KM")), QStringLiteral("Total KM 0,000"));
    EXPECT_EQ(LinhaS(um, QStringLiteral("Custo/KM")), QStringLiteral("Custo/KM R$ 0,00"));
}

TEST_F(RptProdutosTest, AFailedPrintSaysWhichReportFailed)
{
    TrptComposicao composicao;
    TrptProdutoEstoqueMinimo minimo;
    TrptRelacaoSimplesProduto simples;
    const std::pair<TrptGerencial *, const char *> casos[] = {
        {&composicao, "Composição"},
        {&minimo, "Produtos à baixo do Estoque Mínimo"},
        {&simples, "Relação Simples de Produtos"},
    };
    dm->ZConnection->Disconnect();
    for (const auto &[rpt, titulo] : casos) {
        rpt->show();
        presenter->shown.clear();
        EXPECT_TRUE(Imprimir(*rpt).isEmpty());
        ASSERT_FALSE(presenter->shown.isEmpty()) << titulo;
        EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("Erro ao Imprimir Relatório ") +
                                                     QString::fromUtf8(titulo) + QStringLiteral(".\r")))
            << presenter->lastText().toStdString();
        EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Error);
    }
    dm->ZConnection->Connect();
}

} // namespace Teste_UrptProdutoFornecedor
