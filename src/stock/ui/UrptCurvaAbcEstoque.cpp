/*
 * Computes an ABC curve of stock products for a period, a quantity of lines, a type and a stock
 * location, and shows it as a grid and as a pie chart. A change of date, quantity or type leads to
 * `CalcularCurva`, which takes the values from `Filtro` and refills `m_linhas`, the grid model and
 * the pie series together. Printing starts from that state without querying again: the grid tab
 * hands `m_linhas` to the separate sheet class, whose `Preparar` must come before `Visualizar`,
 * and the chart tab draws the chart view onto a page.
 */
#include "stock/ui/UrptCurvaAbcEstoque.h"

#include "core/UMensagens.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/RadioGroupEx.h"
#include "core/ui/SpinEditEx.h"
#include "core/ui/UReportPreview.h"
#include "stock/ui/UBuscaRelatorioEstoque.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QColor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace UrptCurvaAbcEstoque_ui {

// Shared by the grid and the printed sheet, so the same line shows the same digits in both.
QString NumeroCurva(const Currency &v)
{
    return TextoNumeroRelatorio(v, 2, 4);
}

// The shown cursor while the curve is computed, restored on any way out.
struct AmpulhetaCurva
{
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore; a copy of
    // this object would restore once too often.
    AmpulhetaCurva() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~AmpulhetaCurva() { QApplication::restoreOverrideCursor(); }
};

} // namespace UrptCurvaAbcEstoque_ui

using namespace UrptCurvaAbcEstoque_ui;

// ---- the printed sheet ----

TrptCurvaAbcEstoqueImpressao::TrptCurvaAbcEstoqueImpressao()
{
    QuickRep.Titulo = QStringLiteral("Curva ABC do estoque");
    QuickRep.Zebrado = true;
    QuickRep.CorZebrado = QColor(0xEE, 0xEE, 0xEE);
    QuickRep.Summary = false;
    // The rows are read from `cdsProdutos` when the report asks for them, which is why they can be
    // set up here while the list is still empty. Both functions hold `this`, so the object must
    // stay in place and alive while the report is in use.
    QuickRep.SetRows(std::make_unique<TFuncRows>(
        [this] { return int(cdsProdutos.size()); },
        [this](int row, const QString &campo) -> QVariant {
            const TLinhaCurvaAbc &l = cdsProdutos.at(row);
            // These names must match the fields given to `AddColumn` in `Preparar`; an unknown one
            // yields an empty cell.
            if (campo == QLatin1String("idProduto")) {
                return l.IdProduto;
            }
            if (campo == QLatin1String("nome")) {
                return l.Nome;
            }
            if (campo == QLatin1String("Qtde")) {
                return NumeroCurva(l.Qtde);
            }
            if (campo == QLatin1String("pSimples")) {
                return NumeroCurva(l.PSimples);
            }
            if (campo == QLatin1String("pAcumulado")) {
                return NumeroCurva(l.PAcumulado);
            }
            return QVariant();
        }));
    QuickRep.AddResumo(
        QStringLiteral("Qtde."),
        [](const TReportRows &, int primeira, int ultima) { return QVariant(ultima - primeira + 1); },
        TReportFormat::Integer);
}

void TrptCurvaAbcEstoqueImpressao::Preparar(const QString &tituloQtde, const QList<TLinhaCurvaAbc> &linhas)
{
    // The sheet keeps its own list, independent of later recalculations in the window.
    cdsProdutos = linhas;
    // Clearing first lets `Preparar` run again without doubling the columns. They are rebuilt
    // because the third heading depends on the curve's type.
    QuickRep.Columns.clear();
    QuickRep.AddColumn(QStringLiteral("ID"), 18, QStringLiteral("idProduto"), TReportFormat::Integer, Qt::AlignRight);
    QuickRep.AddColumn(QStringLiteral("Nome"), 88, QStringLiteral("nome"));
    // The quantity and the two percentages arrive already formatted by `NumeroCurva`, hence the
    // text format with right alignment.
    QuickRep.AddColumn(tituloQtde, 30, QStringLiteral("Qtde"), TReportFormat::Text, Qt::AlignRight);
    QuickRep.AddColumn(QStringLiteral("%"), 24, QStringLiteral("pSimples"), TReportFormat::Text, Qt::AlignRight);
    QuickRep.AddColumn(QStringLiteral("% Acumulado"), 28, QStringLiteral("pAcumulado"), TReportFormat::Text,
                       Qt::AlignRight);
}

void TrptCurvaAbcEstoqueImpressao::Visualizar(QWidget *parent)
{
    PrintReport(QuickRep, parent, QStringLiteral("Curva ABC do estoque"), true);
}

// ---- the window ----

TrptCurvaAbcEstoque::TrptCurvaAbcEstoque()
{
    setObjectName(QStringLiteral("rptCurvaAbcEstoque"));
    setWindowTitle(QStringLiteral("Curva ABC do estoque"));
    // The base already lays the screen out: the content goes into a widget of its own there.
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);
    layout()->addWidget(conteudo);
    auto *filtros = new QWidget(conteudo);
    auto *g = new QGridLayout(filtros);

    // Must come before the layout and the connections below, which use both date fields.
    PeriodoDoMes(dpInicio, dpFim, filtros, QStringLiteral("dpInicio"), QStringLiteral("dpFim"));
    SpinEdit1 = new TSpinEditEx(filtros);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(0, 500);
    SpinEdit1->setValue(10);
    rgTipo = new TRadioGroupEx(filtros);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    rgTipo->setTitle(QStringLiteral("Tipo"));
    // `Filtro` casts the position of the selected item back to `TTipoCurvaAbc`, so the order here
    // has to follow the numbering of the enum. Adding or moving a type means keeping the two in
    // step.
    for (TTipoCurvaAbc t : {TTipoCurvaAbc::Quantidade, TTipoCurvaAbc::Custo, TTipoCurvaAbc::Venda}) {
        rgTipo->AddItem(LegendaCurvaAbc(t), int(t));
    }
    rgTipo->SetItemIndex(0);
    edtLocalEstocagem = new QLineEdit(QStringLiteral("TODOS"), filtros);
    edtLocalEstocagem->setObjectName(QStringLiteral("edtLocalEstocagem"));
    edtLocalEstocagem->setReadOnly(true);
    btnClentes = new QPushButton(QStringLiteral(". . ."), filtros);
    btnClentes->setObjectName(QStringLiteral("btnClentes"));
    btnLimpar = new QPushButton(QStringLiteral("Limpar"), filtros);
    btnLimpar->setObjectName(QStringLiteral("btnLimpar"));

    g->addWidget(new QLabel(QStringLiteral("Período de"), filtros), 0, 0);
    g->addWidget(dpInicio, 1, 0);
    g->addWidget(new QLabel(QStringLiteral(" a "), filtros), 1, 1);
    g->addWidget(dpFim, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Q. Exibidos"), filtros), 0, 3);
    g->addWidget(SpinEdit1, 1, 3);
    g->addWidget(rgTipo, 0, 4, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Local de estocagem"), filtros), 0, 5);
    g->addWidget(CampoComBotao(filtros, edtLocalEstocagem, btnClentes), 1, 5);
    g->addWidget(btnLimpar, 1, 6);
    g->setColumnStretch(5, 1);
    v->addWidget(filtros);

    PageControl1 = new QTabWidget(conteudo);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    cxGrid1 = new QTableView(PageControl1);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    m_modelo = new QStandardItemModel(0, 5, this);
    cxGrid1->setModel(m_modelo);
    PrepararGrade(cxGrid1);
    // The grid must remain the first tab: `BtnPrintClick` recognises it by index 0.
    PageControl1->addTab(cxGrid1, QStringLiteral("Planilha"));
    m_serie = new QPieSeries(this);
    auto *chart = new QChart;
    // The chart takes ownership of the series, and the chart view below takes ownership of the
    // chart. `m_serie` is therefore a plain pointer to an object that goes away with the view.
    chart->addSeries(m_serie);
    chart->legend()->setAlignment(Qt::AlignRight);
    Chart1 = new QChartView(chart, PageControl1);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    PageControl1->addTab(Chart1, QStringLiteral("Gráfico"));
    v->addWidget(PageControl1, 1);

    auto *barra = new QHBoxLayout;
    barra->addStretch(1);
    BtnPrint = new QPushButton(QStringLiteral("Imprimir"), conteudo);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    BtnOk = new QPushButton(QStringLiteral("Sair"), conteudo);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    barra->addWidget(BtnPrint);
    barra->addWidget(BtnOk);
    v->addLayout(barra);

    // One handler serves signals with different arguments, since Qt drops those a slot doesn't
    // take. It is connected after the fields have their starting values, so filling them doesn't
    // set off a calculation each time.
    const auto calcular = [this] { GuardHandler(this, "dtpInicioChange", [this] { CalcularCurva(); }); };
    connect(dpInicio, &QDateEdit::dateChanged, this, calcular);
    connect(dpFim, &QDateEdit::dateChanged, this, calcular);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, calcular);
    connect(rgTipo, &TRadioGroupEx::ItemClicked, this, calcular);
    connect(btnLimpar, &QPushButton::clicked, this, calcular);
    connect(btnClentes, &QPushButton::clicked, this, [this] { btnClentesClick(); });
    connect(BtnPrint, &QPushButton::clicked, this,
            [this] { GuardHandler(this, "BtnPrintClick", [this] { BtnPrintClick(); }); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });

    // The first curve appears with the window; without a connection it opens empty.
    if (ConexaoCompartilhada()) {
        GuardHandler(this, "FormCreate", [this] { CalcularCurva(); });
    }
}

TrptCurvaAbcEstoque::~TrptCurvaAbcEstoque() = default;

bool TrptCurvaAbcEstoque::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    Q_UNUSED(focused);
    // Escape does the same as the Sair button; other keys are reported as not handled.
    if (event->key() == Qt::Key_Escape) {
        BtnOkClick();
        return true;
    }
    return false;
}

void TrptCurvaAbcEstoque::BtnOkClick()
{
    Fechar();
}

TFiltroCurvaAbc TrptCurvaAbcEstoque::Filtro() const
{
    TFiltroCurvaAbc f;
    // The period covers whole days: 1 to 31 May runs from 00:00:00 on the 1st to 23:59:59 on the
    // 31st.
    f.Inicio = QDateTime(dpInicio->date(), QTime(0, 0));
    f.Fim = QDateTime(dpFim->date(), QTime(23, 59, 59));
    f.Exibidos = SpinEdit1->value();
    // With no option selected the index is -1, which `qMax` turns into the first type.
    f.Tipo = TTipoCurvaAbc(qMax(0, rgTipo->ItemIndex()));
    f.IdEstoque = m_idEstoque;
    return f;
}

QString TrptCurvaAbcEstoque::TituloGrafico() const
{
    return Chart1->chart()->title();
}

void TrptCurvaAbcEstoque::CalcularCurva()
{
    // Without a connection the method leaves before clearing anything, so what is on screen stays.
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        return;
    }
    AmpulhetaCurva ampulheta;
    const TFiltroCurvaAbc f = Filtro();
    // The list, grid and pie are emptied before the query. If the calculation throws, they stay
    // empty instead of showing old lines under the new headings, and the grid's print finds
    // nothing to print.
    m_linhas.clear();
    m_modelo->removeRows(0, m_modelo->rowCount());
    m_serie->clear();
    // Set on each calculation because the third heading names the chosen type.
    m_modelo->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Nome"), LegendaCurvaAbc(f.Tipo),
                                         QStringLiteral("%"), QStringLiteral("% Acumulado")});
    Chart1->chart()->setTitle(TituloCurvaAbc(f.Exibidos));
    m_linhas = CalcularCurvaAbc(*c, f);
    for (const TLinhaCurvaAbc &l : m_linhas) {
        QList<QStandardItem *> linha{new QStandardItem(QString::number(l.IdProduto)), new QStandardItem(l.Nome),
                                     new QStandardItem(NumeroCurva(l.Qtde)), new QStandardItem(NumeroCurva(l.PSimples)),
                                     new QStandardItem(NumeroCurva(l.PAcumulado))};
        // The key and the numbers go to the right; column 1, the name, keeps the default
        // alignment.
        for (int n : {0, 2, 3, 4}) {
            linha[n]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        m_modelo->appendRow(linha);
        QPieSlice *fatia = m_serie->append(l.Nome, l.Qtde.toDouble());
        fatia->setLabelVisible(true);
    }
    // Marks with the label and the share.
    for (QPieSlice *fatia : m_serie->slices()) {
        fatia->setLabel(QStringLiteral("%1 %2%").arg(fatia->label(), QString::number(fatia->percentage() * 100, 'f', 2)));
    }
}

void TrptCurvaAbcEstoque::btnClentesClick()
{
    GuardHandler(this, "btnClentesClick", [this] {
        TConexao *c = ConexaoCompartilhada();
        if (!c) {
            return;
        }
        TEscolhaBusca e;
        // The two names passed after the query must match its column aliases, `ID` and
        // `Descrição`.
        if (BuscarRelatorio(this, *c, QStringLiteral("Lista auxiliar de Locais de Estocagem"),
                            {QStringLiteral("SELECT idEstoque AS `ID`, descricao AS `Descrição`"),
                             QStringLiteral("FROM estoque"), QStringLiteral("WHERE `status` = 'A'"),
                             QStringLiteral("  AND (idEstoque LIKE '%%' OR descricao LIKE '%%')"),
                             QStringLiteral("ORDER BY descricao")},
                            QStringLiteral("ID"), QStringLiteral("Descrição"), e)) {
            // Reached just when the search returns true; otherwise the location chosen before
            // stays in force.
            m_idEstoque = qint32(e.Id);
            edtLocalEstocagem->setText(e.Texto);
        }
        // Confirmed or not, the curve is computed again.
        CalcularCurva();
    });
}

void TrptCurvaAbcEstoque::BtnPrintClick()
{
    // The visible tab decides what is printed: the lines as a sheet, or the chart after a
    // confirmation.
    if (PageControl1->currentIndex() == 0) {
        if (m_linhas.isEmpty()) {
            ShowMessageBox(QStringLiteral("Não Existe dados para Impressão"), QStringLiteral("Curva ABC do Estoque"),
                           MsgFlags::Warning);
            return;
        }
        TrptCurvaAbcEstoqueImpressao impressao;
        // The heading comes from the current filter, while the lines are those of the last
        // calculation. They agree because a change of type recalculates at once.
        impressao.Preparar(LegendaCurvaAbc(Filtro().Tipo), m_linhas);
        impressao.Visualizar(this);
        return;
    }
    if (ShowMessageBox(QStringLiteral("Deseja Imprimir o Gráfico"), windowTitle(), MsgFlags::Question) ==
        MsgResult::Yes) {
        ImprimirGrafico();
    }
}

void TrptCurvaAbcEstoque::ImprimirGrafico()
{
    // One landscape page holding the chart as large as fits, in its own proportions.
    TReport r;
    r.Titulo = windowTitle();
    r.Paisagem = true;
    r.CabecalhoPagina = false;
    r.Summary = false;
    // A single row without values: the page's content comes from the free band below, not from
    // columns.
    r.SetRows(std::make_unique<TFuncRows>([] { return 1; }, [](int, const QString &) { return QVariant(); }));
    QChartView *grafico = Chart1;
    r.AddBandaLivre(
        0,
        [grafico](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &) {
            // The source is the visible area of the chart view, in its current size on screen. An
            // empty area has no proportions to scale by, so nothing is drawn.
            const QRect origem = grafico->viewport()->rect();
            if (origem.isEmpty()) {
                return;
            }
            // A 600 x 400 view in a 900 x 500 band grows by 1.25, the smaller of 1.5 and 1.25, to
            // 750 x 500. The 150 left over in width is split, so the chart starts 75 from the
            // left; any spare height stays below it.
            QSizeF tamanho = QSizeF(origem.size()).scaled(rect.size(), Qt::KeepAspectRatio);
            const QRectF alvo(rect.topLeft() + QPointF((rect.width() - tamanho.width()) / 2, 0), tamanho);
            // Rendering through the printer's painter redraws the chart at the target size instead
            // of enlarging a screen image.
            grafico->render(&p, alvo, origem);
        },
        TReportBandaLugar::Inicio);
    PrintReport(r, this, windowTitle(), true);
}
