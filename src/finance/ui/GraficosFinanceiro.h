// The charts of the financial statements: bars by period with their values marked, lines of
// balances, and a legend whose markers carry a box and switch their series on and off.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QChart;
class QChartView;
class QWidget;

struct TSerieGrafico
{
    QString Nome;
    QColor Cor;
    QList<double> Valores; // one per category
};

// The legend's boxes: independent check boxes, or radio boxes (a click shows that series alone).
enum class TLegendaGrafico { Caixas, Radio };

// A chart view with an empty chart, legend at the top.
QChartView *CriarGraficoFinanceiro(QWidget *parent, const QString &nome, const QString &titulo);
// The chart's series replaced by one bar set per series over the categories (the X labels).
void MostrarBarras(QChart *grafico, const QStringList &categorias, const QList<TSerieGrafico> &series,
                   const QString &formato = QStringLiteral("@value"),
                   TLegendaGrafico legenda = TLegendaGrafico::Caixas);
// The chart's series replaced by one line per series, points and values marked.
void MostrarLinhas(QChart *grafico, const QStringList &categorias, const QList<TSerieGrafico> &series,
                   TLegendaGrafico legenda = TLegendaGrafico::Caixas);
