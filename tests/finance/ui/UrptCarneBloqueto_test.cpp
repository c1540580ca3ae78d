// The instalment booklet under offscreen against the private server: account 123 with its code
// in both parts and in the Code 128 bars read back by zxing-cpp from the rendered page; the
// sale's selection (payables, cancelled instalments and other origins left out, paid ones with
// their value and date) in instalment order; selected accounts interleaved by count and number;
// the fields left empty rather than zero; no rows; and ids that are not whole numbers refused
// before any statement runs.
#include "FinanceiroTeste.h"
#include "core/Exception.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "finance/UCarneBloqueto.h"
#include "finance/ui/UrptCarneBloqueto.h"

#include <QDir>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <ZXing/ReadBarcode.h>

namespace Teste_UrptCarneBloqueto {

using namespace FinanceiroTeste;

namespace {

class CarneBloquetoTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        anterior = SetReportPreviewHook([this](TReport &report, QWidget *, bool) {
            pdf = dir.filePath(QStringLiteral("carne%1.pdf").arg(++previas));
            QPdfWriter writer(pdf);
            writer.setResolution(300);
            report.SetupDevice(writer);
            report.Prepare(writer);
            report.Render(writer);
        });
        Exec(QStringLiteral("DELETE FROM movimentacao WHERE idMovimentacao IN (7101, 7102)"));
        Exec(QStringLiteral("INSERT INTO movimentacao (idMovimentacao, dtMovimentacao, dtEmissao, idVenda) VALUES "
                            "(7101, CURDATE(), CURDATE(), 555), (7102, CURDATE(), CURDATE(), 556)"));
        Con()->Commit();
    }
    void TearDown() override
    {
        SetReportPreviewHook(anterior);
        Fixture::TearDown();
    }
    // A committed account with a fixed id.
    static void Conta(qint64 id, const char *tipo, const char *status, const char *origem, qint64 idOrigem, int parcela,
                      int qtde, const char *valor, const char *vencimento, const char *extra = "valDesconto = 0")
    {
        Exec(QStringLiteral("INSERT INTO contas (idConta, tpOrigem, idOrigem, tipo, status, idPessoa, parcela, "
                            "qtdeParcelas, historico, codContasCaixa, dtLancamento, dtVencimento, valor, codTipoPg, "
                            "idCaixa) VALUES (%1, '%2', %3, '%4', '%5', 20, %6, %7, 'Venda', '1.01', NOW(), '%8', "
                            "%9, '01', 1)")
                 .arg(id)
                 .arg(QLatin1String(origem))
                 .arg(idOrigem)
                 .arg(QLatin1String(tipo))
                 .arg(QLatin1String(status))
                 .arg(parcela)
                 .arg(qtde)
                 .arg(QLatin1String(vencimento))
                 .arg(QLatin1String(valor)));
        Exec(QStringLiteral("UPDATE contas SET %1 WHERE idConta = %2").arg(QLatin1String(extra)).arg(id));
        Con()->Commit();
    }
    bool Imprimir(TTipoOrigem origem, const QString &ids)
    {
        TrptCarneBloqueto r(nullptr, Con());
        r.TipoOrigem = origem;
        r.IdOrigem = ids;
        const int antes = previas;
        QTest::mouseClick(r.btnImprimir, Qt::LeftButton);
        return previas > antes;
    }
    QString Texto()
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static QList<qint64> Ordem(const QList<TParcelaCarne> &l)
    {
        QList<qint64> ids;
        for (const TParcelaCarne &p : l) {
            ids << p.IdConta;
        }
        return ids;
    }

    QTemporaryDir dir;
    TReportPreviewHook anterior;
    QString pdf;
    int previas = 0;
};

TEST_F(CarneBloquetoTest, AccountCodeInBothPartsAndInTheBars)
{
    Conta(123, "C", "A", "-", 0, 1, 1, "123.45", "2026-08-10");
    ASSERT_TRUE(Imprimir(toSem, QStringLiteral("123")));
    const QString t = Texto();
    EXPECT_EQ(t.count(QStringLiteral("00000123")), 2) << t.toStdString();
    EXPECT_EQ(t.count(QStringLiteral("001/001")), 2);
    EXPECT_EQ(t.count(QStringLiteral("10/08/2026")), 2);
    EXPECT_EQ(t.count(QStringLiteral("123,45")), 2);
    EXPECT_EQ(t.count(QStringLiteral("20-JOÃO DA SILVA")), 2);
    EXPECT_EQ(t.count(QStringLiteral("PET SHOP AMIGO LTDA")), 1);
    for (const char *rotulo : {"Código", "Venda", "Parcela", "Vencimento", "Sacado", "Valor", "(-) Descontos",
                               "(+) Acrécimos", "(=) V. Recebido", "Data Pgto."}) {
        EXPECT_EQ(t.count(QString::fromUtf8(rotulo)), 2) << rotulo;
    }
    EXPECT_EQ(t.count(QStringLiteral("Cedente")), 1);
    EXPECT_EQ(t.count(QStringLiteral("Observações")), 1);
    // No discount, surcharge or payment: those fields stay empty, not zero.
    EXPECT_FALSE(t.contains(QRegularExpression(QStringLiteral("(^|\\s)0,00(\\s|$)")))) << t.toStdString();

    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                              QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("pagina"))});
    ASSERT_TRUE(raster.waitForFinished(60000));
    ASSERT_EQ(raster.exitCode(), 0);
    const QStringList paginas = QDir(dir.path()).entryList({QStringLiteral("pagina*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(paginas.size(), 1);
    const QImage img = QImage(dir.filePath(paginas.first())).convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    hints.setTryHarder(true);
    const ZXing::Result r = ZXing::ReadBarcode(
        ZXing::ImageView(img.constBits(), img.width(), img.height(), ZXing::ImageFormat::Lum, int(img.bytesPerLine())),
        hints);
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(QString::fromStdWString(r.text()), QStringLiteral("00000123"));
}

TEST_F(CarneBloquetoTest, TheSalesInstalments)
{
    // Sale 555 (movement 7101): three instalments, the second paid; a cancelled one; a payable.
    Conta(201, "C", "A", "MOV", 7101, 3, 3, "50.00", "2026-10-10");
    Conta(202, "C", "P", "MOV", 7101, 2, 3, "50.00", "2026-09-10",
          "valBaixa = 51.75, dtBaixa = '2026-09-12 10:00:00', valMulta = 1.00, valJuros = 0.75");
    Conta(203, "C", "A", "MOV", 7101, 1, 3, "50.00", "2026-08-10", "valDesconto = 2.50");
    Conta(204, "C", "C", "MOV", 7101, 1, 1, "99.00", "2026-08-10");
    Conta(205, "D", "A", "MOV", 7101, 1, 1, "98.00", "2026-08-10");
    // Another sale, and an account of another origin whose id is the movement's.
    Conta(206, "C", "A", "MOV", 7102, 1, 1, "97.00", "2026-08-10");
    Conta(207, "C", "A", "VEN", 7101, 1, 1, "96.00", "2026-08-10");

    const QList<TParcelaCarne> l = TCarneBloqueto::Ler(*Con(), toVenda, QStringLiteral("555"));
    EXPECT_EQ(Ordem(l), (QList<qint64>{203, 202, 201}));
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(TCarneBloqueto::ValorSeMaiorQueZero(l.at(0).ValDesconto), QStringLiteral("2,50"));
    EXPECT_EQ(TCarneBloqueto::ValorSeMaiorQueZero(l.at(0).Acrescimo), QString());
    EXPECT_EQ(TCarneBloqueto::ValorSeMaiorQueZero(l.at(1).Acrescimo), QStringLiteral("1,75"));
    EXPECT_EQ(TCarneBloqueto::ValorSeMaiorQueZero(l.at(1).ValBaixa), QStringLiteral("51,75"));
    EXPECT_EQ(TCarneBloqueto::DataPagamento(l.at(1)), QStringLiteral("12/09/2026"));
    EXPECT_EQ(TCarneBloqueto::DataPagamento(l.at(0)), QString());

    ASSERT_TRUE(Imprimir(toVenda, QStringLiteral("555")));
    const QString t = Texto();
    for (const char *s : {"00000201", "00000202", "00000203"}) {
        EXPECT_EQ(t.count(QLatin1String(s)), 2) << s;
    }
    for (const char *s : {"00000204", "00000205", "00000206", "00000207", "99,00", "98,00", "97,00", "96,00"}) {
        EXPECT_FALSE(t.contains(QLatin1String(s))) << s;
    }
    // The sale in both parts of each band; the paid one with its value and date.
    EXPECT_EQ(t.count(QRegularExpression(QStringLiteral("(^|\\s)555(\\s|$)"))), 6) << t.toStdString();
    EXPECT_EQ(t.count(QStringLiteral("51,75")), 2);
    EXPECT_EQ(t.count(QStringLiteral("12/09/2026")), 2);
    EXPECT_EQ(t.count(QStringLiteral("1,75")), 4); // the surcharge, and inside 51,75
    EXPECT_EQ(t.count(QStringLiteral("2,50")), 2);
    EXPECT_LT(t.indexOf(QStringLiteral("00000203")), t.indexOf(QStringLiteral("00000202")));
    EXPECT_LT(t.indexOf(QStringLiteral("00000202")), t.indexOf(QStringLiteral("00000201")));
}

TEST_F(CarneBloquetoTest, SelectedAccountsInterleaveByCountAndNumber)
{
    Conta(301, "C", "A", "MOV", 7101, 1, 2, "10.00", "2026-08-10");
    Conta(302, "C", "A", "MOV", 7101, 2, 2, "10.00", "2026-09-10");
    Conta(303, "C", "A", "MOV", 7102, 1, 2, "10.00", "2026-08-15");
    Conta(304, "C", "A", "MOV", 7102, 2, 2, "10.00", "2026-09-15");
    Conta(305, "D", "C", "-", 0, 1, 1, "10.00", "2026-09-15");
    // Selected by id, payables and cancelled accounts print too.
    EXPECT_EQ(Ordem(TCarneBloqueto::Ler(*Con(), toSem, QStringLiteral(" 304, 302,301 ,303,305"))),
              (QList<qint64>{305, 301, 303, 302, 304}));
    ASSERT_TRUE(Imprimir(toSem, QStringLiteral("301,302")));
    // No sale in the " Venda" fields when selecting by id.
    EXPECT_FALSE(Texto().contains(QStringLiteral("555")));
}

TEST_F(CarneBloquetoTest, NothingToPrintAndIdsRefused)
{
    EXPECT_FALSE(Imprimir(toSem, QStringLiteral("999")));
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Aviso"));
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Warning);
    EXPECT_FALSE(Imprimir(toVenda, QStringLiteral("777")));
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Não existe dados para exibir."));

    Conta(401, "C", "A", "-", 0, 1, 1, "10.00", "2026-08-10");
    const char *const recusados[] = {"",  "401,", "401 OR 1=1", "401) OR (1=1",         "-401", "+401",
                                     "0", "4 01", "401;DROP",   "99999999999999999999", "١٢٣"};
    for (const char *ids : recusados) {
        SCOPED_TRACE(ids);
        EXPECT_THROW(TCarneBloqueto::Ids(QString::fromUtf8(ids)), Exception);
        presenter->shown.clear();
        EXPECT_FALSE(Imprimir(toSem, QString::fromUtf8(ids)));
        ASSERT_EQ(presenter->shown.size(), 1);
        EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Error);
        EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("inválido"))) << presenter->lastText().toStdString();
    }
    EXPECT_EQ(TCarneBloqueto::Ids(QStringLiteral(" 401 , 7,9223372036854775807")),
              (QList<qint64>{401, 7, Q_INT64_C(9223372036854775807)}));
    EXPECT_EQ(previas, 0);
    EXPECT_EQ(Contar(QStringLiteral("contas")), 1);
}

} // namespace

} // namespace Teste_UrptCarneBloqueto
