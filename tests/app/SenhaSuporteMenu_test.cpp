// "Configurações" from the main menu of the started program with the shop's own settings password
// stored: that password opens the screen, the day's support code no longer does; without it the
// day's code is the default.
#include "ProgramaTeste.h"
#include "core/UConfig.h"
#include "core/USenhaHash.h"

#include <QMdiSubWindow>

namespace Teste_SenhaSuporteMenu {

using namespace ProgramaTeste;

namespace {

class SenhaSuporteMenu_Fixture : public Fixture
{
protected:
    void TearDown() override
    {
        if (TestDb::Available() && dm) {
            Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'SISTEMA' AND chave = 'SENHASUPORTE'"));
            dm->ZConnection->Commit();
        }
        Fixture::TearDown();
    }
    // Opens "Configurações" with `senha`; true when the screen opened (it is closed again).
    bool Abre(const QString &senha)
    {
        presenter->passwords = {senha};
        presenter->shown.clear();
        Acao("Configuracoes1")->trigger();
        QCoreApplication::processEvents();
        const bool aberta = MDI.FindForm(QStringLiteral("TfrmConfiguracoes")) != nullptr;
        for (QMdiSubWindow *sw : w->MdiArea()->subWindowList()) {
            if (sw->widget()->objectName() == QLatin1String("TfrmConfiguracoes")) {
                sw->close();
            }
        }
        Espera([] { return !MDI.FindForm(QStringLiteral("TfrmConfiguracoes")); });
        return aberta;
    }
};

TEST_F(SenhaSuporteMenu_Fixture, TheShopsOwnPasswordReplacesTheDaysCode)
{
    REQUIRE_TEST_DB();
    EXPECT_TRUE(Abre(GetDailySupportPassword()));

    const QString propria = QStringLiteral("Loja#Config-77");
    Exec(QStringLiteral("REPLACE INTO configuracoes (grupo, chave, valor) VALUES ('SISTEMA', 'SENHASUPORTE', '%1')")
             .arg(HashSenha(propria, SenhaHash::IteracoesMinimas)));
    dm->ZConnection->Commit();
    EXPECT_FALSE(Abre(GetDailySupportPassword()));
    EXPECT_EQ(QStringLiteral("Somente o suporte técnico tem acesso."), presenter->lastText());
    EXPECT_FALSE(Abre(QString()));
    EXPECT_TRUE(Abre(propria)) << Mensagens().join(QLatin1Char('|')).toStdString();
}

} // namespace

} // namespace Teste_SenhaSuporteMenu
