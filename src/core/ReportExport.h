// The report's save forms other than PDF and page pictures: CSV, plain text, the XML
// spreadsheet (2003 form), HTML, an .xlsx workbook and RTF. They write a neutral table of the
// report (its columns, and its lines as the report lays them out: group headers, details, group
// totals and the summary, each with the page it falls on), so they need no painter, and money
// stays exact (Currency, never a double). Files are written under a temporary name and renamed.
#pragma once

#include "core/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// The kind of a column's values in the typed forms (the spreadsheets).
enum class TReportCellKind { Text, Integer, Money, Decimal, Date, DateTime };

struct TReportTableColumn
{
    QString Caption;
    double Width = 30; // millimetres
    bool Right = false; // right-aligned (numbers)
    TReportCellKind Kind = TReportCellKind::Text;
    int Decimals = 2;
};

struct TReportCell
{
    // Currency for the numeric kinds, QDate or QDateTime for dates, QString for texts; null
    // when the cell is empty.
    QVariant Value;
    QString Text; // as the report shows it
};

enum class TReportLineKind { GroupHeader, Detail, GroupFooter, Summary };

struct TReportLine
{
    TReportLineKind Kind = TReportLineKind::Detail;
    int Level = 0;   // group level of a header or footer
    int Page = 0;    // 0-based page the report prints it on
    QString Caption; // a header's text, a footer's or the summary's caption
    std::vector<TReportCell> Cells; // one per column (details; totals in footers and summary)
};

struct TReportTable
{
    QString Titulo;
    QString Filtro;
    QStringList Empresa; // the company header lines
    QDateTime Momento;
    QString Rodape;
    int PageCount = 1;
    std::vector<TReportTableColumn> Columns;
    std::vector<TReportLine> Lines;
};

// The save forms by file type.
enum class TReportExportKind { PDF, CSV, Text, XMLSpreadsheet, HTML, XLSX, RTF, SVG };

// The kind a file name's suffix asks for (PDF when unknown).
TReportExportKind ReportExportKindOf(const QString &fileName);
// The usual suffix of a kind ("csv", "xlsx", ...).
QString ReportExportSuffix(TReportExportKind kind);

// A text written where a spreadsheet would take it as a formula ("=", "+", "-", "@" first, or a
// tab or carriage return) gets a leading apostrophe, which spreadsheets show as plain text.
QString ReportNeutralizeFormula(const QString &text);

// CSV: "," between fields, a header line of captions, texts quoted with doubled quotes,
// numbers as the report shows them; group headers and totals on lines of their own with their
// caption in the first column. UTF-8 with a byte-order mark, lines ended by CR LF.
QByteArray ReportToCSV(const TReportTable &table);
// Plain text: the page header once, columns padded to their widths (long texts go on to the
// next lines), UTF-8.
QByteArray ReportToText(const TReportTable &table);
// The XML spreadsheet (2003 form), UTF-8: one worksheet, numbers as numbers, dates as dates.
QByteArray ReportToXMLSpreadsheet(const TReportTable &table);
// HTML, UTF-8: the company header, the title and one table.
QByteArray ReportToHTML(const TReportTable &table);
// An Office Open XML workbook: one sheet, shared strings, styles for money and dates.
QByteArray ReportToXLSX(const TReportTable &table);
// RTF: a table per page, with the page header above it and "Página n de N" under it.
QByteArray ReportToRTF(const TReportTable &table);
// The bytes of one of the forms above (not PDF or SVG: those are painted).
QByteArray ReportExportBytes(const TReportTable &table, TReportExportKind kind);

// Asks "O arquivo ... já existe. Deseja substituí-lo?" when the file exists; true to go on.
bool ReportConfirmReplace(const QString &fileName);
// Writes the bytes under a temporary name and renames it over the file; raises on failure and
// then leaves any earlier file as it was.
void ReportWriteFile(const QString &fileName, const QByteArray &bytes);
