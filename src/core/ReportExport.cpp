#include "core/ReportExport.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/UMensagens.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <map>
#include <zip.h>

namespace {

bool ReportExport_IsNumeric(TReportCellKind k)
{
    return k == TReportCellKind::Integer || k == TReportCellKind::Money || k == TReportCellKind::Decimal;
}

// Characters that XML 1.0 cannot hold (the C0 controls but tab and line ends) are dropped.
QString ReportExport_XmlSafe(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar ch : s) {
        const ushort u = ch.unicode();
        if (u >= 0x20 || u == 0x09 || u == 0x0A || u == 0x0D) {
            if (u != 0xFFFE && u != 0xFFFF) {
                out.append(ch);
            }
        }
    }
    return out;
}

// The caption of a header, footer or summary goes in the first column that holds no total.
size_t ReportExport_CaptionColumn(const TReportTable &t, const TReportLine &l)
{
    for (size_t c = 0; c < t.Columns.size(); ++c) {
        if (c >= l.Cells.size() || l.Cells[c].Value.isNull()) {
            return c;
        }
    }
    return 0;
}

// The texts of a line, one per column, as the readable forms show them.
QStringList ReportExport_LineTexts(const TReportTable &t, const TReportLine &l)
{
    QStringList out;
    for (size_t c = 0; c < t.Columns.size(); ++c) {
        out << (c < l.Cells.size() ? l.Cells[c].Text : QString());
    }
    if (l.Kind != TReportLineKind::Detail && !t.Columns.empty()) {
        const size_t c = ReportExport_CaptionColumn(t, l);
        out[qsizetype(c)] = l.Caption;
    }
    return out;
}

QString ReportExport_PageLine(int page, int total)
{
    return QStringLiteral("Página %1 de %2").arg(page + 1).arg(total);
}

QString ReportExport_Moment(const TReportTable &t)
{
    return t.Momento.isValid() ? Datas::ToBRDateTime(t.Momento) : QString();
}

// The rows above the spreadsheets' table: the company lines, the title (bold), the moment and
// the filter when there is one.
std::vector<std::pair<QString, bool>> ReportExport_HeaderRows(const TReportTable &t)
{
    std::vector<std::pair<QString, bool>> rows;
    for (const QString &e : t.Empresa) {
        rows.emplace_back(e, false);
    }
    rows.emplace_back(t.Titulo, true);
    rows.emplace_back(ReportExport_Moment(t), false);
    if (!t.Filtro.isEmpty()) {
        rows.emplace_back(t.Filtro, false);
    }
    return rows;
}

} // namespace

TReportExportKind ReportExportKindOf(const QString &fileName)
{
    const QString s = QFileInfo(fileName).suffix().toLower();
    if (s == QLatin1String("csv")) {
        return TReportExportKind::CSV;
    }
    if (s == QLatin1String("txt")) {
        return TReportExportKind::Text;
    }
    if (s == QLatin1String("xml")) {
        return TReportExportKind::XMLSpreadsheet;
    }
    if (s == QLatin1String("html") || s == QLatin1String("htm")) {
        return TReportExportKind::HTML;
    }
    if (s == QLatin1String("xlsx")) {
        return TReportExportKind::XLSX;
    }
    if (s == QLatin1String("rtf")) {
        return TReportExportKind::RTF;
    }
    if (s == QLatin1String("svg")) {
        return TReportExportKind::SVG;
    }
    return TReportExportKind::PDF;
}

QString ReportExportSuffix(TReportExportKind kind)
{
    switch (kind) {
    case TReportExportKind::PDF: return QStringLiteral("pdf");
    case TReportExportKind::CSV: return QStringLiteral("csv");
    case TReportExportKind::Text: return QStringLiteral("txt");
    case TReportExportKind::XMLSpreadsheet: return QStringLiteral("xml");
    case TReportExportKind::HTML: return QStringLiteral("html");
    case TReportExportKind::XLSX: return QStringLiteral("xlsx");
    case TReportExportKind::RTF: return QStringLiteral("rtf");
    case TReportExportKind::SVG: return QStringLiteral("svg");
    }
    return QStringLiteral("pdf");
}

QString ReportNeutralizeFormula(const QString &text)
{
    if (!text.isEmpty()) {
        const QChar c = text.at(0);
        if (c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@') ||
            c == QLatin1Char('\t') || c == QLatin1Char('\r')) {
            return QLatin1Char('\'') + text;
        }
    }
    return text;
}

// ---- CSV ----

namespace {

QString ReportExport_CsvField(const QString &text, bool isText)
{
    const QString s = isText ? ReportNeutralizeFormula(text) : text;
    if (s.isEmpty()) {
        return s;
    }
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

QByteArray ReportToCSV(const TReportTable &t)
{
    QString out = QStringLiteral("\xFEFF");
    const auto line = [&out](const QStringList &fields) { out += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n"); };
    QStringList head;
    for (const TReportTableColumn &c : t.Columns) {
        head << ReportExport_CsvField(c.Caption, true);
    }
    line(head);
    for (const TReportLine &l : t.Lines) {
        const QStringList texts = ReportExport_LineTexts(t, l);
        const size_t capCol = l.Kind == TReportLineKind::Detail ? t.Columns.size() : ReportExport_CaptionColumn(t, l);
        QStringList fields;
        for (size_t c = 0; c < t.Columns.size(); ++c) {
            // Numbers and dates are the report's own texts; every other text may come from outside.
            const bool isText = c == capCol || !(ReportExport_IsNumeric(t.Columns[c].Kind) ||
                                                 t.Columns[c].Kind == TReportCellKind::Date ||
                                                 t.Columns[c].Kind == TReportCellKind::DateTime);
            fields << ReportExport_CsvField(texts[qsizetype(c)], isText);
        }
        line(fields);
    }
    return out.toUtf8();
}

// ---- plain text ----

namespace {

// A column's width in characters: about 2 mm a character, never narrower than its caption.
int ReportExport_TextWidth(const TReportTableColumn &c)
{
    return std::max<int>({4, int(c.Width / 2.0 + 0.5), int(c.Caption.size())});
}

// A text cut into pieces of the width, at spaces where it can.
QStringList ReportExport_Wrap(const QString &text, int width)
{
    QStringList out;
    QString rest = text;
    rest.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    while (rest.size() > width) {
        qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), width);
        if (cut <= 0) {
            cut = width;
        }
        out << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    out << rest;
    return out;
}

} // namespace

QByteArray ReportToText(const TReportTable &t)
{
    QString out;
    for (const QString &e : t.Empresa) {
        out += e + QLatin1Char('\n');
    }
    out += t.Titulo + QLatin1Char('\n');
    out += ReportExport_Moment(t) + QLatin1Char('\n');
    if (!t.Filtro.isEmpty()) {
        out += t.Filtro + QLatin1Char('\n');
    }
    std::vector<int> widths;
    int total = 0;
    for (const TReportTableColumn &c : t.Columns) {
        widths.push_back(ReportExport_TextWidth(c));
        total += widths.back() + 1;
    }
    const auto row = [&](const QStringList &texts) {
        std::vector<QStringList> pieces;
        size_t lines = 1;
        for (size_t c = 0; c < widths.size(); ++c) {
            pieces.push_back(ReportExport_Wrap(texts[qsizetype(c)], widths[c]));
            lines = std::max<size_t>(lines, size_t(pieces.back().size()));
        }
        for (size_t i = 0; i < lines; ++i) {
            QString s;
            for (size_t c = 0; c < widths.size(); ++c) {
                const QString piece = i < size_t(pieces[c].size()) ? pieces[c][qsizetype(i)] : QString();
                s += t.Columns[c].Right ? piece.rightJustified(widths[c]) : piece.leftJustified(widths[c]);
                s += QLatin1Char(' ');
            }
            while (s.endsWith(QLatin1Char(' '))) {
                s.chop(1);
            }
            out += s + QLatin1Char('\n');
        }
    };
    QStringList caps;
    for (const TReportTableColumn &c : t.Columns) {
        caps << c.Caption;
    }
    row(caps);
    out += QString(std::max(total - 1, 1), QLatin1Char('-')) + QLatin1Char('\n');
    for (const TReportLine &l : t.Lines) {
        if (l.Kind == TReportLineKind::GroupHeader) {
            out += QString(l.Level * 2, QLatin1Char(' ')) + l.Caption + QLatin1Char('\n');
            continue;
        }
        row(ReportExport_LineTexts(t, l));
    }
    if (!t.Rodape.isEmpty()) {
        out += t.Rodape + QLatin1Char('\n');
    }
    return out.toUtf8();
}

// ---- XML spreadsheet (2003) ----

namespace {

QString ReportExport_IsoDateTime(const QVariant &v)
{
    const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
    return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString ReportExport_NumberFormat(const TReportTableColumn &c, bool excelCodes)
{
    const QString dec = c.Decimals > 0 ? QStringLiteral(".") + QString(c.Decimals, QLatin1Char('0')) : QString();
    switch (c.Kind) {
    case TReportCellKind::Integer: return QStringLiteral("#,##0");
    case TReportCellKind::Money: return QStringLiteral("#,##0") + dec;
    case TReportCellKind::Decimal: return QStringLiteral("0") + dec;
    case TReportCellKind::Date: return QStringLiteral("dd/mm/yyyy");
    case TReportCellKind::DateTime: return excelCodes ? QStringLiteral("dd/mm/yyyy hh:mm:ss") : QStringLiteral("dd/mm/yyyy hh:mm:ss");
    case TReportCellKind::Text: break;
    }
    return QString();
}

// The number a cell holds, written exactly ("1234.50"); empty when it holds none.
QString ReportExport_ExactNumber(const QVariant &v)
{
    if (v.userType() == qMetaTypeId<Currency>()) {
        return v.value<Currency>().toPlain();
    }
    return QString();
}

// The sheet's name: at most 31 characters, none of : \ / ? * [ ].
QString ReportExport_SheetName(const QString &title)
{
    QString s;
    for (const QChar ch : ReportExport_XmlSafe(title)) {
        if (!QStringLiteral(":\\/?*[]").contains(ch)) {
            s.append(ch);
        }
    }
    s = s.trimmed().left(31);
    return s.isEmpty() ? QStringLiteral("Relatorio") : s;
}

} // namespace

QByteArray ReportToXMLSpreadsheet(const TReportTable &t)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    const QString ss = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    w.writeNamespace(ss, QStringLiteral("ss"));
    w.writeDefaultNamespace(ss);
    w.writeStartElement(ss, QStringLiteral("Workbook"));
    w.writeStartElement(ss, QStringLiteral("Styles"));
    const auto style = [&](const QString &id, const QString &format, bool bold) {
        w.writeStartElement(ss, QStringLiteral("Style"));
        w.writeAttribute(ss, QStringLiteral("ID"), id);
        if (bold) {
            w.writeEmptyElement(ss, QStringLiteral("Font"));
            w.writeAttribute(ss, QStringLiteral("Bold"), QStringLiteral("1"));
        }
        if (!format.isEmpty()) {
            w.writeEmptyElement(ss, QStringLiteral("NumberFormat"));
            w.writeAttribute(ss, QStringLiteral("Format"), format);
        }
        w.writeEndElement();
    };
    style(QStringLiteral("b"), QString(), true);
    for (size_t c = 0; c < t.Columns.size(); ++c) {
        const QString f = ReportExport_NumberFormat(t.Columns[c], false);
        if (!f.isEmpty()) {
            style(QStringLiteral("c%1").arg(c), f, false);
            style(QStringLiteral("c%1b").arg(c), f, true);
        }
    }
    w.writeEndElement(); // Styles
    w.writeStartElement(ss, QStringLiteral("Worksheet"));
    w.writeAttribute(ss, QStringLiteral("Name"), ReportExport_SheetName(t.Titulo));
    w.writeStartElement(ss, QStringLiteral("Table"));
    for (const TReportTableColumn &c : t.Columns) {
        w.writeEmptyElement(ss, QStringLiteral("Column"));
        w.writeAttribute(ss, QStringLiteral("Width"), QString::number(c.Width * 72.0 / 25.4, 'f', 1));
    }
    const auto textRow = [&](const QString &text, bool bold) {
        w.writeStartElement(ss, QStringLiteral("Row"));
        w.writeStartElement(ss, QStringLiteral("Cell"));
        if (bold) {
            w.writeAttribute(ss, QStringLiteral("StyleID"), QStringLiteral("b"));
        }
        w.writeStartElement(ss, QStringLiteral("Data"));
        w.writeAttribute(ss, QStringLiteral("Type"), QStringLiteral("String"));
        w.writeCharacters(ReportExport_XmlSafe(text));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    };
    for (const auto &[text, bold] : ReportExport_HeaderRows(t)) {
        textRow(text, bold);
    }
    w.writeStartElement(ss, QStringLiteral("Row"));
    for (const TReportTableColumn &c : t.Columns) {
        w.writeStartElement(ss, QStringLiteral("Cell"));
        w.writeAttribute(ss, QStringLiteral("StyleID"), QStringLiteral("b"));
        w.writeStartElement(ss, QStringLiteral("Data"));
        w.writeAttribute(ss, QStringLiteral("Type"), QStringLiteral("String"));
        w.writeCharacters(ReportExport_XmlSafe(c.Caption));
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    for (const TReportLine &l : t.Lines) {
        const bool bold = l.Kind != TReportLineKind::Detail;
        const size_t capCol = l.Kind == TReportLineKind::Detail ? t.Columns.size() : ReportExport_CaptionColumn(t, l);
        w.writeStartElement(ss, QStringLiteral("Row"));
        for (size_t c = 0; c < t.Columns.size(); ++c) {
            const QVariant v = c < l.Cells.size() ? l.Cells[c].Value : QVariant();
            w.writeStartElement(ss, QStringLiteral("Cell"));
            const TReportTableColumn &col = t.Columns[c];
            const bool typed = c != capCol && !v.isNull() && col.Kind != TReportCellKind::Text;
            if (typed) {
                w.writeAttribute(ss, QStringLiteral("StyleID"), QStringLiteral("c%1%2").arg(c).arg(bold ? "b" : ""));
            } else if (bold) {
                w.writeAttribute(ss, QStringLiteral("StyleID"), QStringLiteral("b"));
            }
            // A typed String cell is never taken as a formula: texts stay as they are.
            QString type = QStringLiteral("String");
            QString data = c == capCol ? l.Caption : (c < l.Cells.size() ? l.Cells[c].Text : QString());
            if (typed && ReportExport_IsNumeric(col.Kind) && !ReportExport_ExactNumber(v).isEmpty()) {
                type = QStringLiteral("Number");
                data = ReportExport_ExactNumber(v);
            } else if (typed && (col.Kind == TReportCellKind::Date || col.Kind == TReportCellKind::DateTime)) {
                type = QStringLiteral("DateTime");
                data = ReportExport_IsoDateTime(v);
            }
            if (!data.isEmpty()) {
                w.writeStartElement(ss, QStringLiteral("Data"));
                w.writeAttribute(ss, QStringLiteral("Type"), type);
                w.writeCharacters(ReportExport_XmlSafe(data));
                w.writeEndElement();
            }
            w.writeEndElement(); // Cell
        }
        w.writeEndElement(); // Row
    }
    w.writeEndElement(); // Table
    w.writeEndElement(); // Worksheet
    w.writeEndElement(); // Workbook
    w.writeEndDocument();
    return bytes;
}

// ---- HTML ----

namespace {

QString ReportExport_Html(const QString &s)
{
    QString out;
    out.reserve(s.size() + 8);
    for (const QChar ch : ReportExport_XmlSafe(s)) {
        switch (ch.unicode()) {
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '&': out += QStringLiteral("&amp;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        default: out.append(ch);
        }
    }
    return out;
}

} // namespace

QByteArray ReportToHTML(const TReportTable &t)
{
    QString o;
    o += QStringLiteral("<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n<title>") +
         ReportExport_Html(t.Titulo) + QStringLiteral("</title>\n<style>\n"
         "body{font-family:sans-serif;font-size:10pt}table{border-collapse:collapse}"
         "th,td{padding:2px 6px;vertical-align:top}th{border-bottom:1px solid #000;text-align:left}"
         ".n{text-align:right}.grupo td{font-weight:bold}.total td{font-weight:bold;border-top:1px solid #000}\n"
         "</style>\n</head>\n<body>\n<div class=\"empresa\">\n");
    for (const QString &e : t.Empresa) {
        o += QStringLiteral("<div>") + ReportExport_Html(e) + QStringLiteral("</div>\n");
    }
    o += QStringLiteral("</div>\n<h1>") + ReportExport_Html(t.Titulo) + QStringLiteral("</h1>\n<p>") +
         ReportExport_Html(ReportExport_Moment(t)) + QStringLiteral("</p>\n");
    if (!t.Filtro.isEmpty()) {
        o += QStringLiteral("<p>") + ReportExport_Html(t.Filtro) + QStringLiteral("</p>\n");
    }
    o += QStringLiteral("<table>\n<thead><tr>");
    for (const TReportTableColumn &c : t.Columns) {
        o += (c.Right ? QStringLiteral("<th class=\"n\">") : QStringLiteral("<th>")) + ReportExport_Html(c.Caption) +
             QStringLiteral("</th>");
    }
    o += QStringLiteral("</tr></thead>\n<tbody>\n");
    const int ncol = std::max<int>(1, int(t.Columns.size()));
    for (const TReportLine &l : t.Lines) {
        if (l.Kind == TReportLineKind::GroupHeader) {
            o += QStringLiteral("<tr class=\"grupo\"><td colspan=\"%1\">").arg(ncol) + ReportExport_Html(l.Caption) +
                 QStringLiteral("</td></tr>\n");
            continue;
        }
        const QStringList texts = ReportExport_LineTexts(t, l);
        o += l.Kind == TReportLineKind::Detail ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"total\">");
        for (size_t c = 0; c < t.Columns.size(); ++c) {
            o += (t.Columns[c].Right ? QStringLiteral("<td class=\"n\">") : QStringLiteral("<td>")) +
                 ReportExport_Html(texts[qsizetype(c)]) + QStringLiteral("</td>");
        }
        o += QStringLiteral("</tr>\n");
    }
    o += QStringLiteral("</tbody>\n</table>\n");
    if (!t.Rodape.isEmpty()) {
        o += QStringLiteral("<p>") + ReportExport_Html(t.Rodape) + QStringLiteral("</p>\n");
    }
    o += QStringLiteral("</body>\n</html>\n");
    return o.toUtf8();
}

// ---- xlsx ----

namespace {

QString ReportExport_CellRef(size_t col, int row)
{
    QString letters;
    size_t n = col + 1;
    while (n > 0) {
        const size_t r = (n - 1) % 26;
        letters.prepend(QChar(char16_t(u'A' + r)));
        n = (n - 1) / 26;
    }
    return letters + QString::number(row);
}

// Days since 30/12/1899, the spreadsheets' date serial (exact for dates after February 1900).
QString ReportExport_DateSerial(const QVariant &v)
{
    static const QDate epoch(1899, 12, 30);
    if (v.typeId() == QMetaType::QDate) {
        return QString::number(epoch.daysTo(v.toDate()));
    }
    const QDateTime dt = v.toDateTime();
    const qint64 days = epoch.daysTo(dt.date());
    const int secs = dt.time().msecsSinceStartOfDay() / 1000;
    if (secs == 0) {
        return QString::number(days);
    }
    return QString::number(double(days) + double(secs) / 86400.0, 'f', 8);
}

QByteArray ReportExport_Xml(const std::function<void(QXmlStreamWriter &)> &body)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    body(w);
    w.writeEndDocument();
    return bytes;
}

// A ZIP archive in memory (libzip), entries in the order given.
QByteArray ReportExport_Zip(const std::vector<std::pair<QString, QByteArray>> &entries)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *buf = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!buf) {
        zip_error_fini(&err);
        throw Exception(QStringLiteral("ReportToXLSX: \rNão foi possível criar o arquivo compactado."));
    }
    zip_source_keep(buf);
    zip_t *za = zip_open_from_source(buf, ZIP_TRUNCATE, &err);
    QString failure;
    if (!za) {
        failure = QString::fromUtf8(zip_error_strerror(&err));
    } else {
        for (const auto &[name, data] : entries) {
            zip_source_t *s = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
            if (!s || zip_file_add(za, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) < 0) {
                if (s) {
                    zip_source_free(s);
                }
                failure = QString::fromUtf8(zip_strerror(za));
                break;
            }
        }
        if (failure.isEmpty()) {
            if (zip_close(za) < 0) {
                failure = QString::fromUtf8(zip_strerror(za));
                zip_discard(za);
            }
        } else {
            zip_discard(za);
        }
    }
    QByteArray out;
    if (failure.isEmpty() && zip_source_open(buf) == 0) {
        zip_source_seek(buf, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buf);
        zip_source_seek(buf, 0, SEEK_SET);
        out.resize(qsizetype(std::max<zip_int64_t>(size, 0)));
        if (size > 0 && zip_source_read(buf, out.data(), zip_uint64_t(size)) != size) {
            failure = QStringLiteral("leitura incompleta");
        }
        zip_source_close(buf);
    } else if (failure.isEmpty()) {
        failure = QStringLiteral("leitura do arquivo compactado");
    }
    zip_source_free(buf);
    zip_error_fini(&err);
    if (!failure.isEmpty()) {
        throw Exception(QStringLiteral("ReportToXLSX: \r") + failure);
    }
    return out;
}

} // namespace

QByteArray ReportToXLSX(const TReportTable &t)
{
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString nsRel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    const QString nsPkg = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");

    // Styles: 0 plain, 1 bold, then for each column with a number format a plain and a bold one.
    std::vector<QString> formats; // custom number formats, ids from 164
    std::vector<int> colStyle(t.Columns.size(), 0);
    for (size_t c = 0; c < t.Columns.size(); ++c) {
        const QString f = ReportExport_NumberFormat(t.Columns[c], true);
        if (f.isEmpty()) {
            continue;
        }
        formats.push_back(f);
        colStyle[c] = 2 + int(2 * (formats.size() - 1));
    }

    std::vector<QString> strings;
    std::map<QString, int> stringIndex;
    const auto sst = [&](const QString &s) {
        const QString safe = ReportExport_XmlSafe(s);
        auto it = stringIndex.find(safe);
        if (it != stringIndex.end()) {
            return it->second;
        }
        strings.push_back(safe);
        return stringIndex[safe] = int(strings.size() - 1);
    };

    int rowNo = 0;
    const QByteArray sheet = ReportExport_Xml([&](QXmlStreamWriter &w) {
        w.writeDefaultNamespace(ns);
        w.writeStartElement(ns, QStringLiteral("worksheet"));
        if (!t.Columns.empty()) {
            w.writeStartElement(ns, QStringLiteral("cols"));
            for (size_t c = 0; c < t.Columns.size(); ++c) {
                w.writeEmptyElement(ns, QStringLiteral("col"));
                w.writeAttribute(QStringLiteral("min"), QString::number(c + 1));
                w.writeAttribute(QStringLiteral("max"), QString::number(c + 1));
                // Widths in characters of the default font, about 2 mm each.
                w.writeAttribute(QStringLiteral("width"), QString::number(std::max(4.0, t.Columns[c].Width / 2.0), 'f', 1));
                w.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
            }
            w.writeEndElement();
        }
        w.writeStartElement(ns, QStringLiteral("sheetData"));
        const auto stringCell = [&](size_t c, const QString &text, int style) {
            w.writeStartElement(ns, QStringLiteral("c"));
            w.writeAttribute(QStringLiteral("r"), ReportExport_CellRef(c, rowNo));
            if (style) {
                w.writeAttribute(QStringLiteral("s"), QString::number(style));
            }
            w.writeAttribute(QStringLiteral("t"), QStringLiteral("s"));
            w.writeTextElement(ns, QStringLiteral("v"), QString::number(sst(text)));
            w.writeEndElement();
        };
        const auto textRow = [&](const QString &text, bool bold) {
            ++rowNo;
            w.writeStartElement(ns, QStringLiteral("row"));
            w.writeAttribute(QStringLiteral("r"), QString::number(rowNo));
            if (!text.isEmpty()) {
                stringCell(0, text, bold ? 1 : 0);
            }
            w.writeEndElement();
        };
        for (const auto &[text, bold] : ReportExport_HeaderRows(t)) {
            textRow(text, bold);
        }
        ++rowNo;
        w.writeStartElement(ns, QStringLiteral("row"));
        w.writeAttribute(QStringLiteral("r"), QString::number(rowNo));
        for (size_t c = 0; c < t.Columns.size(); ++c) {
            stringCell(c, t.Columns[c].Caption, 1);
        }
        w.writeEndElement();
        for (const TReportLine &l : t.Lines) {
            ++rowNo;
            const bool bold = l.Kind != TReportLineKind::Detail;
            const size_t capCol = l.Kind == TReportLineKind::Detail ? t.Columns.size() : ReportExport_CaptionColumn(t, l);
            w.writeStartElement(ns, QStringLiteral("row"));
            w.writeAttribute(QStringLiteral("r"), QString::number(rowNo));
            for (size_t c = 0; c < t.Columns.size(); ++c) {
                const TReportTableColumn &col = t.Columns[c];
                const QVariant v = c < l.Cells.size() ? l.Cells[c].Value : QVariant();
                if (c == capCol) {
                    if (!l.Caption.isEmpty()) {
                        stringCell(c, l.Caption, bold ? 1 : 0);
                    }
                    continue;
                }
                if (v.isNull()) {
                    continue;
                }
                QString number;
                if (ReportExport_IsNumeric(col.Kind)) {
                    number = ReportExport_ExactNumber(v);
                } else if (col.Kind == TReportCellKind::Date || col.Kind == TReportCellKind::DateTime) {
                    number = ReportExport_DateSerial(v);
                }
                if (number.isEmpty()) {
                    // A shared-string cell is text, never a formula: texts stay as they are.
                    stringCell(c, l.Cells[c].Text, bold ? 1 : 0);
                    continue;
                }
                w.writeStartElement(ns, QStringLiteral("c"));
                w.writeAttribute(QStringLiteral("r"), ReportExport_CellRef(c, rowNo));
                w.writeAttribute(QStringLiteral("s"), QString::number(colStyle[c] + (bold ? 1 : 0)));
                w.writeTextElement(ns, QStringLiteral("v"), number);
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement(); // sheetData
        w.writeEndElement(); // worksheet
    });

    const QByteArray shared = ReportExport_Xml([&](QXmlStreamWriter &w) {
        w.writeDefaultNamespace(ns);
        w.writeStartElement(ns, QStringLiteral("sst"));
        w.writeAttribute(QStringLiteral("count"), QString::number(strings.size()));
        w.writeAttribute(QStringLiteral("uniqueCount"), QString::number(strings.size()));
        for (const QString &s : strings) {
            w.writeStartElement(ns, QStringLiteral("si"));
            w.writeStartElement(ns, QStringLiteral("t"));
            if (s != s.trimmed()) {
                w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            }
            w.writeCharacters(s);
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
    });

    const QByteArray styles = ReportExport_Xml([&](QXmlStreamWriter &w) {
        w.writeDefaultNamespace(ns);
        w.writeStartElement(ns, QStringLiteral("styleSheet"));
        if (!formats.empty()) {
            w.writeStartElement(ns, QStringLiteral("numFmts"));
            w.writeAttribute(QStringLiteral("count"), QString::number(formats.size()));
            for (size_t i = 0; i < formats.size(); ++i) {
                w.writeEmptyElement(ns, QStringLiteral("numFmt"));
                w.writeAttribute(QStringLiteral("numFmtId"), QString::number(164 + i));
                w.writeAttribute(QStringLiteral("formatCode"), formats[i]);
            }
            w.writeEndElement();
        }
        w.writeStartElement(ns, QStringLiteral("fonts"));
        w.writeAttribute(QStringLiteral("count"), QStringLiteral("2"));
        for (int bold = 0; bold < 2; ++bold) {
            w.writeStartElement(ns, QStringLiteral("font"));
            if (bold) {
                w.writeEmptyElement(ns, QStringLiteral("b"));
            }
            w.writeEmptyElement(ns, QStringLiteral("sz"));
            w.writeAttribute(QStringLiteral("val"), QStringLiteral("10"));
            w.writeEmptyElement(ns, QStringLiteral("name"));
            w.writeAttribute(QStringLiteral("val"), QStringLiteral("Arial"));
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeStartElement(ns, QStringLiteral("fills"));
        w.writeAttribute(QStringLiteral("count"), QStringLiteral("2"));
        for (const char *pattern : {"none", "gray125"}) {
            w.writeStartElement(ns, QStringLiteral("fill"));
            w.writeEmptyElement(ns, QStringLiteral("patternFill"));
            w.writeAttribute(QStringLiteral("patternType"), QString::fromLatin1(pattern));
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeStartElement(ns, QStringLiteral("borders"));
        w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        w.writeStartElement(ns, QStringLiteral("border"));
        for (const char *side : {"left", "right", "top", "bottom", "diagonal"}) {
            w.writeEmptyElement(ns, QString::fromLatin1(side));
        }
        w.writeEndElement();
        w.writeEndElement();
        w.writeStartElement(ns, QStringLiteral("cellStyleXfs"));
        w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        w.writeEmptyElement(ns, QStringLiteral("xf"));
        w.writeAttribute(QStringLiteral("numFmtId"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("fontId"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
        w.writeEndElement();
        w.writeStartElement(ns, QStringLiteral("cellXfs"));
        w.writeAttribute(QStringLiteral("count"), QString::number(2 + 2 * formats.size()));
        const auto xf = [&](int fmt, int font) {
            w.writeEmptyElement(ns, QStringLiteral("xf"));
            w.writeAttribute(QStringLiteral("numFmtId"), QString::number(fmt));
            w.writeAttribute(QStringLiteral("fontId"), QString::number(font));
            w.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
            w.writeAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
            w.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
            if (fmt) {
                w.writeAttribute(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
            }
            if (font) {
                w.writeAttribute(QStringLiteral("applyFont"), QStringLiteral("1"));
            }
        };
        xf(0, 0);
        xf(0, 1);
        for (size_t i = 0; i < formats.size(); ++i) {
            xf(164 + int(i), 0);
            xf(164 + int(i), 1);
        }
        w.writeEndElement();
        w.writeStartElement(ns, QStringLiteral("cellStyles"));
        w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        w.writeEmptyElement(ns, QStringLiteral("cellStyle"));
        w.writeAttribute(QStringLiteral("name"), QStringLiteral("Normal"));
        w.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("builtinId"), QStringLiteral("0"));
        w.writeEndElement();
        w.writeEndElement();
    });

    const QByteArray workbook = ReportExport_Xml([&](QXmlStreamWriter &w) {
        w.writeDefaultNamespace(ns);
        w.writeNamespace(nsRel, QStringLiteral("r"));
        w.writeStartElement(ns, QStringLiteral("workbook"));
        w.writeStartElement(ns, QStringLiteral("sheets"));
        w.writeEmptyElement(ns, QStringLiteral("sheet"));
        w.writeAttribute(QStringLiteral("name"), ReportExport_SheetName(t.Titulo));
        w.writeAttribute(QStringLiteral("sheetId"), QStringLiteral("1"));
        w.writeAttribute(nsRel, QStringLiteral("id"), QStringLiteral("rId1"));
        w.writeEndElement();
        w.writeEndElement();
    });

    const auto rels = [&](const std::vector<std::pair<QString, QString>> &items) {
        return ReportExport_Xml([&](QXmlStreamWriter &w) {
            w.writeDefaultNamespace(nsPkg);
            w.writeStartElement(nsPkg, QStringLiteral("Relationships"));
            int id = 0;
            for (const auto &[type, target] : items) {
                w.writeEmptyElement(nsPkg, QStringLiteral("Relationship"));
                w.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId%1").arg(++id));
                w.writeAttribute(QStringLiteral("Type"), type);
                w.writeAttribute(QStringLiteral("Target"), target);
            }
            w.writeEndElement();
        });
    };
    const QString relBase = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
    const QByteArray rootRels = rels({{relBase + QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml")}});
    const QByteArray workbookRels = rels({{relBase + QStringLiteral("worksheet"), QStringLiteral("worksheets/sheet1.xml")},
                                          {relBase + QStringLiteral("styles"), QStringLiteral("styles.xml")},
                                          {relBase + QStringLiteral("sharedStrings"), QStringLiteral("sharedStrings.xml")}});
    const QByteArray types = ReportExport_Xml([&](QXmlStreamWriter &w) {
        const QString nsCt = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
        w.writeDefaultNamespace(nsCt);
        w.writeStartElement(nsCt, QStringLiteral("Types"));
        w.writeEmptyElement(nsCt, QStringLiteral("Default"));
        w.writeAttribute(QStringLiteral("Extension"), QStringLiteral("rels"));
        w.writeAttribute(QStringLiteral("ContentType"), QStringLiteral("application/vnd.openxmlformats-package.relationships+xml"));
        w.writeEmptyElement(nsCt, QStringLiteral("Default"));
        w.writeAttribute(QStringLiteral("Extension"), QStringLiteral("xml"));
        w.writeAttribute(QStringLiteral("ContentType"), QStringLiteral("application/xml"));
        const QString sml = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.");
        const std::pair<const char *, const char *> parts[] = {
            {"/xl/workbook.xml", "sheet.main+xml"},
            {"/xl/worksheets/sheet1.xml", "worksheet+xml"},
            {"/xl/styles.xml", "styles+xml"},
            {"/xl/sharedStrings.xml", "sharedStrings+xml"},
        };
        for (const auto &[part, type] : parts) {
            w.writeEmptyElement(nsCt, QStringLiteral("Override"));
            w.writeAttribute(QStringLiteral("PartName"), QString::fromLatin1(part));
            w.writeAttribute(QStringLiteral("ContentType"), sml + QString::fromLatin1(type));
        }
        w.writeEndElement();
    });
    return ReportExport_Zip({{QStringLiteral("[Content_Types].xml"), types},
                             {QStringLiteral("_rels/.rels"), rootRels},
                             {QStringLiteral("xl/workbook.xml"), workbook},
                             {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels},
                             {QStringLiteral("xl/worksheets/sheet1.xml"), sheet},
                             {QStringLiteral("xl/styles.xml"), styles},
                             {QStringLiteral("xl/sharedStrings.xml"), shared}});
}

// ---- RTF ----

namespace {

// RTF text: the control characters escaped, everything beyond ASCII as \uN? (N signed 16-bit).
QString ReportExport_Rtf(const QString &s)
{
    QString out;
    for (const QChar ch : ReportExport_XmlSafe(s)) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\');
            out.append(ch);
        } else if (u == '\n') {
            out += QStringLiteral("\\line ");
        } else if (u == '\r' || u == '\t') {
            out += QLatin1Char(' ');
        } else if (u < 0x80) {
            out.append(ch);
        } else {
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
        }
    }
    return out;
}

} // namespace

QByteArray ReportToRTF(const TReportTable &t)
{
    QString o = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\fs18\n");
    const auto para = [&o](const QString &text, const QString &format) {
        o += QStringLiteral("\\pard\\plain\\f0") + format + QLatin1Char(' ') + ReportExport_Rtf(text) +
             QStringLiteral("\\par\n");
    };
    // Column right edges in twips (1 mm = 56.7 twips).
    std::vector<int> edges;
    double x = 0;
    for (const TReportTableColumn &c : t.Columns) {
        x += c.Width * 1440.0 / 25.4;
        edges.push_back(int(x + 0.5));
    }
    const auto row = [&](const QStringList &texts, bool bold, bool header) {
        o += QStringLiteral("\\trowd\\trgaph60");
        if (header) {
            o += QStringLiteral("\\trhdr");
        }
        for (const int e : edges) {
            o += (header ? QStringLiteral("\\clbrdrb\\brdrs") : QString()) + QStringLiteral("\\cellx%1").arg(e);
        }
        o += QLatin1Char('\n');
        for (size_t c = 0; c < t.Columns.size(); ++c) {
            o += QStringLiteral("\\pard\\intbl\\plain\\f0\\fs16") + (t.Columns[c].Right ? QStringLiteral("\\qr") : QString()) +
                 (bold ? QStringLiteral("\\b") : QString()) + QLatin1Char(' ') + ReportExport_Rtf(texts[qsizetype(c)]) +
                 QStringLiteral("\\cell\n");
        }
        o += QStringLiteral("\\row\n");
    };
    QStringList caps;
    for (const TReportTableColumn &c : t.Columns) {
        caps << c.Caption;
    }
    const int pages = std::max(1, t.PageCount);
    size_t next = 0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            o += QStringLiteral("\\page\n");
        }
        for (int i = 0; i < t.Empresa.size(); ++i) {
            para(t.Empresa[i], i == 0 ? QStringLiteral("\\qc\\b") : QStringLiteral("\\qc"));
        }
        para(t.Titulo, QStringLiteral("\\qc\\b\\fs24"));
        para(ReportExport_Moment(t) + QStringLiteral("    ") + ReportExport_PageLine(page, pages), QStringLiteral("\\fs16"));
        if (!t.Filtro.isEmpty()) {
            para(t.Filtro, QStringLiteral("\\fs16"));
        }
        if (!t.Columns.empty()) {
            row(caps, true, true);
            for (; next < t.Lines.size() && (t.Lines[next].Page <= page || page == pages - 1); ++next) {
                const TReportLine &l = t.Lines[next];
                if (l.Kind == TReportLineKind::GroupHeader) {
                    // One cell across the row.
                    o += QStringLiteral("\\trowd\\trgaph60\\cellx%1\n").arg(edges.back());
                    o += QStringLiteral("\\pard\\intbl\\plain\\f0\\fs16\\b ") + ReportExport_Rtf(l.Caption) +
                         QStringLiteral("\\cell\n\\row\n");
                    continue;
                }
                row(ReportExport_LineTexts(t, l), l.Kind != TReportLineKind::Detail, false);
            }
        }
        QString foot = t.Rodape;
        if (!foot.isEmpty()) {
            foot += QStringLiteral("    ");
        }
        para(foot + ReportExport_PageLine(page, pages), QStringLiteral("\\qr\\fs14"));
    }
    o += QStringLiteral("}\n");
    return o.toLatin1();
}

QByteArray ReportExportBytes(const TReportTable &table, TReportExportKind kind)
{
    switch (kind) {
    case TReportExportKind::CSV: return ReportToCSV(table);
    case TReportExportKind::Text: return ReportToText(table);
    case TReportExportKind::XMLSpreadsheet: return ReportToXMLSpreadsheet(table);
    case TReportExportKind::HTML: return ReportToHTML(table);
    case TReportExportKind::XLSX: return ReportToXLSX(table);
    case TReportExportKind::RTF: return ReportToRTF(table);
    case TReportExportKind::PDF:
    case TReportExportKind::SVG: break;
    }
    throw Exception(QStringLiteral("ReportExportBytes: \rForma de gravação pintada, não tabular."));
}

bool ReportConfirmReplace(const QString &fileName)
{
    if (!QFileInfo::exists(fileName)) {
        return true;
    }
    return ShowMessageBox(QStringLiteral("O arquivo ") + QDir::toNativeSeparators(fileName) +
                              QStringLiteral(" já existe. Deseja substituí-lo?"),
                          QStringLiteral("Confirmação"), MsgFlags::Question, false) ==
           MsgResult::Yes;
}

void ReportWriteFile(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(fileName) +
                        QStringLiteral(".\r") + why);
    }
}
