// The banded report every printed list and form stands on: a short declaration of columns,
// groups and totals over a row source, laid out in two passes (pages counted first, so each
// page can say "Página n de N") and painted with QPainter on a printer or a PDF file.
// The preview dialog lives in UReportPreview.h; this header needs no Qt Widgets.
#pragma once

#include "core/Currency.h"
#include "core/ReportExport.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

// The families printed pages use. The setup installs them (fonts-dejavu-core and
// fonts-liberation, whose Sans and Mono have the widths of Arial and Courier New the layouts were
// drawn for), so a report prints alike on every workstation whatever else the machine has.
namespace FonteImpressao {
inline QString Padrao()
{
    return QStringLiteral("DejaVu Sans");
}
inline QString Proporcional()
{
    return QStringLiteral("Liberation Sans");
}
inline QString Monoespacada()
{
    return QStringLiteral("Liberation Mono");
}
} // namespace FonteImpressao

class QPageLayout;
class QPaintDevice;
class QPagedPaintDevice;
class QPainter;
class TDataSet;

// Where the rows come from: a dataset, an owning list of data objects, anything with rows.
class TReportRows
{
public:
    virtual ~TReportRows() = default;
    // Called once before the layout (a dataset opens itself here when it is closed).
    virtual void Open() {}
    virtual int Count() const = 0;
    // The value of a named field of a row (0-based); a null variant when there is none.
    virtual QVariant Value(int row, const QString &field) const = 0;
};

// The buffered rows of a dataset; its DECIMAL values come as exact text, read them as Money.
class TDataSetRows : public TReportRows
{
public:
    explicit TDataSetRows(TDataSet &dataSet) : m_dataSet(dataSet) {}
    void Open() override;
    int Count() const override;
    QVariant Value(int row, const QString &field) const override;

private:
    TDataSet &m_dataSet;
};

// Rows given by a count and a getter (for owning lists of data objects).
class TFuncRows : public TReportRows
{
public:
    TFuncRows(std::function<int()> count, std::function<QVariant(int row, const QString &field)> value)
        : m_count(std::move(count)), m_value(std::move(value))
    {
    }
    int Count() const override { return m_count(); }
    QVariant Value(int row, const QString &field) const override { return m_value(row, field); }

private:
    std::function<int()> m_count;
    std::function<QVariant(int, const QString &)> m_value;
};

// How a value is shown: as the system shows it on screens (decimal comma, dd/MM/yyyy).
enum class TReportFormat {
    Text,
    Integer,  // "1.234"
    Money,    // "1.234,50" (Decimals places)
    Decimal,  // the same without thousands separator
    Date,     // "dd/MM/yyyy"
    DateTime, // "dd/MM/yyyy hh:mm:ss"
};

// The row being printed, for getters.
struct TReportRow
{
    const TReportRows *rows = nullptr;
    int index = -1;
    // A null variant when there is no row (a band drawn before any row).
    QVariant operator[](const QString &field) const
    {
        return rows && index >= 0 ? rows->Value(index, field) : QVariant();
    }
};

using TReportGetter = std::function<QVariant(const TReportRow &row)>;

struct TReportColumn
{
    QString Caption;
    double Width = 30; // millimetres
    Qt::Alignment Align = Qt::AlignLeft;
    QString Field;        // read from the row source when no Getter is given
    TReportGetter Getter; // takes precedence over Field
    TReportFormat Format = TReportFormat::Text;
    int Decimals = 2;      // for Money and Decimal
    bool Total = false;    // summed into the group footers and the summary (numeric formats)
    bool WordWrap = false; // a long text goes on to further lines of its band instead of being cut
};

// A labelled value of a summary: "label  value" on a line of its own, after the report's
// totals (TReport::Resumo) or after a group's footer (TReportGroup::Resumo). The value is asked
// for with the rows it sums up (0-based, first and last included); ReportSomar adds a field.
struct TReportResumo
{
    QString Rotulo;
    std::function<QVariant(const TReportRows &rows, int primeira, int ultima)> Valor;
    TReportFormat Format = TReportFormat::Money;
    int Decimals = 2;
};
// The exact sum of a field over rows first to last.
Currency ReportSomar(const TReportRows &rows, const QString &field, int primeira, int ultima);

// A group: a header band when the key changes, a footer band with the group's totals.
struct TReportGroup
{
    QString KeyField;      // the key's field, or
    TReportGetter Key;     // a getter of the key (takes precedence)
    TReportGetter Header;  // the header text (the key's text when none)
    QString FooterCaption; // printed at the left of the footer's totals ("Total do grupo")
    bool Footer = true;
    std::vector<TReportResumo> Resumo; // labelled values under the group's footer
    // Each group but the first starts at the top of a new page.
    bool NovaPagina = false;
};

// What a free-form band is drawn with besides the painter and its rectangle.
struct TReportDesenhoInfo
{
    TReportRow Row;     // the row it draws (index -1 for a band at the start with no rows)
    int Pagina = 0;     // 0-based page it falls on
    int Paginas = 1;    // pages of the report
    int Coluna = 0;     // 0-based column of a band laid out in columns
    int Linha = 0;      // 0-based line of a block drawn a line at a time (TReportBandaLivre::Linhas)
    double PxPorMm = 1; // device pixels in a millimetre (the painter is already scaled)
    // The device laid out or painted on: measure texts with QFontMetricsF(Fonte(...), Dispositivo).
    const QPaintDevice *Dispositivo = nullptr;
    // A font of `pt` points as it prints on the scaled painter (a plain QFont would come out
    // PxPorMm times too big); its metrics are in millimetres too.
    QFont Fonte(double pt, bool bold = false, const QString &family = QString()) const;
    // A measured band taller than a page runs on over the pages it needs, each page showing the
    // part of it from FaixaTopoMm (from the band's top) for FaixaAlturaMm; 0 for a band shown
    // whole. The painter is clipped to that part; a band that draws lines of text draws on each
    // page only the lines NaFaixa gives, so no line is printed twice.
    double FaixaTopoMm = 0;
    double FaixaAlturaMm = 0;
    // Whether the piece from `topoMm` (from the band's top) `alturaMm` high belongs to the part
    // of the band this page shows (always, for a band shown whole).
    bool NaFaixa(double topoMm, double alturaMm) const;
};

// Draws a free-form band. The painter is scaled to millimetres with its origin at the top left
// of the page's printable area, clipped to `rect` (the band's place, in millimetres); a cosmetic
// pen (width 0) draws hairlines, other pen widths are millimetres. Use info.Fonte for texts.
using TReportDesenho = std::function<void(QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info)>;

// Where a free-form band goes.
enum class TReportBandaLugar {
    Inicio,    // once, before the first row
    PorLinha,  // once per row (after the row's detail line when the report has columns)
    Fim,       // once, after the totals and labelled values
    Cabecalho, // at the top of every page, under the page header, in declaration order
};

struct TReportBandaLivre
{
    TReportBandaLugar Lugar = TReportBandaLugar::PorLinha;
    double AlturaMm = 0; // 0: the band is a whole page (the printable area under the page header)
    // Per-row bands side by side (a sheet of labels): the columns and the gap between them; rows
    // fill a line of columns from the left before the next line starts.
    int Colunas = 1;
    double EspacoColunasMm = 0;
    TReportDesenho Desenhar;
    // When set, the band's height in millimetres for the row it draws, measured as the report
    // is laid out (a band that grows with its text); AlturaMm is then not used.
    std::function<double(const TReportDesenhoInfo &info)> Altura;
    // The band starts at the top of a page: a new one when something already stands on the current.
    bool NovaPagina = false;
    // A measured band that draws lines of this height (millimetres): when it is taller than a
    // page, its pages break between its lines. 0: they break where the page ends.
    double PassoMm = 0;
    // Where those lines begin, from the band's top: a block above them (totals, a caption) is
    // never cut, and the breaks fall at this offset plus whole lines.
    double PassoInicioMm = 0;
    // A block that grows with its row, drawn a line at a time instead of by Desenhar: the row's
    // block is Linhas lines of AlturaMm each, every line a band of its own, so that a block
    // longer than a page runs on over the next pages (info.Linha tells DesenharLinha which one).
    std::function<int(const TReportDesenhoInfo &info)> Linhas;
    TReportDesenho DesenharLinha;
    // The band's line in the table forms (CSV, text, the spreadsheets, HTML, RTF): its cells for
    // the row it shows (-1 when it shows none). Without it a free band is a drawing only and
    // leaves no line there; a line of no text is left out.
    std::function<QStringList(int row)> Celulas;
};

// The paper of a report.
enum class TReportPapel { A4, A5, Personalizado };

// The company block of the page header (filled from the company record by the screens).
struct TReportEmpresa
{
    QString RazaoSocial;
    QString Logradouro;
    QString Numero;
    QString Bairro;
    QString Cidade;
    QString UF;
    QString Tel;
    QString Email;
};

// The five header lines: name; street and "; " number; district; city " - " state;
// phone and " / " e-mail (the separators only when the second part is there).
QStringList ReportCompanyLines(const TReportEmpresa &empresa);
// The logo "Imagens/logo.bmp" of the program folder; a null image when there is none.
QImage LoadReportLogo();
// The text of a value in a format.
QString ReportFormatValue(const QVariant &value, TReportFormat format, int decimals = 2);

// A wrapped text as a measured band draws it a line at a time: its lines in `larguraMm` in
// `fonte` (one of info.Fonte), its paragraphs kept, laid out as the report lays out its cells.
QStringList ReportLinhasTexto(const TReportDesenhoInfo &info, const QString &texto, const QFont &fonte,
                              double larguraMm);
// Draws those lines, each `passoMm` high, the first `topoMm` below the top of `banda` (the rect
// the band's drawing was given) from `esquerdaMm` for `larguraMm`. Of a band taller than a page
// only the lines of the part this page shows are drawn, each whole: with the band's PassoMm and
// PassoInicioMm set to the same pitch and top, no line is cut or printed twice at a break.
void ReportDesenharLinhas(QPainter &p, const TReportDesenhoInfo &info, const QRectF &banda, double topoMm,
                          double esquerdaMm, double larguraMm, const QStringList &linhas, double passoMm);

class TReport
{
public:
    TReport();
    ~TReport();
    TReport(const TReport &) = delete;
    TReport &operator=(const TReport &) = delete;

    // Declaration.
    QString Titulo = QStringLiteral("Nome do relatorio");
    double TamanhoFonteTitulo = 12; // points, bold
    QString Filtro;                 // the filter line under the title
    QStringList Empresa;            // the company block (ReportCompanyLines)
    QImage Logo;                    // shown at the left of the company block when not null
    QDateTime Momento;              // the date and time printed; the moment of Prepare when null
    QString Rodape;                 // the page footer's text (left), beside the page number
    QString SummaryCaption = QStringLiteral("Total geral");
    bool Summary = true; // a summary band with the totals when any column totals
    std::vector<TReportColumn> Columns;
    std::vector<TReportGroup> Groups; // outermost first
    double MarginMm = 10;
    // The font of the detail lines: a family (the report's own when empty) and its size in points;
    // a fixed-pitch family keeps text laid out in columns aligned.
    QString FonteDetalhe;
    double TamanhoFonteDetalhe = 8;
    bool Paisagem = false; // landscape pages
    int Copias = 1;        // the copies of a print job from the preview
    TReportPapel Papel = TReportPapel::A4;
    QSizeF TamanhoPapelMm; // Personalizado: width and height in portrait (Paisagem turns it)
    // The page header (company block, title, column captions) and footer; without them the
    // free-form bands have the whole printable area (receipts, notes, booklets, label sheets).
    bool CabecalhoPagina = true;
    // Alternate detail lines shaded (counted from the first line under each group header).
    bool Zebrado = false;
    bool ZebradoPrimeira = false; // the first of those lines is the shaded one
    QColor CorZebrado = QColor(0xE8, 0xE8, 0xE8);
    // A detail line printed in bold when this gives true for its row (summary accounts).
    TReportGetter Negrito;
    std::vector<TReportResumo> Resumo;     // labelled values at the end, after the totals
    std::vector<TReportBandaLivre> Bandas; // free-form bands

    TReportColumn &AddColumn(const QString &caption, double widthMm, const QString &field,
                             TReportFormat format = TReportFormat::Text, Qt::Alignment align = Qt::AlignLeft);
    TReportGroup &AddGroup(const QString &keyField, const QString &footerCaption = QString());
    // A free-form band of `alturaMm` (0: a whole page) drawn by `desenhar` at `lugar`.
    TReportBandaLivre &AddBandaLivre(double alturaMm, TReportDesenho desenhar,
                                     TReportBandaLugar lugar = TReportBandaLugar::PorLinha);
    // A labelled value at the end of the report.
    TReportResumo &AddResumo(const QString &rotulo, std::function<QVariant(const TReportRows &, int, int)> valor,
                             TReportFormat format = TReportFormat::Money);

    // The row source (the report keeps it).
    void SetRows(std::unique_ptr<TReportRows> rows);
    void SetDataSet(TDataSet &dataSet);
    TReportRows *Rows() const { return m_rows.get(); }

    // Opens the source and tells whether it has rows.
    bool OpenRows();
    // The empty-result rule of the print flow: with no rows the warning "Não existe dados
    // para exibir." (Aviso, flag 48) is shown and false is returned.
    bool CheckRows();

    // First pass: lays the bands out on pages of the device's size; the page count after it.
    int Prepare(QPagedPaintDevice &device);
    int PageCount() const;
    // Second pass: paints every page (Prepare runs first when the layout is stale).
    void Render(QPagedPaintDevice &device);
    // A PDF of the report's paper; raises Exception when the file cannot be written.
    void ExportPDF(const QString &fileName);
    // One SVG picture per page: the name itself for a single page, otherwise the name with
    // "-1", "-2" ... before its suffix. Returns the files written; raises on failure.
    QStringList ExportSVG(const QString &fileName);
    // Saves in the form the kind names (PDF and SVG painted, the others from Table()). Files
    // are written under a temporary name and renamed; raises on failure.
    QStringList Export(const QString &fileName, TReportExportKind kind);
    // The report as a neutral table: its columns and its bands in order, each on its page,
    // values typed (money exact) with the texts the report prints. A labelled value is a
    // Summary line whose caption is the label, a blank and the value's text; free-form bands
    // are drawings and have no line (the text forms leave them out). Lays the report out first
    // on an A4 page when it has not been laid out.
    TReportTable Table();
    // The files ExportSVG writes (it lays the report out for the pictures to know the pages).
    QStringList SvgFiles(const QString &fileName);

    // Set up a device's page as the report wants it (its paper, portrait or landscape, the margins).
    void SetupDevice(QPagedPaintDevice &device) const;
    QPageLayout PageLayout() const;

private:
    void EnsurePrepared();
    void PaintPage(QPainter &p, int page);

    struct TImpl;
    std::unique_ptr<TImpl> d;
    std::unique_ptr<TReportRows> m_rows;
};
