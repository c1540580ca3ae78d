// The ESC/POS receipt drivers: the tags each operation puts in the buffer, how a job is split
// into groups (on a component that records what it is handed), and one receipt per preset as the
// printer gets it, byte for byte, through a pseudo-terminal and a TCP listener.
#include "DispositivosFalsos.h"
#include "core/Exception.h"
#include "devices/UEscPos.h"
#include "devices/UMiniImpressora.h"
#include "devices/UPosPrinter.h"

#include <gtest/gtest.h>

namespace Teste_UPosPrinter {

namespace {

using DispositivosFalsos::B;

// Stands in for the ESC/POS component and keeps what the driver hands it.
class TComponenteGravador : public TEscPosImpressora
{
public:
    QStringList grupos;
    QStringList linhas;
    QStringList cortes;
    int gavetas = 0;
    QString erroImprimir;
    QString erroGaveta;

    void Ativar() override {}
    void Desativar() override {}
    bool Ativo() const override { return true; }
    void Imprimir(const QString &texto, bool pulaLinha, bool decodificarTags, bool codificarPagina, int copias) override
    {
        if (!erroImprimir.isEmpty()) {
            throw Exception(erroImprimir);
        }
        EXPECT_FALSE(pulaLinha);
        EXPECT_TRUE(decodificarTags);
        EXPECT_TRUE(codificarPagina);
        EXPECT_EQ(copias, 1);
        grupos << texto;
    }
    void ImprimirLinha(const QString &linha) override { linhas << linha; }
    void CortarPapel(bool parcial) override
    {
        cortes << (parcial ? QStringLiteral("parcial") : QStringLiteral("total"));
    }
    void AbrirGaveta(int gaveta) override
    {
        if (!erroGaveta.isEmpty()) {
            throw Exception(erroGaveta);
        }
        EXPECT_EQ(gaveta, 1);
        ++gavetas;
    }
};

class TPosPrinterDeTeste : public TPosPrinter
{
public:
    explicit TPosPrinterDeTeste(bool pular) : TPosPrinter(QStringLiteral("COM1"))
    {
        auto c = std::make_unique<TComponenteGravador>();
        componente = c.get();
        TrocarComponente(std::move(c));
        TimeSleep = 0;
        PularLinha = pular;
    }
    TComponenteGravador *componente;
};

// One receipt: the logo, a bold centred expanded title, a line with accents and caller text
// holding "<", every barcode kind, and a cut.
struct UPosPrinterTeste_Barra
{
    TCodigoBarras tipo;
    const char *codigo;
};
const UPosPrinterTeste_Barra UPosPrinterTeste_Barras[] = {
    {TCodigoBarras::ean13, "7891234567895"},
    {TCodigoBarras::ean8, "12345670"},
    {TCodigoBarras::upc_a, "012345678905"},
    {TCodigoBarras::code93, "AB-93"},
    {TCodigoBarras::code39, "AB39"},
    {TCodigoBarras::codabar, "A12B"},
    {TCodigoBarras::msi, "1234"},
    {TCodigoBarras::code11, "12-3"},
    {TCodigoBarras::pdf, "PDF1"},
    {TCodigoBarras::code128, "K-128"},
    {TCodigoBarras::i2of5, "123456"},
    {TCodigoBarras::s2of5, "6543"},
    {TCodigoBarras::qrCode, "http://q"},
};

void UPosPrinterTeste_Recibo(AMiniImpressora &d)
{
    d.AddImagem();
    TFonteMiniImpressora titulo;
    titulo.Negrito = true;
    titulo.Alinhamento = TAlinhamento::Centralizado;
    titulo.Densidade = TDensidade::Expandido;
    d.AddTexto(QStringLiteral("PET"), &titulo);
    d.AddTexto(QStringLiteral("Ração <x>"));
    for (const UPosPrinterTeste_Barra &b : UPosPrinterTeste_Barras) {
        d.AddCodigoBarras(QString::fromLatin1(b.codigo), b.tipo);
    }
    d.AddCorte();
}

// The receipt's barcodes on a printer with GS k barcodes and GS ( k 2-D codes (the
// Epson-compatible and Bematech sets), each in bold as the driver wraps it.
QByteArray UPosPrinterTeste_BarrasGsK(const QByteArray &n, const QByteArray &semN)
{
    const QByteArray ajustes = B({0x1D, 0x68, 80, 0x1D, 0x48, 2, 0x1D, 0x77, 2});
    QByteArray b;
    b += n + ajustes + B({0x1D, 0x6B, 67, 13}) + "7891234567895" + semN;
    b += n + ajustes + B({0x1D, 0x6B, 68, 8}) + "12345670" + semN;
    b += n + ajustes + B({0x1D, 0x6B, 65, 12}) + "012345678905" + semN;
    b += n + ajustes + B({0x1D, 0x6B, 72, 5}) + "AB-93" + semN;
    b += n + ajustes + B({0x1D, 0x6B, 69, 4}) + "AB39" + semN;
    b += n + ajustes + B({0x1D, 0x6B, 71, 4}) + "A12B" + semN;
    b += n + "1234\n" + semN; // MSI: as text
    b += n + "12-3\n" + semN; // Code 11: as text
    b += n + B({0x1D, 0x28, 0x6B, 7, 0, 0x30, 0x50, 0x30}) + "PDF1" + B({0x1D, 0x28, 0x6B, 3, 0, 0x30, 0x51, 0x30}) +
         semN;
    b += n + ajustes + B({0x1D, 0x6B, 73, 7}) + "{BK-128" + semN;
    b += n + ajustes + B({0x1D, 0x6B, 70, 6}) + "123456" + semN;
    b += n + "6543\n" + semN; // standard 2 of 5: as text
    return b;
}

// What an Epson-compatible printer gets for the receipt (Epson, Elgin and Tanca presets).
QByteArray UPosPrinterTeste_Epson()
{
    QByteArray b = B({0x10, 0x04, 1});         // status request
    b += B({0x1B, 0x40, 0x1B, 0x74, 2});       // reset, code page 850
    b += B({0x1B, 0x61, 1, 0x1C, 0x70, 1, 0}); // logo, centred
    b += B({0x1D, 0x21, 0x10, 0x1B, 0x45, 1}) + "PET" + B({0x1B, 0x45, 0, 0x1D, 0x21, 0, '\n'});
    b += B({0x1B, 0x61, 0}) + "Ra\x87\xc6o <x>\n";
    b += UPosPrinterTeste_BarrasGsK(B({0x1B, 0x45, 1}), B({0x1B, 0x45, 0}));
    b += B({0x1D, 0x56, 0}); // the cut entry
    b += " \n \n \n \n \n";  // PularLinha
    b += B({0x1D, 0x56, 0}); // the job's cut
    return b;
}

QByteArray UPosPrinterTeste_Bematech()
{
    QByteArray b = B({0x05});
    b += B({0x1B, 0x40});
    b += B({0x1B, 0x61, 1, 0x1C, 0x70, 1, 0});
    b += B({0x1B, 0x57, 1, 0x1B, 0x45}) + "PET" + B({0x1B, 0x46, 0x1B, 0x57, 0, '\n'});
    b += B({0x1B, 0x61, 0}) + "Ra\x87\xc6o <x>\n";
    b += UPosPrinterTeste_BarrasGsK(B({0x1B, 0x45}), B({0x1B, 0x46}));
    b += B({0x1B, 0x77});
    b += B({0x1B, 0x77});
    return b;
}

QByteArray UPosPrinterTeste_Daruma()
{
    const QByteArray n = B({0x1B, 0x45});
    const QByteArray semN = B({0x1B, 0x46});
    const auto barra = [&](int tipo, const QByteArray &codigo) {
        return n + B({0x1B, 0x62, tipo, 2, 80, 1}) + codigo + B({0}) + semN;
    };
    QByteArray b = B({0x05});
    b += B({0x1B, 0x40});
    b += B({0x1B, 0x6A, 1, 0x1C, 0x70, 1, 0});
    b += B({0x1B, 0x57, 1, 0x1B, 0x45}) + "PET" + B({0x1B, 0x46, 0x1B, 0x57, 0, '\n'});
    b += B({0x1B, 0x6A, 0}) + "Ra\xe7\xe3o <x>\n"; // code page 1252
    b += barra(1, "7891234567895");
    b += barra(2, "12345670");
    b += barra(8, "012345678905");
    b += barra(7, "AB-93");
    b += barra(6, "AB39");
    b += barra(9, "A12B");
    b += barra(10, "1234");
    b += barra(11, "12-3");
    b += n + "PDF1\n" + semN; // PDF417: as text
    b += barra(5, "K-128");
    b += barra(4, "123456");
    b += barra(3, "6543");
    b += B({0x1B, 0x6D});
    b += " \n \n \n \n \n";
    b += B({0x1B, 0x6D});
    return b;
}

} // namespace

class UPosPrinterTest : public ::testing::Test
{
protected:
    TConfigTeste config;
};

TEST_F(UPosPrinterTest, EachOperationPutsItsTagsInTheBuffer)
{
    TPosPrinterDeTeste d(false);
    TFonteMiniImpressora padrao;
    d.AddTexto(QStringLiteral("a"));
    d.AddTexto(QStringLiteral("a"), &padrao);
    TFonteMiniImpressora tudo;
    tudo.Negrito = tudo.Italico = tudo.Sublinhado = tudo.FonteElite = tudo.DuplaAltura = true;
    tudo.Alinhamento = TAlinhamento::ADireita;
    tudo.Densidade = TDensidade::Condensado;
    d.AddTexto(QStringLiteral("b"), &tudo);
    TFonteMiniImpressora titulo;
    titulo.Negrito = true;
    titulo.Alinhamento = TAlinhamento::Centralizado;
    titulo.Densidade = TDensidade::Expandido;
    d.AddTexto(QStringLiteral("c & <d>"), &titulo);
    d.AddCorte();
    d.AddImagem();
    d.CarregarImagem(QStringLiteral("/nao/existe.bmp"));
    d.TratarRetorno(-51);
    EXPECT_EQ(d.Texto(), (QStringList{QStringLiteral("<ae>a</ae>"), QStringLiteral("<ae>a</ae>"),
                                      QStringLiteral("<FA><c><s><i><n><ad>b</ad></n></i></s></c></FA>"),
                                      QStringLiteral("<e><n><ce>c &amp; &lt;d></ce></n></e>"),
                                      QStringLiteral("</corte_total>"), QStringLiteral("</ce></logo></ae>")}));
    d.LimparBuf();
    EXPECT_TRUE(d.Texto().isEmpty());
}

TEST_F(UPosPrinterTest, BarcodesComeWithTheirDisplaySettings)
{
    const QString ajustes = QStringLiteral("<barra_mostrar>1</barra_mostrar><barra_altura>80</barra_altura>");
    struct Case
    {
        TCodigoBarras tipo;
        const char *codigo;
        QStringList entradas;
    };
    const Case cases[] = {
        {TCodigoBarras::ean13, "789", {ajustes, QStringLiteral("<n><ean13>789</ean13></n>")}},
        {TCodigoBarras::ean8, "1", {ajustes, QStringLiteral("<n><ean8>1</ean8></n>")}},
        {TCodigoBarras::upc_a, "1", {ajustes, QStringLiteral("<n><upca>1</upca></n>")}},
        {TCodigoBarras::code93, "1", {ajustes, QStringLiteral("<n><code93>1</code93></n>")}},
        {TCodigoBarras::code39, "1", {ajustes, QStringLiteral("<n><code39>1</code39></n>")}},
        {TCodigoBarras::codabar, "1", {ajustes, QStringLiteral("<n><codabar>1</codabar></n>")}},
        {TCodigoBarras::msi, "1", {ajustes, QStringLiteral("<n><msi>1</msi></n>")}},
        {TCodigoBarras::code11, "1", {ajustes, QStringLiteral("<n><code11>1</code11></n>")}},
        {TCodigoBarras::pdf, "1", {ajustes, QStringLiteral("<n><pdf>1</pdf></n>")}},
        {TCodigoBarras::code128, "a<b", {ajustes, QStringLiteral("<n><code128>a&lt;b</code128></n>")}},
        {TCodigoBarras::i2of5, "1", {ajustes, QStringLiteral("<n><inter>1</inter></n>")}},
        {TCodigoBarras::s2of5, "1", {ajustes, QStringLiteral("<n><std>1</std></n>")}},
        {TCodigoBarras::qrCode, "http://q", {ajustes}},
        {TCodigoBarras::ean13, "", {QStringLiteral("<n><ean13></ean13></n>")}},
        {TCodigoBarras::qrCode, "", {}},
    };
    for (const Case &c : cases) {
        TPosPrinterDeTeste d(false);
        d.AddCodigoBarras(QString::fromLatin1(c.codigo), c.tipo);
        EXPECT_EQ(d.Texto(), c.entradas) << int(c.tipo) << " " << c.codigo;
    }
}

TEST_F(UPosPrinterTest, AJobIsSentInGroupsOfFifteenAfterTheFirstLineAndCut)
{
    struct Case
    {
        int entradas;
        bool pularLinha;
        bool linhaALinha;
        QList<int> grupos; // entries per group
        int linhas;        // lines sent one by one
        bool resultado;
    };
    const Case cases[] = {
        {31, false, false, {1, 15, 15}, 0, true},
        {31, true, false, {1, 15, 15, 5}, 0, true},
        {1, false, false, {1}, 0, true},
        {2, false, false, {1, 1}, 0, true},
        {16, false, false, {1, 15}, 0, true},
        {17, false, false, {1, 15, 1}, 0, true},
        {31, true, true, {}, 36, true},
        {0, false, false, {}, 0, false},
        {0, true, true, {}, 0, false},
    };
    for (const Case &c : cases) {
        TPosPrinterDeTeste d(c.pularLinha);
        d.SetLinhaALinha(c.linhaALinha);
        for (int i = 0; i < c.entradas; ++i) {
            d.AddTexto(QString::number(i));
        }
        EXPECT_EQ(d.Imprimir(true), c.resultado) << c.entradas;
        QList<int> grupos;
        QStringList enviadas;
        for (const QString &g : d.componente->grupos) {
            grupos << int(g.split(QLatin1Char('\n')).size());
            enviadas << g.split(QLatin1Char('\n'));
        }
        enviadas << d.componente->linhas;
        EXPECT_EQ(grupos, c.grupos) << c.entradas << " " << c.pularLinha << " " << c.linhaALinha;
        EXPECT_EQ(d.componente->linhas.size(), c.linhas);
        EXPECT_EQ(d.componente->cortes, c.resultado ? QStringList{QStringLiteral("total")} : QStringList());
        if (c.entradas > 0) {
            EXPECT_EQ(enviadas.first(), QStringLiteral("<ae>0</ae>"));
            EXPECT_EQ(enviadas.last(),
                      c.pularLinha ? QStringLiteral(" ") : QStringLiteral("<ae>%1</ae>").arg(c.entradas - 1));
        }
        EXPECT_TRUE(d.Texto().isEmpty());
    }
}

TEST_F(UPosPrinterTest, AFailedJobStillEmptiesTheBufferWhenAsked)
{
    for (const bool limpar : {true, false}) {
        TPosPrinterDeTeste d(false);
        d.componente->erroImprimir = QStringLiteral("Impressora desligada.");
        d.AddTexto(QStringLiteral("a"));
        try {
            d.Imprimir(limpar);
            ADD_FAILURE() << "printed";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Impressora desligada."));
        }
        EXPECT_EQ(d.Texto().isEmpty(), limpar);
        EXPECT_TRUE(d.componente->cortes.isEmpty());
    }
}

TEST_F(UPosPrinterTest, TheDrawerOpensAtOnceAndItsErrorsArePrefixed)
{
    TPosPrinterDeTeste d(false);
    d.AbrirGaveta();
    EXPECT_EQ(d.componente->gavetas, 1);
    d.componente->erroGaveta = QStringLiteral("porta fechada");
    try {
        d.AbrirGaveta();
        ADD_FAILURE() << "opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("PosPrinter: Erro em AbrirGaveta\rporta fechada"));
    }
    // The base driver's component is never activated.
    TPosPrinter base(QStringLiteral("COM1"));
    EXPECT_EQ(base.TimeSleep, 50);
    EXPECT_FALSE(base.PularLinha);
    ASSERT_TRUE(base.GetACBrPosPrinter());
    EXPECT_FALSE(base.GetACBrPosPrinter()->Ativo());
    EXPECT_TRUE(base.GetACBrPosPrinter()->VerificarImpressora);
    EXPECT_EQ(base.GetACBrPosPrinter()->Porta, QStringLiteral("COM1"));
    try {
        base.AbrirGaveta();
        ADD_FAILURE() << "opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("PosPrinter: Erro em AbrirGaveta\rA impressora não está ativa."));
    }
}

TEST_F(UPosPrinterTest, EachPresetPrintsTheReceiptAsItsPrinterExpects)
{
    config.Mini()->SetBaudRate(19200);
    struct Case
    {
        const char *nome;
        QByteArray pedido;
        QByteArray resposta;
        std::function<std::unique_ptr<TPosPrinter>(const QString &)> criar;
        QByteArray esperado;
        QByteArray gaveta;
        int tempo;
        bool pular;
        const char *parametros;
        TEscPosModelo modelo;
        TEscPosPaginaCodigo pagina;
    };
    const QByteArray epsonStatus = B({0x10, 0x04, 1});
    const Case cases[] = {
        {"Bematech", B({0x05}), B({0x00}), [](const QString &p) { return std::make_unique<TBematechPos>(p); },
         UPosPrinterTeste_Bematech(), B({0x1B, 0x76, 200}), 50, false, "BAUD=19200", TEscPosModelo::ppEscBematech,
         TEscPosPaginaCodigo::pc850},
        {"Epson", epsonStatus, B({0x12}), [](const QString &p) { return std::make_unique<TEpsonPos>(p); },
         UPosPrinterTeste_Epson(), B({0x1B, 0x70, 0, 25, 250}), 150, true, "BAUD=38400 HANDSHAKE=DTR/DSR",
         TEscPosModelo::ppEscPosEpson, TEscPosPaginaCodigo::pc850},
        {"Daruma", B({0x05}), B({0x40}), [](const QString &p) { return std::make_unique<TDarumaPos>(p); },
         UPosPrinterTeste_Daruma(), B({0x1B, 0x70}), 0, true, "BAUD=19200", TEscPosModelo::ppEscDaruma,
         TEscPosPaginaCodigo::pc1252},
        {"Tanca", epsonStatus, B({0x16}), [](const QString &p) { return std::make_unique<TTancaPos>(p); },
         UPosPrinterTeste_Epson(), B({0x1B, 0x70, 0, 25, 250}), 150, true, "BAUD=115200 HANDSHAKE=DTR/DSR",
         TEscPosModelo::ppEscPosEpson, TEscPosPaginaCodigo::pc850},
    };
    for (const Case &c : cases) {
        TImpressoraPty pty(c.pedido, c.resposta);
        ASSERT_TRUE(pty.Valida());
        {
            std::unique_ptr<TPosPrinter> d = c.criar(pty.Caminho());
            EXPECT_EQ(d->TimeSleep, c.tempo) << c.nome;
            EXPECT_EQ(d->PularLinha, c.pular) << c.nome;
            TEscPosImpressora *componente = d->GetACBrPosPrinter();
            ASSERT_TRUE(componente);
            EXPECT_EQ(componente->ParamsString, QString::fromLatin1(c.parametros)) << c.nome;
            EXPECT_EQ(componente->Modelo, c.modelo) << c.nome;
            EXPECT_EQ(componente->PaginaDeCodigo, c.pagina) << c.nome;
            EXPECT_TRUE(componente->Ativo()) << c.nome;
            UPosPrinterTeste_Recibo(*d);
            EXPECT_TRUE(d->Imprimir(true)) << c.nome;
            EXPECT_FALSE(d->Imprimir(true)) << c.nome;
            d->AbrirGaveta();
        }
        EXPECT_EQ(pty.Encerrar().toHex(' '), (c.esperado + c.gaveta).toHex(' ')) << c.nome;
    }
}

TEST_F(UPosPrinterTest, ANetworkPrinterGetsTheSameBytes)
{
    TImpressoraRede rede(B({0x10, 0x04, 1}), B({0x12}));
    {
        TElginPos d(rede.Endereco());
        EXPECT_EQ(d.GetACBrPosPrinter()->ParamsString, QStringLiteral("BAUD=38400 HANDSHAKE=DTR/DSR"));
        UPosPrinterTeste_Recibo(d);
        EXPECT_TRUE(d.Imprimir(true));
        d.AbrirGaveta();
    }
    EXPECT_EQ(rede.Encerrar(1).toHex(' '), (UPosPrinterTeste_Epson() + B({0x1B, 0x70, 0, 25, 250})).toHex(' '));
}

TEST_F(UPosPrinterTest, TheFactoryMakesThePresetOnTheConfiguredPortOrSaysWhyNot)
{
    TImpressoraPty pty(B({0x10, 0x04, 1}), B({0x12}));
    TImpressoraPty muda(B({0x10, 0x04, 1}), QByteArray());
    struct Case
    {
        int fabricante;
        QString porta;
        QString erro; // empty: a driver is made
    };
    const Case cases[] = {
        {4, pty.Caminho(), QString()},
        {7, pty.Caminho(), QString()},
        {8, pty.Caminho(), QString()},
        {4, muda.Caminho(),
         QStringLiteral("TMiniImpressoraFactory.GetAMiniImpressora: A impressora não respondeu na porta %1.")
             .arg(muda.Caminho())},
        {4, config.Arquivo(QStringLiteral("ZUVO.cfg")),
         QStringLiteral("TMiniImpressoraFactory.GetAMiniImpressora: A porta %1 não é uma porta serial nem uma "
                        "impressora deste computador.")
             .arg(config.Arquivo(QStringLiteral("ZUVO.cfg")))},
        {1, QStringLiteral("COM0"), QStringLiteral("TMiniImpressoraFactory.GetAMiniImpressora: Porta inválida: COM0")},
    };
    for (const Case &c : cases) {
        config.Mini()->SetFabricante(c.fabricante);
        config.Mini()->SetPorta(c.porta);
        try {
            std::unique_ptr<AMiniImpressora> d = TMiniImpressoraFactory::GetAMiniImpressora();
            EXPECT_TRUE(c.erro.isEmpty()) << c.fabricante;
            ASSERT_TRUE(d);
            ASSERT_TRUE(d->GetACBrPosPrinter());
            EXPECT_EQ(d->GetACBrPosPrinter()->Porta, c.porta);
            EXPECT_TRUE(d->GetACBrPosPrinter()->Ativo());
            EXPECT_FALSE(d->Spooler());
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), c.erro) << c.fabricante;
        }
    }
}

} // namespace Teste_UPosPrinter
