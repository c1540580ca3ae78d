// The printed boleto in its three layouts: the ITF bars read back with zxing-cpp's reader give
// the 44 positions, and pdftotext finds the digitable line, the payer (the alphanumeric CNPJ in
// capitals) and the itemised lines; the bank's logo from the logo folder or else its name.
#include "core/Currency.h"
#include "finance/UBoleto.h"
#include "finance/ui/UBoletoImpresso.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

namespace Teste_UBoletoImpresso {

namespace {

TCedenteBoleto Cedente()
{
    TCedenteBoleto c;
    c.Agencia = QStringLiteral("1234");
    c.AgenciaDigito = QStringLiteral("5");
    c.Conta = QStringLiteral("0012345");
    c.ContaDigito = QStringLiteral("6");
    c.CodigoCedente = QStringLiteral("0012345-6");
    c.Nome = QStringLiteral("Pet Feliz Ltda");
    c.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    return c;
}

QList<TTituloBoleto> Titulos(int n)
{
    QList<TTituloBoleto> r;
    for (int i = 0; i < n; ++i) {
        TTituloBoleto t;
        t.NumeroDocumento = t.NossoNumero = QString::number(101 + i);
        t.Carteira = QStringLiteral("09");
        t.Vencimento = QDate(2026, 3, 16).addMonths(i);
        t.DataDocumento = QDate(2026, 3, 1);
        t.DataProcessamento = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
        t.ValorDocumento = Currency::fromSql(QStringLiteral("150.00")) + Currency(i);
        t.PercentualMulta = Currency(2);
        t.ValorMoraJuros = Currency::fromSql(QStringLiteral("0.495"));
        t.Parcela = i + 1;
        t.TotalParcelas = n;
        t.LocalPagamento = QStringLiteral("Pagavel preferencialmente nas agências Bradesco");
        t.Mensagem = {QStringLiteral("COMPETENCIA: 03/2024"), QStringLiteral("Não receber após 30 dias")};
        t.Competencia = QStringLiteral("03/2024");
        t.Sacado.NomeSacado = QStringLiteral("Empresa Nova Ltda");
        t.Sacado.Juridica = true;
        t.Sacado.CNPJCPF = QStringLiteral("12.abc.345/01de-35");
        t.Sacado.Logradouro = QStringLiteral("Praça da Sé");
        t.Sacado.Numero = QStringLiteral("1");
        t.Sacado.Bairro = QStringLiteral("Sé");
        t.Sacado.Cidade = QStringLiteral("São Paulo");
        t.Sacado.UF = QStringLiteral("SP");
        t.Sacado.CEP = QStringLiteral("01001-000");
        t.Detalhamento = {QStringLiteral("ITEM   DESCRICAO                                              QTDE.      VAL. UN    SUBTOTAL"),
                          QStringLiteral("====   ====================================================   ========   =======   ========="),
                          QStringLiteral("0001   Banho e tosa                                           ") +
                              QStringLiteral("    2,00     50,00      100,00")};
        r << t;
    }
    return r;
}

QString Texto(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed";
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The ITF code read in each of `partes` strips of the picture, top to bottom (one code a strip).
QStringList LerITF(const QImage &img, int partes)
{
    const QImage cinza = img.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::ITF);
    hints.setTryHarder(true);
    QStringList r;
    const int altura = cinza.height() / partes;
    for (int i = 0; i < partes; ++i) {
        const QImage faixa = cinza.copy(0, i * altura, cinza.width(), altura);
        const ZXing::Result x = ZXing::ReadBarcode(
            ZXing::ImageView(faixa.constBits(), faixa.width(), faixa.height(), ZXing::ImageFormat::Lum,
                             int(faixa.bytesPerLine())),
            hints);
        if (x.isValid()) {
            r << QString::fromStdWString(x.text());
        }
    }
    return r;
}

TEST(BoletoImpresso, LeiautesLidosDeVolta)
{
    const auto banco = CriarBancoBoleto(cobBradesco);
    const TCedenteBoleto c = Cedente();
    struct Case
    {
        TLayoutBoleto layout;
        int titulos;
        int paginas;
        int barrasNaPrimeira;
    };
    const Case cases[] = {{lPadraoEntrega, 2, 2, 1}, {lCarne, 4, 2, 3}, {lFaturaDetal, 1, 1, 1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(int(k.layout));
        const QList<TTituloBoleto> titulos = Titulos(k.titulos);
        TBoletoImpresso b(*banco, c, titulos, k.layout, QString());
        EXPECT_EQ(b.Paginas(), k.paginas);
        const QStringList lidos = LerITF(b.Imagem(0, 200), k.layout == lCarne ? 3 : 1);
        QStringList esperados;
        for (int i = 0; i < k.barrasNaPrimeira; ++i) {
            esperados << banco->CodigoBarras(c, titulos.at(i));
        }
        EXPECT_EQ(lidos, esperados);
        for (const QString &l : lidos) {
            EXPECT_EQ(l.size(), 44);
        }

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("boleto.pdf"));
        b.GravarPDF(pdf);
        const QString texto = Texto(pdf);
        EXPECT_TRUE(texto.contains(Febraban::LinhaDigitavelFormatada(banco->CodigoBarras(c, titulos.at(0)))))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("237-2")));
        EXPECT_TRUE(texto.contains(QStringLiteral("Empresa Nova Ltda")));
        EXPECT_TRUE(texto.contains(QStringLiteral("12.ABC.345/01DE-35")));
        EXPECT_TRUE(texto.contains(QStringLiteral("Pet Feliz Ltda")));
        EXPECT_TRUE(texto.contains(QStringLiteral("09/00000000101-")));
        // No logo in the folder: the bank's name.
        EXPECT_TRUE(texto.contains(QStringLiteral("Bradesco")));
        if (k.layout != lCarne) {
            EXPECT_TRUE(texto.contains(QStringLiteral("Após o vencimento cobrar multa de 2,00%")));
            EXPECT_TRUE(texto.contains(QStringLiteral("Após o vencimento cobrar juros de R$ 0,50 por dia de atraso")));
            EXPECT_TRUE(texto.contains(QStringLiteral("Competência: 03/2024")));
            EXPECT_TRUE(texto.contains(QStringLiteral("Não receber após 30 dias")));
        }
        const bool itens =
            texto.contains(QRegularExpression(QStringLiteral("0001\\s+Banho e tosa\\s+2,00\\s+50,00\\s+100,00")));
        EXPECT_EQ(itens, k.layout == lFaturaDetal);
        if (k.layout == lFaturaDetal) {
            EXPECT_TRUE(texto.contains(QStringLiteral("ITEM   DESCRICAO")));
            EXPECT_TRUE(texto.contains(QStringLiteral("====   ====")));
        }
    }
}

TEST(BoletoImpresso, LogoDaPastaImagens)
{
    QTemporaryDir dir;
    QImage logo(200, 60, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(QDir(dir.path()).filePath(QStringLiteral("237.png"))));
    const auto banco = CriarBancoBoleto(cobBradesco);
    const QList<TTituloBoleto> titulos = Titulos(1);
    TBoletoImpresso com(*banco, Cedente(), titulos, lPadraoEntrega, dir.path());
    EXPECT_FALSE(com.Logo().isNull());
    TBoletoImpresso sem(*banco, Cedente(), titulos, lPadraoEntrega, dir.filePath(QStringLiteral("nada")));
    EXPECT_TRUE(sem.Logo().isNull());
    // The logo is painted where the name would be: red pixels at the top left.
    const QImage img = com.Imagem(0, 100);
    EXPECT_EQ(img.pixelColor(int(12 * 100 / 25.4), int(12 * 100 / 25.4)), QColor(Qt::red));
}

} // namespace

} // namespace Teste_UBoletoImpresso
