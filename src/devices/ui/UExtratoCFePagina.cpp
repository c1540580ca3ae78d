#include "devices/ui/UExtratoCFePagina.h"

#include "core/Exception.h"
#include "core/UMensagens.h"
#include "core/ui/UReportPreview.h"
#include "devices/CFe.h"

#include <QApplication>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace {

// Layout units: tenths of a millimetre.
constexpr double UExtratoCFePagina_Margem = 30;     // 3 mm each side and at the top
constexpr double UExtratoCFePagina_LadoQR = 400;    // 40 mm
constexpr double UExtratoCFePagina_Folga = 100;     // below the last line

QFont UExtratoCFePagina_Fonte(TEstiloLinhaExtrato estilo)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleHint(QFont::SansSerif);
    switch (estilo) {
    case TEstiloLinhaExtrato::Titulo:
        f.setPixelSize(32);
        f.setBold(true);
        break;
    case TEstiloLinhaExtrato::Condensado:
        f.setPixelSize(23);
        break;
    default:
        f.setPixelSize(28);
        break;
    }
    return f;
}

struct UExtratoCFePagina_QR
{
    void operator()(QRcode *q) const { QRcode_free(q); }
};

// The QR code's modules drawn in a square of `lado` at (x, y), a run of dark modules of a row
// as one rectangle so that no hairline splits them.
void UExtratoCFePagina_DesenharQR(QPainter &p, const QString &texto, double x, double y, double lado)
{
    const QByteArray dados = texto.toUtf8();
    std::unique_ptr<QRcode, UExtratoCFePagina_QR> q(QRcode_encodeString(dados.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    if (!q) {
        throw Exception(QStringLiteral("Não foi possível gerar o QR Code do extrato."));
    }
    const int n = q->width;
    const double modulo = lado / n;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int linha = 0; linha < n; ++linha) {
        int coluna = 0;
        while (coluna < n) {
            if (!(q->data[linha * n + coluna] & 1)) {
                ++coluna;
                continue;
            }
            const int inicio = coluna;
            while (coluna < n && (q->data[linha * n + coluna] & 1)) {
                ++coluna;
            }
            p.drawRect(QRectF(x + inicio * modulo, y + linha * modulo, (coluna - inicio) * modulo, modulo));
        }
    }
    p.restore();
}

} // namespace

TExtratoCFePagina::TExtratoCFePagina(const TExtratoPagina &extrato) : m_extrato(extrato)
{
    if (extrato.Cancelamento) {
        m_linhas = ExtratoCancelamento(*extrato.Cancelamento);
    } else if (extrato.Venda) {
        m_linhas = ExtratoVenda(*extrato.Venda);
    }
    for (const QString &t : {extrato.Sistema, extrato.Site}) {
        if (!t.trimmed().isEmpty()) {
            m_linhas.push_back({TEstiloLinhaExtrato::Centro, t.trimmed()});
        }
    }
    m_extrato.Venda = nullptr;
    m_extrato.Cancelamento = nullptr;
}

double TExtratoCFePagina::LarguraMm() const
{
    return m_extrato.LarguraBobina * 25.4 / 96.0;
}

double TExtratoCFePagina::AlturaMm() const
{
    return (Pintar(nullptr) + UExtratoCFePagina_Folga) / 10.0;
}

double TExtratoCFePagina::Pintar(QPainter *painter) const
{
    // Without a painter the layout is measured on a small image: fonts are sized in layout
    // units, so the lines wrap as they do on the page.
    QImage medida;
    std::unique_ptr<QPainter> proprio;
    QPainter *p = painter;
    if (!p) {
        medida = QImage(8, 8, QImage::Format_RGB32);
        proprio = std::make_unique<QPainter>(&medida);
        p = proprio.get();
    }
    const double largura = LarguraMm() * 10 - 2 * UExtratoCFePagina_Margem;
    double y = UExtratoCFePagina_Margem;
    for (const TLinhaExtrato &l : m_linhas) {
        if (l.Estilo == TEstiloLinhaExtrato::QRCode) {
            const double lado = std::min(UExtratoCFePagina_LadoQR, largura);
            y += 20;
            if (painter) {
                UExtratoCFePagina_DesenharQR(*p, l.Texto, UExtratoCFePagina_Margem + (largura - lado) / 2, y, lado);
            }
            y += lado + 20;
            continue;
        }
        if (l.Estilo == TEstiloLinhaExtrato::Code128) {
            // The key is printed in groups on the line before.
            continue;
        }
        p->setFont(UExtratoCFePagina_Fonte(l.Estilo));
        const int alinhamento = (l.Estilo == TEstiloLinhaExtrato::Texto || l.Estilo == TEstiloLinhaExtrato::Condensado)
                                    ? Qt::AlignLeft
                                    : Qt::AlignHCenter;
        const int flags = alinhamento | Qt::AlignTop | Qt::TextWordWrap;
        const QRectF area(UExtratoCFePagina_Margem, y, largura, 100000);
        const QString texto = l.Texto.isEmpty() ? QStringLiteral(" ") : l.Texto;
        QRectF usado = p->boundingRect(area, flags, texto);
        if (painter) {
            p->setPen(Qt::black);
            p->drawText(area, flags, texto, &usado);
        }
        y += usado.height() + 6;
    }
    return y;
}

void TExtratoCFePagina::Render(QPagedPaintDevice &device) const
{
    const double altura = AlturaMm();
    device.setPageLayout(QPageLayout(QPageSize(QSizeF(LarguraMm(), altura), QPageSize::Millimeter, QString(),
                                               QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&device)) {
        throw Exception(QStringLiteral("Não foi possível imprimir o extrato."));
    }
    const double escala = device.width() / (LarguraMm() * 10);
    p.scale(escala, escala);
    Pintar(&p);
    p.end();
}

void TExtratoCFePagina::ExportPDF(const QString &fileName) const
{
    QPdfWriter pdf(fileName);
    pdf.setResolution(300);
    pdf.setTitle(QStringLiteral("Extrato CF-e"));
    Render(pdf);
}

QImage TExtratoCFePagina::Imagem(double pontosPorMm) const
{
    QImage img(int(LarguraMm() * pontosPorMm), int(AlturaMm() * pontosPorMm), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(pontosPorMm / 10, pontosPorMm / 10);
    Pintar(&p);
    return img;
}

void TExtratoCFePagina::Imprimir() const
{
    if (Saida) {
        Saida(*this);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!m_extrato.Impressora.isEmpty()) {
        printer.setPrinterName(m_extrato.Impressora);
    }
    if (!printer.isValid()) {
        throw Exception(QStringLiteral("Impressora não encontrada: ") + m_extrato.Impressora);
    }
    printer.setDocName(QStringLiteral("Extrato CF-e"));
    if (!m_extrato.Preview) {
        Render(printer);
        return;
    }
    QPrintPreviewDialog dlg(&printer);
    dlg.setObjectName(QStringLiteral("ExtratoPreview"));
    dlg.setWindowTitle(QStringLiteral("Extrato CF-e"));
    EnquadrarPreview(dlg, QApplication::activeWindow());
    // An error must not cross the dialog's event loop: it is shown there.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [this](QPrinter *p) {
        try {
            Render(*p);
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), QStringLiteral("Erro"), MsgFlags::Error);
        }
    });
    dlg.exec();
}

void ImprimirExtratoCFePagina(const TExtratoPagina &extrato)
{
    TExtratoCFePagina(extrato).Imprimir();
}

void InstalarExtratoCFePagina()
{
    SetImpressaoExtratoPagina(ImprimirExtratoCFePagina);
}
