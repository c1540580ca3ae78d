// Our ESC/POS layer: caller text kept literal, the two code pages, the tag language turned into
// each model's commands with the line rules, and the printer component over a pseudo-terminal:
// the status check (a silent printer fails activation), the reset, jobs, cut and drawer.
#include "DispositivosFalsos.h"
#include "core/Exception.h"
#include "devices/UEscPos.h"

#include <gtest/gtest.h>

namespace Teste_UEscPos {

namespace {

using DispositivosFalsos::B;

QByteArray Traduzir(TEscPosModelo modelo, const QString &texto, TEscPosPaginaCodigo pagina = TEscPosPaginaCodigo::pc850)
{
    TEscPosTradutor t(modelo, pagina);
    t.Inicializar();
    return t.Traduzir(texto);
}

} // namespace

TEST(UEscPos, CallerTextIsEscapedSoThatItNeverBecomesATag)
{
    const QString nome = QStringLiteral("Ração <n>&</corte_total> 3<4");
    EXPECT_EQ(EscPosTexto(nome), QStringLiteral("Ração &lt;n>&amp;&lt;/corte_total> 3&lt;4"));
    const QByteArray saida =
        Traduzir(TEscPosModelo::ppEscPosEpson, QStringLiteral("<ae>") + EscPosTexto(nome) + QStringLiteral("</ae>"));
    EXPECT_EQ(saida, QByteArray("Ra\x87\xc6o <n>&</corte_total> 3<4\n"));
}

TEST(UEscPos, TextGoesInItsCodePageWithOneReplacementForTheRest)
{
    struct Case
    {
        QString texto;
        TEscPosPaginaCodigo pagina;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("ÁÉÍÓÚáéíóúçÇãõâêô"), TEscPosPaginaCodigo::pc850,
         QByteArray("\xb5\x90\xd6\xe0\xe9\xa0\x82\xa1\xa2\xa3\x87\x80\xc6\xe4\x83\x88\x93")},
        {QStringLiteral("ÁÉÍÓÚáéíóúçÇãõâêô"), TEscPosPaginaCodigo::pc1252,
         QByteArray("\xc1\xc9\xcd\xd3\xda\xe1\xe9\xed\xf3\xfa\xe7\xc7\xe3\xf5\xe2\xea\xf4")},
        {QStringLiteral("R$ 10,00 € ½"), TEscPosPaginaCodigo::pc850, QByteArray("R$ 10,00 ? \xab")},
        {QStringLiteral("R$ 10,00 € ½"), TEscPosPaginaCodigo::pc1252, QByteArray("R$ 10,00 \x80 \xbd")},
        {QStringLiteral("日本 🐶"), TEscPosPaginaCodigo::pc1252, QByteArray("?? ?")},
        {QStringLiteral("a\x1b@b\tc"), TEscPosPaginaCodigo::pc850, QByteArray("a?@b c")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EscPosCodificar(c.texto, c.pagina), c.bytes) << c.texto.toStdString();
    }
}

TEST(UEscPos, StyleTagsBecomeEachModelsCommands)
{
    struct Case
    {
        TEscPosModelo modelo;
        QString texto;
        QByteArray bytes;
    };
    const QString linha = QStringLiteral("<e><n><ce>PET</ce></n></e>");
    const Case cases[] = {
        {TEscPosModelo::ppEscPosEpson, linha,
         B({0x1D, 0x21, 0x10, 0x1B, 0x45, 1, 0x1B, 0x61, 1}) + "PET" + B({0x1B, 0x45, 0, 0x1D, 0x21, 0, '\n'})},
        {TEscPosModelo::ppEscBematech, linha,
         B({0x1B, 0x57, 1, 0x1B, 0x45, 0x1B, 0x61, 1}) + "PET" + B({0x1B, 0x46, 0x1B, 0x57, 0, '\n'})},
        {TEscPosModelo::ppEscDaruma, linha,
         B({0x1B, 0x57, 1, 0x1B, 0x45, 0x1B, 0x6A, 1}) + "PET" + B({0x1B, 0x46, 0x1B, 0x57, 0, '\n'})},
        {TEscPosModelo::ppTexto, linha, QByteArray("PET\n")},
        {TEscPosModelo::ppEscPosEpson, QStringLiteral("<i><s>a</s></i>"),
         B({0x1B, 0x2D, 1}) + "a" + B({0x1B, 0x2D, 0, '\n'})},
        {TEscPosModelo::ppEscBematech, QStringLiteral("<i><s>a</s></i>"),
         B({0x1B, 0x34, 0x1B, 0x2D, 1}) + "a" + B({0x1B, 0x2D, 0, 0x1B, 0x35, '\n'})},
        {TEscPosModelo::ppEscDaruma, QStringLiteral("<i>a</i>"), B({0x1B, 0x34, 1}) + "a" + B({0x1B, 0x34, 0, '\n'})},
        // Epson: condensed is font B, and font A inside it wins.
        {TEscPosModelo::ppEscPosEpson, QStringLiteral("<c>a<FA>b</FA>c</c>"),
         B({0x1B, 0x4D, 1}) + "a" + B({0x1B, 0x4D, 0}) + "b" + B({0x1B, 0x4D, 1}) + "c" + B({0x1B, 0x4D, 0, '\n'})},
        {TEscPosModelo::ppEscBematech, QStringLiteral("<c>a<FA>b</FA></c>"),
         B({0x0F}) + "a" + B({0x1B, 0x4D}) + "b" + B({0x1B, 0x50, 0x12, '\n'})},
        {TEscPosModelo::ppEscPosEpson, QStringLiteral("<N>x</N><ad>1,00</ad>"),
         B({0x1B, 0x45, 1}) + "x" + B({0x1B, 0x45, 0, '\n', 0x1B, 0x61, 2}) + "1,00\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Traduzir(c.modelo, c.texto).toHex(' '), c.bytes.toHex(' ')) << c.texto.toStdString();
    }
}

TEST(UEscPos, LinesEndAsTheTagRulesSay)
{
    struct Case
    {
        QString texto;
        QByteArray bytes;
    };
    const Case cases[] = {
        // An empty block is a blank line; lines joined by line breaks end once each.
        {QStringLiteral("<ae></ae>\n<ae>a</ae>\n<ae>b</ae>"), QByteArray("\na\nb\n")},
        // Plain text: a break ends the line, an empty line is blank, a final break adds nothing.
        {QStringLiteral("a\n\nb\n"), QByteArray("a\n\nb\n")},
        // Commands alone feed nothing more.
        {QStringLiteral("<barra_mostrar>1</barra_mostrar><barra_altura>80</barra_altura>\n<ae>a</ae>"),
         QByteArray("a\n")},
        {QStringLiteral("<n>\n</n>"), B({0x1B, 0x45, 1, 0x1B, 0x45, 0})},
        {QStringLiteral("</corte_total>"), B({0x1D, 0x56, 0})},
        // The logo entry: centred, then left again for what follows.
        {QStringLiteral("</ce></logo></ae>\n<ae>a</ae>"), B({0x1B, 0x61, 1, 0x1C, 0x70, 1, 0, 0x1B, 0x61, 0}) + "a\n"},
        // A block opened in the middle of a line starts a new one.
        {QStringLiteral("<ce>a</ce><ad>b</ad>"), B({0x1B, 0x61, 1}) + "a\n" + B({0x1B, 0x61, 2}) + "b\n"},
        // A tag the layer does not know, or one left open, prints as it is.
        {QStringLiteral("<ae>x<y>z</ae>"), QByteArray("x<y>z\n")},
        {QStringLiteral("<ae>1 < 2 <ean13>7</ae>"), QByteArray("1 < 2 <ean13>7\n")},
        {QStringLiteral("a&b&lt;c&AMP;"), QByteArray("a&b<c&\n")},
        {QStringLiteral("a\r\nb"), QByteArray("a\nb\n")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Traduzir(TEscPosModelo::ppEscPosEpson, c.texto).toHex(' '), c.bytes.toHex(' '))
            << c.texto.toStdString();
    }
    TEscPosTradutor t(TEscPosModelo::ppEscPosEpson, TEscPosPaginaCodigo::pc850);
    EXPECT_EQ(t.Traduzir(QStringLiteral("<n>x</n>"), false, true), QByteArray("<n>x</n>\n"));
    EXPECT_EQ(t.Traduzir(QStringLiteral("ç"), true, false), QByteArray("\xe7\n"));
}

TEST(UEscPos, BarcodesFollowTheDisplaySettingsBeforeThem)
{
    struct Case
    {
        TEscPosModelo modelo;
        QString texto;
        QByteArray bytes;
    };
    const QByteArray epsonAjustes = B({0x1D, 0x68, 80, 0x1D, 0x48, 2, 0x1D, 0x77, 2});
    const Case cases[] = {
        {TEscPosModelo::ppEscPosEpson, QStringLiteral("<ean8>12345670</ean8>"),
         epsonAjustes + B({0x1D, 0x6B, 68, 8}) + "12345670"},
        {TEscPosModelo::ppEscPosEpson,
         QStringLiteral("<barra_mostrar>0</barra_mostrar><barra_altura>50</barra_altura><code39>AB</code39>"),
         B({0x1D, 0x68, 50, 0x1D, 0x48, 0, 0x1D, 0x77, 2, 0x1D, 0x6B, 69, 2}) + "AB"},
        {TEscPosModelo::ppEscPosEpson, QStringLiteral("<code128>a&lt;b</code128>"),
         epsonAjustes + B({0x1D, 0x6B, 73, 5}) + "{Ba<b"},
        {TEscPosModelo::ppEscPosEpson, QStringLiteral("<code128>{C1234</code128>"),
         epsonAjustes + B({0x1D, 0x6B, 73, 6}) + "{C1234"},
        // Kinds an Epson-compatible printer cannot draw print as text.
        {TEscPosModelo::ppEscPosEpson, QStringLiteral("<msi>1234</msi>"), QByteArray("1234\n")},
        {TEscPosModelo::ppEscPosEpson, QStringLiteral("<ean13></ean13>"), QByteArray()},
        {TEscPosModelo::ppEscPosEpson, QStringLiteral("<qrcode>http://x</qrcode>"),
         B({0x1D, 0x28, 0x6B, 4, 0, 0x31, 0x41, 0x32, 0,    0x1D, 0x28, 0x6B, 3, 0,    0x31, 0x43, 4,
            0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x45, 0x31, 0x1D, 0x28, 0x6B, 11,   0, 0x31, 0x50, 0x30}) +
             "http://x" + B({0x1D, 0x28, 0x6B, 3, 0, 0x31, 0x51, 0x30})},
        {TEscPosModelo::ppEscDaruma, QStringLiteral("<msi>1234</msi>"),
         B({0x1B, 0x62, 10, 2, 80, 1}) + "1234" + B({0})},
        {TEscPosModelo::ppEscDaruma, QStringLiteral("<qrcode>http://x</qrcode>"),
         B({0x1B, 0x81, 10, 0, 4, 'M'}) + "http://x"},
        {TEscPosModelo::ppEscDaruma, QStringLiteral("<pdf>P</pdf>"), QByteArray("P\n")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Traduzir(c.modelo, c.texto).toHex(' '), c.bytes.toHex(' ')) << c.texto.toStdString();
    }
}

TEST(UEscPos, TheComponentChecksThePrinterResetsItAndSendsTheJob)
{
    TImpressoraPty pty(B({0x10, 0x04, 1}), B({0x12}));
    ASSERT_TRUE(pty.Valida());
    TEscPosImpressora impressora;
    impressora.Modelo = TEscPosModelo::ppEscPosEpson;
    impressora.Porta = pty.Caminho();
    impressora.ParamsString = QStringLiteral("BAUD=38400 HANDSHAKE=DTR/DSR");
    impressora.VerificarImpressora = true;
    EXPECT_THROW(impressora.Imprimir(QStringLiteral("a")), Exception);
    impressora.Ativar();
    EXPECT_TRUE(impressora.Ativo());
    impressora.Imprimir(QStringLiteral("<ae>a</ae>"), false, true, true, 2);
    impressora.ImprimirLinha(QString());
    impressora.Imprimir(QStringLiteral("b"), true);
    impressora.CortarPapel(true);
    impressora.AbrirGaveta(2);
    impressora.Desativar();
    EXPECT_FALSE(impressora.Ativo());
    EXPECT_EQ(pty.Encerrar().toHex(' '), (B({0x10, 0x04, 1, 0x1B, 0x40, 0x1B, 0x74, 2}) + "a\na\n\nb\n\n" +
                                          B({0x1D, 0x56, 1, 0x1B, 0x70, 1, 25, 250}))
                                             .toHex(' '));
}

TEST(UEscPos, APrinterThatDoesNotAnswerFailsActivation)
{
    struct Case
    {
        TEscPosModelo modelo;
        QByteArray resposta;
        QString mensagem;
    };
    const Case cases[] = {
        {TEscPosModelo::ppEscPosEpson, QByteArray(), QStringLiteral("A impressora não respondeu na porta %1.")},
        {TEscPosModelo::ppEscBematech, QByteArray(), QStringLiteral("A impressora não respondeu na porta %1.")},
        {TEscPosModelo::ppEscPosEpson, B({0xFF}), QStringLiteral("Resposta inválida da impressora na porta %1.")},
    };
    for (const Case &c : cases) {
        TImpressoraPty pty(c.modelo == TEscPosModelo::ppEscPosEpson ? B({0x10, 0x04, 1}) : B({0x05}), c.resposta);
        TEscPosImpressora impressora;
        impressora.Modelo = c.modelo;
        impressora.Porta = pty.Caminho();
        impressora.VerificarImpressora = true;
        impressora.TempoResposta = 300;
        try {
            impressora.Ativar();
            ADD_FAILURE() << "activated";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), c.mensagem.arg(pty.Caminho()));
        }
        EXPECT_FALSE(impressora.Ativo());
    }
}

} // namespace Teste_UEscPos
