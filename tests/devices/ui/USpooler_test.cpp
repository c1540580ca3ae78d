// The spooler receipt drivers: the pseudo-tag entries each operation keeps, how a text entry is
// composed into a drawn line, and real jobs on a printer whose output is a PDF file, read back
// with pdftotext: an empty job, a long one continued on new pages.
#include "DispositivosFalsos.h"
#include "devices/ui/USpooler.h"

#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Teste_USpooler {

namespace {

QString USpoolerTeste_Pdf(const QString &arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        return QStringLiteral("<pdftotext falhou>");
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class USpoolerTest : public ::testing::Test
{
protected:
    void Pdf(TSpooler &d, const QSizeF &milimetros)
    {
        d.Printer()->setOutputFormat(QPrinter::PdfFormat);
        d.Printer()->setOutputFileName(pasta.filePath(QStringLiteral("recibo.pdf")));
        d.Printer()->setPageSize(QPageSize(milimetros, QPageSize::Millimeter));
        d.Printer()->setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    }
    TConfigTeste config;
    QTemporaryDir pasta;
};

TEST_F(USpoolerTest, EachOperationKeepsItsPseudoTag)
{
    TSpooler d(QStringLiteral("Caixa"));
    EXPECT_TRUE(d.Spooler());
    EXPECT_EQ(d.GetACBrPosPrinter(), nullptr);
    TFonteMiniImpressora padrao;
    TFonteMiniImpressora tudo;
    tudo.Negrito = tudo.Italico = tudo.Sublinhado = tudo.FonteElite = tudo.DuplaAltura = true;
    tudo.Alinhamento = TAlinhamento::ADireita;
    tudo.Densidade = TDensidade::Condensado;
    TFonteMiniImpressora titulo;
    titulo.Alinhamento = TAlinhamento::Centralizado;
    titulo.Densidade = TDensidade::Expandido;
    d.AddTexto(QStringLiteral("a <n>"));
    d.AddTexto(QStringLiteral("a"), &padrao);
    d.AddTexto(QStringLiteral("b"), &tudo);
    d.AddTexto(QStringLiteral("c"), &titulo);
    d.AddCodigoBarras(QStringLiteral("789"), TCodigoBarras::ean13);
    d.AddCodigoBarras(QStringLiteral("x"), TCodigoBarras::qrCode);
    d.AddImagem();
    d.CarregarImagem(QStringLiteral("/imagens/logo.bmp"));
    d.AddImagem();
    d.AddCorte();
    d.AbrirGaveta();
    d.TratarRetorno(-51);
    EXPECT_EQ(d.Texto().join(QLatin1Char('|')).toStdString(),
              QStringLiteral("<Texto><N,N,N,N,2,E>a <n>|<Texto><N,N,N,N,2,E>a|<Texto><S,S,S,S,1,D>b|"
                             "<Texto><N,N,N,N,3,C>c|<CodigoBarras><ean13>789|<CodigoBarras><qrCode>x|<Imagem>|"
                             "<Imagem>/imagens/logo.bmp")
                  .toStdString());
    d.LimparBuf();
    EXPECT_TRUE(d.Texto().isEmpty());
}

TEST_F(USpoolerTest, ATextEntryIsAlignedWithBlanksInItsDensitysWidth)
{
    struct Case
    {
        TAlinhamento alinhamento;
        TDensidade densidade;
        QString texto;
        int brancos;
        int pontos;
        int largura;
    };
    const QString dez = QStringLiteral("0123456789");
    const Case cases[] = {
        {TAlinhamento::Centralizado, TDensidade::Normal, dez, 19, 8, 48},
        {TAlinhamento::ADireita, TDensidade::Normal, dez, 38, 8, 48},
        {TAlinhamento::AEsquerda, TDensidade::Normal, dez, 0, 8, 48},
        {TAlinhamento::Centralizado, TDensidade::Condensado, dez, 24, 7, 57}, // 23.5 to the even 24
        {TAlinhamento::ADireita, TDensidade::Condensado, dez, 47, 7, 57},
        {TAlinhamento::Centralizado, TDensidade::Expandido, dez, 7, 16, 24},
        {TAlinhamento::ADireita, TDensidade::Expandido, dez, 14, 16, 24},
        {TAlinhamento::Centralizado, TDensidade::Normal, QStringLiteral("12345678901"), 18, 8, 48},   // 18.5 to 18
        {TAlinhamento::Centralizado, TDensidade::Normal, QStringLiteral("1234567890123"), 18, 8, 48}, // 17.5 to 18
        {TAlinhamento::Centralizado, TDensidade::Expandido, QString(30, QLatin1Char('x')), 0, 16, 24},
        {TAlinhamento::ADireita, TDensidade::Expandido, QString(24, QLatin1Char('x')), 0, 16, 24},
    };
    for (const Case &c : cases) {
        TSpooler d{QString()};
        TFonteMiniImpressora f;
        f.Alinhamento = c.alinhamento;
        f.Densidade = c.densidade;
        f.Negrito = true;
        d.AddTexto(c.texto, &f);
        const TSpooler::TLinhaSpooler linha = TSpooler::ComporLinha(d.Texto().first());
        EXPECT_EQ(linha.Texto, QString(c.brancos, QLatin1Char(' ')) + c.texto) << c.texto.toStdString();
        EXPECT_EQ(linha.Pontos, c.pontos);
        EXPECT_EQ(linha.Largura, c.largura);
        EXPECT_TRUE(linha.Negrito);
        EXPECT_FALSE(linha.Italico);
    }
    TFonteMiniImpressora estilos;
    estilos.Italico = estilos.Sublinhado = true;
    TSpooler d{QString()};
    d.AddTexto(QStringLiteral("x"), &estilos);
    const TSpooler::TLinhaSpooler linha = TSpooler::ComporLinha(d.Texto().first());
    EXPECT_TRUE(linha.Italico);
    EXPECT_TRUE(linha.Sublinhado);
    EXPECT_FALSE(linha.Negrito);
}

TEST_F(USpoolerTest, AnEmptyBufferStillMakesAJob)
{
    TSpooler d(QStringLiteral("Nenhuma instalada"));
    Pdf(d, QSizeF(80, 100));
    EXPECT_TRUE(d.Imprimir(true));
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("recibo.pdf"))));
    EXPECT_EQ(USpoolerTeste_Pdf(pasta.filePath(QStringLiteral("recibo.pdf"))).trimmed(), QString());
}

TEST_F(USpoolerTest, LinesPastThePageHeightGoOnANewPage)
{
    TSpooler d{QString()};
    Pdf(d, QSizeF(80, 60));
    TFonteMiniImpressora centro;
    centro.Alinhamento = TAlinhamento::Centralizado;
    d.AddTexto(QStringLiteral("TITULO"), &centro);
    d.AddCodigoBarras(QStringLiteral("789"), TCodigoBarras::ean13);
    for (int i = 1; i <= 40; ++i) {
        d.AddTexto(QStringLiteral("LINHA %1 <x>").arg(i, 2, 10, QLatin1Char('0')));
    }
    d.AddCorte();
    EXPECT_TRUE(d.Imprimir(false));
    EXPECT_EQ(d.Texto().size(), 42);
    const QString texto = USpoolerTeste_Pdf(pasta.filePath(QStringLiteral("recibo.pdf")));
    const QStringList paginas = texto.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    EXPECT_GE(paginas.size(), 3) << texto.toStdString();
    for (int i = 1; i <= 40; ++i) {
        EXPECT_EQ(texto.count(QStringLiteral("LINHA %1 <x>").arg(i, 2, 10, QLatin1Char('0'))), 1) << i;
    }
    // Every page starts again at the top, and lines keep their order across pages.
    EXPECT_TRUE(paginas.first().contains(QStringLiteral("TITULO")));
    EXPECT_TRUE(paginas.last().contains(QStringLiteral("LINHA 40")));
    EXPECT_FALSE(paginas.first().contains(QStringLiteral("LINHA 40")));
    EXPECT_FALSE(texto.contains(QStringLiteral("789")));
    // The centred title is drawn after its blanks, right of the plain lines.
    const QString primeira = paginas.first().split(QLatin1Char('\n')).first();
    EXPECT_GT(primeira.indexOf(QStringLiteral("TITULO")), 10) << primeira.toStdString();
}

TEST_F(USpoolerTest, TheFactoryMakesTheSpoolerDriversOnceRegistered)
{
    const auto anterior2 = TMiniImpressoraFactory::RegistrarCriador(TImpressoras::impSpooler, {});
    const auto anterior6 = TMiniImpressoraFactory::RegistrarCriador(TImpressoras::impElginSpooler, {});
    RegistrarImpressorasSpooler();
    for (const int fabricante : {2, 6}) {
        config.Mini()->SetFabricante(fabricante);
        config.Mini()->SetImpressora(QStringLiteral("Nao instalada"));
        std::unique_ptr<AMiniImpressora> d = TMiniImpressoraFactory::GetAMiniImpressora();
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->Spooler());
        EXPECT_TRUE(dynamic_cast<TSpooler *>(d.get()));
        EXPECT_EQ(dynamic_cast<TElginSpooler *>(d.get()) != nullptr, fabricante == 6);
    }
    const QStringList instaladas = QPrinterInfo::availablePrinterNames();
    EXPECT_EQ(AMiniImpressora::GetImpressoras(TImpressoras::impSpooler), instaladas);
    for (qsizetype i = 0; i < instaladas.size(); ++i) {
        EXPECT_LE(TSpooler::IndiceImpressora(instaladas.at(i)), i);
    }
    EXPECT_EQ(TSpooler::IndiceImpressora(QStringLiteral("Impressora que não existe")), -1);
    EXPECT_EQ(AMiniImpressora::GetImpressoras(TImpressoras::impElginSpooler), QPrinterInfo::availablePrinterNames());
    EXPECT_TRUE(AMiniImpressora::GetImpressoras(TImpressoras::impBematechPOS).isEmpty());
    TMiniImpressoraFactory::RegistrarCriador(TImpressoras::impSpooler, anterior2);
    TMiniImpressoraFactory::RegistrarCriador(TImpressoras::impElginSpooler, anterior6);
    TMiniImpressoraFactory::RegistrarListaImpressoras({});
}

} // namespace Teste_USpooler
