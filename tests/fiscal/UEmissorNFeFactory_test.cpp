// The emitter choice read from the settings table on the real server.
#include "ConexaoTeste.h"
#include "core/Exception.h"
#include "core/UConfiguracoes.h"
#include "fiscal/UEmissorNFeFactory.h"

#include <gtest/gtest.h>

namespace Teste_UEmissorNFeFactory {

namespace {

class EmissorNFeFactoryTest : public ConexaoFixture
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS configuracoes"));
        TestDb::Exec(QStringLiteral("CREATE TABLE configuracoes (grupo VARCHAR(50) NOT NULL, chave VARCHAR(50) "
                                    "NOT NULL, valor VARCHAR(500) NOT NULL, PRIMARY KEY (grupo, chave))"));
    }
};

TEST_F(EmissorNFeFactoryTest, TheStoredChoiceNamesTheEmitter)
{
    REQUIRE_TEST_DB();
    EXPECT_EQ(TTipoEmissorNFe::UniNFe, TEmissorNFeFactory::GetEmissorNFe(*conexao)); // nothing stored
    struct Case
    {
        const char *valor;
        TTipoEmissorNFe tipo;
    };
    const Case cases[] = {
        {"0", TTipoEmissorNFe::Proprio}, {"1", TTipoEmissorNFe::UniNFe}, {"2", TTipoEmissorNFe::Monitor}};
    for (const Case &c : cases) {
        SetConfig(QStringLiteral("NFe"), QStringLiteral("EmissorNFe"), QString::fromLatin1(c.valor), false, *conexao);
        EXPECT_EQ(c.tipo, TEmissorNFeFactory::GetEmissorNFe(*conexao)) << c.valor;
    }
}

TEST_F(EmissorNFeFactoryTest, AChoiceThatNamesNoEmitterRaisesWithThePrefix)
{
    REQUIRE_TEST_DB();
    for (const char *valor : {"3", "-1", "X"}) {
        SetConfig(QStringLiteral("NFe"), QStringLiteral("EmissorNFe"), QString::fromLatin1(valor), false, *conexao);
        try {
            TEmissorNFeFactory::GetEmissorNFe(*conexao);
            ADD_FAILURE() << valor;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("TEmissorNFeFactory.GetEmissorNFe:\r"))) << valor;
        }
    }
}

} // namespace

} // namespace Teste_UEmissorNFeFactory
