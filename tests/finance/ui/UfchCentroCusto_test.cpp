// The cost centres under offscreen against the private server: the description check that keeps
// the record in edit, a description typed in lower case stored in upper case, the list's search;
// and the "Financeiro > Base" entries of the main menu, which open the lists of registers, of
// the cash chart and of cost centres through the table of screens, with their rights groups.
#include "CadastrosCaixaTeste.h"
#include "app/UTelas.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "finance/ui/UfchCentroCusto.h"
#include "finance/ui/UlstCaixas.h"
#include "finance/ui/UlstCentroCusto.h"
#include "finance/ui/UlstContasCaixa.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UfrmPermissoes.h"

#include <QSet>

namespace Teste_UfchCentroCusto {

using namespace FinanceiroTeste;

namespace {

class CentroCustoTest : public CadastrosFixture
{
protected:
    void SetUp() override
    {
        CadastrosFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        Exec(QStringLiteral("DELETE FROM centro_custo"));
        Exec(QStringLiteral("INSERT INTO centro_custo (idCentroCusto, descricao) VALUES (1, 'LOJA'), (2, 'CLINICA')"));
        Con()->Commit();
        TlstCentroCusto::ExecutarBusca = [this](TlstAuxiliar &d) { return Buscar(d); };
    }
    void TearDown() override
    {
        TlstCentroCusto::ExecutarBusca = nullptr;
        CadastrosFixture::TearDown();
    }
};

TEST_F(CentroCustoTest, AnEmptyDescriptionIsRefusedAndATypedOneIsStoredInUpperCase)
{
    TlstCentroCusto *l = AbrirRelatorio<TlstCentroCusto>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Lista de Centro de Custo"));
    l->findChild<QPushButton *>(QStringLiteral("BtnAdd"))->click();
    Processar();
    auto *f = Tela<TfchCentroCusto>();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Ficha de Centro de Custo"));
    f->BtnOkClick();
    Processar();
    EXPECT_EQ(presenter->lastText(), QStringLiteral("Digite a Descrição do Centro de Custo."));
    EXPECT_EQ(Tela<TfchCentroCusto>(), f);
    EXPECT_EQ(dm->zqCentroCusto->State(), TDataSetState::dsInsert);
    EXPECT_EQ(Contar(QStringLiteral("centro_custo")), 2);

    Digita(f, "descricao", QStringLiteral("banho e tosa"));
    presenter->shown.clear();
    presenter->answers = {MsgResult::No};
    f->BtnOkClick();
    Processar();
    EXPECT_EQ(Tela<TfchCentroCusto>(), nullptr) << presenter->lastText().toStdString();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT descricao FROM centro_custo ORDER BY idCentroCusto")),
              (QStringList{QStringLiteral("LOJA"), QStringLiteral("CLINICA"), QStringLiteral("BANHO E TOSA")}));
}

TEST_F(CentroCustoTest, TheSearchFindsACostCentre)
{
    TlstCentroCusto *l = AbrirRelatorio<TlstCentroCusto>();
    ASSERT_NE(nullptr, l);
    textoBusca = QStringLiteral("CLINICA");
    l->BtnLocalizarClick();
    EXPECT_EQ(titulos.value(0), QStringLiteral("Busca"));
    EXPECT_EQ(dm->zqCentroCusto->FieldByName(QStringLiteral("idCentroCusto"))->AsInteger(), 2);
}

TEST_F(CentroCustoTest, TheMenuOpensTheListsAndTheirButtonsHaveTheirRightsGroups)
{
    auto *menu = new TMainMenuEx(janela.get());
    janela->setMenuBar(menu);
    auto *botoes = new TCategoryButtonsEx(janela.get());
    TMenuPrincipal m(janela.get(), menu, botoes);
    m.Conexao = Con();
    m.Direitos = [](const QString &) { return true; };
    m.Montar();
    RegistrarTelas(m);
    m.AplicarDireitos();
    struct Caso
    {
        const char *item;
        const char *classe;
        const char *titulo;
    };
    const Caso casos[] = {
        {"Caixas1", "TlstCaixas", "Lista de Caixas"},
        {"PlanodeContasdoCaixa1", "TlstContasCaixa", "Plano de Contas do Caixa"},
        {"CentrodeCusto1", "TlstCentroCusto", "Lista de Centro de Custo"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.item);
        TMenuItemEx *item = m.Item(QString::fromLatin1(c.item));
        ASSERT_NE(nullptr, item);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        QWidget *tela = MDI.FindForm(QString::fromLatin1(c.classe));
        ASSERT_NE(nullptr, tela);
        EXPECT_EQ(tela->windowTitle(), QString::fromLatin1(c.titulo));
    }
    QSet<QString> grupos;
    for (const TDireitoExtra &d : TUserControl::CatalogoExtras()) {
        if (d.form == QLatin1String("lstCaixas") || d.form == QLatin1String("fchCaixas") ||
            d.form == QLatin1String("lstContasCaixa") || d.form == QLatin1String("fchContasCaixa") ||
            d.form == QLatin1String("lstCentroCusto") || d.form == QLatin1String("fchCentroCusto")) {
            grupos.insert(d.form + QLatin1Char(':') + d.grupo);
        }
    }
    EXPECT_EQ(grupos, (QSet<QString>{QStringLiteral("lstCaixas:Caixas"), QStringLiteral("fchCaixas:Caixas"),
                                     QStringLiteral("lstContasCaixa:Contas do Caixa"),
                                     QStringLiteral("fchContasCaixa:Contas do Caixa"),
                                     QStringLiteral("lstCentroCusto:Centro de Custo"),
                                     QStringLiteral("fchCentroCusto:Centro de Custo")}));
    TfrmPermissoes::SetMenuPrincipal(nullptr); // the menu goes with this test
}

} // namespace

} // namespace Teste_UfchCentroCusto
