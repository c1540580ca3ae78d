/*
 * Cuts a date range into periods and shows forecast and realised cash figures for each, as a grid
 * and as two charts. A period button starts CalcularFluxo, which stores the rows in m_linhas and
 * then rebuilds grid and charts from them. The grid's row numbers double as indexes into m_linhas:
 * LinhaAtual depends on this when the context menu opens the accounts or the cash book for the
 * selected period. Printing works from the grid itself, so it reproduces the last calculated rows.
 */
#include "finance/ui/UfrmFluxo.h"

#include "core/Exception.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UMDI.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "database/UDM1.h"
#include "finance/ui/GraficosFinanceiro.h"
#include "finance/ui/UlstContas.h"
#include "finance/ui/UlstLivroCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QChartView>
#include <QCheckBox>
#include <QColor>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace {

// Shows the wait cursor for the lifetime of the object. Qt stacks override cursors, so each one
// set needs its own restore; the destructor does that even when the calculation throws.
class UfrmFluxo_Ampulheta
{
public:
    UfrmFluxo_Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~UfrmFluxo_Ampulheta() { QApplication::restoreOverrideCursor(); }
};

// Takes one amount from each row, selected by the member pointer, as the doubles the charts need,
// rounded to two decimals first. The order of linhas is kept, so value n belongs to title n.
QList<double> UfrmFluxo_Valores(const QList<TLinhaFluxo> &linhas, Currency TLinhaFluxo::*campo)
{
    QList<double> v;
    for (const TLinhaFluxo &l : linhas) {
        v << (l.*campo).toFixed(2).toDouble();
    }
    return v;
}

} // namespace

// Builds the page from top to bottom: range and period buttons, the tabs with grid and charts, the
// context menu, then the footer. Nothing is calculated yet; the grid stays empty until a period
// button is clicked.
TfrmFluxoCaixa::TfrmFluxoCaixa()
{
    setObjectName(QStringLiteral("frmFluxoCaixa"));
    setWindowTitle(QStringLiteral("Fluxo de Caixa"));

    auto *topo = new QWidget(this);
    auto *h = new QHBoxLayout(topo);
    h->setContentsMargins(4, 4, 4, 4);
    const QDate hoje = QDate::currentDate();
    // The range starts as the whole current month: on 10 February of a leap year it runs from
    // 01/02 to 29/02.
    dtpInicio = new QDateEdit(QDate(hoje.year(), hoje.month(), 1), topo);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpFim = new QDateEdit(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), topo);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    for (QDateEdit *d : {dtpInicio, dtpFim}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        h->addWidget(d);
    }
    // Captures by reference are fine for this helper because it runs only inside the constructor.
    // The click handler outlives it and therefore copies this and tipo.
    auto botao = [&](const char *nome, const QString &texto, TPeriodoFluxo tipo) {
        auto *b = new QPushButton(texto, topo);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        h->addWidget(b);
        connect(b, &QPushButton::clicked, this, Protegido(this, nome, [this, tipo] { CalcularFluxo(tipo); }));
        return b;
    };
    btnDia = botao("btnDia", QStringLiteral("Dia"), TPeriodoFluxo::Dia);
    btnSemana = botao("btnSemana", QStringLiteral("Semana"), TPeriodoFluxo::Semana);
    btnMes = botao("btnMes", QStringLiteral("Mês"), TPeriodoFluxo::Mes);
    btnAno = botao("btnAno", QStringLiteral("Ano"), TPeriodoFluxo::Ano);
    h->addStretch(1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsPlaninha = new QWidget(PageControl1);
    tsPlaninha->setObjectName(QStringLiteral("tsPlaninha"));
    // Nine columns: the period and eight amounts. MostrarGrade fills them by position, so a change
    // to the order of these captions must be made there too.
    cdsFluxo = new QStandardItemModel(0, 9, this);
    cdsFluxo->setObjectName(QStringLiteral("cdsFluxo"));
    cdsFluxo->setHorizontalHeaderLabels(
        {QStringLiteral("Periodo"), QStringLiteral("S. Inicial Previsto"), QStringLiteral("Credito Previsto"),
         QStringLiteral("Debito Previsto"), QStringLiteral("Saldo Previsto"), QStringLiteral("S. Inicial Realizado"),
         QStringLiteral("Credito Realizado"), QStringLiteral("Debito Realizado"), QStringLiteral("Saldo Realizado")});
    cxGrid1 = new QTableView(tsPlaninha);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(cdsFluxo);
    PrepararGrade(cxGrid1);
    auto *vp = new QVBoxLayout(tsPlaninha);
    vp->setContentsMargins(0, 0, 0, 0);
    vp->addWidget(cxGrid1);
    tsGrafico = new QWidget(PageControl1);
    tsGrafico->setObjectName(QStringLiteral("tsGrafico"));
    auto *divisor = new QSplitter(Qt::Vertical, tsGrafico);
    DBChartSaldo = CriarGraficoFinanceiro(divisor, QStringLiteral("DBChartSaldo"), QStringLiteral("Saldo"));
    DBChartCredDeb = CriarGraficoFinanceiro(divisor, QStringLiteral("DBChartCredDeb"), QStringLiteral("Periodo"));
    // The order of this list is the order in the splitter: the balance chart above, credits and
    // debits below.
    for (QChartView *v : {DBChartSaldo, DBChartCredDeb}) {
        v->chart()->setTitleBrush(QBrush(Qt::black));
        divisor->addWidget(v);
    }
    auto *vg = new QVBoxLayout(tsGrafico);
    vg->setContentsMargins(0, 0, 0, 0);
    vg->addWidget(divisor);
    PageControl1->addTab(tsPlaninha, QStringLiteral("Planinha"));
    PageControl1->addTab(tsGrafico, QStringLiteral("Gráfico"));

    PopupMenu1 = new QMenu(cxGrid1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto acao = [this](const char *nome, const QString &texto) {
        QAction *a = PopupMenu1->addAction(texto);
        a->setObjectName(QLatin1String(nome));
        return a;
    };
    ContasaReceber1 = acao("ContasaReceber1", QStringLiteral("Contas a Receber"));
    ContasRecebidas1 = acao("ContasRecebidas1", QStringLiteral("Contas Recebidas"));
    ContasaPagar1 = acao("ContasaPagar1", QStringLiteral("Contas a Pagar"));
    ContasPagas1 = acao("ContasPagas1", QStringLiteral("Contas Pagas"));
    LivroCaixa1 = acao("LivroCaixa1", QStringLiteral("Livro Caixa"));
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // In a scroll area such as this table the signal's position is relative to the viewport.
    // Mapping it from the grid itself would shift the menu by the size of the headers.
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->exec(cxGrid1->viewport()->mapToGlobal(pos)); });
    // The four account actions differ only in the kind, "C" or "D", and in the item index selected
    // in the list's cbSituacao: 1 for the accounts still to be received or paid, 2 for those
    // already received or paid.
    connect(ContasaReceber1, &QAction::triggered, this,
            Protegido(this, "ContasaReceber1Click", [this] { AbrirContas(QStringLiteral("C"), 1); }));
    connect(ContasRecebidas1, &QAction::triggered, this,
            Protegido(this, "ContasRecebidas1Click", [this] { AbrirContas(QStringLiteral("C"), 2); }));
    connect(ContasaPagar1, &QAction::triggered, this,
            Protegido(this, "ContasaPagar1Click", [this] { AbrirContas(QStringLiteral("D"), 1); }));
    connect(ContasPagas1, &QAction::triggered, this,
            Protegido(this, "ContasPagas1Click", [this] { AbrirContas(QStringLiteral("D"), 2); }));
    connect(LivroCaixa1, &QAction::triggered, this, Protegido(this, "LivroCaixa1Click", [this] { AbrirLivroCaixa(); }));

    m_layout->addWidget(topo);
    m_layout->addWidget(PageControl1, 1);
    auto *rodape = new QWidget(this);
    auto *r = new QHBoxLayout(rodape);
    r->setContentsMargins(0, 0, 0, 0);
    r->addStretch(1);
    BtnPrint = new QPushButton(QStringLiteral("Imprimir"), rodape);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    btnSair = new QPushButton(QStringLiteral("Sair"), rodape);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    for (QPushButton *b : {BtnPrint, btnSair}) {
        b->setAutoDefault(false);
        b->setFixedSize(90, 29);
        r->addWidget(b);
    }
    m_layout->addWidget(rodape);
    connect(BtnPrint, &QPushButton::clicked, this, Protegido(this, "BtnPrintClick", [this] { BtnPrintClick(); }));
    connect(btnSair, &QPushButton::clicked, this, [this] { Fechar(); });
    // BtnPrintClick prints only the grid, so the button is hidden on the chart page. The
    // connection is made after the tabs are added and the grid tab comes first, so the button
    // starts out visible.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this] { BtnPrint->setVisible(PageControl1->currentWidget() == tsPlaninha); });
}

void TfrmFluxoCaixa::BtnPrintClick()
{
    // The eight money columns need the width of a landscape A4 page.
    std::unique_ptr<TReport> report = RelatorioDaGrade(*cxGrid1, windowTitle());
    report->Paisagem = true;
    report->Papel = TReportPapel::A4;
    // The columns were shared over a portrait width: spread them over the landscape one.
    const double escala = (297.0 - 2 * report->MarginMm) / (210.0 - 2 * report->MarginMm);
    // With margins of 10 mm the factor is 277 / 190, about 1.46, so a column of width 20 becomes
    // about 29.2. One factor for all columns keeps their proportions.
    for (TReportColumn &c : report->Columns) {
        c.Width *= escala;
    }
    PrintReport(*report, this, windowTitle(), true);
}

// Runs the calculation for the range in the two editors and refreshes both pages. It throws
// without a data module; the buttons call it through Protegido.
void TfrmFluxoCaixa::CalcularFluxo(TPeriodoFluxo tipo)
{
    if (!DM1) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    UfrmFluxo_Ampulheta ampulheta;
    // An invalid date in an editor is replaced by today.
    QDate inicio = dtpInicio->date().isValid() ? dtpInicio->date() : QDate::currentDate();
    QDate fim = dtpFim->date().isValid() ? dtpFim->date() : QDate::currentDate();
    // Emptied first, so a calculation that throws leaves no rows behind. The grid may still show
    // the earlier ones, but LinhaAtual then finds no entry for them and the menu actions do
    // nothing.
    m_linhas.clear();
    m_linhas = TFluxoCaixa::CalcularFluxo(*DM1->ZConnection, tipo, inicio, fim);
    // The editors are set from the same variables that were passed to the calculation, so they
    // show the range as it stands after the call, including a date replaced by today.
    dtpInicio->setDate(inicio);
    dtpFim->setDate(fim);
    MostrarGrade();
    MostrarGraficos();
}

void TfrmFluxoCaixa::MostrarGrade()
{
    // Removes the rows but keeps the columns and their captions, which clear() would drop as well.
    cdsFluxo->setRowCount(0);
    for (const TLinhaFluxo &l : m_linhas) {
        QList<QStandardItem *> linha{new QStandardItem(l.Periodo())};
        // Same order as the captions set in the constructor, starting at the second column:
        // valores[0] lands in column 1.
        const Currency valores[] = {l.PrevistoInicial,  l.PrevistoCredito,  l.PrevistoDebito,  l.PrevistoSaldo,
                                    l.RealizadoInicial, l.RealizadoCredito, l.RealizadoDebito, l.RealizadoSaldo};
        for (int i = 0; i < 8; ++i) {
            auto *item = new QStandardItem(valores[i].toBrazilian(2));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Credits in blue, debits in red.
            if (i == 1 || i == 5) {
                // i counts the amounts, not the columns: 1 and 5 are the forecast and realised
                // credits, 2 and 6 the matching debits.
                item->setForeground(QColor(Qt::blue));
            } else if (i == 2 || i == 6) {
                item->setForeground(QColor(Qt::red));
            }
            linha << item;
        }
        // Covers the period cell too, so the grid can't be edited away from m_linhas.
        for (QStandardItem *i : linha) {
            i->setEditable(false);
        }
        // The model takes ownership of the items. Rows are appended in the order of m_linhas,
        // which LinhaAtual relies on.
        cdsFluxo->appendRow(linha);
    }
    // The grid's widths are the print's too: the whole period and captions readable.
    cxGrid1->resizeColumnsToContents();
}

// Draws both charts from m_linhas. Titles and value lists come from the same rows in the same
// order, so every list has one value per title.
void TfrmFluxoCaixa::MostrarGraficos()
{
    QStringList titulos;
    for (const TLinhaFluxo &l : m_linhas) {
        titulos << l.Titulo;
    }
    MostrarBarras(DBChartCredDeb->chart(), titulos,
                  {{QStringLiteral("Debito Previsto"), QColor(255, 128, 128),
                    UfrmFluxo_Valores(m_linhas, &TLinhaFluxo::PrevistoDebito)},
                   {QStringLiteral("Crédito Previsto"), QColor(128, 255, 128),
                    UfrmFluxo_Valores(m_linhas, &TLinhaFluxo::PrevistoCredito)},
                   {QStringLiteral("Débito Realizado"), QColor(Qt::red),
                    UfrmFluxo_Valores(m_linhas, &TLinhaFluxo::RealizadoDebito)},
                   {QStringLiteral("Crédito Realizado"), QColor(0, 255, 0),
                    UfrmFluxo_Valores(m_linhas, &TLinhaFluxo::RealizadoCredito)}});
    MostrarLinhas(
        DBChartSaldo->chart(), titulos,
        {{QStringLiteral("Previsto"), QColor(Qt::darkGreen), UfrmFluxo_Valores(m_linhas, &TLinhaFluxo::PrevistoSaldo)},
         {QStringLiteral("Realizado"), QColor(Qt::blue), UfrmFluxo_Valores(m_linhas, &TLinhaFluxo::RealizadoSaldo)}});
}

// Returns the calculated row behind the grid's current row, or null when there is none: without a
// current cell the index is -1. The pointer leads into m_linhas and is valid only until the next
// calculation replaces the list.
const TLinhaFluxo *TfrmFluxoCaixa::LinhaAtual() const
{
    const int linha = cxGrid1->currentIndex().row();
    return linha >= 0 && linha < m_linhas.size() ? &m_linhas[linha] : nullptr;
}

// Opens the accounts list limited to the period of the current row. It does nothing without such a
// row or when a list is already open, so the filters of an open list are left alone.
void TfrmFluxoCaixa::AbrirContas(const QString &tipo, int situacao)
{
    const TLinhaFluxo *l = LinhaAtual();
    if (!l || MDI.FindForm<TlstContas>()) {
        return;
    }
    // Assigned before CriaForm, so the kind is already in place while the list is being created.
    TipoContaAtual = tipo;
    MDI.CriaForm<TlstContas>();
    TlstContas *lst = MDI.FormCriado<TlstContas>();
    // No list was created, so there is nothing to set up.
    if (!lst) {
        return;
    }
    // situacao is a position in the combo, so reordering the items of cbSituacao would change what
    // the menu actions show.
    lst->cbSituacao->SetItemIndex(situacao);
    lst->dpInicio->SetDate(l->DtInicio);
    lst->dpFim->SetDate(l->DtFim);
    lst->cbSomentePrazo->setChecked(true);
    // Runs after the situation, dates and check box are set, so the list is filtered with the
    // row's values and its totals are calculated afterwards.
    lst->Filtrar();
    lst->CalcularContas();
}

// Works like AbrirContas for the cash book: an open one is left untouched, and a new one gets the
// first and last day of the current row's period.
void TfrmFluxoCaixa::AbrirLivroCaixa()
{
    const TLinhaFluxo *l = LinhaAtual();
    if (!l || MDI.FindForm<TlstLivroCaixa>()) {
        return;
    }
    MDI.CriaForm<TlstLivroCaixa>();
    TlstLivroCaixa *lst = MDI.FormCriado<TlstLivroCaixa>();
    if (!lst) {
        return;
    }
    lst->cbCaixa->SetItemIndex(0);
    lst->dpInicio->SetDate(l->DtInicio);
    lst->dpFim->SetDate(l->DtFim);
    // Calls the form's own filter handler, as its button would, once the register and both dates
    // are set.
    lst->btnFiltrarClick();
}
