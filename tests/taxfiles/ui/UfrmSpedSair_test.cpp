// "Sair" of the tax-file screen inside the main window's child-window area takes its child window
// with it: no empty frame stays behind.
#include "core/ui/UMDI.h"
#include "taxfiles/ui/UfrmSped.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace Teste_UfrmSpedSair {

namespace {

TEST(UfrmSpedSair, SairTakesTheChildWindowAlong)
{
    QMdiArea area;
    area.show();
    auto *tela = new TfrmSped;
    QPointer<QMdiSubWindow> janela = area.addSubWindow(tela);
    janela->show();
    ASSERT_EQ(1, area.subWindowList().size());
    tela->btnSair->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

// Outside the main window (a test's own screen) "Sair" only closes it.
TEST(UfrmSpedSair, AloneItOnlyCloses)
{
    TfrmSped tela;
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.show();
    tela.btnSair->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tela.isVisible());
}

} // namespace

} // namespace Teste_UfrmSpedSair
