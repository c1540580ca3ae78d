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

// A click on a legend marker hides or shows its series, the marker dimmed while hidden.
void GraficosFinanceiro_Marcadores(QChart *grafico)
{
    for (QLegendMarker *m : grafico->legend()->markers()) {
        QObject::connect(m, &QLegendMarker::clicked, m, [m] {
            if (auto *b = qobject_cast<QBarLegendMarker *>(m)) {
                // Bar sets share one series: a hidden set's values go to 0 and come back.
                QBarSet *set = b->barset();
                const QVariantList guardados = set->property("guardados").toList();
                if (guardados.isEmpty()) {
                    QVariantList v;
                    for (int i = 0; i < set->count(); ++i) {
                        v << set->at(i);
                        set->replace(i, 0);
                    }
                    set->setProperty("guardados", v);
                } else {
                    for (int i = 0; i < guardados.size() && i < set->count(); ++i) {
                        set->replace(i, guardados[i].toDouble());
                    }
                    set->setProperty("guardados", QVariant());
                }
            } else {
                m->series()->setVisible(!m->series()->isVisible());
                m->setVisible(true);
            }
            QFont f = m->font();
            f.setStrikeOut(!f.strikeOut());
            m->setFont(f);
        });
    }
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
                   const QString &formato)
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
    GraficosFinanceiro_Marcadores(grafico);
}

void MostrarLinhas(QChart *grafico, const QStringList &categorias, const QList<TSerieGrafico> &series)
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
    GraficosFinanceiro_Marcadores(grafico);
}
