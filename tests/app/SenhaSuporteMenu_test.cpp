// "Configurações" from the main menu of the started program with the shop's own settings password
// stored: that password opens the screen, the day's support code no longer does; without it the
// day's code is the default. An administrator sets and changes that password through the users
// screen, an operator without the right cannot; wrong entries are logged and, after a few, each
// further one waits longer.
#include "ProgramaTeste.h"
#include "core/UConfig.h"
#include "core/USenhaHash.h"
#include "shell/USenhaSuporte.h"
#include "shell/UUserControl.h"
#include "shell/ui/UfrmSenhaConfiguracoes.h"
#include "shell/ui/UfrmUsuarios.h"

#include <QDateTime>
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
            if (w && w->UserControl1() && w->UserControl1()->LoginOperador() != QLatin1String("ADMIN")) {
                w->UserControl1()->Login(QStringLiteral("ADMIN"), QStringLiteral("Adm!n#77"));
            }
            Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'SISTEMA' AND chave = 'SENHASUPORTE'"));
            dm->ZConnection->Commit();
        }
        TTentativasSenhaSuporte().RegistrarAcerto();
        TTentativasSenhaSuporte::Relogio = {};
        Fixture::TearDown();
    }
    // Through "Acesso" > the users screen > "Senha das Configurações", as an operator does it.
    void GravaPelaTela(const QString &propria, const QString &nova, const QString &confirma)
    {
        Menu("Acesso1");
        TfrmUsuarios *usuarios = Tela<TfrmUsuarios>();
        ASSERT_NE(nullptr, usuarios);
        auto *botao = usuarios->findChild<QPushButton *>(QStringLiteral("btnSenhaConfiguracoes"));
        ASSERT_NE(nullptr, botao);
        ASSERT_TRUE(botao->isEnabled());
        QTest::mouseClick(botao, Qt::LeftButton);
        TfrmSenhaConfiguracoes *tela = Tela<TfrmSenhaConfiguracoes>();
        ASSERT_NE(nullptr, tela);
        // Switched away and back before typing, as a user does between windows.
        w->MdiArea()->activatePreviousSubWindow();
        w->MdiArea()->activateNextSubWindow();
        Digita(tela, "edtSenhaOperador", propria);
        Digita(tela, "edtSenhaNova", nova);
        Digita(tela, "edtConfirmaSenha", confirma);
        QTest::mouseClick(tela->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        QCoreApplication::processEvents();
        for (QMdiSubWindow *sw : w->MdiArea()->subWindowList()) {
            sw->close();
        }
        Espera([] { return !MDI.FindForm(QStringLiteral("TfrmUsuarios")); });
    }
    QString Armazenada()
    {
        return Valor(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'SISTEMA' AND chave = "
                                    "'SENHASUPORTE'"))
            .toString();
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
    // A mistyped password is said to be wrong.
    EXPECT_EQ(QStringLiteral("Senha incorreta."), presenter->lastText());
    EXPECT_FALSE(Abre(QString()));
    EXPECT_TRUE(Abre(propria)) << Mensagens().join(QLatin1Char('|')).toStdString();
}

TEST_F(SenhaSuporteMenu_Fixture, AnAdministratorSetsAndChangesThePasswordThroughTheScreens)
{
    REQUIRE_TEST_DB();
    const QString primeira = QStringLiteral("Config#Loja1");
    // His own password wrong: nothing is stored.
    GravaPelaTela(QStringLiteral("errada"), primeira, primeira);
    EXPECT_TRUE(Mensagens().contains(QStringLiteral("A sua senha não confere.")))
        << Mensagens().join('|').toStdString();
    EXPECT_TRUE(Armazenada().isEmpty());
    // Two different entries: refused before anything is written.
    presenter->shown.clear();
    GravaPelaTela(QStringLiteral("Adm!n#77"), primeira, QStringLiteral("outra"));
    EXPECT_TRUE(Mensagens().contains(QStringLiteral("As senhas não conferem.")));
    EXPECT_TRUE(Armazenada().isEmpty());

    presenter->shown.clear();
    GravaPelaTela(QStringLiteral("Adm!n#77"), primeira, primeira);
    EXPECT_TRUE(Mensagens().contains(QStringLiteral("Senha das configurações gravada.")))
        << Mensagens().join('|').toStdString();
    // Kept as a salted slow hash, never as typed.
    const QString hash = Armazenada();
    EXPECT_TRUE(SenhaEhHash(hash)) << hash.toStdString();
    EXPECT_FALSE(hash.contains(primeira));
    EXPECT_TRUE(VerificaSenha(primeira, hash));
    EXPECT_FALSE(Abre(GetDailySupportPassword()));
    EXPECT_TRUE(Abre(primeira));

    // Changed (or reset when lost) without the old one: the administrator's login stands for it.
    const QString segunda = QStringLiteral("Config#Loja2");
    GravaPelaTela(QStringLiteral("Adm!n#77"), segunda, segunda);
    EXPECT_NE(hash, Armazenada());
    EXPECT_FALSE(Abre(primeira));
    EXPECT_TRUE(Abre(segunda));
    EXPECT_GE(
        Valor(QStringLiteral("SELECT COUNT(*) FROM logs WHERE msg LIKE 'Senha das configurações alterada%'")).toInt(),
        2);
}

TEST_F(SenhaSuporteMenu_Fixture, AnOperatorWithoutTheRightCannotSetIt)
{
    REQUIRE_TEST_DB();
    TUserControl *uc = w->UserControl1();
    ASSERT_NE(nullptr, uc);
    TOperador caixa;
    caixa.nomeExibicao = QStringLiteral("Caixa");
    caixa.login = QStringLiteral("CAIXA1");
    const QString senhaCaixa = QStringLiteral("Caixa#123");
    const TReturnInteger salvo = uc->SalvarOperador(caixa, senhaCaixa);
    ASSERT_FALSE(salvo.HasError) << salvo.Mensage.toStdString();
    ASSERT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("CAIXA1"), senhaCaixa));
    QCoreApplication::processEvents();

    // The users screen is not his (no right to "Acesso"), and were it opened its button is off.
    EXPECT_FALSE(uc->PodeAdministrar());
    TfrmUsuarios usuarios(uc);
    EXPECT_FALSE(usuarios.findChild<QPushButton *>(QStringLiteral("btnSenhaConfiguracoes"))->isEnabled());
    presenter->shown.clear();
    usuarios.SenhaConfiguracoes();
    EXPECT_EQ(TUserControl::TextoSemPermissao(), presenter->lastText());
    EXPECT_EQ(nullptr, Tela<TfrmSenhaConfiguracoes>());
    TfrmSenhaConfiguracoes tela(uc);
    EXPECT_FALSE(tela.findChild<QPushButton *>(QStringLiteral("btnOk"))->isEnabled());
    // The engine refuses him whatever door he finds.
    const TReturnBoolean r = uc->GravarSenhaConfiguracoes(senhaCaixa, QStringLiteral("Minha#Senha"));
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(TUserControl::TextoSemPermissao(), r.Mensage);
    EXPECT_TRUE(Armazenada().isEmpty());
    Exec(QStringLiteral("DELETE FROM acesso_operadores WHERE login = 'CAIXA1'"));
    dm->ZConnection->Commit();
}

TEST_F(SenhaSuporteMenu_Fixture, WrongEntriesAreLoggedAndEachOneAfterAFewWaitsLonger)
{
    REQUIRE_TEST_DB();
    QDateTime agora = QDateTime(QDate(2026, 12, 25), QTime(10, 0), Qt::UTC);
    TTentativasSenhaSuporte::Relogio = [&agora] { return agora; };
    const QString certa = GetDailySupportPassword();
    const int logsAntes =
        Valor(QStringLiteral("SELECT COUNT(*) FROM logs WHERE msg LIKE 'Configurações: senha incorreta%'")).toInt();

    // The free entries.
    for (int i = 1; i < TTentativasSenhaSuporte::TentativasLivres; ++i) {
        EXPECT_FALSE(Abre(QStringLiteral("00000%1").arg(i)));
        EXPECT_EQ(QStringLiteral("Senha incorreta."), presenter->lastText());
    }
    // Then each wrong entry makes the next wait, twice as long as the one before.
    int esperada = TTentativasSenhaSuporte::EsperaInicial;
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(Abre(QStringLiteral("999999")));
        EXPECT_EQ(QStringLiteral("Senha incorreta.\rAguarde %1 segundos para tentar de novo.").arg(esperada),
                  presenter->lastText());
        // While it waits even the right code is not asked for.
        presenter->passwords = {certa};
        presenter->shown.clear();
        Acao("Configuracoes1")->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(nullptr, MDI.FindForm(QStringLiteral("TfrmConfiguracoes")));
        ASSERT_EQ(1, presenter->shown.size());
        EXPECT_EQ(QStringLiteral("box"), presenter->shown[0].kind);
        EXPECT_EQ(QStringLiteral("Muitas tentativas com a senha errada.\rAguarde %1 segundos para tentar de novo.")
                      .arg(esperada),
                  presenter->lastText());
        agora = agora.addSecs(esperada);
        esperada *= 2;
    }
    // The count survives a new start (it is the workstation's), and the right code ends it.
    EXPECT_EQ(TTentativasSenhaSuporte::TentativasLivres + 2, TTentativasSenhaSuporte().Erros());
    EXPECT_TRUE(Abre(certa));
    EXPECT_EQ(0, TTentativasSenhaSuporte().Erros());
    EXPECT_EQ(0, TTentativasSenhaSuporte().SegundosDeEspera());
    EXPECT_EQ(
        logsAntes + TTentativasSenhaSuporte::TentativasLivres + 2,
        Valor(QStringLiteral("SELECT COUNT(*) FROM logs WHERE msg LIKE 'Configurações: senha incorreta%'")).toInt());
}

} // namespace

} // namespace Teste_SenhaSuporteMenu
