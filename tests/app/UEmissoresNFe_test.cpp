// The emitter kinds bound at the program's start: the factory hands out the UniNFe kind and the
// monitor kind for their setting values, each with its own folder checks, and leaves the
// system's own kind to its registration.
#include "app/UEmissoresNFe.h"
#include "core/Exception.h"
#include "fiscal/EmissorTeste.h"
#include "fiscal/ManifestoTeste.h"
#include "fiscal/UEmissorACBrMonitor.h"
#include "fiscal/UEmissorMDFeFactory.h"
#include "fiscal/UEmissorUniNFe.h"
#include "fiscal/uEmissorACBrMonitorMDFe.h"
#include "fiscal/uEmissorUniNFeMDFe.h"

namespace Teste_UEmissoresNFe {

namespace {

class UEmissoresNFeTest : public EmissorFixture
{
protected:
    void SetUp() override
    {
        EmissorFixture::SetUp();
        PastasDeTroca();
        RegistrarEmissoresExternosNFe();
        TEmissorMDFe::DeleteInstance();
    }
    void TearDown() override
    {
        TEmissorMDFeFactory::RemoverEmissor(1);
        TEmissorMDFeFactory::RemoverEmissor(2);
        TEmissorMDFe::DeleteInstance();
        EmissorFixture::TearDown();
    }
};

TEST_F(UEmissoresNFeTest, TheManifestFactoryHandsOutTheOutsideKinds)
{
    REQUIRE_TEST_DB();
    SetCfgText(*conexao, Cfg::NFe_pastaSchemas, ManifestoTeste::PastaSchemas());
    SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 1);
    TEmissorMDFe *e = TEmissorMDFeFactory::GetEmissorMDFe(*conexao, toEmissao);
    EXPECT_NE(nullptr, dynamic_cast<TEmissorUniNFeMDFe *>(e));
    TEmissorMDFe::DeleteInstance();
    SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 2);
    e = TEmissorMDFeFactory::GetEmissorMDFe(*conexao, toEmissao);
    EXPECT_NE(nullptr, dynamic_cast<TEmissorACBrMonitorMDFe *>(e));
    TEmissorMDFe::DeleteInstance();
    SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 1);
    Empresa.Enviar = pasta.filePath(QStringLiteral("nao-existe")) + QLatin1Char('\\');
    try {
        TEmissorMDFeFactory::GetEmissorMDFe(*conexao, toEmissao);
        ADD_FAILURE();
    } catch (const Exception &ex) {
        EXPECT_EQ(QStringLiteral("TEmissorMDFeFactory.GetEmissorMDFe: Informe a pasta de envio do UniNFe."),
                  ex.message());
    }
}

TEST_F(UEmissoresNFeTest, TheFactoryHandsOutEachKindForItsSettingValue)
{
    REQUIRE_TEST_DB();
    SetCfgText(*conexao, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas());
    struct Case
    {
        int valor;
        const char *classe;
    };
    const Case cases[] = {
        {1, "TEmissorUniNFe"}, {2, "TEmissorACBrMonitor"}, {0, "EmissorTeste"}, // not bound here
    };
    for (const Case &c : cases) {
        TEmissorNFe::DeleteInstance();
        SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, c.valor);
        TEmissorNFe *e = TEmissorNFeFactory::GetEmissorNFe(toNFe, *conexao, toEmissao);
        ASSERT_NE(nullptr, e) << c.valor;
        const bool uni = dynamic_cast<TEmissorUniNFe *>(e) != nullptr;
        const bool monitor = dynamic_cast<TEmissorACBrMonitor *>(e) != nullptr;
        EXPECT_EQ(QByteArray(c.classe) == "TEmissorUniNFe", uni) << c.valor;
        EXPECT_EQ(QByteArray(c.classe) == "TEmissorACBrMonitor", monitor) << c.valor;
        EXPECT_EQ(QByteArray(c.classe) == "EmissorTeste", !uni && !monitor) << c.valor;
    }
}

TEST_F(UEmissoresNFeTest, EachKindChecksItsOwnFoldersThroughTheFactory)
{
    REQUIRE_TEST_DB();
    SetCfgText(*conexao, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas());
    Empresa.Enviar = pasta.filePath(QStringLiteral("nao-existe")) + QLatin1Char('\\');
    struct Case
    {
        int valor;
        const char *mensagem;
    };
    const Case cases[] = {
        {1, "TEmissorNFeFactory.GetEmissorNFe: Informe a pasta de envio do UniNFe."},
        {2, "TEmissorNFeFactory.GetEmissorNFe: Informe a pasta de envio do Monitor."},
    };
    for (const Case &c : cases) {
        TEmissorNFe::DeleteInstance();
        SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, c.valor);
        try {
            TEmissorNFeFactory::GetEmissorNFe(toNFe, *conexao, toEmissao);
            ADD_FAILURE() << c.valor;
        } catch (const Exception &e) {
            EXPECT_EQ(QString::fromUtf8(c.mensagem), e.message());
        }
    }
}

} // namespace

} // namespace Teste_UEmissoresNFe
