/*
 * Builds the chart screens that compare monthly sums over a date range. The base class owns the
 * dates, the button, the chart and the month table; its click handler runs Calcular and then
 * Desenhar, which the subclasses supply. The account comparison adds a field holding "[code]
 * name", filled from a pick list, and its Calcular reads the code back out of that text. Desenhar
 * works from m_meses alone, so the table must be stored before it is called.
 */
#include "finance/ui/UfrmComparativoContas.h"

#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "finance/ui/GraficosFinanceiro.h"

#include <QApplication>
#include <QChartView>
#include <QColor>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The hourglass while a calculation runs, restored also when it fails.
class UfrmComparativoContas_Ampulheta
{
public:
    // Qt stacks override cursors, so each set needs exactly one restore; pairing them in
    // constructor and destructor keeps the stack balanced when an exception leaves the scope.
    UfrmComparativoContas_Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~UfrmComparativoContas_Ampulheta() { QApplication::restoreOverrideCursor(); }
};

// One value per month, in the order of the table, for the sum that the member pointer names. The
// same function thus serves each series, and the values line up by position with the labels from
// UfrmComparativoContas_Meses.
QList<double> UfrmComparativoContas_Valores(const QList<TMesComparativo> &meses, Currency TMesComparativo::*campo)
{
    QList<double> v;
    for (const TMesComparativo &m : meses) {
        // Goes through two-decimal text, so the chart gets cents and not the finer decimals of the
        // sum.
        v << (m.*campo).toFixed(2).toDouble();
    }
    return v;
}

QStringList UfrmComparativoContas_Meses(const QList<TMesComparativo> &meses)
{
    QStringList l;
    for (const TMesComparativo &m : meses) {
        l << m.Mes;
    }
    return l;
}

} // namespace

TfrmComparativoBase::TfrmComparativoBase()
{
    pnlTopo = new QWidget(this);
    auto *h = new QHBoxLayout(pnlTopo);
    h->setContentsMargins(4, 4, 4, 4);
    const QDate hoje = QDate::currentDate();
    // The range starts as the whole current month: on 10 February 2024 the fields show 01/02/2024
    // and 29/02/2024.
    dtpInicioGrafico = new QDateEdit(QDate(hoje.year(), hoje.month(), 1), pnlTopo);
    dtpInicioGrafico->setObjectName(QStringLiteral("dtpInicioGrafico"));
    dtpFimGrafico = new QDateEdit(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), pnlTopo);
    dtpFimGrafico->setObjectName(QStringLiteral("dtpFimGrafico"));
    for (QDateEdit *d : {dtpInicioGrafico, dtpFimGrafico}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        h->addWidget(d);
    }
    btnCalcularGrafico = new QPushButton(QStringLiteral("Calcular"), pnlTopo);
    btnCalcularGrafico->setObjectName(QStringLiteral("btnCalcularGrafico"));
    btnCalcularGrafico->setAutoDefault(false);
    h->addWidget(btnCalcularGrafico);
    // The stretch must stay the last item of this row, because TfrmComparativoContas inserts its
    // own widgets just before it.
    h->addStretch(1);
    DBChart1 = CriarGraficoFinanceiro(this, QStringLiteral("DBChart1"), QString());
    auto *rodape = new QWidget(this);
    auto *r = new QHBoxLayout(rodape);
    r->setContentsMargins(0, 0, 0, 0);
    r->addStretch(1);
    BtnSair = new QPushButton(QStringLiteral("Sair"), rodape);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    BtnSair->setAutoDefault(false);
    BtnSair->setFixedSize(90, 29);
    r->addWidget(BtnSair);
    m_layout->addWidget(pnlTopo);
    // The stretch factor of 1 gives the chart the height left over by the top row and the footer.
    m_layout->addWidget(DBChart1, 1);
    m_layout->addWidget(rodape);
    connect(btnCalcularGrafico, &QPushButton::clicked, this,
            Protegido(this, "btnCalcularGraficoClick", [this] { btnCalcularGraficoClick(); }));
    connect(BtnSair, &QPushButton::clicked, this, [this] { Fechar(); });
}

bool TfrmComparativoBase::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    Q_UNUSED(focused);
    if (event->key() == Qt::Key_Escape) {
        Fechar();
        return true;
    }
    return false;
}

// Calculates and draws in one pass. An exception from Calcular skips the steps after it, so the
// dates and the chart stay as they were while the month table is left empty.
void TfrmComparativoBase::btnCalcularGraficoClick()
{
    UfrmComparativoContas_Ampulheta ampulheta;
    // Emptied first, so that cdsGrafico() does not return the months of an earlier range after a
    // failed calculation.
    m_meses.clear();
    QDate inicio = dtpInicioGrafico->date().isValid() ? dtpInicioGrafico->date() : QDate::currentDate();
    QDate fim = dtpFimGrafico->date().isValid() ? dtpFimGrafico->date() : QDate::currentDate();
    // The dates go by reference: Calcular may adjust them, and the two setDate calls then show the
    // range really used.
    m_meses = Calcular(inicio, fim);
    dtpInicioGrafico->setDate(inicio);
    dtpFimGrafico->setDate(fim);
    Desenhar();
}

TfrmComparativoContas::TfrmComparativoContas()
{
    setObjectName(QStringLiteral("frmComparativoContas"));
    setWindowTitle(QStringLiteral("Comparativo entre Contas"));
    auto *h = qobject_cast<QHBoxLayout *>(pnlTopo->layout());
    // Index count() - 1 is the place just before the closing stretch. With two dates, the button
    // and the stretch the count is 4, so the label goes in at 3; the count is read anew for each
    // widget, which keeps them in order.
    h->insertWidget(h->count() - 1, new QLabel(QStringLiteral("Selecione o Plano de Contas"), pnlTopo));
    // Has the same "[code] name" form that BitBtn1Click writes, since Calcular passes this text to
    // CodigoConta. Code 0 stands for all accounts. The field is read-only to keep that form
    // intact.
    edtContas = new QLineEdit(QStringLiteral("[0] Todos"), pnlTopo);
    edtContas->setObjectName(QStringLiteral("edtContas"));
    edtContas->setReadOnly(true);
    h->insertWidget(h->count() - 1, edtContas);
    BitBtn1 = new QPushButton(QStringLiteral(". . ."), pnlTopo);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    h->insertWidget(h->count() - 1, BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, Protegido(this, "BitBtn1Click", [this] { BitBtn1Click(); }));
}

void TfrmComparativoContas::BitBtn1Click()
{
    if (!DM1) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    TlstAuxiliar lst(this, *DM1->ZConnection);
    lst.setWindowTitle(QStringLiteral("Lista auxiliar do Plano de Contas"));
    lst.zrqAuxiliar->SetSQL(
        QStringList{QStringLiteral("SELECT * FROM (SELECT '0' AS ID, 'Todos' AS `Descrição`"),
                    QStringLiteral("  UNION ALL SELECT codContasCaixa, descricao FROM contas_caixa"),
                    QStringLiteral("  WHERE tipo = 'L' AND tipoLancamento = 'C'"),
                    QStringLiteral("    AND (codContasCaixa LIKE '%%' OR descricao LIKE '%%')) AS t"),
                    QStringLiteral("ORDER BY ID")});
    lst.Open();
    // Cancelling, or accepting an empty list, keeps the account already shown.
    if (lst.exec() == QDialog::Accepted && !lst.zrqAuxiliar->IsEmpty()) {
        edtContas->setText(
            QStringLiteral("[%1] %2").arg(lst.zrqAuxiliar->FieldByName(QStringLiteral("ID"))->AsString(),
                                          lst.zrqAuxiliar->FieldByName(QStringLiteral("Descrição"))->AsString()));
    }
}

QList<TMesComparativo> TfrmComparativoContas::Calcular(QDate &inicio, QDate &fim)
{
    if (!DM1) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    return TComparativoContas::CompararContas(*DM1->ZConnection, inicio, fim,
                                              TComparativoContas::CodigoConta(edtContas->text()));
}

void TfrmComparativoContas::Desenhar()
{
    // Labels and both series come from the same m_meses, so each has one entry per month.
    MostrarBarras(DBChart1->chart(), UfrmComparativoContas_Meses(m_meses),
                  {{QStringLiteral("RECEBIDO"), QColor(Qt::green),
                    UfrmComparativoContas_Valores(m_meses, &TMesComparativo::Recebido)},
                   {QStringLiteral("RECEBER"), QColor(Qt::blue),
                    UfrmComparativoContas_Valores(m_meses, &TMesComparativo::Receber)}},
                  QStringLiteral("@value"), TLegendaGrafico::Radio);
}
