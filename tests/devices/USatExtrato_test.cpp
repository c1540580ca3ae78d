// The coupon extract in the receipt layout: the reference coupon printed on an Epson printer on
// 127.0.0.1 gives the golden bytes (issuer, items, totals, the key in groups, its Code 128 and
// the QR code of the coupon); no printer (maker 3) prints and shows nothing; a printer that
// cannot be reached is shown with the driver's caption, never raised.
#include "CuponsTeste.h"
#include "DispositivosFalsos.h"
#include "SatTeste.h"
#include "ScriptedPresenter.h"
#include "devices/CFe.h"
#include "devices/UMiniImpressora.h"
#include "devices/USat.h"

#include <QFile>
#include <gtest/gtest.h>

namespace Teste_USatExtrato {

namespace {

class SatExtrato : public SatTeste
{
public:
    explicit SatExtrato(TCriacao c) : SatTeste(c) {}
    static std::shared_ptr<SatExtrato> Criar()
    {
        return std::static_pointer_cast<SatExtrato>(ObterInstancia<SatExtrato>());
    }
    using TSat::ImprimirExtrato;
};

class SatExtratoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TSat::DeleteInstance();
        sat = SatExtrato::Criar();
        cupom = config.Arquivo(QStringLiteral("cupom.xml"));
        QFile f(cupom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(CuponsTeste::CupomAutorizado);
    }
    void TearDown() override
    {
        sat.reset();
        TSat::DeleteInstance();
    }
    TConfigTeste config;
    std::shared_ptr<SatExtrato> sat;
    QString cupom;
};

QByteArray Dourado()
{
    QFile f(QStringLiteral(KELMORA_SOURCE_DIR "/tests/devices/golden/extrato_cfe.hex"));
    return f.open(QIODevice::ReadOnly) ? QByteArray::fromHex(f.readAll()) : QByteArray();
}

} // namespace

TEST_F(SatExtratoTest, TheReferenceCouponGivesTheGoldenBytes)
{
    TImpressoraRede rede(QByteArray("\x10\x04\x01", 3), QByteArray("\x12", 1));
    config.Mini()->SetFabricante(int(TImpressoras::impEpsonPOS));
    config.Mini()->SetPorta(rede.Endereco());
    ScriptedPresenter &respostas = ScriptedPresenter::Install();
    sat->ImprimirExtrato(cupom, false, QStringLiteral("SAT"));
    const QByteArray bytes = rede.Encerrar(1);
    EXPECT_TRUE(respostas.shown.isEmpty());
    if (qEnvironmentVariableIsSet("KELMORA_GRAVAR_DOURADO")) {
        QFile f(QStringLiteral(KELMORA_SOURCE_DIR "/tests/devices/golden/extrato_cfe.hex"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.toHex());
    }
    EXPECT_EQ(Dourado().toHex(' ').toStdString(), bytes.toHex(' ').toStdString());
    // What a reader checks in it.
    EXPECT_TRUE(bytes.contains("3524 0614 2001 6600 0166 5990 0004 0190 0012 3456 7891"));
    EXPECT_TRUE(bytes.contains("35240614200166000166599000040190001234567891|20240603143015|106.52|14808815893|"
                               "Q1JDb2RlQXNzaW5hdHVyYQ=="));
    EXPECT_TRUE(bytes.contains("Extrato No. 000123"));
    EXPECT_TRUE(bytes.contains("TOTAL R$ 106,52"));
}

TEST_F(SatExtratoTest, NoPrinterPrintsAndShowsNothing)
{
    config.Mini()->SetFabricante(int(TImpressoras::impNenhuma));
    ScriptedPresenter &respostas = ScriptedPresenter::Install();
    sat->ImprimirExtrato(cupom, false, QStringLiteral("MFe"));
    EXPECT_TRUE(respostas.shown.isEmpty());
}

TEST_F(SatExtratoTest, AFailureIsShownWithTheDriversCaption)
{
    config.Mini()->SetFabricante(int(TImpressoras::impEpsonPOS));
    config.Mini()->SetPorta(QStringLiteral("127.0.0.1:1"));
    struct Case
    {
        bool cancelamento;
        const char *legenda, *mensagem, *arquivo;
    };
    const Case cases[] = {{false, "MFe", "Erro ao imprimir CFe, por favor verifique a impressora", ""},
                          {true, "SAT", "Erro ao imprimir cancelamento, por favor verifique a impressora", "x"}};
    for (const Case &c : cases) {
        ScriptedPresenter &respostas = ScriptedPresenter::Install();
        EXPECT_NO_THROW(sat->ImprimirExtrato(*c.arquivo ? config.Arquivo(QStringLiteral("nao-existe.xml")) : cupom,
                                             c.cancelamento, QLatin1String(c.legenda)));
        ASSERT_EQ(1, respostas.shown.size());
        EXPECT_EQ(QString::fromUtf8(c.mensagem), respostas.shown.first().text);
        EXPECT_EQ(QLatin1String(c.legenda), respostas.shown.first().caption);
    }
}

} // namespace Teste_USatExtrato
