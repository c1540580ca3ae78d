// The report's save forms from one declaration (two groups, totals, a date and a money column,
// texts with quotes, accents, a comma, a leading "=" and markup): each written through the
// preview's save and read back; landscape pages and wrapped texts in print; the file types of
// the save dialog; an existing file replaced only when confirmed.
#include "ReportLeitura.h"
#include "ScriptedPresenter.h"
#include "VendasTeste.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPointF>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QSizeF>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace Teste_UReportPreview {

using namespace ReportLeitura;

namespace {

const QString kAspas = QStringLiteral("=Ação \"Ótima\", Ltda");
const QString kScript = QStringLiteral("<script>alert(1)</script>");

const std::vector<Venda> &Vendas()
{
    static const std::vector<Venda> v = {
        {QStringLiteral("Centro"), QStringLiteral("Ana Souza"), QDate(2026, 1, 5), Currency::fromSql("1234.50")},
        {QStringLiteral("Centro"), kAspas, QDate(2026, 1, 6), Currency::fromSql("0.10")},
        {QStringLiteral("Norte"), kScript, QDate(2026, 1, 31), Currency::fromSql("0.20")},
    };
    return v;
}

void Declare(TReport &r, const std::vector<Venda> &v = Vendas())
{
    r.Titulo = QStringLiteral("Vendas por loja");
    r.Momento = QDateTime(QDate(2026, 3, 5), QTime(14, 30));
    r.Empresa = QStringList{QStringLiteral("Pet Feliz Ltda")};
    r.AddColumn(QStringLiteral("Cliente"), 80, QStringLiteral("cliente"));
    r.AddColumn(QStringLiteral("Data"), 30, QStringLiteral("data"), TReportFormat::Date);
    r.AddColumn(QStringLiteral("Valor"), 35, QStringLiteral("valor"), TReportFormat::Money).Total = true;
    TReportGroup &g = r.AddGroup(QStringLiteral("loja"), QStringLiteral("Total da loja"));
    g.Header = [](const TReportRow &row) { return QStringLiteral("Loja: ") + row[QStringLiteral("loja")].toString(); };
    r.SetRows(VendasRows(v));
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class ReportSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_sp = &ScriptedPresenter::Install();
    }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QString Save(TReport &r, const QString &name)
    {
        const QString path = file(name);
        EXPECT_TRUE(SaveReportAs(r, path, ReportExportKindOf(path))) << m_sp->lastText().toStdString();
        return path;
    }
    QTemporaryDir m_dir;
    ScriptedPresenter *m_sp = nullptr;
};

TEST(ReportSaveFilters, PdfFirstThenEveryForm)
{
    const QStringList filters = ReportSaveFilters();
    ASSERT_EQ(filters.size(), 8);
    EXPECT_EQ(filters[0], QStringLiteral("PDF (*.pdf)"));
    const TReportExportKind kinds[] = {TReportExportKind::PDF,  TReportExportKind::CSV,
                                       TReportExportKind::Text, TReportExportKind::XMLSpreadsheet,
                                       TReportExportKind::HTML, TReportExportKind::XLSX,
                                       TReportExportKind::RTF,  TReportExportKind::SVG};
    for (int i = 0; i < filters.size(); ++i) {
        EXPECT_EQ(ReportSaveFilterKind(filters[i]), kinds[i]) << filters[i].toStdString();
    }
}

TEST_F(ReportSaveTest, TheTableFollowsTheBandsWithExactTotals)
{
    TReport r;
    Declare(r);
    const TReportTable t = r.Table();
    ASSERT_EQ(t.Lines.size(), 8u);
    const TReportLineKind kinds[] = {TReportLineKind::GroupHeader, TReportLineKind::Detail,
                                     TReportLineKind::Detail,      TReportLineKind::GroupFooter,
                                     TReportLineKind::GroupHeader, TReportLineKind::Detail,
                                     TReportLineKind::GroupFooter, TReportLineKind::Summary};
    for (size_t i = 0; i < t.Lines.size(); ++i) {
        EXPECT_EQ(t.Lines[i].Kind, kinds[i]) << i;
    }
    EXPECT_EQ(t.Lines[0].Caption, QStringLiteral("Loja: Centro"));
    EXPECT_EQ(t.Lines[2].Cells[0].Text, kAspas);
    EXPECT_EQ(t.Lines[2].Cells[1].Value.toDate(), QDate(2026, 1, 6));
    EXPECT_EQ(t.Lines[3].Caption, QStringLiteral("Total da loja"));
    EXPECT_EQ(t.Lines[3].Cells[2].Value.value<Currency>(), Currency::fromSql("1234.60"));
    EXPECT_EQ(t.Lines[7].Cells[2].Text, QStringLiteral("1.234,80"));
    EXPECT_TRUE(t.Lines[7].Cells[0].Value.isNull());
    EXPECT_EQ(t.Columns[2].Kind, TReportCellKind::Money);
    EXPECT_TRUE(t.Columns[2].Right);
}

TEST_F(ReportSaveTest, EveryFormReadsBack)
{
    TReport r;
    Declare(r);

    const auto csv = ParseCsv(QString::fromUtf8(ReadAll(Save(r, QStringLiteral("v.csv"))).mid(3)));
    ASSERT_EQ(csv.size(), 9u);
    EXPECT_EQ(csv[0], (QStringList{"Cliente", "Data", "Valor"}));
    EXPECT_EQ(csv[3], (QStringList{"'" + kAspas, "06/01/2026", "0,10"}));
    EXPECT_EQ(csv[8], (QStringList{"Total geral", "", "1.234,80"}));

    const QString txt = QString::fromUtf8(ReadAll(Save(r, QStringLiteral("v.txt"))));
    EXPECT_EQ(txt.count(QStringLiteral("Vendas por loja")), 1);
    EXPECT_TRUE(txt.contains(kAspas));
    EXPECT_TRUE(txt.contains(QStringLiteral("Total da loja")));

    const Sheet xml = ReadXmlSpreadsheet(ReadAll(Save(r, QStringLiteral("v.xml"))));
    ASSERT_EQ(xml.size(), 12u); // company, title, moment, captions, 8 lines
    EXPECT_EQ(xml[6][0].value, kAspas);
    EXPECT_EQ(xml[6][2].type, QStringLiteral("Number"));
    EXPECT_EQ(xml[6][2].value, QStringLiteral("0.1"));
    EXPECT_EQ(xml[11][2].value, QStringLiteral("1234.8"));

    const Sheet xlsx = ReadXlsx(ReadAll(Save(r, QStringLiteral("v.xlsx"))));
    ASSERT_EQ(xlsx.size(), 12u);
    EXPECT_EQ(xlsx[5][0].value, QStringLiteral("Ana Souza"));
    EXPECT_EQ(xlsx[5][1].value, QStringLiteral("46027"));
    EXPECT_EQ(xlsx[5][2].value, QStringLiteral("1234.5"));
    EXPECT_EQ(xlsx[9][0].value, kScript);
    EXPECT_EQ(xlsx[11][2].value, QStringLiteral("1234.8"));

    const QString html = QString::fromUtf8(ReadAll(Save(r, QStringLiteral("v.html"))));
    EXPECT_FALSE(html.contains(kScript));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("1.234,80")));

    const QByteArray rtf = ReadAll(Save(r, QStringLiteral("v.rtf")));
    EXPECT_TRUE(rtf.contains("=A\\u231?\\u227?o \"\\u211?tima\", Ltda"));
    EXPECT_TRUE(rtf.contains("1.234,80"));
    EXPECT_TRUE(rtf.contains("P\\u225?gina 1 de 1"));

    const QString pdf = Save(r, QStringLiteral("v.pdf"));
    EXPECT_TRUE(RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("Total geral")));
    EXPECT_TRUE(m_sp->shown.isEmpty());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 7);
}

TEST_F(ReportSaveTest, SvgWritesOnePicturePerPage)
{
    std::vector<Venda> many;
    for (int i = 0; i < 150; ++i) {
        many.push_back({QStringLiteral("Centro"), QStringLiteral("Cliente %1").arg(i), QDate(2026, 1, 1), Currency(i)});
    }
    TReport r;
    Declare(r, many);
    const QStringList files = r.SvgFiles(file(QStringLiteral("paginas.svg")));
    ASSERT_GE(files.size(), 2);
    EXPECT_EQ(files[0], file(QStringLiteral("paginas-1.svg")));
    Save(r, QStringLiteral("paginas.svg"));
    const QStringList written = QDir(m_dir.path()).entryList({QStringLiteral("*.svg")}, QDir::Files);
    ASSERT_EQ(written.size(), files.size());
    for (int i = 0; i < files.size(); ++i) {
        const QByteArray svg = ReadAll(files[i]);
        xmlDoc *doc = ParseXml(svg);
        ASSERT_NE(doc, nullptr) << files[i].toStdString();
        EXPECT_STREQ(reinterpret_cast<const char *>(xmlDocGetRootElement(doc)->name), "svg");
        xmlFreeDoc(doc);
        EXPECT_TRUE(svg.contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(files.size()).toUtf8()));
    }
    // A single page keeps the name it was given.
    TReport one;
    Declare(one);
    EXPECT_EQ(one.SvgFiles(file(QStringLiteral("uma.svg"))), QStringList{file(QStringLiteral("uma.svg"))});
}

TEST_F(ReportSaveTest, AnExistingFileIsReplacedOnlyWhenConfirmed)
{
    TReport r;
    Declare(r);
    const QString path = file(QStringLiteral("v.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("antigo");
    f.close();
    m_sp->answers = {MsgResult::No};
    EXPECT_FALSE(SaveReportAs(r, path, TReportExportKind::CSV));
    EXPECT_EQ(ReadAll(path), QByteArray("antigo"));
    ASSERT_EQ(m_sp->shown.size(), 1);
    EXPECT_EQ(m_sp->shown[0].flags & MsgFlags::Question, MsgFlags::Question);
    m_sp->answers = {MsgResult::Yes};
    EXPECT_TRUE(SaveReportAs(r, path, TReportExportKind::CSV));
    EXPECT_TRUE(ReadAll(path).contains("Total geral"));
    // A folder that is not there: the error is shown, nothing is written.
    EXPECT_FALSE(SaveReportAs(r, file(QStringLiteral("nao/v.xlsx")), TReportExportKind::XLSX));
    EXPECT_TRUE(m_sp->lastText().startsWith(QStringLiteral("Não foi possível gravar o arquivo")));
    EXPECT_FALSE(SaveReportAs(r, file(QStringLiteral("nao/v.pdf")), TReportExportKind::PDF));
    EXPECT_EQ(m_sp->shown.last().caption, QStringLiteral("Erro"));
}

TEST_F(ReportSaveTest, LandscapePagesAndWrappedTextsInPrint)
{
    const QString longo = QStringLiteral("Cliente de nome muito comprido que não cabe na largura da coluna toda");
    const std::vector<Venda> v = {{QStringLiteral("Centro"), longo, QDate(2026, 1, 5), Currency(1)}};
    TReport r;
    Declare(r, v);
    r.Paisagem = true;
    r.Columns[0].Width = 40;
    r.Columns[0].WordWrap = true;
    const QString pdf = Save(r, QStringLiteral("p.pdf"));
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595 pts"))) << info.toStdString();
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    // Every word printed, on the lines the band grew to.
    for (const QString &word : longo.split(QLatin1Char(' '))) {
        EXPECT_TRUE(text.contains(word)) << word.toStdString() << " in " << text.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("…")));
    // The same report portrait, unwrapped: the text is cut.
    TReport cut;
    Declare(cut, v);
    cut.Columns[0].Width = 40;
    const QString pdf2 = Save(cut, QStringLiteral("c.pdf"));
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {pdf2}).contains(QStringLiteral("595 x 842 pts")));
    EXPECT_FALSE(RunTool(QStringLiteral("pdftotext"), {pdf2, QStringLiteral("-")}).contains(QStringLiteral("toda")));
}

// A preview is sized and zoomed before it shows: a sheet maximised at the page's width, a roll
// (a receipt) in a window about its width, never a strip at a few per cent.
TEST(EnquadrarPreview, ASheetFillsTheScreenAndARollKeepsItsWidth)
{
    struct Caso
    {
        const char *nome;
        QSizeF pagina; // mm
        bool maximizada;
    };
    const Caso casos[] = {
        {"A4", QSizeF(210, 297), true},
        {"an 80 mm roll", QSizeF(80, 297), false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setPageSize(QPageSize(c.pagina, QPageSize::Millimeter));
        QPrintPreviewDialog dlg(&impressora);
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [](QPrinter *p) {
            QPainter pintor(p);
            pintor.drawText(QPointF(100, 100), QStringLiteral("CUPOM"));
        });
        EnquadrarPreview(dlg, nullptr);
        const QRect livre = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_EQ(c.maximizada, bool(dlg.windowState() & Qt::WindowMaximized));
        EXPECT_GE(dlg.height(), livre.height() * 8 / 10);
        EXPECT_LE(dlg.width(), livre.width());
        EXPECT_GE(dlg.width(), c.maximizada ? livre.width() * 8 / 10 : 440);
        auto *pagina = dlg.findChild<QPrintPreviewWidget *>();
        ASSERT_NE(nullptr, pagina);
        EXPECT_EQ(QPrintPreviewWidget::FitToWidth, pagina->zoomMode());
        dlg.show();
        // The page across the view: its width at the zoom is most of the view's width.
        const auto larguraPx = [&] { return c.pagina.width() / 25.4 * pagina->logicalDpiX() * pagina->zoomFactor(); };
        QTest::qWaitFor([&] { return larguraPx() > pagina->width() * 0.6; }, 5000);
        EXPECT_EQ(QPrintPreviewWidget::FitToWidth, pagina->zoomMode());
        EXPECT_GT(larguraPx(), pagina->width() * 0.6) << pagina->zoomFactor();
        EXPECT_LE(larguraPx(), pagina->width()) << pagina->zoomFactor();
        dlg.close();
    }
}

} // namespace Teste_UReportPreview
