// The printed RPS rendered to PDF through the report layer's preview hook and read back with
// pdftotext and pdfinfo: one Letter page per item that is not cancelled, nothing for a cancelled
// document, the heading's municipality from the settings table, the taker and provider blocks,
// the discounts as the sum of both, and the items restricted by number.
#include "ServicosTeste.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "fiscal/ui/uRptNfse.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace Teste_uRptNfse {

namespace {

QString U(const char *t)
{
    return QString::fromUtf8(t);
}

QString Executar(const QString &programa, const QStringList &args)
{
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class RptNfseTest : public ServicosTeste::Fixture
{
protected:
    QString sufixo() const override { return QStringLiteral("rptnfse"); }
    void SetUp() override
    {
        Fixture::SetUp();
        ASSERT_TRUE(pasta.isValid());
        pdf = pasta.filePath(QStringLiteral("rps.pdf"));
        QFile::remove(pdf);
        anterior = SetReportPreviewHook([this](TReport &r, QWidget *, bool) { r.ExportPDF(pdf); });
        TestDb::ExecOn(outra, QStringLiteral("INSERT INTO configuracoes (grupo, chave, valor) VALUES ('NFSE', "
                                             "'MUNICIPIO', 'SAO PAULO')"));
    }
    void TearDown() override
    {
        SetReportPreviewHook(anterior);
        Fixture::TearDown();
    }
    int Paginas()
    {
        for (const QString &l : Executar(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n'))) {
            if (l.startsWith(QLatin1String("Pages:"))) {
                return l.mid(6).trimmed().toInt();
            }
        }
        return -1;
    }
    QString TamanhoPagina()
    {
        for (const QString &l : Executar(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n'))) {
            if (l.startsWith(QLatin1String("Page size:"))) {
                return l.mid(10).trimmed().section(QLatin1Char(' '), 0, 2);
            }
        }
        return QString();
    }
    QString Texto()
    {
        return Executar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    }

    QTemporaryDir pasta;
    QString pdf;
    TReportPreviewHook anterior;
};

TEST_F(RptNfseTest, OnePagePerItemNotCancelled)
{
    Documento(1, QStringLiteral("S"), QStringLiteral("2026-03-05"), 3);
    TestDb::ExecOn(outra, QStringLiteral("UPDATE servicos_itens SET numRps = 40 + idItem, codVerRps = CONCAT('CV', "
                                         "idItem) WHERE idServico = 1"));
    TestDb::ExecOn(outra,
                   QStringLiteral("UPDATE servicos_itens SET cancelado = 'S' WHERE idServico = 1 AND idItem = 2"));
    TrptNfse rpt(dm->ZConnection);
    rpt.fID = QStringLiteral("1");
    EXPECT_TRUE(rpt.Execute());
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(2, Paginas());
    EXPECT_EQ(QStringLiteral("612 x 792"), TamanhoPagina()); // Letter
    const QString t = Texto();
    const QStringList paginas = t.split(QLatin1Char('\f'));
    ASSERT_GE(paginas.size(), 2);
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("41"))) << t.toStdString();
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("CV1")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("CV3")));
    EXPECT_FALSE(t.contains(QStringLiteral("CV2")));
    for (const char *s :
         {"PREFEITURA MUNICIPAL DE SAO PAULO", "SECRETARIA DA GESTÃO", "Recipo Provisório de Serviço - RPS",
          "DADOS DO PRESTADOR", "PET SHOP MODELO LTDA", "DADOS DO TOMADOR", "ACME PET LTDA", "11.222.333/0001-81",
          "SAO PAULO", "BANHO E TOSA", "RUA DO SERVICO, 50, CENTRO", "05/03/2026", "CÁLCULOS DA NOTA",
          "TRIBUTOS FEDERAIS", "AVISOS"}) {
        EXPECT_TRUE(paginas[0].contains(U(s))) << s;
    }
    // Discounts: 0.25 conditional + 0.50 unconditional.
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("0,75")));
}

TEST_F(RptNfseTest, RestrictedToTheItemsGiven)
{
    Documento(1, QStringLiteral("S"), QStringLiteral("2026-03-05"), 3);
    TestDb::ExecOn(outra,
                   QStringLiteral("UPDATE servicos_itens SET codVerRps = CONCAT('CV', idItem) WHERE idServico = 1"));
    TrptNfse rpt(dm->ZConnection);
    rpt.fID = QStringLiteral("1");
    rpt.fItens << 1 << 3;
    EXPECT_TRUE(rpt.Execute());
    EXPECT_EQ(2, Paginas());
    EXPECT_FALSE(Texto().contains(QStringLiteral("CV2")));
}

TEST_F(RptNfseTest, ACancelledDocumentPrintsNothing)
{
    Documento(1, QStringLiteral("S"), QStringLiteral("2026-03-05"), 2, "A", "S");
    TrptNfse rpt(dm->ZConnection);
    rpt.fID = QStringLiteral("1");
    EXPECT_FALSE(rpt.Execute());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(U("Não existe dados para exibir."), presenter->lastText());
    EXPECT_EQ(QStringLiteral("Aviso"), presenter->shown.last().caption);
}

} // namespace

} // namespace Teste_uRptNfse
