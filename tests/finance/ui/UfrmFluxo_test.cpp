// The cash flow screen under offscreen against the private server: the grid and both charts fed
// with the computed periods, the aligned edits, the landscape print, and the drill-down of a row.
#include "RelatorioFinanceiroTeste.h"
#include "core/ui/DateEditEx.h"
#include "finance/ui/UfrmFluxo.h"
#include "finance/ui/UlstContas.h"
#include "finance/ui/UlstLivroCaixa.h"
#include "shell/UUserControl.h"
#include "ui/JanelaPrincipalTeste.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QSet>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

namespace Teste_UfrmFluxo {

using namespace FinanceiroTeste;

namespace {

class FluxoTelaTest : public RelatorioFixture
{
protected:
    void SetUp() override
    {
        RelatorioFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("INSERT INTO contas (tpOrigem, idOrigem, tipo, status, idPessoa, parcela, qtdeParcelas, "
                            "historico, codContasCaixa, dtLancamento, dtVencimento, dtPrevisao, valor, codTipoPg, "
                            "idCaixa) VALUES ('-', 0, 'C', 'A', 20, 1, 1, 'x', '1.01', NOW(), '2025-02-10', "
                            "'2025-02-10', 70, '01', 1), ('-', 0, 'D', 'A', 21, 1, 1, 'y', '2.02', NOW(), "
                            "'2025-03-05', '2025-03-05', 20, '01', 1)"));
        Exec(QStringLiteral("INSERT INTO livro_caixa (dtLancamento, dtCadastro, tipo, valor, historico, "
                            "codContasCaixa, caixa, idCaixa, codTipoPg, leitura) VALUES ('2025-01-20 10:00:00', NOW(), "
                            "'C', 100, 'a', '1.01', 1, 1, '01', 0), ('2025-03-02 10:00:00', NOW(), 'D', 15, 'b', "
                            "'2.02', 1, 1, '01', 0)"));
        Con()->Commit();
    }
};

TEST_F(FluxoTelaTest, GridChartsPrintAndDrillDown)
{
    auto *t = AbrirRelatorio<TfrmFluxoCaixa>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Fluxo de Caixa"));
    t->dtpInicio->setDate(QDate(2025, 2, 14));
    t->dtpFim->setDate(QDate(2025, 3, 3));
    t->btnMes->click();
    EXPECT_EQ(t->dtpInicio->date(), QDate(2025, 2, 1));
    EXPECT_EQ(t->dtpFim->date(), QDate(2025, 3, 31));
    ASSERT_EQ(t->cdsFluxo->rowCount(), 2);
    QStringList grade;
    for (int r = 0; r < t->cdsFluxo->rowCount(); ++r) {
        QStringList c;
        for (int k = 0; k < t->cdsFluxo->columnCount(); ++k) {
            c << t->cdsFluxo->item(r, k)->text();
        }
        grade << c.join(QLatin1Char('|'));
    }
    EXPECT_EQ(
        grade,
        (QStringList{QStringLiteral("01/02/2025 <=> 28/02/2025|100,00|70,00|0,00|170,00|100,00|0,00|0,00|100,00"),
                     QStringLiteral("01/03/2025 <=> 31/03/2025|170,00|0,00|20,00|150,00|100,00|0,00|15,00|85,00")}));

    // The charts carry the table's values, labelled by the periods' titles.
    const auto barras = qobject_cast<QBarSeries *>(t->DBChartCredDeb->chart()->series().value(0));
    ASSERT_NE(barras, nullptr);
    QStringList sets;
    for (QBarSet *s : barras->barSets()) {
        sets << QStringLiteral("%1:%2,%3").arg(s->label()).arg(s->at(0)).arg(s->at(1));
    }
    EXPECT_EQ(sets, (QStringList{QStringLiteral("Debito Previsto:0,20"), QStringLiteral("Crédito Previsto:70,0"),
                                 QStringLiteral("Débito Realizado:0,15"), QStringLiteral("Crédito Realizado:0,0")}));
    // The legend's check boxes: each series switched off and on by its own.
    QLegendMarker *debito = t->DBChartCredDeb->chart()->legend()->markers().value(0);
    ASSERT_NE(debito, nullptr);
    EXPECT_EQ(debito->label(), QStringLiteral("\u2611 Debito Previsto"));
    emit debito->clicked();
    EXPECT_EQ(debito->label(), QStringLiteral("\u2610 Debito Previsto"));
    EXPECT_EQ(barras->barSets().value(0)->at(1), 0);
    EXPECT_EQ(barras->barSets().value(2)->at(1), 15);
    EXPECT_EQ(t->DBChartCredDeb->chart()->legend()->markers().value(2)->label(),
              QStringLiteral("\u2611 Débito Realizado"));
    emit debito->clicked();
    EXPECT_EQ(debito->label(), QStringLiteral("\u2611 Debito Previsto"));
    EXPECT_EQ(barras->barSets().value(0)->at(1), 20);
    QStringList linhas;
    for (QAbstractSeries *s : t->DBChartSaldo->chart()->series()) {
        auto *l = qobject_cast<QLineSeries *>(s);
        ASSERT_NE(l, nullptr);
        linhas << QStringLiteral("%1:%2,%3").arg(l->name()).arg(l->at(0).y()).arg(l->at(1).y());
    }
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("Previsto:170,150"), QStringLiteral("Realizado:100,85")}));

    t->PageControl1->setCurrentWidget(t->tsGrafico);
    EXPECT_FALSE(t->Imprimir()->isVisible());
    t->PageControl1->setCurrentWidget(t->tsPlaninha);
    EXPECT_TRUE(t->Imprimir()->isVisible());
    texto.clear();
    t->Imprimir()->click();
    EXPECT_TRUE(texto.contains(QStringLiteral("Fluxo de Caixa")));
    EXPECT_FALSE(Linha(QStringLiteral("01/03/2025 <=> 31/03/2025")).isEmpty()) << texto.toStdString();

    t->cxGrid1->setCurrentIndex(t->cdsFluxo->index(1, 0));
    t->ContasaPagar1->trigger();
    auto *contas = MDI.FormCriado<TlstContas>();
    ASSERT_NE(contas, nullptr);
    EXPECT_EQ(TipoContaAtual, QStringLiteral("D"));
    EXPECT_EQ(contas->dpInicio->date(), QDate(2025, 3, 1));
    EXPECT_EQ(contas->dpFim->date(), QDate(2025, 3, 31));
    EXPECT_TRUE(contas->cbSomentePrazo->isChecked());

    t->LivroCaixa1->trigger();
    auto *livro = MDI.FormCriado<TlstLivroCaixa>();
    ASSERT_NE(livro, nullptr);
    EXPECT_EQ(livro->dpInicio->date(), QDate(2025, 3, 1));
    EXPECT_EQ(livro->dpFim->date(), QDate(2025, 3, 31));
}

// An operator with the cash flow alone: its menu opens neither the accounts nor the cash book,
// in any mode; with the rights it opens each.
TEST_F(FluxoTelaTest, TheDrillDownOpensOnlyWhatTheOperatorHasTheRightTo)
{
    TJanelaPrincipalTeste principal(*janela, area);
    TMenuPrincipal &menu = principal.Menu(Con());
    QSet<QString> direitos{QStringLiteral("FluxodoCaixa1")};
    menu.Direitos = [&direitos](const QString &item) { return direitos.contains(item); };
    menu.Executar(QStringLiteral("FluxodoCaixa1"));
    auto *t = principal.Tela<TfrmFluxoCaixa>();
    ASSERT_NE(t, nullptr);
    t->dtpInicio->setDate(QDate(2025, 2, 1));
    t->dtpFim->setDate(QDate(2025, 3, 31));
    t->btnMes->click();
    ASSERT_EQ(t->cdsFluxo->rowCount(), 2);
    t->cxGrid1->setCurrentIndex(t->cdsFluxo->index(1, 0));
    struct Case
    {
        QAction *acao;
        const char *direito;
        const char *classe;
    };
    const Case cases[] = {
        {t->ContasaPagar1, "ContasaPagar1", "TlstContas"},     {t->ContasPagas1, "ContasaPagar1", "TlstContas"},
        {t->ContasaReceber1, "ContasaReceber1", "TlstContas"}, {t->ContasRecebidas1, "ContasaReceber1", "TlstContas"},
        {t->LivroCaixa1, "LivroCaixa1", "TlstLivroCaixa"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.direito);
        presenter->shown.clear();
        c.acao->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(MDI.FindForm(QString::fromLatin1(c.classe)), nullptr);
        ASSERT_EQ(presenter->shown.size(), 1);
        EXPECT_EQ(presenter->lastText(), TUserControl::TextoSemPermissao());
    }
    // The receivables' right opens the receivables only: the payables stay shut.
    direitos << QStringLiteral("ContasaReceber1") << QStringLiteral("LivroCaixa1");
    presenter->shown.clear();
    t->ContasaPagar1->trigger();
    EXPECT_EQ(MDI.FindForm(QStringLiteral("TlstContas")), nullptr);
    EXPECT_EQ(presenter->lastText(), TUserControl::TextoSemPermissao());
    t->ContasaReceber1->trigger();
    EXPECT_NE(MDI.FindForm(QStringLiteral("TlstContas")), nullptr);
    t->LivroCaixa1->trigger();
    EXPECT_NE(MDI.FindForm(QStringLiteral("TlstLivroCaixa")), nullptr);
}

} // namespace

} // namespace Teste_UfrmFluxo
