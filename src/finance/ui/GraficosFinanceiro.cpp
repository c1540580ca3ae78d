#include "finance/ui/GraficosFinanceiro.h"

#include <QBarCategoryAxis>
#include <QBarLegendMarker>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFont>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <QVariant>

namespace {

void GraficosFinanceiro_Limpar(QChart *grafico)
{
    grafico->removeAllSeries();
    for (QAbstractAxis *eixo : grafico->axes()) {
        grafico->removeAxis(eixo);
        delete eixo;
    }
}

// Whether a marker's series (or bar set) is shown.
bool GraficosFinanceiro_Visivel(QLegendMarker *m)
{
    if (auto *b = qobject_cast<QBarLegendMarker *>(m)) {
        return b->barset()->property("guardados").toList().isEmpty();
    }
    return m->series()->isVisible();
}

// Shows or hides a marker's series. Bar sets share one series: a hidden set's values go to 0
// and come back.
void GraficosFinanceiro_Mostrar(QLegendMarker *m, bool mostrar)
{
    if (GraficosFinanceiro_Visivel(m) == mostrar) {
        return;
    }
    if (auto *b = qobject_cast<QBarLegendMarker *>(m)) {
        QBarSet *set = b->barset();
        if (!mostrar) {
            QVariantList v;
            for (int i = 0; i < set->count(); ++i) {
                v << set->at(i);
                set->replace(i, 0);
            }
            set->setProperty("guardados", v);
        } else {
            const QVariantList guardados = set->property("guardados").toList();
            for (int i = 0; i < guardados.size() && i < set->count(); ++i) {
                set->replace(i, guardados[i].toDouble());
            }
            set->setProperty("guardados", QVariant());
        }
    } else {
        m->series()->setVisible(mostrar);
        m->setVisible(true);
    }
}

// Each marker's text begins with its box: ticked while its series shows.
void GraficosFinanceiro_Rotulos(QChart *grafico, TLegendaGrafico estilo)
{
    for (QLegendMarker *m : grafico->legend()->markers()) {
        const QString nome = m->property("nome").toString();
        const bool visivel = GraficosFinanceiro_Visivel(m);
        const QString caixa = estilo == TLegendaGrafico::Radio
                                  ? (visivel ? QStringLiteral("\u25C9 ") : QStringLiteral("\u25CB "))
                                  : (visivel ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 "));
        m->setLabel(caixa + nome);
    }
}

// A click on a legend marker: with check boxes it hides or shows its series; with radio boxes
// its series becomes the only one shown.
void GraficosFinanceiro_Marcadores(QChart *grafico, TLegendaGrafico estilo)
{
    const QList<QLegendMarker *> marcadores = grafico->legend()->markers();
    for (QLegendMarker *m : marcadores) {
        m->setProperty("nome", m->label());
        QObject::connect(m, &QLegendMarker::clicked, m, [grafico, m, estilo] {
            if (estilo == TLegendaGrafico::Radio) {
                for (QLegendMarker *outro : grafico->legend()->markers()) {
                    GraficosFinanceiro_Mostrar(outro, outro == m);
                }
            } else {
                GraficosFinanceiro_Mostrar(m, !GraficosFinanceiro_Visivel(m));
            }
            GraficosFinanceiro_Rotulos(grafico, estilo);
        });
    }
    GraficosFinanceiro_Rotulos(grafico, estilo);
}

void GraficosFinanceiro_Eixos(QChart *grafico, QAbstractSeries *serie, const QStringList &categorias)
{
    auto *x = new QBarCategoryAxis(grafico);
    x->append(categorias);
    grafico->addAxis(x, Qt::AlignBottom);
    serie->attachAxis(x);
    auto *y = new QValueAxis(grafico);
    grafico->addAxis(y, Qt::AlignLeft);
    serie->attachAxis(y);
}

} // namespace

QChartView *CriarGraficoFinanceiro(QWidget *parent, const QString &nome, const QString &titulo)
{
    auto *grafico = new QChart();
    grafico->setTitle(titulo);
    grafico->legend()->setAlignment(Qt::AlignTop);
    auto *v = new QChartView(grafico, parent);
    v->setObjectName(nome);
    v->setRenderHint(QPainter::Antialiasing);
    return v;
}

void MostrarBarras(QChart *grafico, const QStringList &categorias, const QList<TSerieGrafico> &series,
                   const QString &formato, TLegendaGrafico legenda)
{
    GraficosFinanceiro_Limpar(grafico);
    auto *barras = new QBarSeries(grafico);
    for (const TSerieGrafico &s : series) {
        auto *set = new QBarSet(s.Nome, barras);
        set->setColor(s.Cor);
        for (double v : s.Valores) {
            *set << v;
        }
        barras->append(set);
    }
    barras->setLabelsVisible(true);
    barras->setLabelsFormat(formato);
    barras->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    grafico->addSeries(barras);
    GraficosFinanceiro_Eixos(grafico, barras, categorias);
    GraficosFinanceiro_Marcadores(grafico, legenda);
}

void MostrarLinhas(QChart *grafico, const QStringList &categorias, const QList<TSerieGrafico> &series,
                   TLegendaGrafico legenda)
{
    GraficosFinanceiro_Limpar(grafico);
    auto *x = new QBarCategoryAxis(grafico);
    x->append(categorias);
    grafico->addAxis(x, Qt::AlignBottom);
    auto *y = new QValueAxis(grafico);
    grafico->addAxis(y, Qt::AlignLeft);
    for (const TSerieGrafico &s : series) {
        auto *linha = new QLineSeries(grafico);
        linha->setName(s.Nome);
        linha->setColor(s.Cor);
        linha->setPointsVisible(true);
        linha->setPointLabelsVisible(true);
        linha->setPointLabelsFormat(QStringLiteral("@yPoint"));
        for (int i = 0; i < s.Valores.size(); ++i) {
            linha->append(i, s.Valores[i]);
        }
        grafico->addSeries(linha);
        linha->attachAxis(x);
        linha->attachAxis(y);
    }
    GraficosFinanceiro_Marcadores(grafico, legenda);
}
