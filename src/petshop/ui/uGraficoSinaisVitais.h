// The line chart of a pet's vital signs over a period: one point per reading, in the order the
// readings were taken, labelled with its day; weight, temperature, diastolic and systolic
// pressure and heart rate as five series, the legend below. Prints as one A4 page with the
// screen's caption as its title.
#pragma once

#include "petshop/SinaisVitaisPet.h"

#include <QChartView>
#include <QList>
#include <QString>
#include <functional>

class QLineSeries;
class QPagedPaintDevice;
class QPrintPreviewDialog;

class TGraficoSinaisVitais : public QChartView
{
    Q_OBJECT
public:
    explicit TGraficoSinaisVitais(QWidget *parent = nullptr);

    // The chart shows these readings instead of the ones it had, redrawn once at the end.
    void Carregar(const QList<TSinalVitalLeitura> &aLeituras);
    const QList<TSinalVitalLeitura> &Leituras() const { return m_leituras; }
    // The series by field: "Peso", "Temp", "PressaoDia", "PressaoSis", "FC".
    QLineSeries *Serie(const QString &aCampo) const;
    QList<QLineSeries *> Series() const { return m_series; }
    // The day under each point, in order.
    QStringList Rotulos() const;

    // The print preview of the chart (A4, margins 12.7 mm), titled aTitulo.
    void Imprimir(const QString &aTitulo);
    // Paints the page: the title in the 6.35 mm header, the chart, the page number in the footer.
    void PintarPagina(QPagedPaintDevice &aDevice, const QString &aTitulo);
    // How the preview is run: exec() unless a test handles it.
    static inline std::function<void(QPrintPreviewDialog &)> ExecutarPreview;

private:
    QList<TSinalVitalLeitura> m_leituras;
    QList<QLineSeries *> m_series;
};
