// Every screen of the table of screens can be reached: in the started program, logged in as its
// first administrator, each item bound to a screen stands in a shown menu and is enabled, and
// pressing it opens its screen (or its guard says why not); the screens the menu does not bind
// are opened by the screen that offers them.
#include "ProgramaTeste.h"
#include "core/UConfig.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "shell/ui/UMenuPrincipal.h"

#include <QHash>
#include <QMdiSubWindow>
#include <QSet>

namespace Teste_AlcanceTelas {

using namespace ProgramaTeste;

namespace {

class AlcanceTelasTest : public Fixture
{
protected:
    // The item and every menu above it shown.
    bool Mostrado(TMenuPrincipal &m, TMenuItemEx *item) const
    {
        QHash<const TMenuItemEx *, TMenuItemEx *> pai;
        const QList<TMenuItemEx *> todos = m.Itens();
        QList<TMenuItemEx *> topo;
        for (const char *nome :
             {"mnuAcesso", "mnuCadastro", "mnuClinica", "mnuProcessos", "mnuAlmoxarifado", "mnuVendas", "mnuRota",
              "mnuServicos", "mnuEstoque", "mnuFinanceiro", "mnuSATMFe", "mnuManutencao"}) {
            if (TMenuItemEx *t = m.Item(QString::fromLatin1(nome))) {
                topo << t;
            }
        }
        for (TMenuItemEx *p : todos + topo) {
            for (TMenuItemEx *f : p->Items()) {
                pai.insert(f, p);
            }
        }
        for (const TMenuItemEx *i = item; i; i = pai.value(i)) {
            if (!i->isVisible()) {
                return false;
            }
        }
        return true;
    }
    void FechaTudo()
    {
        for (QMdiSubWindow *sw : w->MdiArea()->subWindowList()) {
            sw->close();
        }
        // A screen that keeps its window while it shows nothing found leaves by its own button.
        for (QMdiSubWindow *sw : w->MdiArea()->subWindowList()) {
            if (auto *sair = sw->findChild<QPushButton *>(QStringLiteral("BtnSair"))) {
                sair->click();
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(Espera([this] { return w->MdiArea()->subWindowList().isEmpty(); }, 2000));
    }
};

TEST_F(AlcanceTelasTest, EveryScreenOfTheTableIsReachedFromTheMenu)
{
    REQUIRE_TEST_DB();
    TMenuPrincipal *m = w->MenuPrincipal();
    ASSERT_NE(nullptr, m);
    // Hidden by the menu's own rule ("Estoque por local").
    const QSet<QString> ocultos = {QStringLiteral("Estoqueporlocal1")};
    QStringList itens = m->ItensComTela();
    itens.sort();
    ASSERT_GT(itens.size(), 100);
    QStringList semAlcance;
    QStringList naoAbriram;
    for (const QString &item : std::as_const(itens)) {
        SCOPED_TRACE(item.toStdString());
        TMenuItemEx *mi = m->Item(item);
        ASSERT_NE(nullptr, mi);
        if (ocultos.contains(item)) {
            continue;
        }
        if (!Mostrado(*m, mi) || !mi->isEnabled()) {
            semAlcance << item;
            continue;
        }
        const QString classe = m->ClasseDaTela(item);
        // Modal dialogs and the jobs of an item are opened by their own tests.
        if (classe.isEmpty()) {
            continue;
        }
        presenter->shown.clear();
        // The system settings ask for their password first.
        presenter->passwords = {GetDailySupportPassword()};
        mi->trigger();
        QCoreApplication::processEvents();
        const bool abriu = MDI.FindForm(classe) != nullptr;
        if (!abriu && presenter->shown.isEmpty()) {
            naoAbriram << item + QLatin1Char(' ') + classe;
        }
        FechaTudo();
    }
    EXPECT_EQ(QStringList(), semAlcance);
    EXPECT_EQ(QStringList(), naoAbriram);

    // What the issue named in particular: the session report from "Fechamento do Caixa" and the
    // POS terminals from the menu.
    for (const auto &[item, classe] :
         {std::pair{"FechamentodoCaixa1", "TrptFechamentoCaixa"}, std::pair{"MaquinetasPOS1", "TlstMaquinetaPOS"}}) {
        SCOPED_TRACE(item);
        Menu(item);
        EXPECT_NE(nullptr, MDI.FindForm(QString::fromLatin1(classe)));
        // Switched away and back, then closed.
        w->MdiArea()->activatePreviousSubWindow();
        w->MdiArea()->activateNextSubWindow();
        FechaTudo();
        EXPECT_EQ(nullptr, MDI.FindForm(QString::fromLatin1(classe)));
    }
}

} // namespace

} // namespace Teste_AlcanceTelas
