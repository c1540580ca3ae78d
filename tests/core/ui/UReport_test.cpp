// The banded report: the page count known on every page, the company header, group and
// grand totals, formats, the empty-result warning, rows from a dataset and from a list.
#include "ConexaoTeste.h"
#include "ScriptedPresenter.h"
#include "TestDatabase.h"
#include "VendasTeste.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_UReport {

namespace {

// The text of a PDF as pdftotext reads it (layout kept, so a line holds one band).
QString PdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

void DeclareVendas(TReport &r)
{
    r.Titulo = QStringLiteral("Relatório de Vendas");
    r.Filtro = QStringLiteral("Período: 01/03/2024 a 31/03/2024");
    r.Momento = QDateTime(QDate(2024, 4, 2), QTime(9, 30, 0));
    r.AddColumn(QStringLiteral("Cliente"), 80, QStringLiteral("cliente"));
    r.AddColumn(QStringLiteral("Data"), 30, QStringLiteral("data"), TReportFormat::Date);
    r.AddColumn(QStringLiteral("Valor"), 35, QStringLiteral("valor"), TReportFormat::Money).Total = true;
}

} // namespace

class ReportTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString pdf(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST(ReportCompany, HeaderLines)
{
    struct Case
    {
        QString numero, email;
        QString street, phone;
    };
    const Case cases[] = {
        {QStringLiteral("120"), QStringLiteral("pet@loja.com.br"), QStringLiteral("Rua das Flores; 120"),
         QStringLiteral("(11) 3333-4444 / pet@loja.com.br")},
        {QString(), QString(), QStringLiteral("Rua das Flores"), QStringLiteral("(11) 3333-4444")},
    };
    for (const Case &c : cases) {
        TReportEmpresa e{QStringLiteral("Pet Feliz Ltda"),
                         QStringLiteral("Rua das Flores"),
                         c.numero,
                         QStringLiteral("Centro"),
                         QStringLiteral("Campinas"),
                         QStringLiteral("SP"),
                         QStringLiteral("(11) 3333-4444"),
                         c.email};
        const QStringList lines = ReportCompanyLines(e);
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines[0], QStringLiteral("Pet Feliz Ltda"));
        EXPECT_EQ(lines[1], c.street);
        EXPECT_EQ(lines[2], QStringLiteral("Centro"));
        EXPECT_EQ(lines[3], QStringLiteral("Campinas - SP"));
        EXPECT_EQ(lines[4], c.phone);
    }
}

TEST(ReportFormat, ValuesAsTheScreensShowThem)
{
    struct Case
    {
        QVariant value;
        TReportFormat format;
        int decimals;
        QString expected;
    };
    const Case cases[] = {
        {QVariant::fromValue(Currency::fromSql(QStringLiteral("1234.5"))), TReportFormat::Money, 2,
         QStringLiteral("1.234,50")},
        {QStringLiteral("12.3400"), TReportFormat::Money, 2, QStringLiteral("12,34")}, // a DECIMAL's exact text
        {QStringLiteral("-0.005"), TReportFormat::Money, 2, QStringLiteral("-0,01")},
        {QStringLiteral("1234.5678"), TReportFormat::Decimal, 3, QStringLiteral("1234,568")},
        {qint64(1234567), TReportFormat::Integer, 0, QStringLiteral("1.234.567")},
        {QDate(2024, 3, 5), TReportFormat::Date, 0, QStringLiteral("05/03/2024")},
        {QDateTime(QDate(2024, 3, 5), QTime(8, 1, 2)), TReportFormat::DateTime, 0,
         QStringLiteral("05/03/2024 08:01:02")},
        {QDate(1899, 12, 30), TReportFormat::Date, 0, QString()}, // the zero date prints blank
        {QVariant(), TReportFormat::Money, 2, QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReportFormatValue(c.value, c.format, c.decimals), c.expected) << c.expected.toStdString();
    }
}

TEST_F(ReportTest, ThreePagesSayTheirCountAndCarryTheCompanyHeader)
{
    std::vector<Venda> vendas;
    TReport r;
    DeclareVendas(r);
    r.Empresa = ReportCompanyLines({QStringLiteral("Pet Feliz Ltda"), QStringLiteral("Rua das Flores"),
                                    QStringLiteral("120"), QStringLiteral("Centro"), QStringLiteral("Campinas"),
                                    QStringLiteral("SP"), QStringLiteral("(11) 3333-4444"), QString()});
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    r.Logo = logo;
    r.SetRows(VendasRows(vendas));
    // Rows enough for three pages, whatever the fonts of the machine measure.
    {
        QPdfWriter probe(pdf(QStringLiteral("probe.pdf")));
        probe.setResolution(300);
        r.SetupDevice(probe);
        // A few rows past the first that makes three pages, so the last page holds rows too.
        int past = 0;
        while (r.Prepare(probe) < 3 || past++ < 5) {
            const int i = int(vendas.size()) + 1;
            vendas.push_back({QStringLiteral("A"), QStringLiteral("Cliente %1").arg(i, 3, 10, QLatin1Char('0')),
                              QDate(2024, 3, 1 + i % 28), Currency(i)});
        }
    }
    const int n = int(vendas.size());
    const QString file = pdf(QStringLiteral("vendas.pdf"));
    r.ExportPDF(file);
    ASSERT_EQ(r.PageCount(), 3);

    const QString text = PdfText(file);
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Página %1 de 3").arg(i + 1))) << pages[i].toStdString();
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Pet Feliz Ltda")));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Rua das Flores; 120")));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Campinas - SP")));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Relatório de Vendas")));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Período: 01/03/2024 a 31/03/2024")));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("02/04/2024 09:30:00")));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Cliente")));
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Cliente 001")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Cliente %1").arg(n, 3, 10, QLatin1Char('0'))));
    // Every row once, the grand total (1 + ... + n) on the last page only.
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("Cliente \\d{3}"))), n);
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Total geral")));
    EXPECT_TRUE(pages[2].contains(Currency(qint64(n) * (n + 1) / 2).toBrazilian(2)));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Total geral")));
}

TEST_F(ReportTest, GroupsPrintHeadersAndTheirOwnTotals)
{
    const std::vector<Venda> vendas = {
        {QStringLiteral("Loja Centro"), QStringLiteral("Ana"), QDate(2024, 3, 1), Currency::fromSql("10.50")},
        {QStringLiteral("Loja Centro"), QStringLiteral("Bruno"), QDate(2024, 3, 2), Currency::fromSql("20.25")},
        {QStringLiteral("Loja Norte"), QStringLiteral("Carla"), QDate(2024, 3, 3), Currency::fromSql("1000")},
        {QStringLiteral("Loja Norte"), QStringLiteral("Davi"), QDate(2024, 3, 4), Currency::fromSql("0.01")},
        {QStringLiteral("Loja Sul"), QStringLiteral("Eva"), QDate(2024, 3, 5), Currency::fromSql("5")},
    };
    TReport r;
    DeclareVendas(r);
    TReportGroup &g = r.AddGroup(QStringLiteral("loja"), QStringLiteral("Total da loja"));
    g.Header = [](const TReportRow &row) { return QStringLiteral("Loja: ") + row[QStringLiteral("loja")].toString(); };
    r.SetRows(VendasRows(vendas));
    const QString file = pdf(QStringLiteral("grupos.pdf"));
    r.ExportPDF(file);
    ASSERT_EQ(r.PageCount(), 1);

    // The bands in print order, one per line.
    QStringList lines;
    for (const QString &l : PdfText(file).split(QLatin1Char('\n'))) {
        if (!l.trimmed().isEmpty()) {
            lines << l.simplified();
        }
    }
    const auto at = [&lines](const QString &start) {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].startsWith(start)) {
                return i;
            }
        }
        return -1;
    };
    const int centro = at(QStringLiteral("Loja: Loja Centro"));
    const int norte = at(QStringLiteral("Loja: Loja Norte"));
    const int sul = at(QStringLiteral("Loja: Loja Sul"));
    ASSERT_GE(centro, 0);
    ASSERT_GT(norte, centro);
    ASSERT_GT(sul, norte);
    EXPECT_EQ(lines[centro + 1], QStringLiteral("Ana 01/03/2024 10,50"));
    EXPECT_EQ(lines[centro + 3], QStringLiteral("Total da loja 30,75"));
    EXPECT_EQ(lines[norte + 3], QStringLiteral("Total da loja 1.000,01"));
    EXPECT_EQ(lines[sul + 2], QStringLiteral("Total da loja 5,00"));
    EXPECT_EQ(lines[sul + 3], QStringLiteral("Total geral 1.035,76"));
}

TEST_F(ReportTest, AGroupWithNovaPaginaStartsEachOfItsGroupsButTheFirstOnANewPage)
{
    const std::vector<Venda> vendas = {
        {QStringLiteral("Loja Centro"), QStringLiteral("Ana"), QDate(2024, 3, 1), Currency(1)},
        {QStringLiteral("Loja Centro"), QStringLiteral("Bruno"), QDate(2024, 3, 2), Currency(2)},
        {QStringLiteral("Loja Norte"), QStringLiteral("Carla"), QDate(2024, 3, 3), Currency(3)},
        {QStringLiteral("Loja Sul"), QStringLiteral("Eva"), QDate(2024, 3, 5), Currency(5)},
    };
    TReport r;
    DeclareVendas(r);
    TReportGroup &g = r.AddGroup(QStringLiteral("loja"), QStringLiteral("Total da loja"));
    g.Header = [](const TReportRow &row) { return QStringLiteral("Loja: ") + row[QStringLiteral("loja")].toString(); };
    g.NovaPagina = true;
    // An inner group: its header goes with the outer one onto the new page.
    r.AddGroup(QStringLiteral("cliente")).Footer = false;
    r.SetRows(VendasRows(vendas));
    const QString file = pdf(QStringLiteral("quebra.pdf"));
    r.ExportPDF(file);
    ASSERT_EQ(r.PageCount(), 3);

    const QStringList pages = PdfText(file).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    const QString lojas[] = {QStringLiteral("Loja: Loja Centro"), QStringLiteral("Loja: Loja Norte"),
                             QStringLiteral("Loja: Loja Sul")};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(pages[p].toStdString());
        for (int l = 0; l < 3; ++l) {
            EXPECT_EQ(pages[p].contains(lojas[l]), l == p);
        }
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Total da loja")));
        EXPECT_EQ(pages[p].contains(QStringLiteral("Total geral")), p == 2);
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Bruno")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Carla")));
}

// A DECIMAL's exact text with more places than four (a product of columns) is read once by the
// ABNT NBR 5891 rule of the money type: an exact half to the even fourth decimal, past a half up.
// The field as shown, its sum and the report's own sums read it the same way.
TEST(ReportMoney, ExactHalvesGoToTheEvenDecimalInFieldsAndSums)
{
    struct Case
    {
        QVariant value;
        const char *lido; // the amount read, four decimals
    };
    const Case cases[] = {
        {QStringLiteral("0.00125"), "0.0012"},   {QStringLiteral("0.00135"), "0.0014"},
        {QStringLiteral("1.000050"), "1"},       {QStringLiteral("1.0000500001"), "1.0001"},
        {QStringLiteral("-2.34565"), "-2.3456"}, {QStringLiteral("-2.34575"), "-2.3458"},
        {QStringLiteral("7.525"), "7.525"},      {QStringLiteral("0.000049"), "0"},
        {QVariant(0.00125), "0.0012"},           {QVariant(-0.00375), "-0.0038"},
    };
    Currency esperado;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        const Currency lido = Currency::fromSql(QLatin1String(c.lido));
        esperado += lido;
        EXPECT_EQ(ReportFormatValue(c.value, TReportFormat::Decimal, 4), lido.toBrazilian(4, false));
    }
    const int n = int(std::size(cases));
    TFuncRows rows([n] { return n; }, [&cases](int row, const QString &) { return cases[row].value; });
    EXPECT_EQ(ReportSomar(rows, QStringLiteral("valor"), 0, n - 1), esperado);
    EXPECT_EQ(esperado, Currency::fromSql(QStringLiteral("4.8337")));
}

TEST(ReportEmpty, NoRowsGivesTheWarningAndNoPages)
{
    ScriptedPresenter &p = ScriptedPresenter::Install();
    std::vector<Venda> none;
    TReport r;
    DeclareVendas(r);
    r.SetRows(VendasRows(none));
    EXPECT_FALSE(r.CheckRows());
    ASSERT_EQ(p.shown.size(), 1);
    EXPECT_EQ(p.shown[0].text, QStringLiteral("Não existe dados para exibir."));
    EXPECT_EQ(p.shown[0].caption, QStringLiteral("Aviso"));
    EXPECT_EQ(p.shown[0].flags, MsgFlags::Warning);
    ScriptedPresenter::Install();
}

TEST(ReportLogo, MissingFileLeavesItEmptyAndAPresentOneLoads)
{
    QTemporaryDir dir;
    qputenv("KELMORA_HOME", dir.path().toUtf8());
    EXPECT_TRUE(LoadReportLogo().isNull());
    QDir(dir.path()).mkpath(QStringLiteral("Imagens"));
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("Imagens/logo.bmp")), "BMP"));
    EXPECT_EQ(LoadReportLogo().size(), QSize(8, 4));
    qunsetenv("KELMORA_HOME");
}

class ReportDataSetTest : public ConexaoFixture
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS rpt_contas (id INT PRIMARY KEY, nome VARCHAR(40), "
                                    "vencimento DATE, valor DECIMAL(15,4))"));
        TestDb::Exec(QStringLiteral("DELETE FROM rpt_contas"));
        TestDb::Exec(QStringLiteral("INSERT INTO rpt_contas VALUES (1, 'Ração', '2024-05-10', 99.9900), "
                                    "(2, 'Vacina', '2024-05-11', 0.0100)"));
    }
};

TEST_F(ReportDataSetTest, ADatasetFeedsTheReportAndOpensItself)
{
    REQUIRE_TEST_DB();
    TDataSet ds(conexao.get());
    ds.SetSQL(QStringLiteral("SELECT id, nome, vencimento, valor FROM rpt_contas ORDER BY id"));
    TReport r;
    r.Titulo = QStringLiteral("Contas");
    r.AddColumn(QStringLiteral("Nome"), 60, QStringLiteral("nome"));
    r.AddColumn(QStringLiteral("Vencimento"), 30, QStringLiteral("vencimento"), TReportFormat::Date);
    r.AddColumn(QStringLiteral("Valor"), 30, QStringLiteral("valor"), TReportFormat::Money).Total = true;
    r.SetDataSet(ds);
    ASSERT_TRUE(r.CheckRows());
    EXPECT_TRUE(ds.Active());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("contas.pdf"));
    r.ExportPDF(file);
    const QString text = PdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Ração"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("10/05/2024")));
    EXPECT_TRUE(text.contains(QStringLiteral("99,99")));
    EXPECT_TRUE(text.contains(QStringLiteral("100,00"))); // exact sum of the DECIMAL texts
    EXPECT_TRUE(text.contains(QStringLiteral("Página 1 de 1")));
}

namespace {

class UReportTest_FailingRows : public TReportRows
{
public:
    void Open() override { throw Exception(QStringLiteral("SQL Error: tabela inexistente")); }
    int Count() const override { return 0; }
    QVariant Value(int, const QString &) const override { return QVariant(); }
};

} // namespace

TEST(ReportPrintFlow, EmptyWarnsRowsPreviewAndFailuresNameTheScreen)
{
    ScriptedPresenter &p = ScriptedPresenter::Install();
    QWidget screen;
    std::vector<Venda> vendas;
    TReport r;
    DeclareVendas(r);
    r.SetRows(VendasRows(vendas));
    EXPECT_FALSE(PrintReport(r, &screen, QStringLiteral("Vendas"), false));
    EXPECT_EQ(p.lastText(), QStringLiteral("Não existe dados para exibir."));
    EXPECT_EQ(screen.findChild<QPrintPreviewDialog *>(), nullptr);
    // Asked to, a report without rows previews all the same, without the warning.
    p.shown.clear();
    EXPECT_TRUE(PrintReport(r, &screen, QStringLiteral("Vendas"), false, true));
    EXPECT_TRUE(p.shown.isEmpty());
    auto *vazia = screen.findChild<QPrintPreviewDialog *>(QStringLiteral("ReportPreview"));
    ASSERT_NE(vazia, nullptr);
    EXPECT_EQ(r.PageCount(), 1);
    vazia->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    vendas.push_back({QStringLiteral("A"), QStringLiteral("Ana"), QDate(2024, 3, 1), Currency(1)});
    EXPECT_TRUE(PrintReport(r, &screen, QStringLiteral("Vendas"), false));
    auto *preview = screen.findChild<QPrintPreviewDialog *>(QStringLiteral("ReportPreview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(r.PageCount(), 1);
    preview->close();

    r.SetRows(std::make_unique<UReportTest_FailingRows>());
    try {
        PrintReport(r, &screen, QStringLiteral("Vendas"), false);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Erro ao Imprimir Relatório Vendas.\rSQL Error: tabela inexistente"));
    }
    ScriptedPresenter::Install();
}

// ---- paper, free-form bands, shading and labelled values, printed through the preview hook ----

namespace {

// Runs a tool and gives its standard output.
QString UReportTest_Tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The print flow with the preview hook rendering the report to a PDF file, as a printer would
// get it: the report sets the device's page up itself.
class ReportHookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = SetReportPreviewHook([this](TReport &report, QWidget *, bool) {
            QPdfWriter writer(m_pdf);
            writer.setResolution(300);
            report.SetupDevice(writer);
            report.Prepare(writer);
            report.Render(writer);
        });
    }
    void TearDown() override { SetReportPreviewHook(m_previous); }
    // Prints through the flow and gives the PDF's file.
    QString Print(TReport &r, const QString &name)
    {
        m_pdf = m_dir.filePath(name);
        QWidget screen;
        EXPECT_TRUE(PrintReport(r, &screen, QStringLiteral("Teste"), true));
        EXPECT_TRUE(QFile::exists(m_pdf));
        return m_pdf;
    }
    QTemporaryDir m_dir;
    QString m_pdf;
    TReportPreviewHook m_previous;
};

std::vector<Venda> UReportTest_Vendas()
{
    return {{QStringLiteral("Centro"), QStringLiteral("Ana"), QDate(2024, 3, 1),
             Currency::fromBrazilian(QStringLiteral("10,00"))},
            {QStringLiteral("Centro"), QStringLiteral("Bruno"), QDate(2024, 3, 2),
             Currency::fromBrazilian(QStringLiteral("20,50"))},
            {QStringLiteral("Centro"), QStringLiteral("Carla"), QDate(2024, 3, 3),
             Currency::fromBrazilian(QStringLiteral("5,25"))},
            {QStringLiteral("Norte"), QStringLiteral("Davi"), QDate(2024, 3, 4),
             Currency::fromBrazilian(QStringLiteral("1,00"))},
            {QStringLiteral("Norte"), QStringLiteral("Eva"), QDate(2024, 3, 5),
             Currency::fromBrazilian(QStringLiteral("3,00"))}};
}

} // namespace

TEST_F(ReportHookTest, PaperSizeAndOrientationReachThePrintedPage)
{
    struct Case
    {
        TReportPapel papel;
        QSizeF tamanho;
        bool paisagem;
        QString pagina; // pdfinfo's page size, points
    };
    const Case cases[] = {
        {TReportPapel::A4, {}, false, QStringLiteral("595 x 842 pts")},
        {TReportPapel::A4, {}, true, QStringLiteral("842 x 595 pts")},
        {TReportPapel::A5, {}, false, QStringLiteral("420 x 595 pts")},
        {TReportPapel::A5, {}, true, QStringLiteral("595 x 420 pts")},
        {TReportPapel::Personalizado, QSizeF(100, 150), false, QStringLiteral("283 x 425 pts")},
        {TReportPapel::Personalizado, QSizeF(100, 150), true, QStringLiteral("425 x 283 pts")},
    };
    const std::vector<Venda> vendas = UReportTest_Vendas();
    int i = 0;
    for (const Case &c : cases) {
        TReport r;
        DeclareVendas(r);
        r.Papel = c.papel;
        r.TamanhoPapelMm = c.tamanho;
        r.Paisagem = c.paisagem;
        r.SetRows(VendasRows(vendas));
        const QString pdf = Print(r, QStringLiteral("p%1.pdf").arg(i++));
        const QString info = UReportTest_Tool(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_TRUE(info.contains(c.pagina)) << c.pagina.toStdString() << " in " << info.toStdString();
        EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Bruno")));
    }
}

TEST_F(ReportHookTest, AWholePageBandPerRowDrawsEachRowOnItsOwnPage)
{
    const std::vector<Venda> vendas = UReportTest_Vendas();
    TReport r;
    r.CabecalhoPagina = false;
    r.Papel = TReportPapel::A5;
    r.Paisagem = true;
    r.SetRows(VendasRows(vendas));
    std::vector<QRectF> rects;
    r.AddBandaLivre(0, [&rects](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
        rects.push_back(rect);
        p.setFont(info.Fonte(14, true));
        p.drawText(QRectF(rect.left(), rect.top(), rect.width(), 10), Qt::AlignHCenter, QStringLiteral("RECIBO"));
        p.setFont(info.Fonte(10));
        p.drawText(QRectF(rect.left(), rect.top() + 20, rect.width(), 8), Qt::AlignLeft,
                   QStringLiteral("Recebi(emos) de: ") + info.Row[QStringLiteral("cliente")].toString());
        p.drawText(QRectF(rect.left(), rect.bottom() - 8, rect.width(), 8), Qt::AlignRight,
                   QStringLiteral("folha %1/%2").arg(info.Pagina + 1).arg(info.Paginas));
        p.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    });
    const QString pdf = Print(r, QStringLiteral("recibos.pdf"));
    EXPECT_EQ(r.PageCount(), 5);
    const QStringList pages = PdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("RECIBO")));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Recebi(emos) de: ") + vendas[size_t(i)].cliente))
            << pages[i].toStdString();
        EXPECT_TRUE(pages[i].contains(QStringLiteral("folha %1/5").arg(i + 1)));
        EXPECT_FALSE(pages[i].contains(QStringLiteral("Página")));
    }
    // The printable area of an A5 landscape page with 10 mm margins, in millimetres.
    ASSERT_FALSE(rects.empty());
    EXPECT_NEAR(rects[0].left(), 0, 0.1);
    EXPECT_NEAR(rects[0].top(), 0, 0.1);
    EXPECT_NEAR(rects[0].width(), 190, 0.5);
    EXPECT_NEAR(rects[0].height(), 128, 0.5);
    // The page pictures carry the drawing too.
    const QStringList svgs = r.ExportSVG(m_dir.filePath(QStringLiteral("recibo.svg")));
    ASSERT_EQ(svgs.size(), 5);
    QFile f(svgs[4]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString body = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(body.contains(QStringLiteral("RECIBO")));
    EXPECT_TRUE(body.contains(QStringLiteral("Eva")));
}

TEST_F(ReportHookTest, FreeBandsStandBetweenTheOtherBandsInOrder)
{
    const std::vector<Venda> vendas = UReportTest_Vendas();
    TReport r;
    DeclareVendas(r);
    r.SetRows(VendasRows(vendas));
    const auto texto = [](const QString &prefix) {
        return [prefix](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
            p.setFont(info.Fonte(9));
            const QString row = info.Row.index >= 0 && prefix.startsWith(QStringLiteral("Obs"))
                                    ? info.Row[QStringLiteral("cliente")].toString()
                                    : QString();
            p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, prefix + row);
        };
    };
    r.AddBandaLivre(15, texto(QStringLiteral("Termo de abertura")), TReportBandaLugar::Inicio);
    r.AddBandaLivre(8, texto(QStringLiteral("Obs de ")));
    r.AddBandaLivre(15, texto(QStringLiteral("Termo de encerramento")), TReportBandaLugar::Fim);
    const QString text = PdfText(Print(r, QStringLiteral("bandas.pdf")));
    QStringList order = {QStringLiteral("Termo de abertura")};
    for (const Venda &v : vendas) {
        order << v.cliente + QStringLiteral(" ") << QStringLiteral("Obs de ") + v.cliente;
    }
    order << QStringLiteral("Total geral") << QStringLiteral("Termo de encerramento");
    qsizetype at = 0;
    for (const QString &s : order) {
        const qsizetype found = text.indexOf(s, at);
        EXPECT_GE(found, at) << s.toStdString() << " in " << text.toStdString();
        at = std::max(at, found);
    }
    // The text forms leave the drawings out: the table has the details and the total only.
    const TReportTable table = r.Table();
    ASSERT_EQ(table.Lines.size(), vendas.size() + 1);
    EXPECT_EQ(table.Lines.back().Kind, TReportLineKind::Summary);
}

TEST_F(ReportHookTest, BandsInColumnsMakeALabelSheet)
{
    std::vector<Venda> vendas;
    for (int i = 1; i <= 7; ++i) {
        vendas.push_back({QString(), QStringLiteral("Etiqueta %1").arg(i), QDate(), Currency()});
    }
    TReport r;
    r.CabecalhoPagina = false;
    r.SetRows(VendasRows(vendas));
    std::vector<std::pair<int, QRectF>> got;
    TReportBandaLivre &b = r.AddBandaLivre(30, [&got](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
        got.emplace_back(info.Coluna, rect);
        p.setFont(info.Fonte(9));
        p.drawText(rect, Qt::AlignCenter, info.Row[QStringLiteral("cliente")].toString());
    });
    b.Colunas = 3;
    b.EspacoColunasMm = 5;
    const QString text = PdfText(Print(r, QStringLiteral("etiquetas.pdf")));
    EXPECT_EQ(r.PageCount(), 1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const auto lineOf = [&lines](const QString &s) {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].contains(s)) {
                return i;
            }
        }
        return -1;
    };
    EXPECT_EQ(lineOf(QStringLiteral("Etiqueta 1")), lineOf(QStringLiteral("Etiqueta 3")));
    EXPECT_EQ(lineOf(QStringLiteral("Etiqueta 4")), lineOf(QStringLiteral("Etiqueta 6")));
    EXPECT_LT(lineOf(QStringLiteral("Etiqueta 3")), lineOf(QStringLiteral("Etiqueta 4")));
    EXPECT_LT(lineOf(QStringLiteral("Etiqueta 6")), lineOf(QStringLiteral("Etiqueta 7")));
    // 190 mm across: three columns of 60 mm with 5 mm between them, 30 mm high.
    ASSERT_GE(got.size(), 7u);
    const std::pair<int, QRectF> want[] = {{0, {0, 0, 60, 30}},  {1, {65, 0, 60, 30}},  {2, {130, 0, 60, 30}},
                                           {0, {0, 30, 60, 30}}, {1, {65, 30, 60, 30}}, {2, {130, 30, 60, 30}},
                                           {0, {0, 60, 60, 30}}};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(got[i].first, want[i].first) << i;
        EXPECT_NEAR(got[i].second.x(), want[i].second.x(), 0.1) << i;
        EXPECT_NEAR(got[i].second.y(), want[i].second.y(), 0.1) << i;
        EXPECT_NEAR(got[i].second.width(), want[i].second.width(), 0.1) << i;
        EXPECT_NEAR(got[i].second.height(), want[i].second.height(), 0.1) << i;
    }
}

TEST_F(ReportHookTest, LabelledValuesCloseGroupsAndTheReport)
{
    const std::vector<Venda> vendas = UReportTest_Vendas();
    TReport r;
    DeclareVendas(r);
    r.SetRows(VendasRows(vendas));
    TReportGroup &g = r.AddGroup(QStringLiteral("loja"), QStringLiteral("Total da loja"));
    const auto contar = [](const TReportRows &, int first, int last) { return QVariant(last - first + 1); };
    g.Resumo.push_back({QStringLiteral("Vendas da loja:"), contar, TReportFormat::Integer, 0});
    r.AddResumo(QStringLiteral("Quantidade de vendas:"), contar, TReportFormat::Integer);
    r.AddResumo(QStringLiteral("Total em dinheiro:"), [](const TReportRows &rows, int first, int last) {
        return QVariant::fromValue(ReportSomar(rows, QStringLiteral("valor"), first, last));
    });
    const QString text = PdfText(Print(r, QStringLiteral("resumo.pdf")));
    const QStringList order = {QStringLiteral("Carla"),
                               QStringLiteral("Total da loja"),
                               QStringLiteral("Vendas da loja: 3"),
                               QStringLiteral("Eva"),
                               QStringLiteral("Total da loja"),
                               QStringLiteral("Vendas da loja: 2"),
                               QStringLiteral("Total geral"),
                               QStringLiteral("Quantidade de vendas: 5"),
                               QStringLiteral("Total em dinheiro: 39,75")};
    const QString flat = text.simplified();
    qsizetype at = 0;
    for (const QString &s : order) {
        const qsizetype found = flat.indexOf(s, at);
        EXPECT_GE(found, at) << s.toStdString() << " in " << flat.toStdString();
        at = std::max(at, found);
    }
    // In the table (and so in every text form) a labelled value is a summary line.
    const TReportTable table = r.Table();
    ASSERT_FALSE(table.Lines.empty());
    EXPECT_EQ(table.Lines.back().Kind, TReportLineKind::Summary);
    EXPECT_EQ(table.Lines.back().Caption, QStringLiteral("Total em dinheiro: 39,75"));
    EXPECT_TRUE(QString::fromUtf8(ReportToCSV(table)).contains(QStringLiteral("Vendas da loja: 2")));
}

TEST_F(ReportHookTest, ShadingMarksEveryOtherLineFromEachGroupHeader)
{
    struct Case
    {
        bool zebrado;
        bool grupos;
        bool primeira;
        int shaded; // lines filled with the shade
    };
    // Five lines: the 2nd and the 4th; with the groups (3 and 2 lines) the 2nd of each group.
    // Shaded from the first line: the 1st, 3rd and 5th; with the groups the 1st and 3rd, then the 1st.
    const Case cases[] = {{false, false, false, 0},
                          {true, false, false, 2},
                          {true, true, false, 2},
                          {true, false, true, 3},
                          {true, true, true, 3}};
    const std::vector<Venda> vendas = UReportTest_Vendas();
    int i = 0;
    for (const Case &c : cases) {
        TReport r;
        DeclareVendas(r);
        r.SetRows(VendasRows(vendas));
        r.Zebrado = c.zebrado;
        r.ZebradoPrimeira = c.primeira;
        r.CorZebrado = QColor(0xC0, 0xFF, 0xEE);
        if (c.grupos) {
            r.AddGroup(QStringLiteral("loja"));
        }
        const QString svg = m_dir.filePath(QStringLiteral("z%1.svg").arg(i++));
        ASSERT_EQ(r.ExportSVG(svg), QStringList{svg});
        QFile f(svg);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString body = QString::fromUtf8(f.readAll());
        EXPECT_EQ(body.count(QStringLiteral("fill=\"#c0ffee\"")), c.shaded) << c.zebrado << c.grupos << c.primeira;
        // The shade is under the text, which still reads.
        EXPECT_TRUE(PdfText(Print(r, QStringLiteral("z%1.pdf").arg(i))).contains(QStringLiteral("Davi")));
    }
}

TEST_F(ReportHookTest, PageBandsRepeatOnEveryPageAndMeasuredBandsGrow)
{
    const std::vector<Venda> vendas = UReportTest_Vendas();
    TReport r;
    r.CabecalhoPagina = false;
    r.Papel = TReportPapel::A5;
    r.Paisagem = true;
    r.SetRows(VendasRows(vendas));
    std::vector<QRectF> cabecalhos;
    std::vector<QRectF> linhas;
    r.AddBandaLivre(
        40,
        [&cabecalhos](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
            cabecalhos.push_back(rect);
            p.drawText(rect, Qt::AlignLeft, QStringLiteral("CAIXA DO CLIENTE %1").arg(info.Pagina + 1));
        },
        TReportBandaLugar::Cabecalho);
    // Each row as tall as its number of lines: 10 mm a line, measured as the report is laid out.
    TReportBandaLivre &linha =
        r.AddBandaLivre(5, [&linhas](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
            linhas.push_back(rect);
            p.drawText(rect, Qt::AlignLeft, info.Row[QStringLiteral("cliente")].toString());
        });
    linha.Altura = [](const TReportDesenhoInfo &info) {
        EXPECT_NE(info.Dispositivo, nullptr);
        return 10.0 * (info.Row.index + 1);
    };
    const QString pdf = Print(r, QStringLiteral("cabecalhos.pdf"));
    // 128 mm of page: 40 of header, then rows of 10, 20, 30, 40 and 50 mm.
    ASSERT_EQ(r.PageCount(), 3);
    const QStringList pages = PdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("CAIXA DO CLIENTE %1").arg(i + 1))) << pages[i].toStdString();
    }
    ASSERT_EQ(cabecalhos.size(), 3u);
    EXPECT_NEAR(cabecalhos[0].top(), 0, 0.1);
    ASSERT_EQ(linhas.size(), 5u);
    const double alturas[] = {10, 20, 30, 40, 50};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(linhas[i].height(), alturas[i], 0.1);
    }
    // The first row under the header; the fourth starts the next page under its header again.
    EXPECT_NEAR(linhas[0].top(), 40, 0.1);
    EXPECT_NEAR(linhas[3].top(), 40, 0.1);
    EXPECT_NEAR(linhas[4].top(), 40, 0.1);
}

TEST_F(ReportHookTest, ABlockDrawnALineAtATimeRunsOnOverThePagesItNeeds)
{
    // Three rows; the second's block is far longer than a page, and a letter that must start a
    // page starts only its first line there.
    const std::vector<Venda> vendas = UReportTest_Vendas();
    ASSERT_GE(vendas.size(), 3u);
    TReport r;
    DeclareVendas(r);
    r.SetRows(VendasRows(vendas));
    const auto linhas = [](int row) { return row == 1 ? 180 : 3; };
    TReportBandaLivre &b = r.AddBandaLivre(4, {});
    b.NovaPagina = true;
    b.Linhas = [linhas](const TReportDesenhoInfo &info) { return linhas(info.Row.index); };
    b.DesenharLinha = [](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
        p.setFont(info.Fonte(8));
        p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Bloco %1 linha %2").arg(info.Row.index).arg(info.Linha, 3, 10, QLatin1Char('0')));
    };
    const QString text = PdfText(Print(r, QStringLiteral("bloco.pdf")));
    ASSERT_GE(r.PageCount(), 3);
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), r.PageCount());
    for (int p = 0; p < r.PageCount(); ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(r.PageCount()))) << p;
    }
    qsizetype at = 0;
    for (int row = 0; row < int(vendas.size()); ++row) {
        for (int l = 0; l < linhas(row); ++l) {
            const QString s = QStringLiteral("Bloco %1 linha %2").arg(row).arg(l, 3, 10, QLatin1Char('0'));
            EXPECT_EQ(1, text.count(s)) << s.toStdString();
            const qsizetype found = text.indexOf(s);
            EXPECT_GE(found, at) << s.toStdString();
            at = std::max(at, found);
        }
    }
    const auto pagina = [&pages](const QString &s) {
        for (int p = 0; p < pages.size(); ++p) {
            if (pages[p].contains(s)) {
                return p;
            }
        }
        return -1;
    };
    EXPECT_EQ(pagina(QStringLiteral("Bloco 1 linha 000")), pagina(QStringLiteral("Bloco 1 linha 001")));
    EXPECT_GT(pagina(QStringLiteral("Bloco 1 linha 000")), pagina(QStringLiteral("Bloco 0 linha 002")));
    EXPECT_GT(pagina(QStringLiteral("Bloco 2 linha 000")), pagina(QStringLiteral("Bloco 1 linha 179")));
}

// The words a text of `n` words is made of, each one unique and in order ("w0001a" ...).
QStringList UReportTest_Palavras(int n, const char *prefixo)
{
    QStringList l;
    for (int i = 0; i < n; ++i) {
        l << QStringLiteral("%1%2").arg(QLatin1String(prefixo)).arg(i, 4, 10, QLatin1Char('0'));
    }
    return l;
}

// Every word once, in order, in the text pdftotext read back.
void UReportTest_EmOrdem(const QString &texto, const QStringList &palavras)
{
    const QStringList lidas = texto.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    qsizetype at = 0;
    int faltam = 0;
    for (const QString &w : palavras) {
        const qsizetype i = lidas.indexOf(w, at);
        if (i < 0) {
            ++faltam;
            continue;
        }
        at = i + 1;
    }
    EXPECT_EQ(0, faltam) << "of " << palavras.size();
    for (const QString &w : palavras) {
        EXPECT_EQ(1, lidas.count(w)) << w.toStdString();
        if (lidas.count(w) != 1) {
            break;
        }
    }
}

TEST_F(ReportHookTest, AWrappedCellTallerThanAPageRunsOnOverTheNextPages)
{
    // A process item's description of 3000 words between two short rows.
    const QStringList palavras = UReportTest_Palavras(3000, "w");
    const QStringList textos = {QStringLiteral("antes"), palavras.join(QLatin1Char(' ')), QStringLiteral("depois")};
    TReport r;
    r.Titulo = QStringLiteral("Processos");
    r.Momento = QDateTime(QDate(2026, 12, 25), QTime(9, 0));
    r.SetRows(std::make_unique<TFuncRows>([] { return 3; },
                                          [textos](int row, const QString &field) -> QVariant {
                                              if (field == QLatin1String("item")) {
                                                  return row + 1;
                                              }
                                              return textos.at(row);
                                          }));
    r.AddColumn(QStringLiteral("Item"), 15, QStringLiteral("item"), TReportFormat::Integer);
    r.AddColumn(QStringLiteral("Descrição"), 105, QStringLiteral("descricao")).WordWrap = true;
    const QString text = PdfText(Print(r, QStringLiteral("celula.pdf")));
    ASSERT_GT(r.PageCount(), 2);
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(r.PageCount(), pages.size());
    for (int p = 0; p < r.PageCount(); ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(r.PageCount()))) << p;
    }
    UReportTest_EmOrdem(text, QStringList{QStringLiteral("antes")} + palavras + QStringList{QStringLiteral("depois")});
    EXPECT_TRUE(pages[0].contains(QStringLiteral("w0000")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("w2999")));
}

TEST_F(ReportHookTest, AMeasuredFreeBandTallerThanAPageRunsOnOverTheNextPages)
{
    // A block of 400 lines of 4 mm, measured as the report is laid out, after a short one.
    const QStringList palavras = UReportTest_Palavras(400, "L");
    TReport r;
    r.Titulo = QStringLiteral("Observações");
    r.Momento = QDateTime(QDate(2026, 12, 25), QTime(9, 0));
    r.SetRows(std::make_unique<TFuncRows>([] { return 2; }, [](int, const QString &) { return QVariant(); }));
    TReportBandaLivre &b =
        r.AddBandaLivre(0, [palavras](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
            const int n = info.Row.index == 0 ? 3 : int(palavras.size());
            p.setFont(info.Fonte(8));
            for (int i = 0; i < n; ++i) {
                if (!info.NaFaixa(i * 4.0, 4.0)) {
                    continue;
                }
                const QString texto = info.Row.index == 0 ? QStringLiteral("curta%1").arg(i) : palavras.at(i);
                p.drawText(QRectF(rect.left(), rect.top() + i * 4.0, rect.width(), 4.0),
                           Qt::AlignLeft | Qt::AlignVCenter, texto);
            }
        });
    b.Altura = [](const TReportDesenhoInfo &info) { return info.Row.index == 0 ? 12.0 : 1600.0; };
    b.PassoMm = 4;
    const QString text = PdfText(Print(r, QStringLiteral("faixa.pdf")));
    ASSERT_GE(r.PageCount(), 6);
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(r.PageCount(), pages.size());
    for (int p = 0; p < r.PageCount(); ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(r.PageCount()))) << p;
    }
    UReportTest_EmOrdem(
        text, QStringList{QStringLiteral("curta0"), QStringLiteral("curta1"), QStringLiteral("curta2")} + palavras);
    // The long block starts under the short one, on the first page.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("L0000")));
}

} // namespace Teste_UReport
