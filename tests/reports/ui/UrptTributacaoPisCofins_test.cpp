// The four tax reports under offscreen against the March 2025 fixture, read back from the PDF:
// the PIS/COFINS quantities per product (cancelled lines counted, the CST required), the totals
// per CFOP (quantity x unit price) and per CST (the items' subtotals) with their notes and items,
// and the products by taxation with a chosen product ignoring the other filters.
#include "../ExportacaoTeste.h"
#include "../RelatoriosFiscaisTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/UlstAuxiliar.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/ui/UrptProdutosTributacao.h"
#include "reports/ui/UrptTotalPorCFOP.h"
#include "reports/ui/UrptTotalPorCST.h"
#include "reports/ui/UrptTributacaoPisCofins.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace Teste_UrptTributacaoPisCofins {

namespace {

const QDate Inicio(2025, 3, 1);
const QDate Fim(2025, 3, 31);

Currency C(const char *v)
{
    return Currency::fromSql(QString::fromLatin1(v));
}

QString M(Currency v, int minimo = 2)
{
    return TextoMascara(v, minimo, 4);
}

template <class T> void Marco(T &rpt)
{
    rpt.show();
    rpt.dtpInicio->setDate(Inicio);
    rpt.dtpFim->setDate(Fim);
}

} // namespace

class RptTributacaoTest : public RelatoriosTeste::Fiscal
{
};

TEST_F(RptTributacaoTest, PisCofinsNeedsACstAndCountsTheCancelledLines)
{
    TrptTributacaoPisCofins rpt;
    rpt.show();
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(rpt.dtpInicio->date(), QDate(hoje.year(), hoje.month(), 1));
    EXPECT_EQ(rpt.dtpFim->date(), QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    EXPECT_EQ(rpt.cbMovimentacao->currentText(), QStringLiteral("[S] Saída"));
    EXPECT_EQ(rpt.cbCST->count(), 10);
    EXPECT_EQ(rpt.cbCST->currentIndex(), -1);
    rpt.dtpInicio->setDate(Inicio);
    rpt.dtpFim->setDate(Fim);

    EXPECT_TRUE(Imprimir(rpt).isEmpty());
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione um CST."));
    EXPECT_EQ(presenter->shown.last().caption, rpt.windowTitle());
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Information);

    struct Case
    {
        int operacao;
        const char *cst;
        const char *produto;
        Currency qtde, total;
    };
    // Exits of 01: 3 + 1 of one note and 2 of the last day's; exits of 04: the cancelled line
    // (2 x 12) counts with the live one; entries of 50: the two lines of the entry.
    const Case casos[] = {
        {1, "01", "401 - RACAO K", C("6"), C("122")},
        {1, "04", "402 - COLEIRA K", C("3"), C("36")},
        {0, "50", "401 - RACAO K", C("10"), C("98")},
    };
    for (const Case &c : casos) {
        rpt.cbMovimentacao->setCurrentIndex(c.operacao);
        for (int i = 0; i < rpt.cbCST->count(); ++i) {
            if (rpt.cbCST->itemText(i).startsWith(QLatin1Char('[') + QLatin1String(c.cst) + QLatin1Char(']'))) {
                rpt.cbCST->setCurrentIndex(i);
            }
        }
        const QString texto = Imprimir(rpt);
        ASSERT_FALSE(texto.isEmpty()) << c.cst << presenter->lastText().toStdString();
        EXPECT_TRUE(
            texto.contains(QStringLiteral("Relatório de Tributação PIS\\COFINS-") + rpt.cbMovimentacao->currentText()))
            << texto.toStdString();
        EXPECT_TRUE(Linha(texto, QStringLiteral("Periodo de:"))
                        .startsWith(QStringLiteral("Periodo de:01/03/2025 a 31/03/2025 CST: ") +
                                    rpt.cbCST->currentText().left(30)));
        EXPECT_TRUE(Linha(texto, QString::fromLatin1(c.produto)).endsWith(M(c.qtde, 3) + QLatin1Char(' ') + M(c.total)))
            << texto.toStdString();
        EXPECT_EQ(Linha(texto, QStringLiteral("Total Geral")),
                  QStringLiteral("Total Geral ") + M(c.operacao == 0 ? C("98") + C("20") : c.total));
    }
    // The entry list: the registry's codes, then 99 whatever the regime.
    rpt.cbMovimentacao->setCurrentIndex(1);
    EXPECT_EQ(rpt.cbCST->currentIndex(), -1);
    rpt.cbMovimentacao->setCurrentIndex(0);
    EXPECT_EQ(rpt.cbCST->itemText(rpt.cbCST->count() - 1), QStringLiteral("[99] Outras Operações"));
    EXPECT_EQ(rpt.cbCST->currentIndex(), -1);
}

TEST_F(RptTributacaoTest, TotalsPerCfopWithTheNotesOfThePeriodOnly)
{
    TrptTotalPorCFOP rpt;
    Marco(rpt);
    EXPECT_EQ(rpt.cbCFOP->currentText(), QStringLiteral("- Todos"));
    rpt.cbDetalhamento->setChecked(true);
    const QString texto = Imprimir(rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    // quantity x unit price, plus freight, insurance and other expenses.
    const Currency compra = C("10") * C("10") + C("5") + C("4") * C("5");
    const Currency nota2001 = C("3") * C("20") + C("2") + C("1") * C("22");
    const Currency nota2002 = C("2") * C("20") + C("1.5");
    const Currency st = C("2") * C("12") + C("1") * C("12");
    EXPECT_EQ(Linha(texto, QStringLiteral("1102 - COMPRA")), QStringLiteral("1102 - COMPRA ") + M(compra));
    EXPECT_EQ(Linha(texto, QStringLiteral("5102 - VENDA")), QStringLiteral("5102 - VENDA ") + M(nota2001 + nota2002));
    EXPECT_EQ(Linha(texto, QStringLiteral("5405 - VENDA ST")), QStringLiteral("5405 - VENDA ST ") + M(st));
    // Items only in April: no row.
    EXPECT_FALSE(texto.contains(QStringLiteral("5949")));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("2001 503 - CLIENTE GAMA ") + M(nota2001)),
              QStringLiteral("10/03/2025 NFe 1 2001 503 - CLIENTE GAMA ") + M(nota2001));
    EXPECT_EQ(Linha(texto, QStringLiteral(" 2002 ")), QStringLiteral("31/03/2025 NFCe 2 2002 ") + M(nota2002));
    EXPECT_FALSE(texto.contains(QStringLiteral("2003")));
    EXPECT_FALSE(texto.contains(QStringLiteral("2004")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Destinatário/Emitente")));
    EXPECT_EQ(Linha(texto, QStringLiteral("Periodo de:")),
              QStringLiteral("Periodo de:01/03/2025 a 31/03/2025 CFOP: - Todos"));

    // One CFOP, no detail.
    rpt.cbDetalhamento->setChecked(false);
    rpt.cbCFOP->SetIndexByCode(QStringLiteral("5405"), 0);
    const QString um = Imprimir(rpt);
    EXPECT_TRUE(um.contains(QStringLiteral("5405 - VENDA ST")));
    EXPECT_FALSE(um.contains(QStringLiteral("5102 - VENDA")));
    EXPECT_FALSE(um.contains(QStringLiteral("Destinatário/Emitente")));

    // A CFOP without items in the period: the warning.
    rpt.cbCFOP->SetIndexByCode(QStringLiteral("5949"), 0);
    EXPECT_TRUE(Imprimir(rpt).isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Aviso"));
}

TEST_F(RptTributacaoTest, TotalsPerCstOnTheSubtotalsWithEveryItemOfTheNotes)
{
    TrptTotalPorCST rpt;
    Marco(rpt);
    EXPECT_EQ(rpt.cbOperacao->currentText(), QStringLiteral("Todos"));
    rpt.cbDetalheItens->setChecked(true);
    EXPECT_TRUE(rpt.cbDetalheNotas->isChecked());
    const QString texto = Imprimir(rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    // subTotal plus freight, insurance and other expenses (98, not 10 x 10, for the entry).
    const Currency cst000 = C("98") + C("5") + C("60") + C("2") + C("22") + C("40") + C("1.5");
    const Currency cst060 = C("20") + C("24") + C("12");
    EXPECT_EQ(LinhaS(texto, QStringLiteral("000 Tributada")),
              QStringLiteral("000 Tributada integralmente ") + M(cst000));
    EXPECT_EQ(LinhaS(texto, QStringLiteral("060 Cobrado")),
              QStringLiteral("060 Cobrado anteriormente por substituição tributária ") + M(cst060));
    // Note 2001 under each code, with all its items: 401 on two lines summed (4, value-weighted
    // 82 / 4), 402 with its cancelled line.
    EXPECT_EQ(Linhas(texto, QStringLiteral("401 - RACAO K 23091000 4,00 20,500 84,00")), 2) << texto.toStdString();
    EXPECT_EQ(Linhas(texto, QStringLiteral("402 - COLEIRA K 42010000 3,00 12,000 36,00")), 2);
    EXPECT_EQ(Linha(texto, QStringLiteral("Operação:")),
              QStringLiteral("Operação: Periodo de:01/03/2025 a 31/03/2025 CST: Todos"));

    // Exits of CST 60 only, notes without items.
    rpt.cbDetalheItens->setChecked(false);
    rpt.cbOperacao->setCurrentIndex(2);
    rpt.cbCST->setCurrentIndex(rpt.cbCST->findText(QStringLiteral("[60]"), Qt::MatchStartsWith));
    const QString saida = Imprimir(rpt);
    ASSERT_FALSE(saida.isEmpty());
    EXPECT_EQ(LinhaS(saida, QStringLiteral("060 Cobrado")),
              QStringLiteral("060 Cobrado anteriormente por substituição tributária ") + M(C("36")));
    EXPECT_FALSE(saida.contains(QStringLiteral("000 Tributada")));
    EXPECT_EQ(Linha(saida, QStringLiteral("2001")), QStringLiteral("10/03/2025 NFe 1 2001 503 - CLIENTE GAMA 36,00"));
    EXPECT_FALSE(saida.contains(QStringLiteral("1001")));
    EXPECT_FALSE(saida.contains(QStringLiteral("COLEIRA")));
    EXPECT_TRUE(Linha(saida, QStringLiteral("Operação:")).startsWith(QStringLiteral("Operação: Saída Periodo de:")));
}

// The ICMS code chosen in the CST report and in the products by taxation follows the form the
// regime stores: CRT 2 (Simples Nacional over its sub-limit) and CRT 3 keep the origin digit and
// the CST ("060"), which the chosen CST matches without its origin; CRT 1 keeps CSOSNs, compared
// whole, which the fixture's CSTs never equal.
TEST_F(RptTributacaoTest, TheChosenIcmsCodeMatchesTheFormTheRegimeStores)
{
    struct Caso
    {
        int crt;
        const char *codigo; // the entry chosen
        bool encontra;
    };
    const Caso casos[] = {{1, "[500]", false}, {2, "[60]", true}, {3, "[60]", true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.crt);
        Empresa.CRT = c.crt;
        {
            TrptTotalPorCST rpt;
            Marco(rpt);
            rpt.cbOperacao->setCurrentIndex(2);
            const int i = rpt.cbCST->findText(QLatin1String(c.codigo), Qt::MatchStartsWith);
            ASSERT_GT(i, 0);
            rpt.cbCST->setCurrentIndex(i);
            const QString texto = Imprimir(rpt);
            if (!c.encontra) {
                EXPECT_TRUE(texto.isEmpty());
                EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
            } else {
                ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
                EXPECT_EQ(LinhaS(texto, QStringLiteral("060 Cobrado")),
                          QStringLiteral("060 Cobrado anteriormente por substituição tributária ") + M(C("36")));
                EXPECT_FALSE(texto.contains(QStringLiteral("000 Tributada")));
            }
        }
        {
            TrptProdutosTributacao rpt;
            rpt.show();
            const int i = rpt.cbICMS->findText(QLatin1String(c.codigo), Qt::MatchStartsWith);
            ASSERT_GT(i, 0);
            rpt.cbICMS->setCurrentIndex(i);
            const QString texto = Imprimir(rpt);
            if (!c.encontra) {
                EXPECT_TRUE(texto.isEmpty());
                EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
            } else {
                ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
                // The suite's two products stored with "060".
                EXPECT_TRUE(texto.contains(QStringLiteral("00000402 - COLEIRA K")));
                EXPECT_TRUE(texto.contains(QStringLiteral("00000303 - FARINHA")));
                EXPECT_FALSE(texto.contains(QStringLiteral("RACAO K")));
                EXPECT_EQ(Linha(texto, QStringLiteral("Quantidade de Produtos:")),
                          QStringLiteral("Quantidade de Produtos: 2"));
            }
        }
    }
}

// Saved as CSV and as XLSX, the CST report keeps its nested lines: each code, its notes and the
// items of each note, in the order printed.
TEST_F(RptTributacaoTest, TheCstReportsNotesAndItemsGoIntoTheCsvAndXlsxFiles)
{
    TrptTotalPorCST rpt;
    Marco(rpt);
    rpt.cbDetalheItens->setChecked(true);
    ExportacaoTeste::Exportar exportar(home->path());
    rpt.BtnPrint->click();
    ASSERT_EQ(exportar.previas, 1) << presenter->lastText().toStdString();
    const Currency cst000 = C("98") + C("5") + C("60") + C("2") + C("22") + C("40") + C("1.5");
    const Currency cst060 = C("20") + C("24") + C("12");
    const QString mestre000 = QStringLiteral("000 Tributada integralmente ") + M(cst000);
    const QString mestre060 = QStringLiteral("060 Cobrado anteriormente por substituição tributária ") + M(cst060);
    const QString racao = QStringLiteral("401 - RACAO K 23091000 4,00 20,500 84,00");
    const QString coleira = QStringLiteral("402 - COLEIRA K 42010000 3,00 12,000 36,00");
    for (const auto &[forma, linhas] : {std::pair{"CSV", ExportacaoTeste::LerCsv(exportar.csv)},
                                        std::pair{"XLSX", ExportacaoTeste::LerXlsx(exportar.xlsx)}}) {
        SCOPED_TRACE(forma);
        EXPECT_EQ(ExportacaoTeste::Contar(linhas, mestre000), 1);
        EXPECT_EQ(ExportacaoTeste::Contar(linhas, mestre060), 1);
        // Note 2001 under each code with all its items.
        EXPECT_EQ(ExportacaoTeste::Contar(linhas, racao), 2);
        EXPECT_EQ(ExportacaoTeste::Contar(linhas, coleira), 2);
        EXPECT_GE(ExportacaoTeste::Contar(linhas, QStringLiteral("Produto NCM Qtde. Val. UN Valor")), 2);
        const int a = ExportacaoTeste::Indice(linhas, mestre000);
        const int b = ExportacaoTeste::Indice(linhas, mestre060);
        const int item = ExportacaoTeste::Indice(linhas, racao);
        EXPECT_LT(a, item);
        EXPECT_LT(item, b);
    }
}

// The product search of the products-by-taxation window looks in the id, the name, the group,
// the reference and both prices: each case a text that only one of them holds for the product.
TEST_F(RptTributacaoTest, TheProductSearchLooksInEveryColumnItSearches)
{
    QString texto;
    QList<qint64> achados;
    ExecutarBuscaRelatorio = [&](TlstAuxiliar &busca) {
        busca.edtConsulta->setText(texto);
        busca.Pesquisar(false);
        achados.clear();
        TDataSet &q = *busca.zrqAuxiliar;
        for (q.First(); !q.Eof(); q.Next()) {
            achados << q.Fields(0)->AsInt64();
        }
        return int(QDialog::Rejected);
    };
    TrptProdutosTributacao rpt;
    rpt.show();
    struct Caso
    {
        const char *texto;
        qint64 id;
    };
    const Caso casos[] = {
        {"402", 402},    {"COLEIRA", 402}, {"PET K", 402}, // id, name, group
        {"C1", 402},     {"5.000", 402},   {"12.000", 402}, // reference, purchase and sale prices
        {"PRODUCAO", 403},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        texto = QLatin1String(c.texto);
        rpt.BitBtn1->click();
        EXPECT_TRUE(achados.contains(c.id)) << achados.size();
    }
    ExecutarBuscaRelatorio = nullptr;
}

TEST_F(RptTributacaoTest, ProductsByTaxationFilteredByCodesOrOneProduct)
{
    TrptProdutosTributacao rpt;
    rpt.show();
    EXPECT_EQ(rpt.cbStatus->currentText(), QStringLiteral("[A] Ativo"));
    rpt.cbPIS->setCurrentIndex(rpt.cbPIS->findText(QStringLiteral("[04]"), Qt::MatchStartsWith));
    rpt.cbTabelaPrecos->SetItemIndex(1);
    const QString texto = Imprimir(rpt);
    ASSERT_FALSE(texto.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("00000402 - COLEIRA K")));
    EXPECT_TRUE(texto.contains(QStringLiteral("013 - PET K")));
    EXPECT_FALSE(texto.contains(QStringLiteral("RACAO K")));
    EXPECT_EQ(Linha(texto, QStringLiteral("Quantidade de Produtos:")), QStringLiteral("Quantidade de Produtos: 1"));
    EXPECT_TRUE(Linha(texto, QStringLiteral("Produto: TODOS"))
                    .contains(QStringLiteral("CST PIS: [04] Operação T, CST COFINS: Todos")));

    // A chosen product ignores the status and code filters; its price in the chosen table.
    rpt.cbStatus->setCurrentIndex(2);
    escolha = QStringLiteral("401");
    rpt.BitBtn1->click();
    EXPECT_EQ(rpt.edtProduto->text(), QStringLiteral("[401] RACAO K"));
    EXPECT_FALSE(rpt.cbStatus->isEnabled());
    EXPECT_EQ(rpt.cbPIS->currentIndex(), 0);
    rpt.cbTabelaPrecos->SetItemIndex(1);
    rpt.cbPIS->setCurrentIndex(3);
    const QString um = Imprimir(rpt);
    ASSERT_FALSE(um.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_TRUE(um.contains(QStringLiteral("00000401 - RACAO K")));
    EXPECT_TRUE(um.contains(QStringLiteral("18,50")));
    EXPECT_EQ(Linha(um, QStringLiteral("Quantidade de Produtos:")), QStringLiteral("Quantidade de Produtos: 1"));

    // "Limpar": everything back, the status to active.
    rpt.Button1->click();
    EXPECT_EQ(rpt.edtProduto->text(), QStringLiteral("TODOS"));
    EXPECT_TRUE(rpt.cbStatus->isEnabled());
    EXPECT_EQ(rpt.cbStatus->currentText(), QStringLiteral("[A] Ativo"));
    rpt.cbICMS->setCurrentIndex(rpt.cbICMS->findText(QStringLiteral("[41]"), Qt::MatchStartsWith));
    EXPECT_TRUE(Imprimir(rpt).isEmpty());
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
}

} // namespace Teste_UrptTributacaoPisCofins
