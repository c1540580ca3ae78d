// The user control's rights on the screens: the main menu through the operator and his
// profile, and a screen's controls (also when the action is called directly).
#include "../UserControlTeste.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "shell/ui/UUCControls.h"

#include <QPushButton>
#include <QSqlQuery>

namespace Teste_UUserControl {

namespace {

class UUserControlTest : public UserControlTeste
{
};

TEST_F(UUserControlTest, MenuRightsComeFromTheOperatorAndHisProfile)
{
    REQUIRE_TEST_DB();
    Admin();
    const int idPerfil = Perfil(QStringLiteral("VENDEDORES"));
    const int id = Operador(QStringLiteral("JOAO"), QStringLiteral("Joao!Cao2024"), idPerfil);
    ASSERT_FALSE(uc->GravarDireitos(idPerfil, {QStringLiteral("mnuPedidos")}, {}).HasError);
    ASSERT_FALSE(uc->GravarDireitos(id, {QStringLiteral("mnuPessoas")}, {}).HasError);
    EXPECT_EQ(1, Contagem(QStringLiteral("SELECT COUNT(*) FROM acesso_menu WHERE idOperador = %1 AND modulo = 'ZUVO' "
                                         "AND menu = 'mnuPessoas'")
                              .arg(id)));
    uc->Logout();

    TMainMenuEx menu;
    TMenuItemEx *cadastro = menu.AddItem(QStringLiteral("Cadastro"), true);
    auto item = [](TMenuItemEx *pai, const QString &nome) {
        TMenuItemEx *i = pai->AddItem(nullptr, nome, true);
        i->setObjectName(nome);
        return i;
    };
    TMenuItemEx *pessoas = item(cadastro, QStringLiteral("mnuPessoas"));
    TMenuItemEx *produtos = item(cadastro, QStringLiteral("mnuProdutos"));
    TMenuItemEx *vendas = menu.AddItem(QStringLiteral("Vendas"), true);
    TMenuItemEx *pedidos = item(vendas, QStringLiteral("mnuPedidos"));

    // Logged off: nothing.
    EXPECT_TRUE(menu.EnableMenus(uc->MenuRights()));
    EXPECT_FALSE(pessoas->isEnabled() || produtos->isEnabled() || pedidos->isEnabled());

    ASSERT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("JOAO"), QStringLiteral("Joao!Cao2024")));
    EXPECT_TRUE(menu.EnableMenus(uc->MenuRights()));
    EXPECT_TRUE(pessoas->isEnabled());
    EXPECT_FALSE(produtos->isEnabled());
    EXPECT_TRUE(pedidos->isEnabled());
    EXPECT_FALSE(uc->PodeAdministrar());
    uc->Logout();

    ASSERT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("ADMIN"), QStringLiteral("Adm!n#Pass-77")));
    EXPECT_TRUE(menu.EnableMenus(uc->MenuRights()));
    EXPECT_TRUE(pessoas->isEnabled() && produtos->isEnabled() && pedidos->isEnabled());
}

// A screen of a later issue, with a catalogued add button whose action asks the rights object.
class TlstTesteDireitos : public QWidget
{
public:
    TlstTesteDireitos()
    {
        setObjectName(QStringLiteral("lstCaixas"));
        for (const char *nome : {"BtnAdd", "BtnEdit", "BtnPrint"}) {
            auto *b = new QPushButton(QString::fromLatin1(nome), this);
            b->setObjectName(QString::fromLatin1(nome));
        }
        direitos = new TUCControls(this);
    }
    void BtnAddClick()
    {
        if (!direitos->Verifica(QStringLiteral("BtnAdd"))) {
            return;
        }
        ++adicionados;
    }
    QPushButton *Botao(const char *nome) const { return findChild<QPushButton *>(QString::fromLatin1(nome)); }
    TUCControls *direitos;
    int adicionados = 0;
};

TEST_F(UUserControlTest, AScreensControlsFollowTheExtraRightsAndTheActionChecksThemItself)
{
    REQUIRE_TEST_DB();
    TUserControl::RegistrarDireitoExtra(
        {QStringLiteral("lstCaixas"), QStringLiteral("BtnAdd"), QStringLiteral("Adicionar"), QStringLiteral("Caixas")});
    TUserControl::RegistrarDireitoExtra(
        {QStringLiteral("lstCaixas"), QStringLiteral("BtnEdit"), QStringLiteral("Editar"), QStringLiteral("Caixas")});
    Admin();
    const int id = Operador(QStringLiteral("CAIXA1"), QStringLiteral("Caixa1@Senha"));
    ASSERT_FALSE(
        uc->GravarDireitos(id, {}, {TUserControl::ChaveExtra(QStringLiteral("lstCaixas"), QStringLiteral("BtnEdit"))})
            .HasError);
    EXPECT_EQ(1, Contagem(QStringLiteral("SELECT COUNT(*) FROM acesso_menuex WHERE idOperador = %1 AND "
                                         "nomeForm = 'lstCaixas' AND menu = 'BtnEdit' AND modulo = 'ZUVO'")
                              .arg(id)));
    uc->Logout();
    ASSERT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("CAIXA1"), QStringLiteral("Caixa1@Senha")));

    TlstTesteDireitos tela;
    tela.show();
    EXPECT_FALSE(tela.Botao("BtnAdd")->isEnabled());
    EXPECT_TRUE(tela.Botao("BtnEdit")->isEnabled());
    EXPECT_TRUE(tela.Botao("BtnPrint")->isEnabled()); // not catalogued: not controlled

    presenter->shown.clear();
    tela.BtnAddClick(); // called directly, past the disabled button
    EXPECT_EQ(0, tela.adicionados);
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("Você não tem permissão para executar esta ação."), presenter->lastText());
    EXPECT_EQ(MsgFlags::Warning, presenter->shown.last().flags);

    // The administrator may; the controls the object disabled are given back when shown again.
    uc->Logout();
    ASSERT_EQ(TResultadoLogin::Ok, uc->Login(QStringLiteral("ADMIN"), QStringLiteral("Adm!n#Pass-77")));
    tela.hide();
    tela.show();
    EXPECT_TRUE(tela.Botao("BtnAdd")->isEnabled());
    tela.BtnAddClick();
    EXPECT_EQ(1, tela.adicionados);

    // Nobody logged in: refused.
    uc->Logout();
    tela.BtnAddClick();
    EXPECT_EQ(1, tela.adicionados);
}

} // namespace

} // namespace Teste_UUserControl
