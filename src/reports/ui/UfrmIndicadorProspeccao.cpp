/*
 * Shows two pie charts and a visit count for a period and an optional seller. The constructor
 * builds the filters, charts and footer and connects each filter to the calculation, which does
 * nothing until the form is first shown. From then on a filter change reads the figures again into
 * m_indicador and redraws both pies, the count and the target from it. The two series are created
 * once and only refilled, so the pointers handed out by the accessors stay the same across
 * calculations.
 */
#include "reports/ui/UfrmIndicadorProspeccao.h"

#include "core/UConexao.h"
#include "reports/ui/PeriodoRelatorio.h"
#include "reports/ui/UrptGraficoPizza.h"

#include <QChart>
#include <QChartView>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QPalette>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSqlQuery>

namespace {

// Ownership moves along a chain: the chart takes the series, the view takes the chart, and the
// parent widget takes the view. Nothing here needs deleting by hand.
QChartView *UfrmIndicadorProspeccao_Grafico(QWidget *pai, const char *nome, const QString &titulo, QPieSeries *serie)
{
    auto *chart = new QChart;
    chart->setTitle(titulo);
    chart->addSeries(serie);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto *v = new QChartView(chart, pai);
    v->setObjectName(QString::fromLatin1(nome));
    v->setRenderHint(QPainter::Antialiasing);
    return v;
}

// The two slices, each marked with its share; the legend gives the counts.
void UfrmIndicadorProspeccao_Fatias(QChartView *grafico, QPieSeries *serie, const QString &a, qint64 va,
                                    const QString &b, qint64 vb)
{
    // Clearing deletes the old slices, so a QPieSlice pointer must not be kept across
    // calculations.
    serie->clear();
    const qint64 total = va + vb;
    // The names are references to the caller's strings, valid because the array lives only within
    // this call.
    const struct
    {
        const QString &nome;
        qint64 valor;
        QColor cor;
    } fatias[] = {{a, va, QColor(Qt::blue)}, {b, vb, QColor(Qt::green)}};
    for (const auto &f : fatias) {
        // The share is worked in integers with 100% as raw 1000000: 1 of 3 gives raw 333333. The
        // 128-bit product cannot overflow for a 64-bit count, and a zero total gives 0 instead of
        // dividing by zero.
        const Currency p = total > 0 ? Currency::fromRaw(Currency::roundedQuotient(__int128(f.valor) * 1000000, total))
                                     : Currency();
        QPieSlice *s = serie->append(f.nome + QLatin1Char(' ') + TextoRanking(p) + QLatin1Char('%'), double(f.valor));
        s->setColor(f.cor);
        s->setLabelVisible(true);
    }
    // Markers belong to the current slices, so they are fetched after the appends. Relabelling
    // them last keeps the count in the legend while the slice itself shows the percentage, for
    // example "Solicitou Orçamento: 12".
    const auto marcadores = grafico->chart()->legend()->markers(serie);
    // The bound of 2 keeps the index inside fatias.
    for (int n = 0; n < marcadores.size() && n < 2; ++n) {
        marcadores[n]->setLabel(fatias[n].nome + QStringLiteral(": ") + QString::number(fatias[n].valor));
    }
}

} // namespace

TfrmIndicadorProspeccao::TfrmIndicadorProspeccao()
{
    setObjectName(QStringLiteral("frmIndicadorProspeccao"));
    setWindowTitle(QStringLiteral("Indicador de Prospecção"));
    auto *filtros = new QWidget(this);
    auto *g = new QGridLayout(filtros);
    const QDate segunda = SegundaDaSemana(QDate::currentDate());
    // Six days after the start gives seven days, counting both ends.
    PeriodoRelatorio_Montar(filtros, g, segunda, segunda.addDays(6), dpInicio, dpFim);
    cbVendedor = new QComboBox(filtros);
    cbVendedor->setObjectName(QStringLiteral("cbVendedor"));
    // Index 0 carries no id; Calcular relies on this entry being first to mean all sellers.
    cbVendedor->addItem(QStringLiteral("Todos"));
    if (TConexao *c = ConexaoCompartilhada(); c && c->Connected()) {
        QSqlQuery q(c->Db());
        if (q.exec(QStringLiteral("SELECT idPessoa, razaoSocial FROM pessoas WHERE tpVendedor = 'S' ORDER BY idPessoa"))) {
            while (q.next()) {
                cbVendedor->addItem(QLatin1Char('[') + q.value(0).toString() + QStringLiteral("] ") +
                                        q.value(1).toString(),
                                    q.value(0).toLongLong());
            }
        }
    }
    g->addWidget(new QLabel(QStringLiteral("Vendedor"), filtros), 0, 3);
    g->addWidget(cbVendedor, 1, 3);
    g->setColumnStretch(3, 1);
    layout()->addWidget(filtros);

    m_prospeccoes = new QPieSeries(this);
    m_propostas = new QPieSeries(this);
    auto *graficos = new QWidget(this);
    auto *h = new QHBoxLayout(graficos);
    chtProspeccoes =
        UfrmIndicadorProspeccao_Grafico(graficos, "chtProspeccoes", QStringLiteral("Prospecções"), m_prospeccoes);
    chtPropostas = UfrmIndicadorProspeccao_Grafico(graficos, "chtPropostas", QStringLiteral("Propostas"), m_propostas);
    h->addWidget(chtProspeccoes);
    h->addWidget(chtPropostas);
    layout()->addWidget(graficos);

    auto *barra = new QWidget(this);
    auto *b = new QHBoxLayout(barra);
    b->addWidget(new QLabel(QStringLiteral("Quantidade de Prospecções:"), barra));
    lblQuantidade = new QLabel(QStringLiteral("0"), barra);
    lblQuantidade->setObjectName(QStringLiteral("lblQuantidade"));
    b->addWidget(lblQuantidade);
    lblMeta = new QLabel(barra);
    lblMeta->setObjectName(QStringLiteral("lblMeta"));
    b->addWidget(lblMeta);
    b->addStretch(1);
    BtnSair = new QPushButton(QStringLiteral("Sair"), barra);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    b->addWidget(BtnSair);
    layout()->addWidget(barra);

    // Connected after the fields have their first values, so filling the combo and setting the
    // dates trigger no calculation.
    connect(dpInicio, &QDateEdit::dateChanged, this, [this] { Calcular(); });
    connect(dpFim, &QDateEdit::dateChanged, this, [this] { Calcular(); });
    connect(cbVendedor, &QComboBox::currentIndexChanged, this, [this] { Calcular(); });
    connect(BtnSair, &QPushButton::clicked, this, [this] { Fechar(); });
}

TfrmIndicadorProspeccao::~TfrmIndicadorProspeccao() = default;

void TfrmIndicadorProspeccao::FormShow()
{
    // Only the first showing calculates; showing the form again keeps the figures already there.
    if (!m_mostrado) {
        m_mostrado = true;
        Calcular();
    }
}

bool TfrmIndicadorProspeccao::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    Q_UNUSED(focused);
    if (event->key() == Qt::Key_Escape) {
        Fechar();
        return true;
    }
    return false;
}

void TfrmIndicadorProspeccao::Calcular()
{
    // Filter signals that arrive before the first showing are dropped, since FormShow will
    // calculate with the filters as they then stand.
    if (!m_mostrado) {
        return;
    }
    GuardHandler(this, "Calcular", [this] {
        TConexao *c = ConexaoCompartilhada();
        if (!c) {
            return;
        }
        // A period that ends before it starts leaves the last figures on screen, as does having no
        // connection.
        if (!PeriodoRelatorio_Valido(this, dpInicio, dpFim)) {
            return;
        }
        std::optional<qint64> vendedor;
        if (cbVendedor->currentIndex() > 0) {
            vendedor = cbVendedor->currentData().toLongLong();
        }
        m_indicador = CalcularIndicadorProspeccao(*c, dpInicio->date(), dpFim->date(), vendedor);
        UfrmIndicadorProspeccao_Fatias(chtProspeccoes, m_prospeccoes, QStringLiteral("Não Solicitou Orçamento"),
                                       m_indicador.NaoSolicitou, QStringLiteral("Solicitou Orçamento"),
                                       m_indicador.Solicitou);
        const int meta = MetaVisita(*c);
        const qint64 quantidade = m_indicador.Quantidade();
        lblQuantidade->setText(QString::number(quantidade));
        lblMeta->setText(QStringLiteral("Meta Semanal: ") + QString::number(meta));
        QPalette p = lblQuantidade->palette();
        const int comparacao = ComparaMeta(quantidade, meta);
        // Below the target is red, above it green, and exactly on it the form's own text colour.
        // That colour is read from the form, not from the label, whose palette may still hold red
        // or green from the last calculation.
        p.setColor(QPalette::WindowText, comparacao < 0   ? QColor(Qt::red)
                                         : comparacao > 0 ? QColor(Qt::green)
                                                          : palette().color(QPalette::WindowText));
        lblQuantidade->setPalette(p);
        UfrmIndicadorProspeccao_Fatias(chtPropostas, m_propostas, QStringLiteral("Não Aprovou Orçamento"),
                                       m_indicador.NaoAprovou, QStringLiteral("Aprovou Orçamento"),
                                       m_indicador.Aprovou);
    });
}
