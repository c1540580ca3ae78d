// Reading the report's save forms back in tests: CSV fields, the XML spreadsheet's and the
// workbook's typed cells (libxml2, libzip).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <vector>
#include <zip.h>

namespace ReportLeitura {

// The records of a CSV text ("," between fields, quotes doubled inside quoted fields).
inline std::vector<QStringList> ParseCsv(const QString &text)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\n')) {
            row << field;
            rows.push_back(row);
            row.clear();
            field.clear();
            any = false;
        } else if (c != QLatin1Char('\r')) {
            field += c;
            any = true;
        }
    }
    if (any) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

struct Cell
{
    QString type; // "String", "Number", "DateTime" (XML spreadsheet); "s", "n" (workbook)
    QString value;
    QString style;
    bool formula = false;
};
using Sheet = std::vector<std::vector<Cell>>; // rows of cells, gaps as empty cells

inline QString Attr(xmlNode *n, const char *name)
{
    for (xmlAttr *a = n->properties; a; a = a->next) {
        if (xmlStrcmp(a->name, BAD_CAST name) == 0) {
            xmlChar *v = xmlNodeGetContent(a->children);
            const QString s = QString::fromUtf8(reinterpret_cast<const char *>(v));
            xmlFree(v);
            return s;
        }
    }
    return QString();
}

inline QString Content(xmlNode *n)
{
    xmlChar *v = xmlNodeGetContent(n);
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(v));
    xmlFree(v);
    return s;
}

inline std::vector<xmlNode *> Children(xmlNode *n, const char *name)
{
    std::vector<xmlNode *> out;
    for (xmlNode *c = n ? n->children : nullptr; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && xmlStrcmp(c->name, BAD_CAST name) == 0) {
            out.push_back(c);
        }
    }
    return out;
}

inline xmlDoc *ParseXml(const QByteArray &bytes)
{
    return xmlReadMemory(bytes.constData(), int(bytes.size()), "x.xml", nullptr, XML_PARSE_NONET);
}

// The worksheet of an XML spreadsheet; empty when the document is not well formed.
inline Sheet ReadXmlSpreadsheet(const QByteArray &bytes, QString *sheetName = nullptr)
{
    Sheet sheet;
    xmlDoc *doc = ParseXml(bytes);
    if (!doc) {
        return sheet;
    }
    xmlNode *root = xmlDocGetRootElement(doc);
    for (xmlNode *ws : Children(root, "Worksheet")) {
        if (sheetName) {
            *sheetName = Attr(ws, "Name");
        }
        for (xmlNode *table : Children(ws, "Table")) {
            for (xmlNode *row : Children(table, "Row")) {
                std::vector<Cell> cells;
                for (xmlNode *c : Children(row, "Cell")) {
                    Cell cell;
                    cell.style = Attr(c, "StyleID");
                    cell.formula = !Attr(c, "Formula").isEmpty();
                    const auto data = Children(c, "Data");
                    if (!data.empty()) {
                        cell.type = Attr(data[0], "Type");
                        cell.value = Content(data[0]);
                    }
                    cells.push_back(cell);
                }
                sheet.push_back(cells);
            }
        }
    }
    xmlFreeDoc(doc);
    return sheet;
}

// One entry of a ZIP archive in memory; empty when missing.
inline QByteArray ZipEntry(const QByteArray &zipBytes, const char *name, bool *found = nullptr)
{
    QByteArray out;
    if (found) {
        *found = false;
    }
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *src = zip_source_buffer_create(zipBytes.constData(), zip_uint64_t(zipBytes.size()), 0, &err);
    zip_t *za = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err) : nullptr;
    if (!za) {
        if (src) {
            zip_source_free(src);
        }
        zip_error_fini(&err);
        return out;
    }
    zip_stat_t st;
    if (zip_stat(za, name, 0, &st) == 0) {
        zip_file_t *f = zip_fopen(za, name, 0);
        if (f) {
            out.resize(qsizetype(st.size));
            zip_fread(f, out.data(), st.size);
            zip_fclose(f);
            if (found) {
                *found = true;
            }
        }
    }
    zip_close(za);
    zip_error_fini(&err);
    return out;
}

// The workbook's first sheet: shared strings resolved, cells placed by their reference;
// a cell's style is its number format code (empty for the general one).
inline Sheet ReadXlsx(const QByteArray &zipBytes)
{
    Sheet sheet;
    QStringList strings;
    if (xmlDoc *doc = ParseXml(ZipEntry(zipBytes, "xl/sharedStrings.xml"))) {
        for (xmlNode *si : Children(xmlDocGetRootElement(doc), "si")) {
            strings << Content(si);
        }
        xmlFreeDoc(doc);
    }
    std::vector<QString> xfFormats;
    if (xmlDoc *doc = ParseXml(ZipEntry(zipBytes, "xl/styles.xml"))) {
        xmlNode *root = xmlDocGetRootElement(doc);
        std::vector<std::pair<QString, QString>> codes;
        for (xmlNode *nf : Children(Children(root, "numFmts").empty() ? nullptr : Children(root, "numFmts")[0], "numFmt")) {
            codes.emplace_back(Attr(nf, "numFmtId"), Attr(nf, "formatCode"));
        }
        for (xmlNode *cx : Children(root, "cellXfs")) {
            for (xmlNode *xf : Children(cx, "xf")) {
                QString code;
                for (const auto &[id, c] : codes) {
                    if (id == Attr(xf, "numFmtId")) {
                        code = c;
                    }
                }
                xfFormats.push_back(code);
            }
        }
        xmlFreeDoc(doc);
    }
    xmlDoc *doc = ParseXml(ZipEntry(zipBytes, "xl/worksheets/sheet1.xml"));
    if (!doc) {
        return sheet;
    }
    for (xmlNode *sd : Children(xmlDocGetRootElement(doc), "sheetData")) {
        for (xmlNode *row : Children(sd, "row")) {
            const int r = Attr(row, "r").toInt();
            if (r <= 0) {
                continue;
            }
            if (sheet.size() < size_t(r)) {
                sheet.resize(size_t(r));
            }
            for (xmlNode *c : Children(row, "c")) {
                const QString ref = Attr(c, "r");
                int col = 0;
                for (const QChar ch : ref) {
                    if (ch.isLetter()) {
                        col = col * 26 + (ch.unicode() - 'A' + 1);
                    }
                }
                Cell cell;
                cell.type = Attr(c, "t").isEmpty() ? QStringLiteral("n") : Attr(c, "t");
                cell.formula = !Children(c, "f").empty();
                const auto v = Children(c, "v");
                cell.value = v.empty() ? QString() : Content(v[0]);
                if (cell.type == QLatin1String("s")) {
                    cell.value = strings.value(cell.value.toInt());
                }
                const int s = Attr(c, "s").toInt();
                cell.style = s >= 0 && size_t(s) < xfFormats.size() ? xfFormats[size_t(s)] : QString();
                auto &cells = sheet[size_t(r - 1)];
                if (cells.size() < size_t(col)) {
                    cells.resize(size_t(col));
                }
                cells[size_t(col - 1)] = cell;
            }
        }
    }
    xmlFreeDoc(doc);
    return sheet;
}

} // namespace ReportLeitura
