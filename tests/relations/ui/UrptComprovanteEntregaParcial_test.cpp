// The partial-delivery receipt under offscreen against the private server: the receipts of a
// route's awaiting deliveries rendered to PDF (texts and payment totals through pdftotext, the
// bar code read back from the rendered page), the totals not doubled by a second preview, the
// summary on a page of its own, both summaries refused, and the boxes kept in the settings file.
#include "EntregaTeste.h"
#include "TelaBaseTeste.h"
#include "core/UConfig.h"
#include "core/ui/UReportPreview.h"
#include "database/UDM1.h"
#include "relations/ui/UrptComprovanteEntregaParcial.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <ZXing/ReadBarcode.h>

namespace Teste_UrptComprovanteEntregaParcial {

namespace {

class ComprovanteTest : public TelaBaseTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_comprovante"); }
    void prepare() override { CriarModeloEntregas(Schema()); }
    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        SetConfigFileName(pasta.filePath(QStringLiteral("teste.cfg")));
        TConfigIni::DeleteInstance();
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, Schema());
        dm->ZConnection->Connect();
        for (const char *sql : {
                 "SET FOREIGN_KEY_CHECKS = 0", "DELETE FROM entrega_itens", "DELETE FROM entrega",
                 "DELETE FROM itens_vendas", "DELETE FROM vendas", "DELETE FROM pessoas", "DELETE FROM rotas",
                 "DELETE FROM tipo_pg", "DELETE FROM plano_vendas",
                 "INSERT INTO rotas (idRota, nome) VALUES (1, 'NORTE'), (2, 'SUL')",
                 "INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente, idRota, ordem, cpfCnpj) VALUES "
                 "(11, 'ANA', 'S', 1, 2, '111'), (12, 'BETO', 'S', 1, 1, '222'), (13, 'CARLA', 'S', 2, 1, '333')",
                 "INSERT INTO tipo_pg (idTipoPg, codTipoPg, descricao) VALUES (1, '1', 'DINHEIRO'), (2, '3', 'CARTAO'), "
                 "(3, '5', 'CHEQUE')",
                 "INSERT INTO plano_vendas (idPlanoVenda, nome, codTipoPgEnt, codTipoPgPar) VALUES (1, 'PLANO', '1', '3')",
                 "INSERT INTO vendas (idVenda, idCliente, status, idPlanoVenda, vTotal, entrada, vEntrada, qtdeParcelas, "
                 "vParcela) VALUES (500, 11, 'R', 1, 350, 'S', 50, 3, 100), (501, 12, 'R', 1, 350, 'S', 50, 3, 100), "
                 "(502, 13, 'R', 1, 1000, 'S', 1000, 0, 0)",
                 "INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, un, qtde, valUn, vSubTotal, vTotal) VALUES "
                 "(500, 1, 1, 'RACAO', 'KG', 5, 10, 50, 50), (500, 2, 2, 'AREIA', 'UN', 3, 4, 12, 12), "
                 "(501, 1, 1, 'RACAO', 'KG', 2, 10, 20, 20), (502, 1, 3, 'COLEIRA', 'UN', 1, 20, 20, 20)",
                 "INSERT INTO entrega (idEntrega, idVenda, situacao) VALUES (42, 500, 'A'), (43, 501, 'A'), "
                 "(44, 501, 'S'), (45, 502, 'A')",
                 "INSERT INTO entrega_itens (idEntrega, idItem, idProduto, nome, un, qtde, qtdeDevolvida) VALUES "
                 "(42, 1, 1, 'RACAO', 'KG', 5, 1), (42, 2, 2, 'AREIA', 'UN', 3, 0), (43, 1, 1, 'RACAO', 'KG', 2, 0), "
                 "(44, 1, 1, 'RACAO', 'KG', 9, 0), (45, 1, 3, 'COLEIRA', 'UN', 1, 0)"}) {
            QSqlQuery q(dm->ZConnection->Db());
            EXPECT_TRUE(q.exec(QString::fromUtf8(sql))) << sql << q.lastError().text().toStdString();
        }
        dm->ZConnection->Commit();
        SetReportPreviewHook([this](TReport &r, QWidget *, bool) {
            pdfs << pasta.filePath(QStringLiteral("comprovante%1.pdf").arg(pdfs.size()));
            r.ExportPDF(pdfs.last());
        });
    }
    void TearDown() override
    {
        SetReportPreviewHook(nullptr);
        TelaBaseTeste::TearDown();
        dm.reset();
        TConfigIni::DeleteInstance();
    }
    static QString Texto(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QTemporaryDir pasta;
    QStringList pdfs;
    std::unique_ptr<TDM1> dm;
};

TEST_F(ComprovanteTest, ReceiptsOfTheRouteWithBarCodeAndPaymentTotals)
{
    auto *t = Abrir<TrptComprovanteEntregaParcial>();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Comprovante de entrega parcial"));
    EXPECT_EQ(t->cbRota->count(), 2);
    // The settings' defaults.
    EXPECT_TRUE(t->cbGerarComprovante->isChecked());
    EXPECT_FALSE(t->cbResumoCliente->isChecked());
    EXPECT_TRUE(t->cbResumoProduto->isChecked());
    t->cbRota->setCurrentIndex(0);
    Clica(t, "BtnPrint");
    Clica(t, "BtnPrint"); // a second preview
    ASSERT_EQ(pdfs.size(), 2) << presenter->lastText().toStdString();
    for (const QString &pdf : pdfs) {
        const QString s = Texto(pdf);
        SCOPED_TRACE(s.toStdString());
        EXPECT_EQ(s.count(QStringLiteral("Comprovante de Entrega")), 2);
        // In the route's order: BETO (place 1) before ANA (place 2); CARLA is on another route,
        // and the delivery already left is not printed.
        const qsizetype beto = s.indexOf(QStringLiteral("12-BETO"));
        const qsizetype ana = s.indexOf(QStringLiteral("11-ANA"));
        EXPECT_GE(beto, 0);
        EXPECT_GT(ana, beto);
        EXPECT_FALSE(s.contains(QStringLiteral("CARLA")));
        EXPECT_TRUE(s.contains(QStringLiteral("0000042")));
        EXPECT_TRUE(s.contains(QStringLiteral("0001 00001-RACAO")));
        EXPECT_TRUE(s.simplified().contains(QStringLiteral("5,00 10,000 ________")));
        EXPECT_TRUE(s.contains(QStringLiteral("Entrada: 50,00 em DINHEIRO")));
        EXPECT_TRUE(s.contains(QStringLiteral("Parcelas: 03 X 100,00 em CARTAO")));
        EXPECT_TRUE(s.contains(QStringLiteral("TOTAL: 350,00")));
        // The summary per product on a page of its own: carried less returned.
        const QStringList paginas = s.split(QLatin1Char('\f'));
        ASSERT_GE(paginas.size(), 2);
        const QString resumo = paginas[paginas.size() - 2].trimmed().isEmpty() ? paginas[paginas.size() - 3]
                                                                                : paginas[paginas.size() - 2];
        EXPECT_TRUE(resumo.contains(QStringLiteral("Resumo")));
        EXPECT_FALSE(resumo.contains(QStringLiteral("Comprovante de Entrega")));
                EXPECT_TRUE(resumo.simplified().contains(QStringLiteral("1-RACAO KG 6,000")));
        EXPECT_TRUE(resumo.simplified().contains(QStringLiteral("2-AREIA UN 3,000")));
        // Two deliveries of 50,00 in cash and 3 x 100,00 by card, not doubled by the second run.
        EXPECT_TRUE(resumo.contains(QStringLiteral("1 - DINHEIRO")));
        EXPECT_TRUE(resumo.contains(QStringLiteral("R$ 100,00")));
        EXPECT_TRUE(resumo.contains(QStringLiteral("3 - CARTAO")));
        EXPECT_TRUE(resumo.contains(QStringLiteral("R$ 600,00")));
        EXPECT_TRUE(resumo.contains(QStringLiteral("R$ 700,00")));
        EXPECT_FALSE(resumo.contains(QStringLiteral("CHEQUE")));
    }
    ASSERT_EQ(t->TotaisPagamento().size(), 3u);
    EXPECT_EQ(t->TotaisPagamento()[0].Valor, Currency::fromSql(QStringLiteral("100")));
    EXPECT_EQ(t->TotaisPagamento()[1].Valor, Currency::fromSql(QStringLiteral("600")));

    // The first receipt's bar code read back from the rendered page.
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-gray"),
                                              QStringLiteral("-png"), QStringLiteral("-singlefile"), pdfs[0],
                                              pasta.filePath(QStringLiteral("pagina"))});
    ASSERT_TRUE(raster.waitForFinished(60000));
    const QImage pagina = QImage(pasta.filePath(QStringLiteral("pagina.png"))).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(pagina.isNull());
    const double px = pagina.width() / 210.0;
    // The second receipt of the page (ANA's, delivery 42): under the title, the first receipt's
    // bands, then its own bar code.
    QStringList lidos;
    for (const double topo : {20.0, 22.0 + 34 + 24 + 14 + 26 - 4}) {
        const QImage faixa = pagina.copy(QRectF(8 * px, topo * px, 70 * px, 30 * px).toRect());
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::Code128);
        hints.setTryHarder(true);
        const ZXing::Result r = ZXing::ReadBarcode(
            ZXing::ImageView(faixa.constBits(), faixa.width(), faixa.height(), ZXing::ImageFormat::Lum, int(faixa.bytesPerLine())),
            hints);
        lidos << (r.isValid() ? QString::fromStdWString(r.text()) : QStringLiteral("<none>"));
    }
    EXPECT_EQ(lidos, (QStringList{QStringLiteral("0000043"), QStringLiteral("0000042")}));
}

TEST_F(ComprovanteTest, SummaryChoicesAndTheSettingsFile)
{
    auto *t = Abrir<TrptComprovanteEntregaParcial>();
    ASSERT_NE(nullptr, t);
    t->cbRota->setCurrentIndex(0);
    t->cbResumoCliente->setChecked(true);
    Clica(t, "BtnPrint");
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Selecione apenas um resumo."));
    EXPECT_TRUE(pdfs.isEmpty());
    EXPECT_FALSE(TConfigIni::GetInstance()->GerarResumoCliente());

    // Only the summary per customer: no receipt, the summary on the first page.
    t->cbResumoProduto->setChecked(false);
    t->cbGerarComprovante->setChecked(false);
    Clica(t, "BtnPrint");
    ASSERT_EQ(pdfs.size(), 1) << presenter->lastText().toStdString();
    const QString s = Texto(pdfs[0]);
    EXPECT_FALSE(s.contains(QStringLiteral("Comprovante de Entrega"))) << s.toStdString();
    EXPECT_TRUE(s.split(QLatin1Char('\f')).first().contains(QStringLiteral("Resumo"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("Cliente"))) << s.toStdString();
    // The quantity carried, returned or not.
    EXPECT_TRUE(s.contains(QStringLiteral("11-ANA"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("1-RACAO"))) << s.toStdString();
    EXPECT_TRUE(s.simplified().contains(QStringLiteral("1-RACAO KG 5,00"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QString(88, QLatin1Char('-'))));

    // The boxes as printed, read again from the file.
    TConfigIni::DeleteInstance();
    EXPECT_FALSE(TConfigIni::GetInstance()->GerarComprovante());
    EXPECT_TRUE(TConfigIni::GetInstance()->GerarResumoCliente());
    EXPECT_FALSE(TConfigIni::GetInstance()->GerarResumoProduto());

    // No route without awaiting deliveries.
    TestDb::Exec(QStringLiteral("UPDATE `%1`.entrega SET situacao = 'S'").arg(Schema()));
    Clica(t, "BtnPrint");
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
    EXPECT_EQ(pdfs.size(), 1);
}

TEST_F(ComprovanteTest, ADeliveryOfHundredsOfItemsPrintsEveryItem)
{
    // 150 items on delivery 42: far more than a page holds.
    QStringList itens;
    QStringList entregues;
    for (int i = 3; i <= 152; ++i) {
        itens << QStringLiteral("(500, %1, 1, 'ITEM %1', 'UN', 1, 1, 1, 1)").arg(i);
        entregues << QStringLiteral("(42, %1, 1, 'ITEM %1', 'UN', 1, 0)").arg(i);
    }
    for (const QString &sql :
         {QStringLiteral("INSERT INTO itens_vendas (idVenda, idItem, idProduto, nome, un, qtde, valUn, vSubTotal, "
                         "vTotal) VALUES ") +
              itens.join(QStringLiteral(", ")),
          QStringLiteral("INSERT INTO entrega_itens (idEntrega, idItem, idProduto, nome, un, qtde, qtdeDevolvida) "
                         "VALUES ") +
              entregues.join(QStringLiteral(", "))}) {
        QSqlQuery q(dm->ZConnection->Db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    dm->ZConnection->Commit();
    auto *t = Abrir<TrptComprovanteEntregaParcial>();
    ASSERT_NE(nullptr, t);
    t->cbRota->setCurrentIndex(0);
    Clica(t, "BtnPrint");
    ASSERT_EQ(pdfs.size(), 1) << presenter->lastText().toStdString();
    const QString s = Texto(pdfs.last());
    for (int i = 3; i <= 152; ++i) {
        // (the summary per product names product 1 by one of its items)
        EXPECT_EQ(1, s.count(QStringLiteral("%1 00001-ITEM %2 ").arg(i, 4, 10, QLatin1Char('0')).arg(i))) << i;
    }
    // Both receipts whole: ANA's total after her last item, BETO's receipt too.
    EXPECT_TRUE(s.contains(QStringLiteral("12-BETO")));
    EXPECT_LT(s.indexOf(QStringLiteral("0152 00001-ITEM 152 ")), s.lastIndexOf(QStringLiteral("TOTAL: 350,00")));
    EXPECT_GE(s.split(QLatin1Char('\f'), Qt::SkipEmptyParts).size(), 4);
}

} // namespace

} // namespace Teste_UrptComprovanteEntregaParcial
