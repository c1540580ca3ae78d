// The receipt-printer interface and its factory: the enumerations' stored values, the plain
// style, the lists of the settings screen, the factory's choice by maker with its error prefix,
// and the recording driver the tests of receipt printing use. That the printer tab offers the
// same lists: ui/UMiniImpressora_test.cpp.
#include "DispositivosFalsos.h"
#include "MiniImpressoraGravadora.h"
#include "core/Exception.h"
#include "devices/UMiniImpressora.h"

#include <gtest/gtest.h>

namespace Teste_UMiniImpressora {

class UMiniImpressoraTest : public ::testing::Test
{
protected:
    TConfigTeste config;
};

TEST_F(UMiniImpressoraTest, TheEnumerationsKeepTheirStoredValues)
{
    EXPECT_EQ(int(TImpressoras::impDarumaDLL), 0);
    EXPECT_EQ(int(TImpressoras::impNenhuma), 3);
    EXPECT_EQ(int(TImpressoras::impTancaPOS), 8);
    EXPECT_EQ(int(TCodigoBarras::ean13), 0);
    EXPECT_EQ(int(TCodigoBarras::s2of5), 11);
    EXPECT_EQ(int(TCodigoBarras::qrCode), 12);
    EXPECT_EQ(int(TAlinhamento::ADireita), 2);
    EXPECT_EQ(int(TDensidade::Expandido), 2);
    const TFonteMiniImpressora f;
    EXPECT_FALSE(f.Negrito || f.Italico || f.Sublinhado || f.DuplaAltura || f.FonteElite);
    EXPECT_EQ(f.Alinhamento, TAlinhamento::AEsquerda);
    EXPECT_EQ(f.Densidade, TDensidade::Normal);
}

TEST_F(UMiniImpressoraTest, TheSettingsListsAreFixed)
{
    EXPECT_EQ(
        AMiniImpressora::GetModeloImpressoras(),
        (QStringList{QStringLiteral("[3] Nenhuma"), QStringLiteral("[0] Daruma DLL"),
                     QStringLiteral("[1] Bematech POS"), QStringLiteral("[2] Spooler"), QStringLiteral("[4] Epson POS"),
                     QStringLiteral("[5] Daruma POS"), QStringLiteral("[6] Elgin Spooler"),
                     QStringLiteral("[7] Elgin POS"), QStringLiteral("[8] Tanca POS")}));

    const QStringList serial = AMiniImpressora::GetPortas(true);
    ASSERT_EQ(serial.size(), 10);
    EXPECT_EQ(serial.first(), QStringLiteral("COM1"));
    EXPECT_EQ(serial.last(), QStringLiteral("COM10"));
    const QStringList todas = AMiniImpressora::GetPortas(false);
    ASSERT_EQ(todas.size(), 14);
    EXPECT_EQ(todas.mid(10), (QStringList{QStringLiteral("USB"), QStringLiteral("LPT1"), QStringLiteral("LPT2"),
                                          QStringLiteral("LPT3")}));
    EXPECT_EQ(AMiniImpressora::GetBaud().size(), 14);
    EXPECT_EQ(AMiniImpressora::GetBaud().first(), QStringLiteral("110"));
    EXPECT_EQ(AMiniImpressora::GetBaud().last(), QStringLiteral("230400"));
    EXPECT_EQ(AMiniImpressora::GetData(),
              (QStringList{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}));
}

TEST_F(UMiniImpressoraTest, ThePrinterListComesFromThePrintSystemForTheSpoolerKindsOnly)
{
    // Without a print system built in, no printer is listed.
    const auto anterior = TMiniImpressoraFactory::RegistrarListaImpressoras({});
    EXPECT_TRUE(AMiniImpressora::GetImpressoras(TImpressoras::impSpooler).isEmpty());
    const QStringList instaladas{QStringLiteral("Cozinha"), QStringLiteral("caixa"), QStringLiteral("Caixa"),
                                 QStringLiteral("Caixa")};
    TMiniImpressoraFactory::RegistrarListaImpressoras([instaladas] { return instaladas; });
    EXPECT_EQ(AMiniImpressora::GetImpressoras(TImpressoras::impSpooler), instaladas);
    EXPECT_EQ(AMiniImpressora::GetImpressoras(TImpressoras::impElginSpooler), instaladas);
    for (const TImpressoras outro :
         {TImpressoras::impBematechPOS, TImpressoras::impDarumaDLL, TImpressoras::impNenhuma}) {
        EXPECT_TRUE(AMiniImpressora::GetImpressoras(outro).isEmpty());
    }
    TMiniImpressoraFactory::RegistrarListaImpressoras(anterior);
}

TEST_F(UMiniImpressoraTest, TheFactoryChoosesByMaker)
{
    const QString prefixo = QStringLiteral("TMiniImpressoraFactory.GetAMiniImpressora: ");
    const auto anterior2 = TMiniImpressoraFactory::RegistrarCriador(TImpressoras::impSpooler, {});
    struct Case
    {
        QString arquivo; // the stored maker text
        QString resultado;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("<nenhum>")}, // default 3
        {QStringLiteral("3"), QStringLiteral("<nenhum>")},
        {QStringLiteral("9"), QStringLiteral("<nenhum>")},
        {QStringLiteral("-1"), QStringLiteral("<nenhum>")},
        {QStringLiteral("2"), prefixo + QStringLiteral("A impressão pelo spooler não está disponível neste programa.")},
        {QStringLiteral("4"), prefixo + QStringLiteral("Porta inválida: COM0")},
    };
    for (const Case &c : cases) {
        if (!c.arquivo.isNull()) {
            config.Mini()->SetFabricante(c.arquivo.toInt());
        }
        QString resultado;
        try {
            resultado =
                TMiniImpressoraFactory::GetAMiniImpressora() ? QStringLiteral("<driver>") : QStringLiteral("<nenhum>");
        } catch (const Exception &e) {
            resultado = e.message();
        }
        EXPECT_EQ(resultado, c.resultado) << c.arquivo.toStdString();
    }
    TMiniImpressoraFactory::RegistrarCriador(TImpressoras::impSpooler, anterior2);
}

TEST_F(UMiniImpressoraTest, TheRecordingDriverKeepsLinesStylesAndJobs)
{
    config.Mini()->SetFabricante(4);
    {
        TImpressoraDeTeste impressora(TImpressoras::impEpsonPOS);
        {
            std::unique_ptr<AMiniImpressora> d = TMiniImpressoraFactory::GetAMiniImpressora();
            ASSERT_TRUE(d);
            EXPECT_FALSE(d->Spooler());
            EXPECT_FALSE(d->Imprimir(true));
            d->SetLinhaALinha(true);
            TFonteMiniImpressora titulo;
            titulo.Negrito = true;
            titulo.Alinhamento = TAlinhamento::Centralizado;
            d->AddImagem();
            d->AddTexto(QStringLiteral("RECIBO"), &titulo);
            titulo.Negrito = false; // the record keeps the style as it was given
            d->AddTexto(QStringLiteral("Total: 10,00"));
            d->AddCodigoBarras(QStringLiteral("789"), TCodigoBarras::ean13);
            d->AddCorte();
            EXPECT_EQ(d->Texto().size(), 5);
            EXPECT_TRUE(d->Imprimir(true));
            d->AbrirGaveta();
            d->CarregarImagem(QStringLiteral("/logo.bmp"));
        }
        TGravacaoImpressora &g = impressora.Gravacao();
        EXPECT_EQ(g.Criados, 1);
        EXPECT_EQ(g.Liberados, 1);
        EXPECT_EQ(g.Gavetas, 1);
        EXPECT_EQ(g.ImagensCarregadas, QStringList{QStringLiteral("/logo.bmp")});
        ASSERT_EQ(g.Trabalhos.size(), 1);
        const TTrabalhoGravado &t = g.Ultimo();
        EXPECT_TRUE(t.LinhaALinha);
        EXPECT_EQ(t.Textos(), (QStringList{QStringLiteral("RECIBO"), QStringLiteral("Total: 10,00")}));
        ASSERT_EQ(t.LinhasCom(QStringLiteral("RECIBO")).size(), 1);
        const TItemGravado recibo = t.LinhasCom(QStringLiteral("RECIBO")).first();
        EXPECT_TRUE(recibo.Negrito());
        EXPECT_EQ(recibo.Alinhamento(), TAlinhamento::Centralizado);
        const TItemGravado total = t.LinhasCom(QStringLiteral("Total")).first();
        EXPECT_FALSE(total.Fonte.has_value());
        EXPECT_EQ(total.Densidade(), TDensidade::Normal);
        EXPECT_EQ(t.Itens.at(3).Tipo, TItemGravado::TTipo::CodigoBarras);
        EXPECT_EQ(t.Itens.at(3).Texto, QStringLiteral("789"));
        EXPECT_EQ(t.Contar(TItemGravado::TTipo::Corte), 1);
        EXPECT_EQ(t.Contar(TItemGravado::TTipo::Imagem), 1);

        // A device failing at creation or while printing, as the callers must handle it.
        g.ErroAoCriar = QStringLiteral("Impressora não encontrada.");
        try {
            TMiniImpressoraFactory::GetAMiniImpressora();
            ADD_FAILURE() << "created";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("TMiniImpressoraFactory.GetAMiniImpressora: Impressora não encontrada."));
        }
        g.ErroAoCriar.clear();
        g.ErroAoImprimir = QStringLiteral("Sem papel.");
        std::unique_ptr<AMiniImpressora> d = TMiniImpressoraFactory::GetAMiniImpressora();
        d->AddTexto(QStringLiteral("x"));
        EXPECT_THROW(d->Imprimir(true), Exception);
        EXPECT_TRUE(d->Texto().isEmpty());
        EXPECT_EQ(g.Trabalhos.size(), 1);
    }
    // Once the recorder is gone the factory makes the real driver again.
    EXPECT_THROW(TMiniImpressoraFactory::GetAMiniImpressora(), Exception);

    TImpressoraDeTeste spooler(TImpressoras::impSpooler, true);
    config.Mini()->SetFabricante(2);
    std::unique_ptr<AMiniImpressora> d = TMiniImpressoraFactory::GetAMiniImpressora();
    EXPECT_TRUE(d->Spooler());
    EXPECT_TRUE(d->Imprimir(true));
    EXPECT_EQ(spooler->Trabalhos.size(), 1);
    EXPECT_TRUE(spooler->Ultimo().Itens.isEmpty());
}

} // namespace Teste_UMiniImpressora
