// The user-control screens under the offscreen platform: an operator added on the users screen,
// the screen closed to an operator without the right (also when its action is called directly),
// the rights editor, the password change, and the logged-in users and action log grids.
#include "../UserControlTeste.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "shell/ui/UfrmLog.h"
#include "shell/ui/UfrmLogados.h"
#include "shell/ui/UfrmPermissoes.h"
#include "shell/ui/UfrmTrocaSenha.h"
#include "shell/ui/UfrmUsuarios.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace Teste_UfrmUsuarios {

namespace {

class UfrmUsuariosTest : public UserControlTeste
{
protected:
    void Digita(QWidget &w, const char *nome, const QString &texto)
    {
        auto *e = w.findChild<QLineEdit *>(QString::fromLatin1(nome));
        ASSERT_NE(nullptr, e) << nome;
        e->clear();
        QTest::keyClicks(e, texto);
    }
    QPushButton *Botao(QWidget &w, const char *nome) { return w.findChild<QPushButton *>(QString::fromLatin1(nome)); }
    void Clica(QWidget &w, const char *nome)
    {
        QPushButton *b = Botao(w, nome);
        ASSERT_NE(nullptr, b) << nome;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

TEST_F(UfrmUsuariosTest, AnOperatorAddedOnTheScreenLogsInWithHisPassword)
{
    REQUIRE_TEST_DB();
    Admin();
    TfrmUsuarios w;
    w.show();
    ASSERT_EQ(1, w.Lista().size());
    Clica(w, "btnNovoUsuario");
    Digita(w, "edtNome", QStringLiteral("Lucia Souza"));
    Digita(w, "edtLogin", QStringLiteral("LUCIA"));
    Digita(w, "edtEmail", QStringLiteral("lucia@loja.test"));
    Digita(w, "edtSenha", Senha(QStringLiteral("Lucia/Senha10")));
    Digita(w, "edtConfirmaSenha", QStringLiteral("Lucia/Senha10"));
    Clica(w, "btnSalvar");
    ASSERT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(2, w.Lista().size());
    EXPECT_TRUE(w.findChild<QLineEdit *>(QStringLiteral("edtSenha"))->text().isEmpty());
    ASSERT_EQ(1, emails.size());
    EXPECT_EQ(QStringLiteral("Inclusão de usuário"), emails[0].assunto);

    // A second save without a password keeps it.
    Digita(w, "edtNome", QStringLiteral("Lucia S."));
    Clica(w, "btnSalvar");
    uc->Logout();
    EXPECT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("LUCIA"), QStringLiteral("Lucia/Senha10")));
    EXPECT_EQ(QStringLiteral("Lucia S."), uc->NomeOperador());
}

TEST_F(UfrmUsuariosTest, WithoutTheRightTheButtonsAreOffAndTheActionsRefuse)
{
    REQUIRE_TEST_DB();
    Admin();
    Operador(QStringLiteral("RITA"), QStringLiteral("Rita?Senha20"));
    uc->Logout();
    ASSERT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("RITA"), QStringLiteral("Rita?Senha20")));

    TfrmUsuarios w;
    w.show();
    for (const char *nome : {"btnNovoUsuario", "btnSalvar", "btnApagar", "btnPermissoes", "btnLogados", "btnLog"}) {
        EXPECT_FALSE(Botao(w, nome)->isEnabled()) << nome;
    }
    EXPECT_TRUE(w.Lista().isEmpty()); // nothing read for her
    Digita(w, "edtNome", QStringLiteral("Intruso"));
    Digita(w, "edtLogin", QStringLiteral("INTRUSO"));
    Digita(w, "edtSenha", Senha(QStringLiteral("Intruso#Senha")));
    Digita(w, "edtConfirmaSenha", QStringLiteral("Intruso#Senha"));
    w.Salvar();
    EXPECT_EQ(QStringLiteral("Você não tem permissão para executar esta ação."), presenter->lastText());
    w.Apagar();
    w.Permissoes();
    EXPECT_EQ(3, presenter->shown.size());
    EXPECT_EQ(0, Contagem(QStringLiteral("SELECT COUNT(*) FROM acesso_operadores WHERE login = 'INTRUSO'")));

    TfrmLog log;
    EXPECT_EQ(0, log.Linhas());
}

TEST_F(UfrmUsuariosTest, TheRightsEditorListsTheMenuAndTheCatalogueAndSavesTheChecks)
{
    REQUIRE_TEST_DB();
    TUserControl::RegistrarDireitoExtra(
        {QStringLiteral("lstCaixas"), QStringLiteral("BtnAdd"), QStringLiteral("Adicionar"), QStringLiteral("Caixas")});
    TUserControl::RegistrarDireitoExtra({QStringLiteral("frmVendaBalcao"), QStringLiteral("BtnCancel"),
                                         QStringLiteral("Cancelar Venda"), QStringLiteral("Venda Balcão")});
    TMainMenuEx menu;
    TMenuItemEx *cadastro = menu.AddItem(QStringLiteral("&Cadastro"), true);
    for (const char *nome : {"Pessoas1", "Pets1"}) {
        TMenuItemEx *i = cadastro->AddItem(nullptr, QString::fromLatin1(nome).chopped(1), true);
        i->setObjectName(QString::fromLatin1(nome));
    }
    TfrmPermissoes::SetMenuPrincipal(&menu);
    const QList<TItemMenuDireito> itens = TfrmPermissoes::ItensDoMenu(menu);
    ASSERT_EQ(2, itens.size());
    EXPECT_EQ(QStringLiteral("Pets1"), itens[1].chave);
    EXPECT_EQ(QStringLiteral("Cadastro"), itens[1].menu);

    Admin();
    const int id = Operador(QStringLiteral("TIAGO"), QStringLiteral("Tiago;Senha40"));
    {
        TfrmPermissoes w(uc.get(), id);
        w.show();
        for (const char *chave : {"Pessoas1", "Pets1", "lstCaixas.BtnAdd", "frmVendaBalcao.BtnCancel"}) {
            ASSERT_NE(nullptr, w.Item(QString::fromLatin1(chave))) << chave;
            EXPECT_EQ(Qt::Unchecked, w.Item(QString::fromLatin1(chave))->checkState(0)) << chave;
        }
        w.Item(QStringLiteral("Pets1"))->setCheckState(0, Qt::Checked);
        w.Item(QStringLiteral("frmVendaBalcao.BtnCancel"))->setCheckState(0, Qt::Checked);
        Clica(w, "btnSalvar");
    }
    EXPECT_EQ(QSet<QString>({QStringLiteral("Pets1")}), uc->DireitosMenu(id));
    EXPECT_EQ(QSet<QString>({QStringLiteral("frmVendaBalcao.BtnCancel")}), uc->DireitosExtras(id));

    TfrmPermissoes again(uc.get(), id);
    EXPECT_EQ(Qt::Checked, again.Item(QStringLiteral("Pets1"))->checkState(0));
    EXPECT_EQ(Qt::Unchecked, again.Item(QStringLiteral("Pessoas1"))->checkState(0));
    TfrmPermissoes::SetMenuPrincipal(nullptr);
}

TEST_F(UfrmUsuariosTest, ThePasswordChangeScreen)
{
    REQUIRE_TEST_DB();
    Admin();
    Operador(QStringLiteral("VERA"), QStringLiteral("Vera)Senha50"));
    uc->Logout();
    ASSERT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("VERA"), QStringLiteral("Vera)Senha50")));

    struct Case
    {
        const char *atual;
        const char *nova;
        const char *confirma;
        const char *mensagem;
    };
    const Case cases[] = {
        {"Vera)Senha50", "Vera)Nova51", "Vera)Nova52", "As senhas não conferem."},
        {"Vera)Senha50", "", "", "Informe a nova senha."},
        {"Vera)Chute53", "Vera)Nova51", "Vera)Nova51", "A senha atual não confere."},
        {"Vera)Senha50", "Vera)Nova51", "Vera)Nova51", "Senha alterada com sucesso."},
    };
    for (const Case &c : cases) {
        TfrmTrocaSenha w;
        w.show();
        Digita(w, "edtSenhaAtual", Senha(QString::fromUtf8(c.atual)));
        Digita(w, "edtNovaSenha", QString::fromUtf8(c.nova));
        Digita(w, "edtConfirmaSenha", Senha(QString::fromUtf8(c.confirma)));
        Clica(w, "btnOk");
        EXPECT_EQ(QString::fromUtf8(c.mensagem), presenter->lastText()) << c.mensagem;
    }
    uc->Logout();
    EXPECT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("VERA"), QStringLiteral("Vera)Nova51")));
}

TEST_F(UfrmUsuariosTest, TheLoggedInUsersAndTheLogGrids)
{
    REQUIRE_TEST_DB();
    Admin();
    TfrmLogados logados;
    ASSERT_EQ(1, logados.Linhas());
    const QAbstractItemModel *m = logados.Grade()->model();
    EXPECT_EQ(QStringLiteral("Usuário"), m->headerData(0, Qt::Horizontal).toString());
    EXPECT_EQ(QStringLiteral("ADMIN"), m->index(0, 1).data().toString());
    EXPECT_EQ(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), m->index(0, 3).data().toString().left(10));

    uc->Log(QStringLiteral("Teste de log"), 3);
    TfrmLog log;
    ASSERT_GE(log.Linhas(), 2);
    const QAbstractItemModel *l = log.Grade()->model();
    EXPECT_EQ(QStringLiteral("Teste de log"), l->index(0, 2).data().toString()); // newest first
    EXPECT_EQ(QStringLiteral("Administrador"), l->index(0, 1).data().toString());
    EXPECT_EQ(3, l->index(0, 3).data().toInt());
}

} // namespace

} // namespace Teste_UfrmUsuarios
