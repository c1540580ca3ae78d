/*
 * Shows the income statement of a period as a tree of text rows and the monthly figures as a bar
 * chart, each on its own tab with its own dates. The calculation objects live only for one call:
 * their rows, totals and months are copied into the form, and MostrarLinhas and MostrarGrafico
 * draw from those. TfrmDRG reuses the same widgets with the managerial calculation, makes the rows
 * editable and adds a profitability line. Printing takes its text from the tree, so it carries
 * whatever the tree shows at that moment.
 */
#include "finance/ui/UfrmDRE.h"

#include "core/Exception.h"
#include "core/UMensagens.h"
#include "database/UDM1.h"
#include "finance/ui/GraficosFinanceiro.h"
#include "finance/ui/UrptDRG.h"

#include <QApplication>
#include <QChartView>
#include <QDateEdit>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

// Holds the wait cursor for the length of a scope. The destructor restores it on an early return
// or an exception too, which keeps Qt's cursor stack balanced.
class UfrmDRE_Ampulheta
{
public:
    UfrmDRE_Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~UfrmDRE_Ampulheta() { QApplication::restoreOverrideCursor(); }
};

// A fixed-pitch font, so that text padded with spaces lines up. The style hint asks for another
// monospaced font where Courier New is not installed.
QFont UfrmDRE_Fonte()
{
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setBold(true);
    return f;
}

// Falls back to today when the field holds no valid date, so the calculations and the printed
// period get a real one.
QDate UfrmDRE_Data(const QDateEdit *e)
{
    return e->date().isValid() ? e->date() : QDate::currentDate();
}

// Walks depth first, each row before its children, which is the order seen in the fully expanded
// tree. The starting item's own text is not added. A root with A (children A1, A2) and B gives A,
// A1, A2, B.
void UfrmDRE_Linhas(const QTreeWidgetItem *item, QStringList &linhas)
{
    for (int i = 0; i < item->childCount(); ++i) {
        linhas << item->child(i)->text(0);
        UfrmDRE_Linhas(item->child(i), linhas);
    }
}

} // namespace

TfrmDRE::TfrmDRE()
{
    setObjectName(QStringLiteral("frmDRE"));
    setWindowTitle(QStringLiteral("Demonstrativo de Resultados do Exercício"));
    const QDate hoje = QDate::currentDate();
    // Builds one pair of date fields for either tab, preset to the first and last day of the
    // current month. The pointers go by reference, so the lambda fills in the form's own members.
    auto datas = [&](QWidget *pai, QHBoxLayout *h, const char *nomeInicio, const char *nomeFim, QDateEdit *&inicio,
                     QDateEdit *&fim) {
        inicio = new QDateEdit(QDate(hoje.year(), hoje.month(), 1), pai);
        inicio->setObjectName(QLatin1String(nomeInicio));
        fim = new QDateEdit(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), pai);
        fim->setObjectName(QLatin1String(nomeFim));
        for (QDateEdit *d : {inicio, fim}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            h->addWidget(d);
        }
    };
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *v1 = new QVBoxLayout(TabSheet1);
    auto *h1 = new QHBoxLayout;
    datas(TabSheet1, h1, "dtpInicioDRG", "dtpFimDRG", dtpInicioDRG, dtpFimDRG);
    btnCalcularDRG = new QPushButton(QStringLiteral("Calcular"), TabSheet1);
    btnCalcularDRG->setObjectName(QStringLiteral("btnCalcularDRG"));
    h1->addWidget(btnCalcularDRG);
    h1->addStretch(1);
    v1->addLayout(h1);
    tvDO = new QTreeWidget(TabSheet1);
    tvDO->setObjectName(QStringLiteral("tvDO"));
    tvDO->setHeaderHidden(true);
    tvDO->setFont(UfrmDRE_Fonte());
    tvDO->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v1->addWidget(tvDO, 1);
    lPE = new QLabel(TabSheet1);
    lPE->setObjectName(QStringLiteral("lPE"));
    lPE->setFont(UfrmDRE_Fonte());
    lPE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v1->addWidget(lPE);

    TabSheet2 = new QWidget(PageControl1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto *v2 = new QVBoxLayout(TabSheet2);
    auto *h2 = new QHBoxLayout;
    datas(TabSheet2, h2, "dtpInicioGrafico", "dtpFimGrafico", dtpInicioGrafico, dtpFimGrafico);
    btnCalcularGrafico = new QPushButton(QStringLiteral("Calcular"), TabSheet2);
    btnCalcularGrafico->setObjectName(QStringLiteral("btnCalcularGrafico"));
    h2->addWidget(btnCalcularGrafico);
    h2->addStretch(1);
    v2->addLayout(h2);
    DBChart1 = CriarGraficoFinanceiro(TabSheet2, QStringLiteral("DBChart1"), QString());
    v2->addWidget(DBChart1, 1);
    // The first tab added becomes the current one, so the form starts on the statement with the
    // print button showing.
    PageControl1->addTab(TabSheet1, QStringLiteral("Detalhe - Período"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Gráfico - Mensal"));
    m_layout->addWidget(PageControl1, 1);

    auto *rodape = new QWidget(this);
    auto *r = new QHBoxLayout(rodape);
    r->setContentsMargins(0, 0, 0, 0);
    r->addStretch(1);
    BtnPrint = new QPushButton(QStringLiteral("Imprimir"), rodape);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    BtnSair = new QPushButton(QStringLiteral("Sair"), rodape);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    // Takes in the buttons of both tabs, so it has to come after all four have been created.
    for (QPushButton *b : {btnCalcularDRG, btnCalcularGrafico, BtnPrint, BtnSair}) {
        b->setAutoDefault(false);
    }
    for (QPushButton *b : {BtnPrint, BtnSair}) {
        b->setFixedSize(90, 29);
        r->addWidget(b);
    }
    m_layout->addWidget(rodape);
    connect(btnCalcularDRG, &QPushButton::clicked, this,
            Protegido(this, "btnCalcularDRGClick", [this] { MontaDemonstrativo(); }));
    connect(btnCalcularGrafico, &QPushButton::clicked, this,
            Protegido(this, "btnCalcularGraficoClick", [this] { MontaGrafico(); }));
    connect(BtnPrint, &QPushButton::clicked, this, Protegido(this, "BtnPrintClick", [this] { BtnPrintClick(); }));
    connect(BtnSair, &QPushButton::clicked, this, [this] { Fechar(); });
    // Only the statement can be printed, so the button is hidden while the chart tab is in front.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this] { BtnPrint->setVisible(PageControl1->currentWidget() == TabSheet1); });
}

void TfrmDRE::MontaDemonstrativo()
{
    if (!DM1) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    // Cleared before the calculation, so a failure or a period without revenue does not leave the
    // rows of an earlier period on screen.
    tvDO->clear();
    TDemonstrativo d(*DM1->ZConnection);
    bool temReceita = false;
    {
        // The inner block ends the wait cursor before the message below can appear; otherwise the
        // user would face the message box with an hourglass.
        UfrmDRE_Ampulheta ampulheta;
        temReceita = d.MontaDemonstrativo(UfrmDRE_Data(dtpInicioDRG), UfrmDRE_Data(dtpFimDRG));
    }
    // The totals are taken over before the revenue test, so they belong to the latest period even
    // when no rows are shown.
    cReceita = d.cReceita;
    cDO = d.cDO;
    if (!temReceita) {
        ShowMessageBox(QStringLiteral("O periodo informado não possui receita."), windowTitle(), MsgFlags::Information);
        return;
    }
    MostrarLinhas(d.Linhas);
    lPE->setText(d.PontoEquilibrio);
}

// Rebuilds the tree from a flat list in which Pai is the index of the parent row, or negative for
// a top row. Pai values of -1, 0, 0, -1 give a top row with two children, then a second top row. A
// parent must come before its children, because itens holds only the rows already created.
void TfrmDRE::MostrarLinhas(const QList<TLinhaDRE> &linhas)
{
    tvDO->clear();
    // The tree's edit triggers decide whether rows can be edited, so the same method serves the
    // read-only statement and the editable one of TfrmDRG.
    const bool editavel = tvDO->editTriggers() != QAbstractItemView::NoEditTriggers;
    QList<QTreeWidgetItem *> itens;
    for (const TLinhaDRE &l : linhas) {
        auto *item = l.Pai < 0 ? new QTreeWidgetItem(tvDO) : new QTreeWidgetItem(itens.at(l.Pai));
        item->setText(0, l.Texto);
        if (editavel) {
            // Tree items are not editable by default; the edit triggers alone would not open an
            // editor.
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
        // Every row is appended, children included, so that positions in itens match those in
        // linhas and Pai can be used as an index.
        itens << item;
    }
    tvDO->expandAll();
}

void TfrmDRE::MontaGrafico()
{
    if (!DM1) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    UfrmDRE_Ampulheta ampulheta;
    QDate inicio = UfrmDRE_Data(dtpInicioGrafico), fim = UfrmDRE_Data(dtpFimGrafico);
    TDemonstrativo d(*DM1->ZConnection);
    // The dates go in as local variables and are written back to the fields afterwards, so the
    // fields show the range as the calculation left it.
    cdsGraficoDRG = d.MontaGrafico(inicio, fim);
    dtpInicioGrafico->setDate(inicio);
    dtpFimGrafico->setDate(fim);
    MostrarGrafico();
}

// Draws from cdsGraficoDRG alone, so that table must be filled first. One pass fills the labels
// and the three series, which keeps them equal in length and in the same month order.
void TfrmDRE::MostrarGrafico()
{
    QStringList meses;
    QList<double> receita, despesas, lucro;
    for (const TMesDRE &m : std::as_const(cdsGraficoDRG)) {
        meses << m.Mes;
        receita << m.Receita.toFixed(2).toDouble();
        despesas << m.Despesas.toFixed(2).toDouble();
        lucro << m.Lucro.toFixed(2).toDouble();
    }
    MostrarBarras(DBChart1->chart(), meses,
                  {{QStringLiteral("RECEITAS"), QColor(Qt::blue), receita},
                   {QStringLiteral("DESPESAS"), QColor(Qt::red), despesas},
                   {QStringLiteral("LUCRO"), QColor(Qt::green), lucro}},
                  QStringLiteral("@value"), TLegendaGrafico::Radio);
}

// Returns the rows as they now stand in the tree, including any text the user has edited, without
// their nesting level.
QStringList TfrmDRE::LinhasArvore() const
{
    QStringList linhas;
    UfrmDRE_Linhas(tvDO->invisibleRootItem(), linhas);
    return linhas;
}

// Fills the report from what is on screen and runs no calculation. The report object lives only
// until this method returns.
void TfrmDRE::BtnPrintClick()
{
    auto rpt = std::make_unique<TrptDRG>(this);
    rpt->QRLabel2 = windowTitle();
    const QString formato = QStringLiteral("dd/MM/yyyy");
    rpt->QRLabelFiltro = QStringLiteral("PERIODO DE: ") + UfrmDRE_Data(dtpInicioDRG).toString(formato) +
                         QStringLiteral(" a ") + UfrmDRE_Data(dtpFimDRG).toString(formato);
    rpt->QRMemo = LinhasArvore();
    // The empty string leaves a blank line before the last one. The first three characters of the
    // label are dropped, as the longer caption takes their place; a label of three characters or
    // fewer leaves only the caption.
    rpt->QRMemo << QString() << QStringLiteral("PONTO DE EQUILIBRIO: ") + lPE->text().mid(3);
    rpt->BtnPrintClick();
}

TfrmDRG::TfrmDRG()
{
    setObjectName(QStringLiteral("frmDRG"));
    setWindowTitle(QStringLiteral("Demonstrativo de Resultados Gerencial"));
    // Turns editing on by double click, by the edit key or by clicking a selected row. It must be
    // set before MostrarLinhas runs, which reads the triggers to decide the flags of the items.
    tvDO->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked);
    lLucratividade = new QLabel(TabSheet1);
    lLucratividade->setObjectName(QStringLiteral("lLucratividade"));
    lLucratividade->setFont(UfrmDRE_Fonte());
    lLucratividade->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Added at the end of the tab's layout, so it stands below the break-even label.
    TabSheet1->layout()->addWidget(lLucratividade);
}

// Follows the same steps as the TfrmDRE method with the managerial calculation, and also fills the
// profitability line. Clearing the tree discards any edits the user made to the rows.
void TfrmDRG::MontaDemonstrativo()
{
    if (!DM1) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    tvDO->clear();
    TDemonstrativoGerencial d(*DM1->ZConnection);
    bool temReceita = false;
    {
        // Scoped so that the normal cursor is back before the message about missing revenue.
        UfrmDRE_Ampulheta ampulheta;
        temReceita = d.MontaGerencial(UfrmDRE_Data(dtpInicioDRG), UfrmDRE_Data(dtpFimDRG));
    }
    cReceita = d.cReceita;
    cDO = d.cDO;
    if (!temReceita) {
        ShowMessageBox(QStringLiteral("O periodo informado não possui receita."), windowTitle(), MsgFlags::Information);
        return;
    }
    MostrarLinhas(d.Linhas);
    lLucratividade->setText(d.Lucratividade);
    lPE->setText(d.PontoEquilibrio);
}

void TfrmDRG::MontaGrafico()
{
    if (!DM1) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    UfrmDRE_Ampulheta ampulheta;
    QDate inicio = UfrmDRE_Data(dtpInicioGrafico), fim = UfrmDRE_Data(dtpFimGrafico);
    TDemonstrativoGerencial d(*DM1->ZConnection);
    // Stored in the table that MostrarGrafico reads, so both forms share the drawing and differ
    // only in the calculation.
    cdsGraficoDRG = d.MontaGraficoGerencial(inicio, fim);
    dtpInicioGrafico->setDate(inicio);
    dtpFimGrafico->setDate(fim);
    MostrarGrafico();
}

// Esc closes the form unless the focus is on a widget inside the tree, such as an open editor. The
// tree itself and its viewport do not count as editing, so Esc on a merely selected row still
// closes the form.
bool TfrmDRE::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    // An open line editor of the tree takes Esc to drop its edit.
    if (event->key() != Qt::Key_Escape || (focused && tvDO && tvDO->isAncestorOf(focused) && focused != tvDO &&
                                           focused != tvDO->viewport())) {
        return false;
    }
    Fechar();
    return true;
}
