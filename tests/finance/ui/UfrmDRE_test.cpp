// The income statement screen under offscreen against the private server: the tree and the
// break-even label, the month chart, the print read back from its PDF, and a period without
// revenue.
#include "JanelaPrincipalTeste.h"
#include "RelatorioFinanceiroTeste.h"
#include "finance/ui/UfrmDRE.h"

#include <QTest>

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>

namespace Teste_UfrmDRE {

using namespace FinanceiroTeste;

namespace {

class DRETelaTest : public RelatorioFixture
{
protected:
    void SetUp() override
    {
        RelatorioFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("DELETE FROM itens_vendas"));
        Exec(QStringLiteral("DELETE FROM vendas"));
        Exec(QStringLiteral("DELETE FROM contas_caixa"));
        Exec(QStringLiteral(
            "INSERT INTO contas_caixa (codContasCaixa, descricao, tipo, tipoLancamento, drg, drgBase, "
            "tpTransferencia) VALUES ('1', 'RECEITAS', 'S', 'C', 'S', 0, 0), ('1.01', 'SERVICOS', 'L', 'C', "
            "'S', 2, 0), ('2', 'DESPESAS', 'S', 'D', 'S', 0, 0), ('2.01', 'ALUGUEL', 'L', 'D', 'S', 2, 0)"));
        Exec(QStringLiteral("INSERT INTO livro_caixa (dtLancamento, dtCadastro, tipo, valor, historico, "
                            "codContasCaixa, caixa, idCaixa, codTipoPg, leitura) VALUES ('2025-03-10 10:00:00', "
                            "NOW(), 'C', 500, 'a', '1.01', 1, 1, '01', 0), ('2025-03-12 10:00:00', NOW(), 'D', 100, "
                            "'b', '2.01', 1, 1, '01', 0)"));
        Con()->Commit();
    }
};

TEST_F(DRETelaTest, StatementChartAndPrint)
{
    auto *t = AbrirRelatorio<TfrmDRE>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Demonstrativo de Resultados do Exercício"));
    t->dtpInicioDRG->setDate(QDate(2025, 3, 1));
    t->dtpFimDRG->setDate(QDate(2025, 3, 31));
    t->btnCalcularDRG->click();
    EXPECT_EQ(t->cReceita, Currency(500));
    EXPECT_EQ(t->cDO, Currency(100));
    const QStringList linhas = t->LinhasArvore();
    ASSERT_EQ(linhas.size(), 17);
    // 13 + 30 + 13 columns.
    EXPECT_EQ(linhas.at(2), QStringLiteral("1.01") + QString(9, QLatin1Char(' ')) + QStringLiteral("SERVICOS") +
                                QString(22 + 7, QLatin1Char(' ')) + QStringLiteral("500,00"));
    EXPECT_EQ(linhas.at(16), QStringLiteral("=LUCRO LIQUIDO......................................400,00$"));
    // The group sits under the revenue line, the account under its group.
    ASSERT_EQ(t->tvDO->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(t->tvDO->topLevelItem(0)->child(0)->child(0)->text(0), linhas.at(2));
    // 100 / (500 / 500).
    EXPECT_EQ(t->lPE->text(), QStringLiteral("PE: 100,00$"));

    t->Imprimir()->click();
    EXPECT_TRUE(texto.contains(QStringLiteral("Demonstrativo de Resultados do Exercício"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("PERIODO DE: 01/03/2025 a 31/03/2025"))) << texto.toStdString();
    EXPECT_EQ(Linha(QStringLiteral("SERVICOS")), QStringLiteral("1.01 SERVICOS 500,00"));
    EXPECT_EQ(Linha(QStringLiteral("=LUCRO")),
              QStringLiteral("=LUCRO LIQUIDO......................................400,00$"));
    EXPECT_EQ(Linha(QStringLiteral("PONTO DE")), QStringLiteral("PONTO DE EQUILIBRIO: 100,00$"));

    t->PageControl1->setCurrentWidget(t->TabSheet2);
    EXPECT_FALSE(t->Imprimir()->isVisible());
    t->dtpInicioGrafico->setDate(QDate(2025, 2, 10));
    t->dtpFimGrafico->setDate(QDate(2025, 3, 5));
    t->btnCalcularGrafico->click();
    EXPECT_EQ(t->dtpInicioGrafico->date(), QDate(2025, 2, 1));
    EXPECT_EQ(t->dtpFimGrafico->date(), QDate(2025, 3, 31));
    const auto barras = qobject_cast<QBarSeries *>(t->DBChart1->chart()->series().value(0));
    ASSERT_NE(barras, nullptr);
    QStringList sets;
    for (QBarSet *s : barras->barSets()) {
        sets << QStringLiteral("%1:%2,%3").arg(s->label()).arg(s->at(0)).arg(s->at(1));
    }
    EXPECT_EQ(sets, (QStringList{QStringLiteral("RECEITAS:0,500"), QStringLiteral("DESPESAS:0,100"),
                                 QStringLiteral("LUCRO:0,400")}));
}

TEST_F(DRETelaTest, ManagementStatementWithAnEditedLine)
{
    // An open expense due in the period counts here, not in the income statement.
    Exec(QStringLiteral("INSERT INTO contas (tpOrigem, idOrigem, tipo, status, idPessoa, parcela, qtdeParcelas, "
                        "historico, codContasCaixa, dtLancamento, dtVencimento, dtPrevisao, valor, codTipoPg, "
                        "idCaixa) VALUES ('-', 0, 'D', 'A', 21, 1, 1, 'y', '2.01', NOW(), '2025-03-20', "
                        "'2025-03-20', 50, '01', 1)"));
    Exec(QStringLiteral("UPDATE contas_caixa SET drgBase = 1 WHERE codContasCaixa = '2.01'"));
    Con()->Commit();
    auto *t = AbrirRelatorio<TfrmDRG>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Demonstrativo de Resultados Gerencial"));
    t->dtpInicioDRG->setDate(QDate(2025, 3, 1));
    t->dtpFimDRG->setDate(QDate(2025, 3, 31));
    t->btnCalcularDRG->click();
    EXPECT_EQ(t->cReceita, Currency(500));
    EXPECT_EQ(t->cDO, Currency(50));
    // (500 - 50) / 500; 50 / (500 / 500).
    EXPECT_EQ(t->lLucratividade->text(), QStringLiteral("Lucratividade: 90,000 %"));
    EXPECT_EQ(t->lPE->text(), QStringLiteral("PE: 50,00 $"));
    QTreeWidgetItem *servicos = t->tvDO->topLevelItem(0)->child(0)->child(0);
    EXPECT_TRUE(servicos->flags() & Qt::ItemIsEditable);
    servicos->setText(0, QStringLiteral("1.01 SERVICOS EDITADO"));
    t->Imprimir()->click();
    EXPECT_TRUE(texto.contains(QStringLiteral("Demonstrativo de Resultados Gerencial"))) << texto.toStdString();
    EXPECT_EQ(Linha(QStringLiteral("EDITADO")), QStringLiteral("1.01 SERVICOS EDITADO"));
    EXPECT_EQ(Linha(QStringLiteral("PONTO DE")), QStringLiteral("PONTO DE EQUILIBRIO: 50,00 $"));
}

TEST_F(DRETelaTest, PeriodWithoutRevenue)
{
    auto *t = AbrirRelatorio<TfrmDRE>();
    ASSERT_NE(t, nullptr);
    t->dtpInicioDRG->setDate(QDate(2024, 3, 1));
    t->dtpFimDRG->setDate(QDate(2024, 3, 31));
    t->btnCalcularDRG->click();
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(presenter->shown.last().text, QStringLiteral("O periodo informado não possui receita."));
    EXPECT_EQ(t->tvDO->topLevelItemCount(), 0);
}

// The height pdftotext gives the first word that matches, in points.
double AlturaPalavra(const QString &pdf, const QString &palavra)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) {
        return -1;
    }
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"[^\"]+\" yMin=\"([^\"]+)\" xMax=\"[^\"]+\" yMax=\"([^\"]+)\">([^<]*)</word>"));
    auto it = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(3) == palavra) {
            return m.captured(2).toDouble() - m.captured(1).toDouble();
        }
    }
    return -1;
}

TEST_F(DRETelaTest, ThroughTheMenuMaximisedOnActivationRadioLegendAndTheTitleOfThePrint)
{
    TJanelaPrincipalTeste principal(*janela, area);
    auto *dre = principal.AbrirPeloMenu<TfrmDRE>("DRE1", Con());
    ASSERT_NE(dre, nullptr);
    auto *drg = principal.AbrirPeloMenu<TfrmDRG>("DRG1", Con());
    ASSERT_NE(drg, nullptr);
    EXPECT_EQ(principal.Ativa(), drg);
    // The statement behind, restored; brought to the front it is maximised again.
    auto *sw = qobject_cast<QMdiSubWindow *>(dre->parentWidget());
    ASSERT_NE(sw, nullptr);
    sw->showNormal();
    QCoreApplication::processEvents();
    principal.Ativar(dre);
    EXPECT_EQ(principal.Ativa(), dre);
    EXPECT_TRUE(sw->isMaximized());

    // The chart's legend: radio boxes, a click shows that series alone.
    dre->dtpInicioGrafico->setDate(QDate(2025, 3, 1));
    dre->dtpFimGrafico->setDate(QDate(2025, 3, 31));
    dre->btnCalcularGrafico->click();
    const QList<QLegendMarker *> marcadores = dre->DBChart1->chart()->legend()->markers();
    ASSERT_EQ(marcadores.size(), 3);
    QStringList rotulos;
    for (QLegendMarker *m : marcadores) {
        rotulos << m->label();
    }
    EXPECT_EQ(rotulos, (QStringList{QStringLiteral("\u25C9 RECEITAS"), QStringLiteral("\u25C9 DESPESAS"),
                                    QStringLiteral("\u25C9 LUCRO")}));
    emit marcadores.value(1)->clicked();
    rotulos.clear();
    for (QLegendMarker *m : marcadores) {
        rotulos << m->label();
    }
    EXPECT_EQ(rotulos, (QStringList{QStringLiteral("\u25CB RECEITAS"), QStringLiteral("\u25C9 DESPESAS"),
                                    QStringLiteral("\u25CB LUCRO")}));
    const auto barras = qobject_cast<QBarSeries *>(dre->DBChart1->chart()->series().value(0));
    ASSERT_NE(barras, nullptr);
    QStringList sets;
    for (QBarSet *b : barras->barSets()) {
        sets << QStringLiteral("%1:%2").arg(b->label()).arg(b->at(0));
    }
    EXPECT_EQ(sets,
              (QStringList{QStringLiteral("RECEITAS:0"), QStringLiteral("DESPESAS:100"), QStringLiteral("LUCRO:0")}));

    // The print's title is of 16 points over the statement's 10-point lines.
    dre->dtpInicioDRG->setDate(QDate(2025, 3, 1));
    dre->dtpFimDRG->setDate(QDate(2025, 3, 31));
    dre->btnCalcularDRG->click();
    dre->Imprimir()->click();
    const QString pdf = dir.filePath(QStringLiteral("relatorio%1.pdf").arg(previas));
    const double titulo = AlturaPalavra(pdf, QStringLiteral("Demonstrativo"));
    const double linha = AlturaPalavra(pdf, QStringLiteral("SERVICOS"));
    ASSERT_GT(titulo, 0);
    ASSERT_GT(linha, 0);
    EXPECT_NEAR(titulo / linha, 1.6, 0.08) << titulo << " / " << linha;
}

TEST_F(DRETelaTest, EscClosesTheScreenMaximised)
{
    auto *t = AbrirRelatorio<TfrmDRE>();
    ASSERT_NE(t, nullptr);
    auto *sw = qobject_cast<QMdiSubWindow *>(t->parentWidget());
    ASSERT_NE(sw, nullptr);
    EXPECT_TRUE(sw->isMaximized());
    t->dtpInicioDRG->setFocus();
    QTest::keyClick(t->dtpInicioDRG, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(nullptr, MDI.FormCriado<TfrmDRE>());
}

} // namespace

} // namespace Teste_UfrmDRE
