#include "core/ui/UReport.h"

#include "core/DateHelpers.h"
#include "core/DinheiroDoBanco.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

// ---- row sources ----

void TDataSetRows::Open()
{
    if (!m_dataSet.Active()) {
        m_dataSet.Open();
    }
}

int TDataSetRows::Count() const
{
    return m_dataSet.Active() ? m_dataSet.RecordCount() : 0;
}

QVariant TDataSetRows::Value(int row, const QString &field) const
{
    const TField *f = m_dataSet.FindField(field);
    return f ? m_dataSet.RowValue(row, f) : QVariant();
}

// ---- formats ----

namespace {

// A value as an exact amount: Currency itself, whole numbers, and the exact text of a DECIMAL
// (or a double's shortest text) rounded once to four decimals by the rule every report reads its
// money with (DinheiroDoBanco: an exact half to the even last decimal), so that a field, its
// group total and a report's own sum of it never round differently.
Currency UReport_ToCurrency(const QVariant &v)
{
    if (v.isNull() || !v.isValid()) {
        return Currency();
    }
    if (v.userType() == qMetaTypeId<Currency>()) {
        return v.value<Currency>();
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Currency(qint64(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return DinheiroDoBanco(v);
    default:
        break;
    }
    const QString text = v.toString().trimmed();
    if (text.isEmpty()) {
        return Currency();
    }
    try {
        return DinheiroDoTexto(text);
    } catch (const EConvertError &) {
        // A text already in the Brazilian form ("1.234,56").
    }
    bool ok = false;
    const Currency c = Currency::fromBrazilian(text, &ok);
    return ok ? c : Currency();
}

bool UReport_IsNumeric(TReportFormat f)
{
    return f == TReportFormat::Integer || f == TReportFormat::Money || f == TReportFormat::Decimal;
}

} // namespace

QString ReportFormatValue(const QVariant &value, TReportFormat format, int decimals)
{
    if (value.isNull() || !value.isValid()) {
        return QString();
    }
    switch (format) {
    case TReportFormat::Text:
        if (value.userType() == qMetaTypeId<Currency>()) {
            return value.value<Currency>().toBrazilian(decimals);
        }
        return value.toString();
    case TReportFormat::Integer:
        return UReport_ToCurrency(value).toBrazilian(0);
    case TReportFormat::Money:
        return UReport_ToCurrency(value).toBrazilian(decimals);
    case TReportFormat::Decimal:
        return UReport_ToCurrency(value).toBrazilian(decimals, false);
    case TReportFormat::Date: {
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        return Datas::IsZeroDate(d) ? QString() : Datas::ToBR(d);
    }
    case TReportFormat::DateTime: {
        const QDateTime dt = value.toDateTime();
        return Datas::IsZeroDateTime(dt) ? QString() : Datas::ToBRDateTime(dt);
    }
    }
    return value.toString();
}

QStringList ReportCompanyLines(const TReportEmpresa &e)
{
    QString rua = e.Logradouro;
    if (!e.Numero.trimmed().isEmpty()) {
        rua += QStringLiteral("; ") + e.Numero;
    }
    QString fone = e.Tel;
    if (!e.Email.trimmed().isEmpty()) {
        fone += QStringLiteral(" / ") + e.Email;
    }
    return {e.RazaoSocial, rua, e.Bairro, e.Cidade + QStringLiteral(" - ") + e.UF, fone};
}

QImage LoadReportLogo()
{
    const QString path = ProgramFolder() + QStringLiteral("Imagens/logo.bmp");
    QImage img;
    if (QFile::exists(path)) {
        img.load(path);
    }
    return img;
}

// ---- layout ----

// Named (not file-local): the report keeps them in its private part.
enum class UReport_BandKind { GroupHeader, Detail, GroupFooter, Summary, Resumo, Livre };

struct UReport_Band
{
    UReport_BandKind kind;
    int level = 0; // group level (-1: a labelled value of the report's end)
    int row = -1;  // the row it shows (a footer: the group's last row)
    std::vector<Currency> totals;
    double y = 0;             // top, in device pixels from the page's top
    int lines = 1;            // text lines of the band (wrapped texts)
    int first = -1;           // a labelled value: the first row it sums up
    int item = -1;            // a labelled value's or a free band's index
    int col = 0;              // a free band's column
    int linha = 0;            // the line of a block drawn a line at a time
    bool page = false;        // a free band that is a whole page
    bool shade = false;       // a shaded detail line
    bool breakBefore = false; // a group header whose group starts a new page
    double h = 0;             // height in device pixels
    int lineFrom = 0;         // a detail taller than a page: the first of its wrapped lines this piece shows
    double sliceTop = 0;      // a free band taller than a page: where this piece starts, from the band's top
    double fullH = 0;         // and the band's whole height (0: the piece is the whole band)
};

struct UReport_Metrics
{
    double mm = 1;         // device pixels per millimetre
    double width = 0;      // printable width in pixels
    double height = 0;     // printable height
    double headerH = 0;    // company block
    double titleH = 0;     // title band
    double captionsH = 0;  // column captions
    double rowH = 0;       // a detail, group header or footer line
    double footerH = 0;    // page footer
    double pageBandsH = 0; // the free bands repeated on every page
};

namespace {

QFont UReport_Font(double pt, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(pt);
    f.setBold(bold);
    return f;
}

QFont UReport_DetailFont(const TReport &report)
{
    if (report.FonteDetalhe.isEmpty()) {
        return UReport_Font(report.TamanhoFonteDetalhe);
    }
    QFont f(report.FonteDetalhe);
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSizeF(report.TamanhoFonteDetalhe);
    return f;
}

// A free band's height in device pixels: measured for its row, or as declared.
double UReport_AlturaLivre(const TReportBandaLivre &fb, const TReportRow &row, const QPaintDevice &device, double mm)
{
    if (!fb.Altura) {
        return std::max(0.0, fb.AlturaMm) * mm;
    }
    TReportDesenhoInfo info;
    info.Row = row;
    info.PxPorMm = mm;
    info.Dispositivo = &device;
    return std::max(0.0, fb.Altura(info)) * mm;
}

// The lines of a wrapped cell in `width` pixels, as the detail band draws them one per line:
// counted and drawn from the same layout, so a cell that runs on over pages loses no word.
QStringList UReport_LinhasQuebradas(const QString &text, const QFont &font, double width, QPaintDevice *device)
{
    QStringList out;
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &paragrafo : plain.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragrafo, font, device);
        QTextOption opcao;
        opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opcao);
        layout.beginLayout();
        int antes = int(out.size());
        for (;;) {
            QTextLine linha = layout.createLine();
            if (!linha.isValid()) {
                break;
            }
            linha.setLineWidth(width);
            out << paragrafo.mid(linha.textStart(), linha.textLength()).trimmed();
        }
        layout.endLayout();
        if (int(out.size()) == antes) {
            out << QString();
        }
    }
    return out;
}

} // namespace

QStringList ReportLinhasTexto(const TReportDesenhoInfo &info, const QString &texto, const QFont &fonte,
                              double larguraMm)
{
    if (texto.isEmpty() || !info.Dispositivo) {
        return {};
    }
    // The band's fonts measure in millimetres on its device.
    return UReport_LinhasQuebradas(texto, fonte, larguraMm, const_cast<QPaintDevice *>(info.Dispositivo));
}

void ReportDesenharLinhas(QPainter &p, const TReportDesenhoInfo &info, const QRectF &banda, double topoMm,
                          double esquerdaMm, double larguraMm, const QStringList &linhas, double passoMm)
{
    for (int k = 0; k < int(linhas.size()); ++k) {
        const double desde = topoMm + k * passoMm;
        if (!info.NaFaixa(desde, passoMm)) {
            continue;
        }
        p.drawText(QRectF(banda.left() + esquerdaMm, banda.top() + desde, larguraMm, passoMm),
                   int(Qt::AlignLeft | Qt::AlignVCenter), linhas.at(k));
    }
}

bool TReportDesenhoInfo::NaFaixa(double topoMm, double alturaMm) const
{
    if (FaixaAlturaMm <= 0) {
        return true;
    }
    constexpr double folga = 0.01;
    return topoMm >= FaixaTopoMm - folga && topoMm + alturaMm <= FaixaTopoMm + FaixaAlturaMm + folga;
}

struct TReport::TImpl
{
    UReport_Metrics m;
    std::vector<std::vector<UReport_Band>> pages;
    bool prepared = false;
    QDateTime moment;
};

TReport::TReport() : d(std::make_unique<TImpl>()) {}
TReport::~TReport() = default;

TReportColumn &TReport::AddColumn(const QString &caption, double widthMm, const QString &field, TReportFormat format,
                                  Qt::Alignment align)
{
    TReportColumn c;
    c.Caption = caption;
    c.Width = widthMm;
    c.Field = field;
    c.Format = format;
    c.Align = align;
    if (align == Qt::AlignLeft && UReport_IsNumeric(format)) {
        c.Align = Qt::AlignRight;
    }
    Columns.push_back(std::move(c));
    d->prepared = false;
    return Columns.back();
}

TReportBandaLivre &TReport::AddBandaLivre(double alturaMm, TReportDesenho desenhar, TReportBandaLugar lugar)
{
    TReportBandaLivre b;
    b.AlturaMm = alturaMm;
    b.Desenhar = std::move(desenhar);
    b.Lugar = lugar;
    Bandas.push_back(std::move(b));
    d->prepared = false;
    return Bandas.back();
}

TReportResumo &TReport::AddResumo(const QString &rotulo, std::function<QVariant(const TReportRows &, int, int)> valor,
                                  TReportFormat format)
{
    TReportResumo r;
    r.Rotulo = rotulo;
    r.Valor = std::move(valor);
    r.Format = format;
    Resumo.push_back(std::move(r));
    d->prepared = false;
    return Resumo.back();
}

QFont TReportDesenhoInfo::Fonte(double pt, bool bold, const QString &family) const
{
    QFont f(family.isEmpty() ? QStringLiteral("DejaVu Sans") : family);
    f.setPointSizeF(pt / std::max(1e-6, PxPorMm));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

Currency ReportSomar(const TReportRows &rows, const QString &field, int primeira, int ultima)
{
    Currency total;
    for (int i = std::max(0, primeira); i <= ultima && i < rows.Count(); ++i) {
        total += UReport_ToCurrency(rows.Value(i, field));
    }
    return total;
}

TReportGroup &TReport::AddGroup(const QString &keyField, const QString &footerCaption)
{
    TReportGroup g;
    g.KeyField = keyField;
    g.FooterCaption = footerCaption;
    Groups.push_back(std::move(g));
    d->prepared = false;
    return Groups.back();
}

void TReport::SetRows(std::unique_ptr<TReportRows> rows)
{
    m_rows = std::move(rows);
    d->prepared = false;
}

void TReport::SetDataSet(TDataSet &dataSet)
{
    SetRows(std::make_unique<TDataSetRows>(dataSet));
}

bool TReport::OpenRows()
{
    if (!m_rows) {
        return false;
    }
    m_rows->Open();
    d->prepared = false;
    return m_rows->Count() > 0;
}

bool TReport::CheckRows()
{
    if (OpenRows()) {
        return true;
    }
    ShowMessageBox(QStringLiteral("Não existe dados para exibir."), QStringLiteral("Aviso"), MsgFlags::Warning);
    return false;
}

QPageLayout TReport::PageLayout() const
{
    QPageSize size(QPageSize::A4);
    if (Papel == TReportPapel::A5) {
        size = QPageSize(QPageSize::A5);
    } else if (Papel == TReportPapel::Personalizado && TamanhoPapelMm.width() > 0 && TamanhoPapelMm.height() > 0) {
        size = QPageSize(TamanhoPapelMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    }
    return QPageLayout(size, Paisagem ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter);
}

void TReport::SetupDevice(QPagedPaintDevice &device) const
{
    device.setPageLayout(PageLayout());
}

namespace {

QVariant UReport_Cell(const TReportColumn &c, const TReportRow &r)
{
    return c.Getter ? c.Getter(r) : r[c.Field];
}

QVariant UReport_GroupKey(const TReportGroup &g, const TReportRow &r)
{
    return g.Key ? g.Key(r) : r[g.KeyField];
}

} // namespace

int TReport::Prepare(QPagedPaintDevice &device)
{
    d->pages.clear();
    d->moment = Momento.isValid() ? Momento : QDateTime::currentDateTime();
    UReport_Metrics &m = d->m;
    const QRectF paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
    m.mm = device.logicalDpiX() / 25.4;
    m.width = paint.width();
    m.height = paint.height();
    const auto lineOf = [&device](const QFont &f) { return QFontMetricsF(f, &device).height() * 1.15; };
    m.headerH = std::max<double>(Empresa.size(), 1) * lineOf(UReport_Font(9)) + 2 * m.mm;
    if (Empresa.isEmpty() && Logo.isNull()) {
        m.headerH = 0;
    }
    m.titleH = lineOf(UReport_Font(TamanhoFonteTitulo, true)) + lineOf(UReport_Font(8)) * (Filtro.isEmpty() ? 1 : 2) +
               2 * m.mm;
    bool anyCaption = false;
    for (const TReportColumn &c : Columns) {
        anyCaption = anyCaption || !c.Caption.isEmpty();
    }
    m.captionsH = anyCaption ? lineOf(UReport_Font(8, true)) + m.mm : 0;
    m.rowH = std::max(lineOf(UReport_Font(8)), lineOf(UReport_DetailFont(*this)));
    m.footerH = lineOf(UReport_Font(7)) + m.mm;
    if (!CabecalhoPagina) {
        m.headerH = m.titleH = m.captionsH = m.footerH = 0;
    }

    // The bands repeated under the page header take their place on every page.
    m.pageBandsH = 0;
    for (const TReportBandaLivre &fb : Bandas) {
        if (fb.Lugar == TReportBandaLugar::Cabecalho && fb.Desenhar) {
            m.pageBandsH += UReport_AlturaLivre(fb, TReportRow{m_rows.get(), -1}, device, m.mm);
        }
    }
    const double top = m.headerH + m.titleH + m.captionsH + m.pageBandsH;
    const double bottom = m.height - m.footerH;
    if (bottom - top < 3 * m.rowH) {
        throw Exception(QStringLiteral("TReport.Prepare: \rA página não comporta o relatório."));
    }

    bool anyTotal = false;
    for (const TReportColumn &c : Columns) {
        anyTotal = anyTotal || (c.Total && UReport_IsNumeric(c.Format));
    }

    std::vector<UReport_Band> bands;
    const int n = m_rows ? m_rows->Count() : 0;
    const double area = bottom - top;
    // Free-form bands: their height, a whole page when none is given; per-row bands in columns
    // count their column, restarted by any other band.
    int freeCol = 0;
    const auto addFree = [&](size_t idx, int row) {
        const TReportBandaLivre &fb = Bandas[idx];
        if (fb.Linhas && fb.DesenharLinha) {
            // One band per line of the block: the pages break between its lines.
            TReportDesenhoInfo info;
            info.Row = TReportRow{m_rows.get(), row};
            info.PxPorMm = m.mm;
            info.Dispositivo = &device;
            const int linhas = std::max(0, fb.Linhas(info));
            const double h = std::max(0.0, fb.AlturaMm) * m.mm;
            if (h > area + 0.5) {
                throw Exception(QStringLiteral("TReport.Prepare: \rA página não comporta o relatório."));
            }
            for (int k = 0; k < linhas; ++k) {
                UReport_Band b{UReport_BandKind::Livre, 0, row, {}, 0};
                b.item = int(idx);
                b.h = h;
                b.linha = k;
                bands.push_back(b);
            }
            freeCol = 0;
            return;
        }
        UReport_Band b{UReport_BandKind::Livre, 0, row, {}, 0};
        b.item = int(idx);
        b.page = fb.AlturaMm <= 0 && !fb.Altura;
        b.h = b.page ? area : UReport_AlturaLivre(fb, TReportRow{m_rows.get(), row}, device, m.mm);
        // A band taller than a page runs on over the next pages (pagination below cuts it).
        const int cols = fb.Lugar == TReportBandaLugar::PorLinha ? std::max(1, fb.Colunas) : 1;
        if (!bands.empty() && bands.back().kind == UReport_BandKind::Livre && bands.back().item == int(idx) &&
            cols > 1) {
            freeCol = (freeCol + 1) % cols;
        } else {
            freeCol = 0;
        }
        b.col = freeCol;
        bands.push_back(b);
    };
    const auto addFrees = [&](TReportBandaLugar lugar, int row) {
        for (size_t k = 0; k < Bandas.size(); ++k) {
            if (Bandas[k].Lugar == lugar && (Bandas[k].Desenhar || (Bandas[k].Linhas && Bandas[k].DesenharLinha))) {
                addFree(k, row);
            }
        }
    };
    bool rowBands = false;
    for (const TReportBandaLivre &fb : Bandas) {
        rowBands = rowBands || (fb.Lugar == TReportBandaLugar::PorLinha && (fb.Desenhar || fb.DesenharLinha));
    }
    const bool detailLines = !Columns.empty() || !rowBands;
    std::vector<int> groupFirst(Groups.size(), 0);
    bool shade = ZebradoPrimeira;
    const auto addResumo = [&](const std::vector<TReportResumo> &items, int level, int first, int last) {
        for (size_t k = 0; k < items.size(); ++k) {
            UReport_Band b{UReport_BandKind::Resumo, level, last, {}, 0};
            b.first = first;
            b.item = int(k);
            bands.push_back(b);
        }
    };
    addFrees(TReportBandaLugar::Inicio, n > 0 ? 0 : -1);
    const size_t ng = Groups.size();
    std::vector<std::vector<Currency>> groupTotals(ng, std::vector<Currency>(Columns.size()));
    std::vector<Currency> grand(Columns.size());
    std::vector<QVariant> keys(ng);
    const auto closeGroups = [&](size_t from, int lastRow) {
        for (size_t lvl = ng; lvl-- > from;) {
            if (Groups[lvl].Footer) {
                bands.push_back({UReport_BandKind::GroupFooter, int(lvl), lastRow, groupTotals[lvl], 0});
            }
            addResumo(Groups[lvl].Resumo, int(lvl), groupFirst[lvl], lastRow);
            std::fill(groupTotals[lvl].begin(), groupTotals[lvl].end(), Currency());
        }
    };
    for (int i = 0; i < n; ++i) {
        const TReportRow r{m_rows.get(), i};
        size_t changed = ng;
        for (size_t lvl = 0; lvl < ng; ++lvl) {
            const QVariant k = UReport_GroupKey(Groups[lvl], r);
            if (i == 0 || k != keys[lvl]) {
                changed = lvl;
                break;
            }
        }
        if (changed < ng) {
            if (i > 0) {
                closeGroups(changed, i - 1);
            }
            const size_t firstHeader = bands.size();
            bool breakBefore = false;
            for (size_t lvl = changed; lvl < ng; ++lvl) {
                keys[lvl] = UReport_GroupKey(Groups[lvl], r);
                groupFirst[lvl] = i;
                bands.push_back({UReport_BandKind::GroupHeader, int(lvl), i, {}, 0});
                breakBefore = breakBefore || (i > 0 && Groups[lvl].NovaPagina);
            }
            // The break goes before the outermost header that changed, so the headers stay together.
            bands[firstHeader].breakBefore = breakBefore;
            shade = ZebradoPrimeira;
        }
        if (!detailLines) {
            addFrees(TReportBandaLugar::PorLinha, i);
            continue;
        }
        bands.push_back({UReport_BandKind::Detail, 0, i, {}, 0, 1});
        bands.back().shade = Zebrado && shade;
        shade = !shade;
        // Wrapped columns make the band as tall as their longest text.
        for (size_t c = 0; c < Columns.size(); ++c) {
            if (!Columns[c].WordWrap) {
                continue;
            }
            const QString text = ReportFormatValue(UReport_Cell(Columns[c], r), Columns[c].Format, Columns[c].Decimals);
            const double w = std::max(1.0, Columns[c].Width * m.mm - m.mm);
            const int linhas = int(UReport_LinhasQuebradas(text, UReport_DetailFont(*this), w, &device).size());
            bands.back().lines = std::max(bands.back().lines, linhas);
        }
        for (size_t c = 0; c < Columns.size(); ++c) {
            if (Columns[c].Total && UReport_IsNumeric(Columns[c].Format)) {
                const Currency v = UReport_ToCurrency(UReport_Cell(Columns[c], r));
                grand[c] += v;
                for (auto &g : groupTotals) {
                    g[c] += v;
                }
            }
        }
        addFrees(TReportBandaLugar::PorLinha, i);
    }
    if (n > 0) {
        closeGroups(0, n - 1);
    }
    if (Summary && anyTotal && n > 0) {
        bands.push_back({UReport_BandKind::Summary, 0, n - 1, grand, 0});
    }
    if (n > 0) {
        addResumo(Resumo, -1, 0, n - 1);
    }
    addFrees(TReportBandaLugar::Fim, n - 1);

    // Pagination: a group header never stays alone at the bottom of a page; a group that asks
    // for it starts a page; a whole-page band has a page of its own; a free band in a further
    // column stands beside the one before it.
    d->pages.emplace_back();
    double y = top;
    bool pageDone = false;
    double lastY = top;
    for (size_t b = 0; b < bands.size(); ++b) {
        if (bands[b].kind != UReport_BandKind::Livre) {
            bands[b].h = m.rowH * bands[b].lines;
        }
        if (bands[b].kind == UReport_BandKind::Livre && bands[b].col > 0 && !d->pages.back().empty()) {
            bands[b].y = lastY;
            d->pages.back().push_back(std::move(bands[b]));
            continue;
        }
        // A detail whose wrapped cells are taller than a page, and a measured free band taller
        // than a page, run on: a piece fills what the page has left (a line of the detail at
        // least, or the band's line pitch), the rest goes on over the next pages.
        const bool detalheAlto = bands[b].kind == UReport_BandKind::Detail && bands[b].h > area + 0.5;
        const bool livreAlto = bands[b].kind == UReport_BandKind::Livre && !bands[b].page && bands[b].h > area + 0.5;
        if (detalheAlto || livreAlto) {
            const TReportBandaLivre *fb = livreAlto ? &Bandas[size_t(bands[b].item)] : nullptr;
            const double passo = detalheAlto ? m.rowH : (fb->PassoMm > 0 ? fb->PassoMm * m.mm : 0);
            // The lines begin below the band's own block, if it has one: a break falls there or
            // whole lines further down.
            const double inicio = passo > 0 && fb ? std::max(0.0, fb->PassoInicioMm * m.mm) : 0;
            // How much of the band from `feito` on stands in `espaco`, ending between two lines.
            const auto cabe = [&](double feito, double espaco) {
                if (passo <= 0) {
                    return espaco;
                }
                const double fim = feito + espaco + 0.01;
                if (fim < inicio) {
                    return 0.0;
                }
                return std::max(0.0, inicio + std::floor((fim - inicio) / passo) * passo - feito);
            };
            const bool novaPaginaAlto = livreAlto && fb->NovaPagina && bands[b].linha == 0 && y > top + 0.5;
            if (!d->pages.back().empty() &&
                (pageDone || novaPaginaAlto || cabe(0, bottom - y) < std::max(passo, m.rowH) - 0.01)) {
                d->pages.emplace_back();
                y = top;
            }
            pageDone = false;
            const double total = bands[b].h;
            double feito = 0;
            while (feito < total - 0.01) {
                double parte = std::min(total - feito, cabe(feito, bottom - y));
                if (parte < 0.01) {
                    // Not even one line on a whole page: the line is drawn cut rather than lost.
                    parte = std::min(total - feito, bottom - y);
                }
                UReport_Band piece = bands[b];
                piece.y = y;
                piece.h = parte;
                if (detalheAlto) {
                    piece.lineFrom = int(std::lround(feito / m.rowH));
                    piece.lines = std::max(1, int(std::lround(parte / m.rowH)));
                    piece.h = piece.lines * m.rowH;
                } else {
                    piece.sliceTop = feito;
                    piece.fullH = total;
                }
                lastY = y;
                y += piece.h;
                feito += piece.h;
                d->pages.back().push_back(std::move(piece));
                if (feito < total - 0.01) {
                    d->pages.emplace_back();
                    y = top;
                }
            }
            continue;
        }
        double need = bands[b].h;
        if (bands[b].kind == UReport_BandKind::GroupHeader) {
            size_t k = b;
            while (k < bands.size() && bands[k].kind == UReport_BandKind::GroupHeader) {
                ++k;
            }
            need = m.rowH * double(k - b + 1);
        }
        // A drawn band of the exact height left still fits (its millimetres round to pixels).
        const double slack = bands[b].kind == UReport_BandKind::Livre ? 0.5 : 0;
        const bool novaPagina = ((bands[b].kind == UReport_BandKind::Livre &&
                                  Bandas[size_t(bands[b].item)].NovaPagina && bands[b].linha == 0) ||
                                 bands[b].breakBefore) &&
                                y > top + 0.5;
        if (!d->pages.back().empty() && (pageDone || bands[b].page || novaPagina || y + need > bottom + slack)) {
            d->pages.emplace_back();
            y = top;
        }
        pageDone = bands[b].page;
        bands[b].y = y;
        lastY = y;
        y += bands[b].h;
        d->pages.back().push_back(std::move(bands[b]));
    }
    d->prepared = true;
    return int(d->pages.size());
}

int TReport::PageCount() const
{
    return d->prepared ? int(d->pages.size()) : 0;
}

namespace {

void UReport_Text(QPainter &p, const QRectF &r, Qt::Alignment align, const QString &text)
{
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, int(r.width()));
    p.drawText(r, int(align | Qt::AlignVCenter), shown);
}

} // namespace

namespace {

QString UReport_ResumoText(const TReportResumo &item, const TReportRows *rows, int first, int last)
{
    if (!item.Valor || !rows) {
        return QString();
    }
    return ReportFormatValue(item.Valor(*rows, first, last), item.Format, item.Decimals);
}

} // namespace

void TReport::Render(QPagedPaintDevice &device)
{
    if (!d->prepared) {
        Prepare(device);
    }
    QPainter p;
    if (!p.begin(&device)) {
        throw Exception(QStringLiteral("TReport.Render: \rNão foi possível iniciar a impressão."));
    }
    const int total = int(d->pages.size());
    for (int page = 0; page < total; ++page) {
        if (page > 0 && !device.newPage()) {
            throw Exception(QStringLiteral("TReport.Render: \rNão foi possível iniciar uma nova página."));
        }
        PaintPage(p, page);
    }
    p.end();
}

void TReport::PaintPage(QPainter &p, int page)
{
    const UReport_Metrics &m = d->m;
    QPaintDevice *device = p.device();
    const int total = int(d->pages.size());
    const double pad = m.mm;
    // Column x positions in pixels; the last column takes what is left when the widths overflow.
    std::vector<QRectF> cols;
    double x = 0;
    for (const TReportColumn &c : Columns) {
        const double w = std::min(c.Width * m.mm, std::max(0.0, m.width - x));
        cols.emplace_back(x, 0, w, m.rowH);
        x += w;
    }
    const auto cellRect = [&](size_t c, double y, int lines = 1) {
        return QRectF(cols[c].x() + pad / 2, y, std::max(0.0, cols[c].width() - pad), m.rowH * lines);
    };
    const auto paintTotals = [&](const UReport_Band &b, const QString &caption) {
        p.setFont(UReport_Font(8, true));
        p.drawLine(QPointF(0, b.y), QPointF(m.width, b.y));
        bool captionDone = caption.isEmpty();
        for (size_t c = 0; c < Columns.size(); ++c) {
            if (Columns[c].Total && UReport_IsNumeric(Columns[c].Format)) {
                UReport_Text(
                    p, cellRect(c, b.y), Columns[c].Align,
                    ReportFormatValue(QVariant::fromValue(b.totals[c]), Columns[c].Format, Columns[c].Decimals));
            } else if (!captionDone) {
                UReport_Text(p, QRectF(cols[c].x() + pad / 2, b.y, m.width, m.rowH), Qt::AlignLeft, caption);
                captionDone = true;
            }
        }
    };

    const auto drawFree = [&](const TReportBandaLivre &fb, const TReportRow &r, int col, double top, double h,
                              int linha, double sliceTop = 0, double fullH = 0) {
        const int cols = fb.Lugar == TReportBandaLugar::PorLinha ? std::max(1, fb.Colunas) : 1;
        const double gap = fb.EspacoColunasMm * m.mm;
        const double w = std::max(0.0, (m.width - gap * (cols - 1)) / cols);
        const double x = col * (w + gap);
        TReportDesenhoInfo info;
        info.Row = r;
        info.Pagina = page;
        info.Paginas = total;
        info.Coluna = col;
        info.Linha = linha;
        info.PxPorMm = m.mm;
        info.Dispositivo = device;
        const QRectF rect(x / m.mm, top / m.mm, w / m.mm, h / m.mm);
        p.save();
        p.scale(m.mm, m.mm);
        p.setClipRect(rect, Qt::IntersectClip);
        if (fullH > 0) {
            // A part of a band taller than the page: the band is drawn whole, shifted up so
            // that this part stands in the page's place, and clipped to it.
            info.FaixaTopoMm = sliceTop / m.mm;
            info.FaixaAlturaMm = h / m.mm;
            const QRectF inteiro(x / m.mm, (top - sliceTop) / m.mm, w / m.mm, fullH / m.mm);
            p.setPen(QPen(Qt::black, 0));
            p.setBrush(Qt::NoBrush);
            p.setFont(info.Fonte(8));
            fb.Desenhar(p, inteiro, info);
            p.restore();
            return;
        }
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::NoBrush);
        p.setFont(info.Fonte(8));
        if (fb.DesenharLinha && fb.Linhas) {
            fb.DesenharLinha(p, rect, info);
        } else {
            fb.Desenhar(p, rect, info);
        }
        p.restore();
    };

    double y = 0;
    // Page header: the logo at the left, the company block centred.
    if (m.headerH > 0) {
        if (!Logo.isNull()) {
            const double h = m.headerH - pad;
            const double w = std::min(40 * m.mm, h * Logo.width() / std::max(1, Logo.height()));
            p.drawImage(QRectF(0, 0, w, h), Logo);
        }
        p.setFont(UReport_Font(9));
        const double lh = QFontMetricsF(p.font(), device).height() * 1.15;
        for (int i = 0; i < Empresa.size(); ++i) {
            p.setFont(UReport_Font(9, i == 0));
            UReport_Text(p, QRectF(0, i * lh, m.width, lh), Qt::AlignHCenter, Empresa[i]);
        }
        y = m.headerH;
        p.drawLine(QPointF(0, y - pad / 2), QPointF(m.width, y - pad / 2));
    }
    // Title band: title, date and time, page n of N, filter line.
    if (CabecalhoPagina) {
        p.setFont(UReport_Font(TamanhoFonteTitulo, true));
        const double th = QFontMetricsF(p.font(), device).height() * 1.15;
        UReport_Text(p, QRectF(0, y, m.width, th), Qt::AlignHCenter, Titulo);
        y += th;
        p.setFont(UReport_Font(8));
        const double lh = QFontMetricsF(p.font(), device).height() * 1.15;
        UReport_Text(p, QRectF(0, y, m.width / 2, lh), Qt::AlignLeft, Datas::ToBRDateTime(d->moment));
        UReport_Text(p, QRectF(m.width / 2, y, m.width / 2, lh), Qt::AlignRight,
                     QStringLiteral("Página %1 de %2").arg(page + 1).arg(total));
        y += lh;
        if (!Filtro.isEmpty()) {
            UReport_Text(p, QRectF(0, y, m.width, lh), Qt::AlignLeft, Filtro);
        }
        y = m.headerH + m.titleH;
    }
    // Column captions.
    if (m.captionsH > 0) {
        p.setFont(UReport_Font(8, true));
        for (size_t c = 0; c < Columns.size(); ++c) {
            UReport_Text(p, cellRect(c, y), Columns[c].Align, Columns[c].Caption);
        }
        p.drawLine(QPointF(0, y + m.captionsH - pad / 2), QPointF(m.width, y + m.captionsH - pad / 2));
    }
    // The bands every page repeats under its header.
    y = m.headerH + m.titleH + m.captionsH;
    for (const TReportBandaLivre &fb : Bandas) {
        if (fb.Lugar == TReportBandaLugar::Cabecalho && fb.Desenhar) {
            const TReportRow none{m_rows.get(), -1};
            const double h = UReport_AlturaLivre(fb, none, *device, m.mm);
            drawFree(fb, none, 0, y, h, 0);
            y += h;
        }
    }
    // Bands.
    for (const UReport_Band &b : d->pages[size_t(page)]) {
        const TReportRow r{m_rows.get(), b.row};
        switch (b.kind) {
        case UReport_BandKind::GroupHeader: {
            const TReportGroup &g = Groups[size_t(b.level)];
            const QString text = g.Header ? g.Header(r).toString() : UReport_GroupKey(g, r).toString();
            p.setFont(UReport_Font(8, true));
            UReport_Text(p, QRectF(pad / 2 + b.level * 3 * m.mm, b.y, m.width, m.rowH), Qt::AlignLeft, text);
            break;
        }
        case UReport_BandKind::Detail:
            if (b.shade) {
                p.fillRect(QRectF(0, b.y, m.width, b.h), CorZebrado);
            }
            {
                QFont f = UReport_DetailFont(*this);
                f.setBold(Negrito && Negrito(r).toBool());
                p.setFont(f);
            }
            for (size_t c = 0; c < Columns.size(); ++c) {
                const QString text =
                    ReportFormatValue(UReport_Cell(Columns[c], r), Columns[c].Format, Columns[c].Decimals);
                if (Columns[c].WordWrap) {
                    // Laid out in the font the pages were counted with.
                    const QStringList linhas = UReport_LinhasQuebradas(
                        text, UReport_DetailFont(*this), std::max(1.0, Columns[c].Width * m.mm - m.mm), device);
                    for (int k = 0; k < b.lines && b.lineFrom + k < linhas.size(); ++k) {
                        p.drawText(cellRect(c, b.y + k * m.rowH), int(Columns[c].Align | Qt::AlignVCenter),
                                   linhas.at(b.lineFrom + k));
                    }
                } else if (b.lineFrom == 0) {
                    UReport_Text(p, cellRect(c, b.y), Columns[c].Align, text);
                }
            }
            break;
        case UReport_BandKind::GroupFooter:
            paintTotals(b, Groups[size_t(b.level)].FooterCaption);
            break;
        case UReport_BandKind::Summary:
            paintTotals(b, SummaryCaption);
            break;
        case UReport_BandKind::Resumo: {
            const TReportResumo &item =
                b.level < 0 ? Resumo[size_t(b.item)] : Groups[size_t(b.level)].Resumo[size_t(b.item)];
            const double valueW = std::min(40 * m.mm, m.width / 2);
            p.setFont(UReport_Font(8));
            UReport_Text(p, QRectF(0, b.y, m.width - valueW - pad, m.rowH), Qt::AlignRight, item.Rotulo);
            p.setFont(UReport_Font(8, true));
            UReport_Text(p, QRectF(m.width - valueW, b.y, valueW - pad / 2, m.rowH), Qt::AlignRight,
                         UReport_ResumoText(item, m_rows.get(), b.first, b.row));
            break;
        }
        case UReport_BandKind::Livre:
            drawFree(Bandas[size_t(b.item)], r, b.col, b.y, b.h, b.linha, b.sliceTop, b.fullH);
            break;
        }
    }
    if (!CabecalhoPagina) {
        return;
    }
    // Page footer.
    p.setFont(UReport_Font(7));
    const double fy = m.height - m.footerH;
    p.drawLine(QPointF(0, fy + pad / 2), QPointF(m.width, fy + pad / 2));
    UReport_Text(p, QRectF(0, fy + pad / 2, m.width / 2, m.footerH - pad / 2), Qt::AlignLeft, Rodape);
}

void TReport::ExportPDF(const QString &fileName)
{
    // Written under a temporary name: a failed export leaves no half file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Exception(QStringLiteral("TReport.ExportPDF: \rNão foi possível gravar ") + fileName);
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setTitle(Titulo);
        SetupDevice(writer);
        Prepare(writer);
        Render(writer);
    }
    if (!file.commit()) {
        throw Exception(QStringLiteral("TReport.ExportPDF: \rNão foi possível gravar ") + fileName);
    }
}

void TReport::EnsurePrepared()
{
    if (d->prepared) {
        return;
    }
    QBuffer probe;
    probe.open(QIODevice::WriteOnly);
    QPdfWriter writer(&probe);
    writer.setResolution(300);
    SetupDevice(writer);
    Prepare(writer);
}

namespace {

// Pages are pictures of 96 dots an inch, the screen's.
constexpr int UReport_SvgDpi = 96;

} // namespace

QStringList TReport::SvgFiles(const QString &fileName)
{
    QBuffer probe;
    probe.open(QIODevice::WriteOnly);
    QPdfWriter writer(&probe);
    writer.setResolution(UReport_SvgDpi);
    SetupDevice(writer);
    const int pages = Prepare(writer);
    if (pages <= 1) {
        return {fileName};
    }
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("svg") : info.suffix();
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    QStringList out;
    for (int i = 1; i <= pages; ++i) {
        out << base + QStringLiteral("-%1.").arg(i) + suffix;
    }
    return out;
}

QStringList TReport::ExportSVG(const QString &fileName)
{
    // Laid out at the resolution the pictures are drawn in, so texts measure the same.
    const QStringList names = SvgFiles(fileName);
    const QPageLayout layout = PageLayout();
    const QRect full = layout.fullRectPixels(UReport_SvgDpi);
    const QRect paint = layout.paintRectPixels(UReport_SvgDpi);
    for (int page = 0; page < int(d->pages.size()); ++page) {
        QSaveFile file(names[page]);
        if (!file.open(QIODevice::WriteOnly)) {
            throw Exception(QStringLiteral("TReport.ExportSVG: \rNão foi possível gravar ") + names[page]);
        }
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setResolution(UReport_SvgDpi);
        svg.setSize(full.size());
        svg.setViewBox(QRect(QPoint(0, 0), full.size()));
        svg.setTitle(Titulo);
        svg.setDescription(QStringLiteral("Página %1 de %2").arg(page + 1).arg(d->pages.size()));
        QPainter p;
        if (!p.begin(&svg)) {
            throw Exception(QStringLiteral("TReport.ExportSVG: \rNão foi possível iniciar o desenho."));
        }
        p.fillRect(QRect(QPoint(0, 0), full.size()), Qt::white);
        p.translate(paint.topLeft());
        PaintPage(p, page);
        p.end();
        if (!file.commit()) {
            throw Exception(QStringLiteral("TReport.ExportSVG: \rNão foi possível gravar ") + names[page]);
        }
    }
    return names;
}

QStringList TReport::Export(const QString &fileName, TReportExportKind kind)
{
    switch (kind) {
    case TReportExportKind::PDF:
        ExportPDF(fileName);
        return {fileName};
    case TReportExportKind::SVG:
        return ExportSVG(fileName);
    default:
        break;
    }
    ReportWriteFile(fileName, ReportExportBytes(Table(), kind));
    return {fileName};
}

namespace {

TReportCellKind UReport_Kind(TReportFormat f)
{
    switch (f) {
    case TReportFormat::Text:
        return TReportCellKind::Text;
    case TReportFormat::Integer:
        return TReportCellKind::Integer;
    case TReportFormat::Money:
        return TReportCellKind::Money;
    case TReportFormat::Decimal:
        return TReportCellKind::Decimal;
    case TReportFormat::Date:
        return TReportCellKind::Date;
    case TReportFormat::DateTime:
        return TReportCellKind::DateTime;
    }
    return TReportCellKind::Text;
}

// A cell's typed value: exact amounts for numbers, dates as dates, texts as texts.
QVariant UReport_Typed(const QVariant &v, TReportFormat f, int decimals)
{
    if (v.isNull() || !v.isValid()) {
        return QVariant();
    }
    switch (f) {
    case TReportFormat::Integer:
    case TReportFormat::Money:
    case TReportFormat::Decimal:
        return QVariant::fromValue(UReport_ToCurrency(v));
    case TReportFormat::Date: {
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        return Datas::IsZeroDate(d) ? QVariant() : QVariant(d);
    }
    case TReportFormat::DateTime: {
        const QDateTime dt = v.toDateTime();
        return Datas::IsZeroDateTime(dt) ? QVariant() : QVariant(dt);
    }
    case TReportFormat::Text:
        break;
    }
    return ReportFormatValue(v, f, decimals);
}

} // namespace

TReportTable TReport::Table()
{
    EnsurePrepared();
    TReportTable t;
    t.Titulo = Titulo;
    t.Filtro = Filtro;
    t.Empresa = Empresa;
    t.Momento = d->moment;
    t.Rodape = Rodape;
    t.PageCount = int(d->pages.size());
    for (const TReportColumn &c : Columns) {
        t.Columns.push_back({c.Caption, c.Width, bool(c.Align & Qt::AlignRight), UReport_Kind(c.Format), c.Decimals});
    }
    qsizetype colunasLivres = 0;
    for (int page = 0; page < int(d->pages.size()); ++page) {
        for (const UReport_Band &b : d->pages[size_t(page)]) {
            const TReportRow r{m_rows.get(), b.row};
            TReportLine l;
            l.Page = page;
            l.Level = b.level;
            switch (b.kind) {
            case UReport_BandKind::GroupHeader: {
                const TReportGroup &g = Groups[size_t(b.level)];
                l.Kind = TReportLineKind::GroupHeader;
                l.Caption = g.Header ? g.Header(r).toString() : UReport_GroupKey(g, r).toString();
                break;
            }
            case UReport_BandKind::Detail:
                l.Kind = TReportLineKind::Detail;
                for (const TReportColumn &c : Columns) {
                    const QVariant v = UReport_Cell(c, r);
                    l.Cells.push_back(
                        {UReport_Typed(v, c.Format, c.Decimals), ReportFormatValue(v, c.Format, c.Decimals)});
                }
                break;
            case UReport_BandKind::Livre: {
                // A drawing leaves no line, unless the band gives its cells.
                const TReportBandaLivre &fb = Bandas[size_t(b.item)];
                if (!fb.Celulas || b.linha > 0) {
                    continue;
                }
                const QStringList celulas = fb.Celulas(b.row);
                bool vazia = true;
                for (const QString &c : celulas) {
                    vazia = vazia && c.trimmed().isEmpty();
                }
                if (vazia) {
                    continue;
                }
                l.Kind = TReportLineKind::Detail;
                for (const QString &c : celulas) {
                    l.Cells.push_back({c.isEmpty() ? QVariant() : QVariant(c), c});
                }
                colunasLivres = std::max(colunasLivres, celulas.size());
                break;
            }
            case UReport_BandKind::Resumo: {
                const TReportResumo &item =
                    b.level < 0 ? Resumo[size_t(b.item)] : Groups[size_t(b.level)].Resumo[size_t(b.item)];
                l.Kind = TReportLineKind::Summary;
                l.Level = std::max(0, b.level);
                l.Caption = item.Rotulo + QLatin1Char(' ') + UReport_ResumoText(item, m_rows.get(), b.first, b.row);
                l.Cells.resize(Columns.size());
                break;
            }
            case UReport_BandKind::GroupFooter:
            case UReport_BandKind::Summary:
                l.Kind = b.kind == UReport_BandKind::Summary ? TReportLineKind::Summary : TReportLineKind::GroupFooter;
                l.Caption =
                    b.kind == UReport_BandKind::Summary ? SummaryCaption : Groups[size_t(b.level)].FooterCaption;
                for (size_t c = 0; c < Columns.size(); ++c) {
                    if (Columns[c].Total && UReport_IsNumeric(Columns[c].Format)) {
                        const QVariant v = QVariant::fromValue(b.totals[c]);
                        l.Cells.push_back({v, ReportFormatValue(v, Columns[c].Format, Columns[c].Decimals)});
                    } else {
                        l.Cells.emplace_back();
                    }
                }
                break;
            }
            t.Lines.push_back(std::move(l));
        }
    }
    // A report of free lines only gets plain text columns as wide as its widest line; every detail
    // line then holds a cell per column.
    if (t.Columns.empty()) {
        for (qsizetype c = 0; c < colunasLivres; ++c) {
            t.Columns.push_back({QString(), 30, false, TReportCellKind::Text, 0});
        }
    }
    for (TReportLine &l : t.Lines) {
        if (l.Kind == TReportLineKind::Detail) {
            l.Cells.resize(t.Columns.size());
        }
    }
    return t;
}
