#include "petshop/ui/uGraficoSinaisVitais.h"

#include "core/ui/UReportPreview.h"

#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QValueAxis>
#include <algorithm>

namespace {

// Field, legend text.
const struct
{
    const char *campo;
    const char *legenda;
} GraficoSinaisVitais_Series[] = {
    {"Peso", "Peso"}, {"Temp", "Temp."}, {"PressaoDia", "P. Dia."}, {"PressaoSis", "P. Sis."}, {"FC", "F. C."},
};

double GraficoSinaisVitais_Valor(const TSinalVitalLeitura &l, int serie)
{
    switch (serie) {
    case 0:
        return l.Peso.toDouble();
    case 1:
        return l.Temp.toDouble();
    case 2:
        return l.PressaoDia.toDouble();
    case 3:
        return l.PressaoSis.toDouble();
    default:
        return l.FC;
    }
}

constexpr double GraficoSinaisVitais_MargemMm = 12.7;
constexpr double GraficoSinaisVitais_CabecalhoMm = 6.35;

} // namespace

TGraficoSinaisVitais::TGraficoSinaisVitais(QWidget *parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("cxgSinais"));
    setRenderHint(QPainter::Antialiasing);
    auto *grafico = new QChart();
    grafico->legend()->setAlignment(Qt::AlignBottom);
    auto *eixoX = new QCategoryAxis(grafico);
    eixoX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    auto *eixoY = new QValueAxis(grafico);
    grafico->addAxis(eixoX, Qt::AlignBottom);
    grafico->addAxis(eixoY, Qt::AlignLeft);
    for (const auto &s : GraficoSinaisVitais_Series) {
        auto *serie = new QLineSeries(grafico);
        serie->setObjectName(QString::fromLatin1(s.campo));
        serie->setName(QString::fromUtf8(s.legenda));
        grafico->addSeries(serie);
        QPen pen = serie->pen();
        pen.setWidth(3);
        serie->setPen(pen);
        serie->attachAxis(eixoX);
        serie->attachAxis(eixoY);
        m_series << serie;
    }
    setChart(grafico);
    Carregar({});
}

void TGraficoSinaisVitais::Carregar(const QList<TSinalVitalLeitura> &aLeituras)
{
    setUpdatesEnabled(false);
    m_leituras = aLeituras;
    double minimo = 0;
    double maximo = 1;
    for (int s = 0; s < m_series.size(); ++s) {
        QList<QPointF> pontos;
        for (int i = 0; i < m_leituras.size(); ++i) {
            const double v = GraficoSinaisVitais_Valor(m_leituras.at(i), s);
            pontos << QPointF(i, v);
            minimo = std::min(minimo, v);
            maximo = std::max(maximo, v);
        }
        m_series.at(s)->replace(pontos);
    }
    // Each point is a category labelled with its day. The axis wants distinct labels, so a
    // repeated day gets invisible zero-width spaces after it.
    auto *eixoX = qobject_cast<QCategoryAxis *>(chart()->axes(Qt::Horizontal).value(0));
    for (const QString &rotulo : eixoX->categoriesLabels()) {
        eixoX->remove(rotulo);
    }
    eixoX->setStartValue(-0.5);
    QStringList usados;
    for (int i = 0; i < m_leituras.size(); ++i) {
        QString rotulo = m_leituras.at(i).Data.toString(QStringLiteral("dd/MM/yyyy"));
        while (usados.contains(rotulo)) {
            rotulo += QChar(0x200B);
        }
        usados << rotulo;
        eixoX->append(rotulo, i);
    }
    eixoX->setRange(-0.5, std::max<double>(0.5, m_leituras.size() - 0.5));
    auto *eixoY = qobject_cast<QValueAxis *>(chart()->axes(Qt::Vertical).value(0));
    eixoY->setRange(minimo, maximo + (maximo - minimo) * 0.05);
    setUpdatesEnabled(true);
    update();
}

QLineSeries *TGraficoSinaisVitais::Serie(const QString &aCampo) const
{
    for (QLineSeries *s : m_series) {
        if (s->objectName() == aCampo) {
            return s;
        }
    }
    return nullptr;
}

QStringList TGraficoSinaisVitais::Rotulos() const
{
    QStringList rotulos;
    for (const TSinalVitalLeitura &l : m_leituras) {
        rotulos << l.Data.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return rotulos;
}

void TGraficoSinaisVitais::PintarPagina(QPagedPaintDevice &aDevice, const QString &aTitulo)
{
    QPainter p;
    if (!p.begin(&aDevice)) {
        return;
    }
    const QRectF pagina = aDevice.pageLayout().paintRectPixels(aDevice.logicalDpiX());
    const double mm = aDevice.logicalDpiX() / 25.4;
    const double faixa = GraficoSinaisVitais_CabecalhoMm * mm;
    const QRectF area(0, 0, pagina.width(), pagina.height());
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setPointSizeF(10);
    fonte.setBold(true);
    p.setFont(fonte);
    p.drawText(QRectF(area.left(), area.top(), area.width(), faixa), Qt::AlignCenter, aTitulo);
    fonte.setPointSizeF(8);
    fonte.setBold(false);
    p.setFont(fonte);
    p.drawText(QRectF(area.left(), area.bottom() - faixa, area.width(), faixa), Qt::AlignCenter, QStringLiteral("1"));
    // The chart keeps its proportions within the space between header and footer.
    const QRectF livre = area.adjusted(0, faixa + mm, 0, -(faixa + mm));
    const QSizeF origem = size().isEmpty() ? QSizeF(800, 500) : QSizeF(size());
    QSizeF alvo = origem.scaled(livre.size(), Qt::KeepAspectRatio);
    const QRectF destino(livre.left() + (livre.width() - alvo.width()) / 2, livre.top(), alvo.width(), alvo.height());
    if (size().isEmpty()) {
        resize(origem.toSize());
    }
    chart()->scene()->render(&p, destino, chart()->sceneBoundingRect());
    p.end();
}

void TGraficoSinaisVitais::Imprimir(const QString &aTitulo)
{
    QPrinter impressora(QPrinter::HighResolution);
    const QMarginsF margens(GraficoSinaisVitais_MargemMm, GraficoSinaisVitais_MargemMm, GraficoSinaisVitais_MargemMm,
                            GraficoSinaisVitais_MargemMm);
    impressora.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, margens, QPageLayout::Millimeter));
    impressora.setDocName(aTitulo);
    QPrintPreviewDialog preview(&impressora, this);
    preview.setObjectName(QStringLiteral("ChartPreview"));
    preview.setWindowTitle(aTitulo);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this, aTitulo](QPrinter *p) { PintarPagina(*p, aTitulo); });
    EnquadrarPreview(preview, this);
    if (ExecutarPreview) {
        ExecutarPreview(preview);
    } else {
        preview.exec();
    }
}
