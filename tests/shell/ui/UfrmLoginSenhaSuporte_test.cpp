// The first administrator's registration also offers the shop's own password of the system
// settings: two entries that must agree, stored as a hash; left empty, nothing is stored.
#include "../UserControlTeste.h"
#include "core/USenhaHash.h"
#include "core/UConfig.h"
#include "shell/USenhaSuporte.h"
#include "shell/ui/UfrmLogin.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace Teste_UfrmLoginSenhaSuporte {

namespace {

class UfrmLoginSenhaSuporte_Fixture : public UserControlTeste
{
protected:
    void SetUp() override
    {
        UserControlTeste::SetUp();
        if (TestDb::Available()) {
            Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo = 'SISTEMA' AND chave = 'SENHASUPORTE'"));
        }
    }
    void Digita(QWidget &w, const char *nome, const QString &texto)
    {
        auto *e = w.findChild<QLineEdit *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, e) << nome;
        EXPECT_TRUE(e->isVisible()) << nome;
        EXPECT_EQ(QLineEdit::Password, e->echoMode()) << nome;
        e->clear();
        QTest::keyClicks(e, texto);
    }
    void Clica(QWidget &w, const char *nome)
    {
        auto *b = w.findChild<QPushButton *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, b) << nome;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void Administrador(QWidget &w)
    {
        auto *nome = w.findChild<QLineEdit *>(QStringLiteral("edtUsuario"));
        nome->clear();
        QTest::keyClicks(nome, QStringLiteral("DONO"));
        Digita(w, "edtSenha", Senha(QStringLiteral("Dono&Primeira1")));
        Digita(w, "edtConfirmaSenha", QStringLiteral("Dono&Primeira1"));
    }
    QString Armazenada()
    {
        return Valor(QStringLiteral("SELECT valor FROM configuracoes WHERE grupo = 'SISTEMA' AND "
                                    "chave = 'SENHASUPORTE'"))
            .toString();
    }
};

TEST_F(UfrmLoginSenhaSuporte_Fixture, TheShopsOwnSettingsPasswordIsSetWithTheFirstAdministrator)
{
    REQUIRE_TEST_DB();
    TfrmLoginWindow w;
    w.show();
    ASSERT_TRUE(w.PrimeiroAdministrador());
    QSignalSpy logado(&w, &TfrmLoginWindow::LoginEfetuado);
    Administrador(w);
    Digita(w, "edtSenhaSuporte", Senha(QStringLiteral("Config!Loja42")));
    Digita(w, "edtConfirmaSenhaSuporte", Senha(QStringLiteral("Config!Loja24")));
    Clica(w, "btnEntrar");
    EXPECT_EQ(QStringLiteral("As senhas das configurações não conferem."), presenter->lastText());
    EXPECT_FALSE(uc->ExisteUsuario());
    EXPECT_TRUE(Armazenada().isEmpty());

    Digita(w, "edtConfirmaSenhaSuporte", QStringLiteral("Config!Loja42"));
    Clica(w, "btnEntrar");
    EXPECT_EQ(1, logado.count());
    EXPECT_TRUE(SenhaEhHash(Armazenada()));
    EXPECT_TRUE(SenhaSuporteConfere(*conexao, QStringLiteral("Config!Loja42")));
    EXPECT_FALSE(SenhaSuporteConfere(*conexao, GetDailySupportPassword()));
    uc->Logout();

    // A plain login shows no settings-password entries.
    TfrmLoginWindow outra;
    outra.show();
    EXPECT_FALSE(outra.findChild<QLineEdit *>(QStringLiteral("edtSenhaSuporte"))->isVisible());
}

TEST_F(UfrmLoginSenhaSuporte_Fixture, LeftEmptyTheDaysSupportCodeStays)
{
    REQUIRE_TEST_DB();
    TfrmLoginWindow w;
    w.show();
    QSignalSpy logado(&w, &TfrmLoginWindow::LoginEfetuado);
    Administrador(w);
    Clica(w, "btnEntrar");
    EXPECT_EQ(1, logado.count());
    EXPECT_TRUE(Armazenada().isEmpty());
    EXPECT_TRUE(SenhaSuporteConfere(*conexao, GetDailySupportPassword()));
}

} // namespace

} // namespace Teste_UfrmLoginSenhaSuporte
