// The stock report screens under offscreen against the suite's movements (RelatoriosTeste.h):
// the movement history's tree, the location and price-table limits, the printed reports read
// back from their PDF with pdftotext, and the ABC curve's sheet, chart and both printouts.
#include "RelatoriosTeste.h"
#include "core/ui/CheckListBoxEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/SpinEditEx.h"
#include "core/ui/TreeViewEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "stock/ui/UBuscaRelatorioEstoque.h"
#include "stock/ui/UfrmMovimentacaoProduto.h"
#include "stock/ui/UrptCurvaAbcEstoque.h"
#include "stock/ui/UrptEntradaSaidaProdutos.h"
#include "stock/ui/UrptEstoquePorLocal.h"

#include <QApplication>
#include <QChartView>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPieSeries>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

namespace Teste_URelatoriosEstoque {

namespace {

using namespace RelatoriosTeste;

class RelatoriosEstoqueTela : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, Schema());
        dm->ZConnection->Connect();
        janela = std::make_unique<QMainWindow>();
        area = new QMdiArea(janela.get());
        janela->setCentralWidget(area);
        janela->resize(1200, 800);
        janela->show();
        MDI.SetFormPai(janela.get());
        pasta = std::make_unique<QTemporaryDir>();
        SetReportPreviewHook([this](TReport &r, QWidget *, bool) {
            const QString pdf = pasta->filePath(QStringLiteral("r%1.pdf").arg(++impressos));
            r.ExportPDF(pdf);
            textos << TextoPdf(pdf);
            relatorios << &r;
        });
        ExecutarBuscaRelatorioEstoque = [this](TlstAuxiliar &d) {
            titulos << d.windowTitle();
            d.Pesquisar(false);
            TDataSet *z = d.zrqAuxiliar;
            colunas.clear();
            for (int n = 0; n < z->FieldCount(); ++n) {
                colunas << z->Fields(n)->FieldName();
            }
            const qint64 escolha = escolhas.isEmpty() ? -1 : escolhas.takeFirst();
            for (int i = 0; i < z->RecordCount(); ++i) {
                if (z->RowValue(i, z->Fields(0)).toLongLong() == escolha) {
                    z->SetRecNo(i + 1);
                    return int(QDialog::Accepted);
                }
            }
            return int(QDialog::Rejected);
        };
    }

    void TearDown() override
    {
        if (area) {
            for (QMdiSubWindow *sw : area->subWindowList()) {
                sw->close();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        janela.reset();
        area = nullptr;
        SetReportPreviewHook(nullptr);
        ExecutarBuscaRelatorioEstoque = nullptr;
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
        Base::TearDown();
    }

    template <class T> T *Abrir()
    {
        MDI.CriaForm<T>();
        QCoreApplication::processEvents();
        for (QMdiSubWindow *sw : area->subWindowList()) {
            if (auto *t = qobject_cast<T *>(sw->widget())) {
                return t;
            }
        }
        ADD_FAILURE() << "screen not opened";
        return nullptr;
    }

    static QString TextoPdf(const QString &arquivo)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            ADD_FAILURE() << "pdftotext failed";
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The words of the line of the printed text that holds `inicio`, blanks squeezed.
    static QString Linha(const QString &texto, const QString &inicio)
    {
        for (const QString &l : texto.split(QLatin1Char('\n'))) {
            if (l.contains(inicio)) {
                return l.simplified();
            }
        }
        return QString();
    }

    void Marcar(TCheckListBoxEx *lista, int linha, bool marcado)
    {
        lista->item(linha)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    }

    std::unique_ptr<TDM1> dm;
    std::unique_ptr<QMainWindow> janela;
    QMdiArea *area = nullptr;
    std::unique_ptr<QTemporaryDir> pasta;
    int impressos = 0;
    QStringList textos;
    QList<TReport *> relatorios;
    QStringList titulos;
    QStringList colunas;
    QList<qint64> escolhas;
};

TEST_F(RelatoriosEstoqueTela, MovementHistoryAsksForAProductThenDrawsTheDays)
{
    TfrmMovimentacaoProduto *f = Abrir<TfrmMovimentacaoProduto>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->clbTipo->count(), 4);
    f->dtpInicio->SetDate(QDate(2026, 3, 1));
    f->dtpFim->SetDate(QDate(2026, 3, 31));
    QTest::mouseClick(f->btnFiltrar, Qt::LeftButton);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione um produto."));
    EXPECT_EQ(f->tvDatas->topLevelItemCount(), 0);
    // A type box clicked before a product is chosen asks the same.
    presenter->shown.clear();
    Marcar(f->clbTipo, 0, false);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione um produto."));
    Marcar(f->clbTipo, 0, true);

    escolhas << 201;
    QTest::mouseClick(f->btnProdutos, Qt::LeftButton);
    EXPECT_EQ(titulos.value(0), QStringLiteral("Lista auxiliar de Produtos"));
    EXPECT_TRUE(colunas.contains(QStringLiteral("Tipo Manufatura")));
    EXPECT_EQ(f->edtProdutos->text(), QStringLiteral("[201] RACAO"));
    EXPECT_EQ(f->Movimentacao()->Manufatura, QStringLiteral("T"));
    QTest::mouseClick(f->btnFiltrar, Qt::LeftButton);
    ASSERT_EQ(f->tvDatas->topLevelItemCount(), 33);
    EXPECT_TRUE(f->tvDatas->topLevelItem(0)->text(0).endsWith(QStringLiteral("ESTOQUE")));
    EXPECT_TRUE(f->tvDatas->topLevelItem(32)->text(0).endsWith(QStringLiteral("17,00")));
    EXPECT_EQ(f->tvDatas->topLevelItem(7)->childCount(), 3); // 06/03: the transfer's documents
    EXPECT_TRUE(f->tvDatas->font().fixedPitch() || f->tvDatas->font().styleHint() == QFont::Monospace);

    // Every box unticked shows production too, at once.
    for (int n = 0; n < 4; ++n) {
        Marcar(f->clbTipo, n, false);
    }
    EXPECT_TRUE(f->tvDatas->topLevelItem(32)->text(0).endsWith(QStringLiteral("20,00")));
}

TEST_F(RelatoriosEstoqueTela, StockPerLocationTicksSevenLocationsAndPrintsTheCrossTab)
{
    TrptEstoquePorLocal *f = Abrir<TrptEstoquePorLocal>();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->clbLocais->count(), 9);
    for (int n = 0; n < 9; ++n) {
        EXPECT_EQ(f->clbLocais->Checked(n), n < 7) << n;
    }
    Marcar(f->clbLocais, 8, true);
    EXPECT_FALSE(f->clbLocais->Checked(8));
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Só é possível selecionar 7 locais diferentes."));

    f->BtnPrintClick();
    ASSERT_EQ(textos.size(), 1);
    const QString t = textos.first();
    EXPECT_TRUE(t.contains(QStringLiteral("TOTAL")));
    EXPECT_EQ(t.count(QStringLiteral("LOJA_1")), 2);
    EXPECT_EQ(Linha(t, QStringLiteral("00000201-RACAO")),
              QStringLiteral("00000201-RACAO 25,00 22,00 2,00 1,00 0,00 0,00 0,00 0,00"));
    EXPECT_TRUE(t.contains(QStringLiteral("Grupo: - Todos; Status: Todos")));

    // A chosen product replaces the group and the status.
    escolhas << 204;
    QTest::mouseClick(f->btnProdutos, Qt::LeftButton);
    EXPECT_FALSE(colunas.contains(QStringLiteral("Tipo Manufatura")));
    EXPECT_FALSE(f->cbGrupoProduto->isEnabled());
    f->BtnPrintClick();
    ASSERT_EQ(textos.size(), 2);
    EXPECT_TRUE(textos.last().contains(QStringLiteral("Produto: [204] COLEIRA")));
    EXPECT_FALSE(textos.last().contains(QStringLiteral("RACAO")));
}

TEST_F(RelatoriosEstoqueTela, TransferHistoryPrintsPairsAndItsFilterLine)
{
    TrptHistoricoTransferencia *f = Abrir<TrptHistoricoTransferencia>();
    ASSERT_NE(f, nullptr);
    f->dtpInicio->SetDate(QDate(2026, 3, 1));
    f->dtpFim->SetDate(QDate(2026, 3, 31));
    f->BtnPrintClick();
    ASSERT_EQ(textos.size(), 1);
    const QString t = textos.first();
    EXPECT_TRUE(t.contains(QStringLiteral("Histórico de Transferência")));
    EXPECT_TRUE(t.contains(QStringLiteral("Periodo de 01/03/2026 a 31/03/2026; Produto: Todos")));
    EXPECT_EQ(t.count(QStringLiteral("000201-RACAO")), 2);
    EXPECT_TRUE(t.contains(QStringLiteral("31/03/26")));

    // A period without transfers.
    presenter->shown.clear();
    f->dtpInicio->SetDate(QDate(2026, 3, 11));
    f->dtpFim->SetDate(QDate(2026, 3, 30));
    f->BtnPrintClick();
    EXPECT_EQ(textos.size(), 1);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
}

TEST_F(RelatoriosEstoqueTela, EntriesAndExitsPrintByGroupAndHideEntriesForLosses)
{
    TrptEntradaSaidaProdutos *f = Abrir<TrptEntradaSaidaProdutos>();
    ASSERT_NE(f, nullptr);
    f->dpInicio->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    f->dpFim->setDateTime(QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
    f->BtnPrintClick();
    ASSERT_EQ(textos.size(), 1);
    const QString t = textos.first();
    EXPECT_TRUE(t.contains(QStringLiteral("Grupo: ACESSORIOS")));
    EXPECT_TRUE(t.contains(QStringLiteral("Grupo: REVENDA")));
    EXPECT_TRUE(t.contains(QStringLiteral("Entradas")));
    EXPECT_EQ(Linha(t, QStringLiteral("RACAO")), QStringLiteral("201 RACAO 7,00 18,00 5,00 20,00"));
    EXPECT_EQ(Linha(t, QStringLiteral("KIT")), QStringLiteral("209 KIT 0,00 0,00 0,00 0,00"));
    EXPECT_TRUE(t.contains(QStringLiteral("Periodo de:01/03/2026 00:00:00 a 31/03/2026 23:59:59:")));

    f->rgTipo->SetItemIndex(2); // "Avarias"
    escolhas << 201;
    QTest::mouseClick(f->btnProdutos, Qt::LeftButton);
    EXPECT_FALSE(f->rgStatus->isEnabled());
    f->BtnPrintClick();
    ASSERT_EQ(textos.size(), 2);
    EXPECT_FALSE(textos.last().contains(QStringLiteral("Entradas")));
    EXPECT_EQ(Linha(textos.last(), QStringLiteral("RACAO")), QStringLiteral("201 RACAO 0,00 1,00 -1,00"));

    // Choosing a group brings the product back to all.
    escolhas << 20;
    QTest::mouseClick(f->btnGrupoProdutos, Qt::LeftButton);
    EXPECT_EQ(titulos.last(), QStringLiteral("Lista auxiliar de Grupos de Produtos"));
    EXPECT_EQ(f->edtGrupoProdutos->text(), QStringLiteral("[20] ACESSORIOS"));
    EXPECT_EQ(f->edtProdutos->text(), QStringLiteral("TODOS"));
    EXPECT_TRUE(f->rgStatus->isEnabled());
}

TEST_F(RelatoriosEstoqueTela, PricesPerProductLimitTablesAndPrintTheirColumns)
{
    TrptPrecosPorProduto *f = Abrir<TrptPrecosPorProduto>();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->clbTabelaPrecos->count(), 8);
    EXPECT_FALSE(f->clbTabelaPrecos->Checked(7));
    Marcar(f->clbTabelaPrecos, 7, true);
    EXPECT_FALSE(f->clbTabelaPrecos->Checked(7));
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Só é possível selecionar 7 Tabela de Preços diferentes."));
    Marcar(f->clbTabelaPrecos, 6, false);
    Marcar(f->clbTabelaPrecos, 7, true);
    EXPECT_TRUE(f->clbTabelaPrecos->Checked(7));

    escolhas << 201;
    QTest::mouseClick(f->btnProdutos, Qt::LeftButton);
    f->BtnPrintClick();
    ASSERT_EQ(textos.size(), 1);
    const QString t = textos.first();
    EXPECT_TRUE(t.contains(QStringLiteral("Preços por Produto")));
    EXPECT_EQ(t.count(QStringLiteral("BALCAO_X")), 2);
    EXPECT_TRUE(t.contains(QStringLiteral("T8")));
    EXPECT_FALSE(t.contains(QStringLiteral("T7")));
    EXPECT_EQ(Linha(t, QStringLiteral("00201-RACAO")),
              QStringLiteral("00201-RACAO 50,000 45,000 48,000 47,000 44,000"));
}

TEST_F(RelatoriosEstoqueTela, AbcCurveShowsSheetAndPieAndPrintsBoth)
{
    TrptCurvaAbcEstoque *f = Abrir<TrptCurvaAbcEstoque>();
    ASSERT_NE(f, nullptr);
    f->dpInicio->setDate(QDate(2026, 3, 1));
    f->dpFim->setDate(QDate(2026, 3, 31));
    ASSERT_EQ(f->cdsProdutos().size(), 7);
    EXPECT_EQ(f->cdsProdutos().last().Nome, QStringLiteral("Outros"));
    EXPECT_EQ(f->TituloGrafico(), QStringLiteral("Top Dez produtos do estoque"));
    EXPECT_EQ(f->Serie()->count(), 7);
    EXPECT_EQ(f->cxGrid1->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Quant."));
    EXPECT_EQ(f->cxGrid1->model()->index(0, 2).data().toString(), QStringLiteral("16,00"));

    f->rgTipo->Button(2)->click(); // "V. Venda"
    EXPECT_EQ(f->cxGrid1->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("V. Venda"));
    EXPECT_EQ(f->cdsProdutos().first().Nome, QStringLiteral("RACAO"));
    f->SpinEdit1->setValue(0);
    EXPECT_EQ(f->TituloGrafico(), QStringLiteral("Todos os Produtos"));
    EXPECT_NE(f->cdsProdutos().last().Nome, QStringLiteral("Outros"));

    // The sheet prints with its shaded lines and the count of lines.
    f->PageControl1->setCurrentIndex(0);
    QTest::mouseClick(f->BtnPrint, Qt::LeftButton);
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos.first().contains(QStringLiteral("Curva ABC do estoque")));
    EXPECT_TRUE(textos.first().contains(QStringLiteral("V. Venda")));
    EXPECT_EQ(Linha(textos.first(), QStringLiteral("Qtde.")), QStringLiteral("Qtde. 6"));

    // The chart after its question, on a landscape page of its own.
    f->PageControl1->setCurrentIndex(1);
    presenter->answers.push_back(MsgResult::No);
    QTest::mouseClick(f->BtnPrint, Qt::LeftButton);
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Deseja Imprimir o Gráfico"));
    EXPECT_EQ(impressos, 1);
    presenter->answers.push_back(MsgResult::Yes);
    QTest::mouseClick(f->BtnPrint, Qt::LeftButton);
    EXPECT_EQ(impressos, 2);
    EXPECT_FALSE(f->Chart1->grab().isNull());

    // A period without movements still ranks the products at 0.
    f->dpInicio->setDate(QDate(2025, 1, 1));
    f->dpFim->setDate(QDate(2025, 1, 31));
    EXPECT_EQ(f->cdsProdutos().value(0).Qtde.toSql(), QStringLiteral("0"));
}

} // namespace

} // namespace Teste_URelatoriosEstoque
