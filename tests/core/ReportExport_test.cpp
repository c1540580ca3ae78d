// The report's tabular save forms read back: CSV and text parsed, the XML spreadsheet and the
// workbook opened and their cells compared, HTML and RTF checked for escaped texts and totals;
// formula-looking texts neutralised; files replaced only when confirmed, never left half written.
#include "ReportLeitura.h"
#include "ScriptedPresenter.h"
#include "core/Exception.h"
#include "core/ReportExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_ReportExport {

using namespace ReportLeitura;

namespace {

const QString kAspas = QStringLiteral("=Ação \"Ótima\", Ltda");
const QString kScript = QStringLiteral("<script>alert(1)</script> & Cia");

TReportCell Money(const char *sql)
{
    const Currency c = Currency::fromSql(QString::fromLatin1(sql));
    return {QVariant::fromValue(c), c.toBrazilian(2)};
}

TReportCell Date(int y, int m, int d)
{
    const QDate date(y, m, d);
    return {date, date.toString(QStringLiteral("dd/MM/yyyy"))};
}

TReportCell Text(const QString &s)
{
    return {s, s};
}

TReportLine Detail(int page, const QString &cliente, TReportCell data, TReportCell valor)
{
    return {TReportLineKind::Detail, 0, page, QString(), {Text(cliente), data, valor}};
}

TReportLine Totals(TReportLineKind kind, int page, const QString &caption, const char *total)
{
    return {kind, 0, page, caption, {TReportCell(), TReportCell(), Money(total)}};
}

// Two stores, one on each page, with their totals and the grand total.
TReportTable Vendas()
{
    TReportTable t;
    t.Titulo = QStringLiteral("Vendas por loja");
    t.Filtro = QStringLiteral("Período: 01/01/2026 a 31/01/2026");
    t.Empresa = QStringList{QStringLiteral("Pet Feliz Ltda"), QStringLiteral("Rua A; 10")};
    t.Momento = QDateTime(QDate(2026, 3, 5), QTime(14, 30));
    t.PageCount = 2;
    t.Columns = {{QStringLiteral("Cliente"), 60, false, TReportCellKind::Text, 0},
                 {QStringLiteral("Data"), 22, false, TReportCellKind::Date, 0},
                 {QStringLiteral("Valor"), 25, true, TReportCellKind::Money, 2}};
    t.Lines = {
        {TReportLineKind::GroupHeader, 0, 0, QStringLiteral("Loja: Centro"), {}},
        Detail(0, QStringLiteral("Ana Souza"), Date(2026, 1, 5), Money("1234.50")),
        Detail(0, kAspas, Date(2026, 1, 6), Money("0.10")),
        Totals(TReportLineKind::GroupFooter, 0, QStringLiteral("Total da loja"), "1234.60"),
        {TReportLineKind::GroupHeader, 0, 1, QStringLiteral("Loja: Norte"), {}},
        Detail(1, kScript, Date(2026, 1, 31), Money("0.20")),
        Totals(TReportLineKind::GroupFooter, 1, QStringLiteral("Total da loja"), "0.20"),
        Totals(TReportLineKind::Summary, 1, QStringLiteral("Total geral"), "1234.80"),
    };
    return t;
}

} // namespace

TEST(ReportExport, NeutralizesTextsASpreadsheetWouldRunAsFormulas)
{
    struct Case
    {
        const char *in;
        const char *out;
    };
    const Case cases[] = {
        {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"}, {"+1", "'+1"}, {"-2", "'-2"}, {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"}, {"Ana", "Ana"}, {"a=b", "a=b"}, {"", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReportNeutralizeFormula(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(ReportExport, KindFollowsTheFileSuffix)
{
    struct Case
    {
        const char *file;
        TReportExportKind kind;
    };
    const Case cases[] = {{"a.csv", TReportExportKind::CSV},     {"a.TXT", TReportExportKind::Text},
                          {"a.xml", TReportExportKind::XMLSpreadsheet}, {"a.htm", TReportExportKind::HTML},
                          {"a.html", TReportExportKind::HTML},   {"a.xlsx", TReportExportKind::XLSX},
                          {"a.rtf", TReportExportKind::RTF},     {"a.svg", TReportExportKind::SVG},
                          {"a.pdf", TReportExportKind::PDF},     {"a", TReportExportKind::PDF}};
    for (const Case &c : cases) {
        EXPECT_EQ(ReportExportKindOf(QString::fromLatin1(c.file)), c.kind) << c.file;
    }
}

TEST(ReportExport, CsvHasCaptionsDetailsAndTotalsLines)
{
    const QByteArray bytes = ReportToCSV(Vendas());
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const auto rows = ParseCsv(QString::fromUtf8(bytes.mid(3)));
    const std::vector<QStringList> expected = {
        {"Cliente", "Data", "Valor"},
        {"Loja: Centro", "", ""},
        {"Ana Souza", "05/01/2026", "1.234,50"},
        {"'" + kAspas, "06/01/2026", "0,10"},
        {"Total da loja", "", "1.234,60"},
        {"Loja: Norte", "", ""},
        {kScript, "31/01/2026", "0,20"},
        {"Total da loja", "", "0,20"},
        {"Total geral", "", "1.234,80"},
    };
    EXPECT_EQ(rows, expected);
    // Texts are quoted, inner quotes doubled.
    EXPECT_TRUE(bytes.contains("\"'=Ação \"\"Ótima\"\", Ltda\""));
}

TEST(ReportExport, TextPadsColumnsAndPrintsTheHeaderOnce)
{
    // Widths of about 2 mm a character: 30, 11 and 13 (right-aligned) here.
    const QString text = QString::fromUtf8(ReportToText(Vendas()));
    const QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_EQ(text.count(QStringLiteral("Vendas por loja")), 1);
    EXPECT_EQ(lines[0], QStringLiteral("Pet Feliz Ltda"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Cliente                        Data                Valor")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Ana Souza                      05/01/2026       1.234,50")));
    EXPECT_TRUE(lines.contains(QStringLiteral("=Ação \"Ótima\", Ltda            06/01/2026           0,10")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Total geral                                     1.234,80")));
}

TEST(ReportExport, TextWrapsLongTextsOntoTheNextLines)
{
    TReportTable t = Vendas();
    t.Lines = {Detail(0, QStringLiteral("Cliente com um nome muito comprido para caber"), Date(2026, 1, 5),
                      Money("1.00"))};
    t.Columns[0].Width = 24; // 12 characters
    const QStringList lines = QString::fromUtf8(ReportToText(t)).split(QLatin1Char('\n'));
    const qsizetype first = lines.indexOf(QStringLiteral("Cliente com  05/01/2026           1,00"));
    ASSERT_GE(first, 0) << ReportToText(t).toStdString();
    EXPECT_EQ(lines[first + 1], QStringLiteral("um nome"));
    EXPECT_EQ(lines[first + 2], QStringLiteral("muito"));
    EXPECT_EQ(lines[first + 3], QStringLiteral("comprido"));
    EXPECT_EQ(lines[first + 4], QStringLiteral("para caber"));
}

TEST(ReportExport, XmlSpreadsheetHoldsTypedCells)
{
    QString name;
    const Sheet sheet = ReadXmlSpreadsheet(ReportToXMLSpreadsheet(Vendas()), &name);
    ASSERT_EQ(sheet.size(), 14u); // 2 company lines, title, moment, filter, captions, 8 lines
    EXPECT_EQ(name, QStringLiteral("Vendas por loja"));
    EXPECT_EQ(sheet[0][0].value, QStringLiteral("Pet Feliz Ltda"));
    EXPECT_EQ(sheet[5][2].value, QStringLiteral("Valor"));
    const auto &ana = sheet[7];
    EXPECT_EQ(ana[0].type, QStringLiteral("String"));
    EXPECT_EQ(ana[0].value, QStringLiteral("Ana Souza"));
    EXPECT_EQ(ana[1].type, QStringLiteral("DateTime"));
    EXPECT_EQ(ana[1].value, QStringLiteral("2026-01-05T00:00:00.000"));
    EXPECT_EQ(ana[2].type, QStringLiteral("Number"));
    EXPECT_EQ(ana[2].value, QStringLiteral("1234.5"));
    // A typed text cell is never a formula: the text stays whole.
    EXPECT_EQ(sheet[8][0].type, QStringLiteral("String"));
    EXPECT_EQ(sheet[8][0].value, kAspas);
    EXPECT_FALSE(sheet[8][0].formula);
    EXPECT_EQ(sheet[11][0].value, kScript);
    EXPECT_EQ(sheet[13][0].value, QStringLiteral("Total geral"));
    EXPECT_EQ(sheet[13][2].type, QStringLiteral("Number"));
    EXPECT_EQ(sheet[13][2].value, QStringLiteral("1234.8"));
}

TEST(ReportExport, XlsxWorkbookHoldsTypedCellsWithMoneyAndDateStyles)
{
    const QByteArray bytes = ReportToXLSX(Vendas());
    bool found = false;
    ZipEntry(bytes, "[Content_Types].xml", &found);
    EXPECT_TRUE(found);
    for (const char *part : {"_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml",
                             "xl/sharedStrings.xml"}) {
        const QByteArray xml = ZipEntry(bytes, part, &found);
        EXPECT_TRUE(found) << part;
        xmlDoc *doc = ParseXml(xml);
        EXPECT_NE(doc, nullptr) << part;
        xmlFreeDoc(doc);
    }
    const Sheet sheet = ReadXlsx(bytes);
    ASSERT_EQ(sheet.size(), 14u);
    EXPECT_EQ(sheet[2][0].value, QStringLiteral("Vendas por loja"));
    const auto &ana = sheet[7];
    EXPECT_EQ(ana[0].type, QStringLiteral("s"));
    EXPECT_EQ(ana[0].value, QStringLiteral("Ana Souza"));
    EXPECT_EQ(ana[1].type, QStringLiteral("n"));
    EXPECT_EQ(ana[1].value, QStringLiteral("46027")); // 05/01/2026
    EXPECT_EQ(ana[1].style, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(ana[2].value, QStringLiteral("1234.5"));
    EXPECT_EQ(ana[2].style, QStringLiteral("#,##0.00"));
    EXPECT_EQ(sheet[8][0].value, kAspas);
    EXPECT_FALSE(sheet[8][0].formula);
    EXPECT_EQ(sheet[11][0].value, kScript);
    EXPECT_EQ(sheet[13][0].value, QStringLiteral("Total geral"));
    EXPECT_EQ(sheet[13][2].value, QStringLiteral("1234.8"));
    EXPECT_EQ(sheet[13][2].style, QStringLiteral("#,##0.00"));
}

TEST(ReportExport, HtmlEscapesTextsAndShowsTotals)
{
    const QString html = QString::fromUtf8(ReportToHTML(Vendas()));
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt; &amp; Cia")));
    EXPECT_TRUE(html.contains(QStringLiteral("=Ação &quot;Ótima&quot;, Ltda")));
    EXPECT_TRUE(html.contains(QStringLiteral("<div>Pet Feliz Ltda</div>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Total geral</td><td></td><td class=\"n\">1.234,80</td>")));
    EXPECT_EQ(html.count(QStringLiteral("<table>")), 1);
}

TEST(ReportExport, RtfHasATablePerPageWithHeaderAndFooter)
{
    const QByteArray rtf = ReportToRTF(Vendas());
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_EQ(rtf.count("\\page\n"), 1);
    EXPECT_EQ(rtf.count("\\trhdr"), 2);
    EXPECT_TRUE(rtf.contains("P\\u225?gina 1 de 2"));
    EXPECT_TRUE(rtf.contains("P\\u225?gina 2 de 2"));
    // Accents as Unicode escapes, braces and backslashes escaped.
    EXPECT_TRUE(rtf.contains("=A\\u231?\\u227?o \"\\u211?tima\", Ltda"));
    EXPECT_TRUE(rtf.contains("1.234,80"));
    // The second store is on the second page.
    EXPECT_GT(rtf.indexOf("Loja: Norte"), rtf.indexOf("\\page"));
    EXPECT_LT(rtf.indexOf("Loja: Centro"), rtf.indexOf("\\page"));
    TReportTable t = Vendas();
    t.Lines[1].Cells[0] = Text(QStringLiteral("a{b}\\c"));
    EXPECT_TRUE(ReportToRTF(t).contains("a\\{b\\}\\\\c"));
}

TEST(ReportExport, ReplacesAFileOnlyWhenConfirmedAndNeverLeavesAHalfFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vendas.csv"));
    ScriptedPresenter &sp = ScriptedPresenter::Install();
    EXPECT_TRUE(ReportConfirmReplace(file));
    EXPECT_TRUE(sp.shown.isEmpty());
    ReportWriteFile(file, "old");
    sp.answers = {MsgResult::No};
    EXPECT_FALSE(ReportConfirmReplace(file));
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.lastText(), QStringLiteral("O arquivo ") + QDir::toNativeSeparators(file) +
                                 QStringLiteral(" já existe. Deseja substituí-lo?"));
    sp.answers = {MsgResult::Yes};
    EXPECT_TRUE(ReportConfirmReplace(file));
    ReportWriteFile(file, ReportToCSV(Vendas()));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Total geral"));
    EXPECT_THROW(ReportWriteFile(dir.filePath(QStringLiteral("nao/existe.csv")), "x"), Exception);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("vendas.csv")});
}

} // namespace Teste_ReportExport
