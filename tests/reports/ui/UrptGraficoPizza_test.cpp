// The six pie-chart windows under offscreen, each opened from its menu item over the month's
// sales, returns and paid accounts: the slices (labels with their shares, values, colours) read
// back from the series, the filters that recompute at once (N, measure, seller, city, type,
// "Mensalista", "Limpar"), the products' sheet with "Buscar", and "Imprimir" of the chart and of
// the sheet to PDF with their titles read back with pdftotext.
#include "../RelatoriosVendasTeste.h"
#include "core/ui/RadioGroupEx.h"
#include "reports/ui/UrptClienteporContador.h"
#include "reports/ui/UrptDezMaisProdutosVendidos.h"
#include "reports/ui/UrptDezMelhoresClientesContas.h"
#include "reports/ui/UrptDezMelhoresClientesVendas.h"
#include "reports/ui/UrptRecebimentoDiaAtrazado.h"
#include "reports/ui/UrptVendasporVendedor.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace Teste_UrptGraficoPizza {

namespace {

class RptGraficosTest : public RelatoriosTeste::TelaMenu
{
protected:
    static void SetUpTestSuite()
    {
        TelaMenu::SetUpTestSuite();
        if (!TestDb::Available()) {
            return;
        }
        // Paid credit accounts due today: at 10:00 of the due day, at its first moment, and two
        // days late; a debit account that no screen counts.
        Segunda(QStringLiteral(
            "INSERT INTO contas (idConta, tpOrigem, tipo, status, idPessoa, parcela, qtdeParcelas, dtVencimento, "
            "valor, valBaixa, dtBaixa, codTipoPg, idCaixa, codContasCaixa) VALUES "
            "(700, 'REN', 'C', 'P', 70, 1, 1, CURDATE(), 30, 30, TIMESTAMP(CURDATE(), '10:00:00'), '01', 0, NULL), "
            "(701, 'REN', 'C', 'P', 72, 1, 1, CURDATE(), 5, 5, TIMESTAMP(CURDATE()), '01', 0, NULL), "
            "(702, 'REN', 'C', 'P', 71, 1, 1, CURDATE(), 20, 20, TIMESTAMP(CURDATE() + INTERVAL 2 DAY), '01', 0, NULL), "
            "(703, 'REN', 'D', 'P', 71, 1, 1, CURDATE(), 99, 99, TIMESTAMP(CURDATE()), '01', 0, NULL)"));
    }

    // "label=value" of every slice.
    static QStringList Fatias(const TrptGraficoPizza &t)
    {
        QStringList r;
        for (QPieSlice *s : t.Serie()->slices()) {
            r << s->label() + QLatin1Char('=') + QString::number(s->value());
        }
        return r;
    }
    // Confirms the city of this code in the city search.
    static void Cidade(QPushButton *botao, const QString &codigo)
    {
        const auto antes = ExecutarBuscaRelatorio;
        ExecutarBuscaRelatorio = [codigo](TlstAuxiliar &busca) {
            busca.Pesquisar(false);
            TDataSet &q = *busca.zrqAuxiliar;
            for (q.First(); !q.Eof(); q.Next()) {
                if (q.FieldByName(QStringLiteral("Cod. Cidade"))->AsString() == codigo) {
                    return int(QDialog::Accepted);
                }
            }
            return int(QDialog::Rejected);
        };
        botao->click();
        ExecutarBuscaRelatorio = antes;
    }
    QString ImprimirSim(TrptGraficoPizza &t)
    {
        pdf.clear();
        presenter->answers.push_back(MsgResult::Yes);
        t.BtnPrint->click();
        return pdf.isEmpty() ? QString() : Texto(pdf);
    }
};

TEST_F(RptGraficosTest, ProductsRankedWithSheetSearchAndBothPrints)
{
    auto *t = Abrir<TrptDezMaisProdutosVendidos>("DezMaisProdutosVendidos1");
    ASSERT_NE(t, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Relação dos Dez Produtos Mais Vendidos"));
    EXPECT_EQ(t->TituloGrafico(), QStringLiteral("Top Dez produtos mais vendidos"));
    // RACAO 2 + 3 + 9 (the cancelled item left out), FARINHA 1: 14/15 and 1/15.
    EXPECT_EQ(Fatias(*t), (QStringList{"RACAO 93,33%=14", "FARINHA 6,67%=1", "Outros 0,00%=0"}));
    EXPECT_EQ(t->Chart1->chart()->legend()->alignment(), Qt::AlignLeft);
    ASSERT_EQ(t->Linhas().size(), 3);
    EXPECT_EQ(t->Linhas()[1].pAcumulado.toSql(), QStringLiteral("100"));
    EXPECT_EQ(t->cxGrid1->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Quant."));
    EXPECT_EQ(t->cxGrid1->model()->index(0, 4).data().toString(), QStringLiteral("93,33"));

    t->SpinEdit1->setValue(0);
    EXPECT_EQ(t->TituloGrafico(), QStringLiteral("Todos os Produtos"));
    EXPECT_EQ(t->Serie()->count(), 2);
    t->rgTipo->Button(2)->click(); // "V. Venda": 280 and 4
    EXPECT_EQ(t->cxGrid1->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("V. Venda"));
    EXPECT_EQ(Fatias(*t), (QStringList{"RACAO 98,59%=280", "FARINHA 1,41%=4"}));

    escolha = QStringLiteral("51");
    t->btnVendedor->click();
    EXPECT_EQ(t->edtCodVendedor->text(), QStringLiteral("51"));
    EXPECT_EQ(t->edtVendedor->text(), QStringLiteral("VENDEDOR DOIS"));
    EXPECT_EQ(Fatias(*t), (QStringList{"RACAO 100,00%=60"}));
    t->btnLimpar->click();
    EXPECT_EQ(t->edtVendedor->text(), QStringLiteral("TODOS"));
    EXPECT_EQ(t->Serie()->count(), 2);

    // "Buscar" over the listed products moves the sheet to the one chosen.
    escolha = QStringLiteral("303");
    t->btnBuscar->click();
    EXPECT_EQ(t->PageControl1->currentWidget(), t->cxGrid1);
    EXPECT_EQ(t->cxGrid1->currentIndex().row(), 1);

    const QString planilha = ImprimirSim(*t);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Deseja Imprimir a planilha?"));
    EXPECT_TRUE(planilha.contains(QStringLiteral("Dez Mais Produtos Vendidos")));
    EXPECT_TRUE(planilha.contains(QStringLiteral("PERIODO DE: ")));
    EXPECT_EQ(Linha(planilha, QStringLiteral("FARINHA")), QStringLiteral("303 FARINHA 4,00 1,41 100,00 KG"));

    t->PageControl1->setCurrentWidget(t->Chart1);
    presenter->answers.push_back(MsgResult::No);
    pdf.clear();
    t->BtnPrint->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Deseja Imprimir o Gráfico?"));
    EXPECT_TRUE(pdf.isEmpty());
    const QString grafico = ImprimirSim(*t);
    EXPECT_TRUE(grafico.contains(QStringLiteral("Todos os Produtos"))) << grafico.toStdString();
}

TEST_F(RptGraficosTest, CustomersBySalesWithCityAndClear)
{
    auto *t = Abrir<TrptDezMelhoresClientesVendas>("DezMelhoresClienteemVendas1");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Relação do Dez Melhores Cliente em Vendas"));
    EXPECT_EQ(t->TituloGrafico(), QStringLiteral("Top Dez melhores clientes"));
    EXPECT_EQ(Fatias(*t), (QStringList{"CLIENTE A 80,26%=244", "CLIENTE B 19,74%=60", "Outros 0,00%=0"}));
    EXPECT_EQ(t->cxGrid1->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Valor"));
    Cidade(t->btnCidade, QStringLiteral("9000002"));
    EXPECT_EQ(t->edtCidade->text(), QStringLiteral("CIDADE DOIS-RJ"));
    EXPECT_EQ(Fatias(*t), (QStringList{"CLIENTE B 100,00%=60", "Outros 0,00%=0"}));
    t->SpinEdit1->setValue(1);
    EXPECT_EQ(t->TituloGrafico(), QStringLiteral("Top Um melhores clientes"));
    t->btnLimpar->click();
    EXPECT_EQ(t->edtCidade->text(), QStringLiteral("TODOS"));
    EXPECT_EQ(Fatias(*t), (QStringList{"CLIENTE A 80,26%=244", "Outros 19,74%=60"}));
}

TEST_F(RptGraficosTest, SellersAlwaysWithOutrosAndPrinted)
{
    auto *t = Abrir<TrptVendasporVendedor>("PercentualdeVendasporVendedor1");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Percentual de vendas por vendedor"));
    EXPECT_EQ(t->TituloGrafico(), QStringLiteral("Percentual de vendas por vendedor"));
    EXPECT_EQ(Fatias(*t), (QStringList{"VENDEDOR UM 80,26%=244", "VENDEDOR DOIS 19,74%=60", "Outros 0,00%=0"}));
    const QString texto = ImprimirSim(*t);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Deseja Imprimir o Gráfico"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Percentual de vendas por vendedor"))) << texto.toStdString();
}

TEST_F(RptGraficosTest, PayersAllAndOnTime)
{
    auto *t = Abrir<TrptDezMelhoresClientesContas>("DezMelhoresClienteemPagamento1");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TituloGrafico(), QStringLiteral("Dez Melhores Clientes em Vendas"));
    EXPECT_EQ(Fatias(*t),
              (QStringList{"CLIENTE A 54,55%=30", "CLIENTE B 36,36%=20", "CLIENTE C 9,09%=5", "Outros 0,00%=0"}));
    t->rgTipo->Button(1)->click(); // "Em Dia": only the write-off at the due date's first moment
    EXPECT_EQ(Fatias(*t), (QStringList{"CLIENTE C 100,00%=5", "Outros 0,00%=0"}));
}

TEST_F(RptGraficosTest, OnTimeGreenAndLateRed)
{
    auto *t = Abrir<TrptRecebimentoDiaAtrazado>("PercentualdePagamentoemDiaAtrasado1");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->lblDiasAtrazo->text(), QStringLiteral("Desconsiderar atrazos de 0 Dias"));
    EXPECT_EQ(Fatias(*t), (QStringList{"Em Dia=35", "Atrazados=20"}));
    ASSERT_EQ(t->Serie()->count(), 2);
    EXPECT_EQ(t->Serie()->slices()[0]->color(), QColor(Qt::green));
    EXPECT_EQ(t->Serie()->slices()[1]->color(), QColor(Qt::red));
    Cidade(t->btnCidade, QStringLiteral("9000001"));
    EXPECT_EQ(Fatias(*t), (QStringList{"Em Dia=35", "Atrazados=0"}));
    const QString texto = ImprimirSim(*t);
    EXPECT_TRUE(texto.contains(QStringLiteral("Percentual de Pagamento em Dia/Atrasado"))) << texto.toStdString();
}

TEST_F(RptGraficosTest, CustomersPerAccountantWithMensalista)
{
    QSqlQuery q(Outra());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*), SUM(mensalista = 'N') FROM pessoas")));
    ASSERT_TRUE(q.next());
    const int todos = q.value(0).toInt();
    const int naoMensalistas = q.value(1).toInt();
    auto *t = Abrir<TrptClienteporContador>("PercentualdeClientesporContadorCredenciada1");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TituloGrafico(), QStringLiteral("Percentual de Clientes por Contador/Credenciada"));
    ASSERT_EQ(t->Linhas().size(), 2);
    EXPECT_EQ(t->Linhas()[0].Nome, QStringLiteral("CONTADOR X"));
    EXPECT_EQ(t->Linhas()[0].Medida, Currency(1));
    EXPECT_EQ(t->Linhas()[1].Medida, Currency(todos - 1));
    t->cbMensalista->setCurrentIndex(2); // "Não": customer A is a monthly client
    EXPECT_EQ(t->Linhas()[0].Medida, Currency(0));
    EXPECT_EQ(t->Linhas()[1].Medida, Currency(naoMensalistas));
}

} // namespace

} // namespace Teste_UrptGraficoPizza
