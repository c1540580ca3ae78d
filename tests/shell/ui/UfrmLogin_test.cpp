// The login window under the offscreen platform: a login typed and confirmed, the fourth failure
// that asks the main window to end the program, the first administrator's registration on an
// empty table, and "Esqueci a senha" with the mailed code.
#include "../UserControlTeste.h"
#include "shell/ui/UfrmLogin.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace Teste_UfrmLogin {

namespace {

class UfrmLoginTest : public UserControlTeste
{
protected:
    QLineEdit *Campo(QWidget &w, const char *nome) { return w.findChild<QLineEdit *>(QString::fromLatin1(nome)); }
    void Digita(QWidget &w, const char *nome, const QString &texto)
    {
        QLineEdit *e = Campo(w, nome);
        ASSERT_NE(nullptr, e) << nome;
        e->clear();
        QTest::keyClicks(e, texto);
    }
    void Clica(QWidget &w, const char *nome)
    {
        auto *b = w.findChild<QPushButton *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, b) << nome;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // An administrator and the operator PAULO, nobody logged in.
    void Cadastro()
    {
        Admin();
        Operador(QStringLiteral("PAULO"), QStringLiteral("Paulo:Senha31"));
        uc->Logout();
        emails.clear();
    }
};

TEST_F(UfrmLoginTest, ALoginTypedAndConfirmedLogsInAndClosesTheWindow)
{
    REQUIRE_TEST_DB();
    Cadastro();
    QPointer<TfrmLoginWindow> w = new TfrmLoginWindow;
    w->show();
    EXPECT_EQ(QStringLiteral("TfrmLoginWindow"), QString::fromLatin1(w->metaObject()->className()));
    EXPECT_FALSE(w->PrimeiroAdministrador());
    EXPECT_EQ(QLineEdit::Password, Campo(*w, "edtSenha")->echoMode());
    QSignalSpy logado(w.data(), &TfrmLoginWindow::LoginEfetuado);
    QSignalSpy fim(w.data(), &TfrmLoginWindow::EncerrarAplicacao);

    Digita(*w, "edtUsuario", QStringLiteral("PAULO"));
    Digita(*w, "edtSenha", QStringLiteral("Paulo:Senha31"));
    QTest::keyClick(Campo(*w, "edtSenha"), Qt::Key_Return);

    EXPECT_EQ(1, logado.count());
    EXPECT_EQ(0, fim.count());
    EXPECT_TRUE(presenter->shown.isEmpty());
    EXPECT_TRUE(uc->Logado());
    EXPECT_EQ(QStringLiteral("PAULO"), uc->LoginOperador());
    EXPECT_EQ(1, Contagem(QStringLiteral("SELECT COUNT(*) FROM acesso_logados")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()); // released through the child-window manager
}

TEST_F(UfrmLoginTest, TheFourthFailureAsksToEndTheProgram)
{
    REQUIRE_TEST_DB();
    Cadastro();
    TfrmLoginWindow w;
    w.show();
    QSignalSpy logado(&w, &TfrmLoginWindow::LoginEfetuado);
    QSignalSpy fim(&w, &TfrmLoginWindow::EncerrarAplicacao);

    struct Case
    {
        const char *login;
        const char *senha;
    };
    const Case cases[] = {{"PAULO", "errada1"}, {"NINGUEM", "Paulo:Senha31"}, {"PAULO", ""}, {"PAULO", "errada4"}};
    for (int i = 0; i < 4; ++i) {
        Digita(w, "edtUsuario", QString::fromUtf8(cases[i].login));
        Digita(w, "edtSenha", QString::fromUtf8(cases[i].senha));
        Clica(w, "btnEntrar");
        EXPECT_EQ(i + 1, w.Tentativas());
        EXPECT_EQ(i == 3 ? 1 : 0, fim.count()) << i;
        EXPECT_TRUE(Campo(w, "edtSenha")->text().isEmpty());
        EXPECT_EQ(i == 3 ? QStringLiteral("Número máximo de tentativas excedido.\rO sistema será encerrado.")
                         : QStringLiteral("Usuário ou senha inválidos."),
                  presenter->lastText());
    }
    EXPECT_EQ(0, logado.count());
    EXPECT_FALSE(uc->Logado());

    // After the end is asked, the right password no longer logs in.
    Digita(w, "edtUsuario", QStringLiteral("PAULO"));
    Digita(w, "edtSenha", QStringLiteral("Paulo:Senha31"));
    w.Entrar();
    EXPECT_FALSE(uc->Logado());
    EXPECT_EQ(0, Contagem(QStringLiteral("SELECT COUNT(*) FROM acesso_logados")));
    EXPECT_EQ(1, fim.count());
}

TEST_F(UfrmLoginTest, AnEmptyTableAsksForTheFirstAdministrator)
{
    REQUIRE_TEST_DB();
    TfrmLoginWindow w;
    w.show();
    ASSERT_TRUE(w.PrimeiroAdministrador());
    EXPECT_TRUE(w.findChild<QLabel *>(QStringLiteral("lblMensagem"))->isVisible());
    EXPECT_TRUE(Campo(w, "edtConfirmaSenha")->isVisible());
    EXPECT_FALSE(w.findChild<QPushButton *>(QStringLiteral("btnEsqueciSenha"))->isVisible());
    QSignalSpy logado(&w, &TfrmLoginWindow::LoginEfetuado);

    Digita(w, "edtNome", QStringLiteral("Dono da Loja"));
    Digita(w, "edtEmail", QStringLiteral("dono@loja.test"));
    Digita(w, "edtUsuario", QStringLiteral("DONO"));
    Digita(w, "edtSenha", Senha(QStringLiteral("Dono&Primeira1")));
    Digita(w, "edtConfirmaSenha", Senha(QStringLiteral("Dono&Outra2")));
    Clica(w, "btnEntrar");
    EXPECT_EQ(QStringLiteral("As senhas não conferem."), presenter->lastText());
    EXPECT_FALSE(uc->ExisteUsuario());

    Digita(w, "edtConfirmaSenha", QStringLiteral("Dono&Primeira1"));
    Clica(w, "btnEntrar");
    EXPECT_EQ(1, logado.count());
    EXPECT_TRUE(uc->Master());
    EXPECT_EQ(QStringLiteral("Dono da Loja"), uc->NomeOperador());
    EXPECT_EQ(1, Contagem(QStringLiteral("SELECT COUNT(*) FROM acesso_operadores WHERE login = 'DONO' AND "
                                         "operadorMaster = 1 AND email = 'dono@loja.test'")));
    uc->Logout();

    // The next window is a plain login.
    TfrmLoginWindow outra;
    EXPECT_FALSE(outra.PrimeiroAdministrador());
}

TEST_F(UfrmLoginTest, ForgottenPasswordGoesThroughTheMailedCode)
{
    REQUIRE_TEST_DB();
    Cadastro();
    // The code arrives by mail while the window waits for it: the scripted answers take it then.
    AoEnviar = [this](const TMensagemEmail &m) {
        if (m.assunto != QStringLiteral("Lembrete de senha")) {
            return;
        }
        const QString codigo = CodigoDoEmail();
        codigos << codigo;
        presenter->passwords = {codigo, Senha(QStringLiteral("Paulo:Nova77")), QStringLiteral("Paulo:Nova77")};
    };
    TfrmLoginWindow w;
    w.show();
    Digita(w, "edtUsuario", QStringLiteral("PAULO"));
    Clica(w, "btnEsqueciSenha");
    ASSERT_EQ(2, emails.size()); // the code, then the notice of the changed password
    EXPECT_EQ(QStringLiteral("paulo@loja.test"), emails[0].para);
    EXPECT_EQ(QStringLiteral("Alteração de senha"), emails[1].assunto);
    EXPECT_EQ(QStringLiteral("Senha alterada com sucesso."), presenter->lastText());
    EXPECT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("PAULO"), QStringLiteral("Paulo:Nova77")));
    uc->Logout();

    // The same code again changes nothing.
    AoEnviar = nullptr;
    const QString usado = codigos.last();
    presenter->passwords = {usado, QStringLiteral("Paulo:Nova77"), QStringLiteral("Paulo:Nova77")};
    EXPECT_TRUE(uc->RedefinirSenha(QStringLiteral("PAULO"), usado, Senha(QStringLiteral("Paulo:Outra88"))).HasError);
    EXPECT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("PAULO"), QStringLiteral("Paulo:Nova77")));
}

} // namespace

} // namespace Teste_UfrmLogin
