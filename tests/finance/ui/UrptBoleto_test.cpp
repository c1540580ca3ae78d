// The boleto dialogs under offscreen against the private server: the bank combo and the saved
// settings on opening, the folder button, the issue from "Imprimir" with its messages, and Esc.
#include "BoletoTeste.h"
#include "TelaPendenteTeste.h"
#include "core/UUnidadeTrabalho.h"
#include "core/UCatalogoConfig.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/RadioGroupEx.h"
#include "finance/ui/UrptCarneBoleto.h"
#include "finance/ui/UrptUnicoBoleto.h"

#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <ZXing/ReadBarcode.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace Teste_UrptBoleto {

namespace {

class UrptBoletoTest : public BoletoTeste::Fixture
{
protected:
    void SetUp() override
    {
        BoletoTeste::Fixture::SetUp();
        TrptBoleto::ImprimirBoletos = [this](const TEmissaoBoleto &e) {
            impressos = e.Titulos.size();
            layout = e.Layout;
        };
    }
    void TearDown() override
    {
        TrptBoleto::ImprimirBoletos = nullptr;
        TrptBoleto::EscolherPasta = nullptr;
        BoletoTeste::Fixture::TearDown();
    }
    TLayoutBoleto layout = lPadraoEntrega;
};

TEST_F(UrptBoletoTest, AberturaPastaEImpressao)
{
    SetCfgBool(*conexao, Cfg::InfoGeral_GerarRemessa, true, true);
    SetCfgText(*conexao, Cfg::InfoGeral_CaminhoBoletoBanco, pasta->path() + QLatin1Char('/'), true);
    TrptUnicoBoleto d(*conexao);
    d.IDs = QStringLiteral("101,102");
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Único de Boleto"));
    auto *cb = d.findChild<TComboBoxEx2 *>(QStringLiteral("cbBanco"));
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->currentIndex(), -1);
    EXPECT_EQ(cb->count(), 6);
    EXPECT_EQ(cb->itemText(0), QStringLiteral("[1]  BRADESCO"));
    auto *rg = d.findChild<TRadioGroupEx *>(QStringLiteral("rgModelo"));
    ASSERT_NE(rg, nullptr);
    EXPECT_EQ(rg->GetItems(), (QStringList{QStringLiteral("Recibo de entrega"), QStringLiteral("Carne de boletos"),
                                           QStringLiteral("Descriminada")}));
    EXPECT_EQ(rg->ItemIndex(), 0);
    auto *remessa = d.findChild<QCheckBox *>(QStringLiteral("cbGerarRemessa"));
    EXPECT_TRUE(remessa->isChecked());
    EXPECT_EQ(remessa->text(), QStringLiteral("Gerar Arquivo de Remessa"));
    auto *caminho = d.findChild<QLineEdit *>(QStringLiteral("edtCaminhoBanco"));
    EXPECT_TRUE(caminho->isReadOnly());
    EXPECT_EQ(caminho->text(), pasta->path() + QLatin1Char('/'));

    // "...": a cancelled choice leaves the field; a chosen one gets the separator.
    QString titulo;
    TrptBoleto::EscolherPasta = [&titulo](QWidget *, const QString &t) {
        titulo = t;
        return QString();
    };
    d.findChild<QPushButton *>(QStringLiteral("btnCaminhoBanco"))->click();
    EXPECT_EQ(titulo, QStringLiteral("Selecionar pasta para arquivos do Banco."));
    EXPECT_EQ(caminho->text(), pasta->path() + QLatin1Char('/'));
    const QString outra = pasta->filePath(QStringLiteral("banco"));
    TrptBoleto::EscolherPasta = [&outra](QWidget *, const QString &) { return outra; };
    d.btnCaminhoBanco->click();
    EXPECT_EQ(caminho->text(), outra + QLatin1Char('/'));

    // No bank chosen.
    auto *imprimir = d.findChild<QPushButton *>(QStringLiteral("BtnPrint"));
    EXPECT_EQ(imprimir->text(), QStringLiteral("Imprimir"));
    imprimir->click();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("O boleto não pode ser gerado pois nenhum banco foi informado."));
    EXPECT_EQ(presenter->shown.last().caption, QStringLiteral("Único de Boleto"));
    EXPECT_EQ(impressos, -1);

    cb->setCurrentIndex(0);
    rg->SetItemIndex(2);
    imprimir->click();
    EXPECT_EQ(impressos, 2);
    EXPECT_EQ(layout, lFaturaDetal);
    EXPECT_EQ(d.ArqRemessa, QStringLiteral("CB") + QDate::currentDate().toString(QStringLiteral("ddMM")) + QStringLiteral("01.REM"));
    EXPECT_EQ(Config("NumeroRemessa"), QStringLiteral("1"));
    EXPECT_EQ(Config("CaminhoBoletoBanco"), outra + QLatin1Char('/'));
    EXPECT_EQ(Marcadas(1), 2);
}

TEST_F(UrptBoletoTest, ErroDoBancoMostradoSemMarcar)
{
    TrptUnicoBoleto d(*conexao);
    d.IDs = QStringLiteral("101");
    d.show();
    d.cbBanco->setCurrentIndex(2); // NORDESTE
    d.BtnPrint->click();
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Error);
    EXPECT_TRUE(presenter->lastText().contains(
        QStringLiteral("O boleto não pode ser gerado pois o leiaute de boleto do Banco do Nordeste não está disponível.")));
    EXPECT_EQ(impressos, -1);
    EXPECT_EQ(Marcadas(3), 0);
}

// A person record open in another window holds an edit on the shared connection: a failed
// issue takes it neither away nor into a commit, and the record's own Salvar stores it once.
TEST_F(UrptBoletoTest, EmissaoQueFalhaDeixaAFichaDePessoaAbertaPendente)
{
    const auto naOutra = [] {
        QSqlQuery q(TestDb::SchemaConnection(QStringLiteral("boleto_outra"), schema));
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT razaoSocial FROM pessoas WHERE idPessoa = 1")) && q.next());
        return q.value(0).toString();
    };
    TTelaPendenteTeste ficha(*conexao);
    ASSERT_TRUE(ficha.Editar(QStringLiteral("UPDATE pessoas SET razaoSocial = 'Maria da Silva Souza' WHERE idPessoa = 1")));
    TrptUnicoBoleto d(*conexao);
    d.IDs = QStringLiteral("101");
    d.show();
    d.cbBanco->setCurrentIndex(2); // NORDESTE: the issue fails
    d.BtnPrint->click();
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(presenter->shown.last().flags, MsgFlags::Error);
    EXPECT_EQ(Valor(QStringLiteral("SELECT razaoSocial FROM pessoas WHERE idPessoa = 1")).toString(),
              QStringLiteral("Maria da Silva Souza"));
    EXPECT_EQ(naOutra(), QStringLiteral("Maria da Silva"));
    EXPECT_TRUE(ficha.Pendente());
    ASSERT_TRUE(ficha.Salvar());
    EXPECT_EQ(naOutra(), QStringLiteral("Maria da Silva Souza"));
    EXPECT_FALSE(TUnidadeTrabalho::Pendente(*conexao));
}

TEST_F(UrptBoletoTest, CarneDaVendaEEsc)
{
    TrptCarneBoleto d(*conexao);
    d.TipoOrigem = QStringLiteral("MOV");
    d.IdOrigem = QStringLiteral("77");
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Carnê de Boleto"));
    EXPECT_FALSE(d.cbGerarRemessa->isChecked());
    d.cbBanco->setCurrentIndex(1); // CAIXA
    d.BtnPrint->click();
    EXPECT_EQ(impressos, 2);
    EXPECT_EQ(layout, lCarne);
    EXPECT_TRUE(d.ArqRemessa.isEmpty());
    EXPECT_EQ(Config("GerarRemessa"), QStringLiteral("False"));
    EXPECT_TRUE(d.isVisible());
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
}

// The printed form through the report: the itemised layout of two boletos to PDF, its text
// read with pdftotext and its pages rasterised with pdftoppm for zxing-cpp's reader.
TEST_F(UrptBoletoTest, FormularioImpressoPeloRelatorio)
{
    TrptBoleto::ImprimirBoletos = nullptr;
    QString pdf;
    int paginas = 0;
    SetReportPreviewHook([&](TReport &r, QWidget *, bool) {
        pdf = pasta->filePath(QStringLiteral("boletos.pdf"));
        r.ExportPDF(pdf);
        paginas = r.PageCount();
    });
    TrptUnicoBoleto d(*conexao);
    d.IDs = QStringLiteral("101,102");
    d.show();
    d.cbBanco->setCurrentIndex(0);
    d.rgModelo->SetItemIndex(2);
    d.BtnPrint->click();
    SetReportPreviewHook(nullptr);
    ASSERT_FALSE(pdf.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(paginas, 2);

    // The slips' codes as the bank object gives them for the account's data.
    TCedenteBoleto c;
    c.Agencia = QStringLiteral("1234");
    c.Conta = QStringLiteral("0012345");
    TTituloBoleto t;
    t.Carteira = QStringLiteral("09");
    t.NossoNumero = QStringLiteral("101");
    t.Vencimento = QDate(2026, 3, 16);
    t.ValorDocumento = Currency(150);
    const auto banco = CriarBancoBoleto(cobBradesco);
    const QString barras101 = banco->CodigoBarras(c, t);
    t.NossoNumero = QStringLiteral("102");
    t.Vencimento = QDate(2026, 4, 16);
    t.ValorDocumento = Currency::fromSql(QStringLiteral("80.50"));
    const QString barras102 = banco->CodigoBarras(c, t);

    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished(30000));
    const QString s = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_TRUE(s.contains(Febraban::LinhaDigitavelFormatada(barras101))) << s.toStdString();
    EXPECT_TRUE(s.contains(Febraban::LinhaDigitavelFormatada(barras102)));
    EXPECT_TRUE(s.contains(QStringLiteral("Maria da Silva - CPF/CNPJ: 529.982.247-25")));
    EXPECT_TRUE(s.contains(QStringLiteral("Empresa Nova Ltda - CPF/CNPJ: 12.ABC.345/01DE-35")));
    EXPECT_TRUE(s.contains(QStringLiteral("1234-5 / 0012345-6")));
    EXPECT_TRUE(s.contains(QStringLiteral("ITEM   DESCRICAO")));
    EXPECT_TRUE(s.contains(QRegularExpression(QStringLiteral("0002\\s+Consulta veterinária\\s+1[.,]00\\s+50[.,]00\\s+50[.,]00"))));

    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-gray"),
                                              QStringLiteral("-png"), pdf, pasta->filePath(QStringLiteral("pagina"))});
    ASSERT_TRUE(raster.waitForFinished(60000));
    ASSERT_EQ(raster.exitCode(), 0);
    QStringList lidos;
    for (const QString &f : QDir(pasta->path()).entryList({QStringLiteral("pagina*.png")}, QDir::Files, QDir::Name)) {
        const QImage img = QImage(QDir(pasta->path()).filePath(f)).convertToFormat(QImage::Format_Grayscale8);
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::ITF);
        hints.setTryHarder(true);
        const ZXing::Result r = ZXing::ReadBarcode(
            ZXing::ImageView(img.constBits(), img.width(), img.height(), ZXing::ImageFormat::Lum, int(img.bytesPerLine())),
            hints);
        if (r.isValid()) {
            lidos << QString::fromStdWString(r.text());
        }
    }
    EXPECT_EQ(lidos, (QStringList{barras101, barras102}));
}

} // namespace

} // namespace Teste_UrptBoleto
