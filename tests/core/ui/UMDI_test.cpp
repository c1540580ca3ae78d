#include "core/Exception.h"
#include "core/ui/UMDI.h"

#include "ScriptedPresenter.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace Teste_UMDI {

namespace {

int g_cursorWhileBuilding = -1;

class TfrmTesteA : public QWidget
{
    Q_OBJECT
public:
    TfrmTesteA()
    {
        g_cursorWhileBuilding = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1;
    }
};

class TfrmTesteB : public QWidget
{
    Q_OBJECT
};

class TfrmQuebrado : public QWidget
{
    Q_OBJECT
public:
    TfrmQuebrado() { throw Exception(QStringLiteral("TfrmQuebrado.Create: \rtabela ausente")); }
};

struct MainWindow
{
    QMainWindow window;
    QMdiArea *area = new QMdiArea;
    MainWindow()
    {
        window.setCentralWidget(area);
        window.show();
    }
    int Children() const { return int(area->subWindowList().size()); }
};

void DestroyReleased()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(UMDI, NoParentIsReportedInTheMessageBox)
{
    ScriptedPresenter &p = ScriptedPresenter::Install();
    TMDI mdi;
    mdi.CriaForm<TfrmTesteA>();
    ASSERT_EQ(p.shown.size(), 1);
    EXPECT_EQ(p.shown[0].text, QStringLiteral("Erro em CriarLst:\rO formulario PAI não foi informado"));
    EXPECT_EQ(p.shown[0].caption, QStringLiteral("MDI"));
    EXPECT_EQ(p.shown[0].flags, MsgFlags::Error);
    EXPECT_EQ(mdi.FormCriado(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    mdi.SetFormPai(nullptr);
    ASSERT_EQ(p.shown.size(), 2);
    EXPECT_EQ(p.shown[1].text, QStringLiteral("o formulario pai não está definido."));
    EXPECT_EQ(p.shown[1].flags, MsgFlags::Information);
}

TEST(UMDI, OneScreenPerClass)
{
    ScriptedPresenter &p = ScriptedPresenter::Install();
    MainWindow main;
    TMDI mdi;
    mdi.SetFormPai(&main.window);
    g_cursorWhileBuilding = -1;
    mdi.CriaForm<TfrmTesteA>();
    EXPECT_EQ(g_cursorWhileBuilding, int(Qt::WaitCursor));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QWidget *a = mdi.FormCriado();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->objectName(), QStringLiteral("TfrmTesteA"));
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(mdi.FormCriado<TfrmTesteA>(), a);

    mdi.CriaForm<TfrmTesteB>();
    QWidget *b = mdi.FormCriado();
    mdi.CriaForm<TfrmTesteA>(); // already open: nothing new, no message
    EXPECT_EQ(main.Children(), 2);
    EXPECT_EQ(mdi.FormCriado(), a);
    EXPECT_TRUE(p.shown.isEmpty());

    EXPECT_TRUE(mdi.FindForm<TfrmTesteB>());
    EXPECT_TRUE(mdi.FindForm(QStringLiteral("TfrmTesteB"), QString()));
    EXPECT_EQ(mdi.FindForm(QStringLiteral("TfrmTesteB")), b);
    EXPECT_FALSE(mdi.FindForm(QStringLiteral("tfrmtesteb"), QString())); // case counts
    EXPECT_EQ(mdi.FindForm(QStringLiteral("TfrmOutro")), nullptr);
}

TEST(UMDI, ReleasedScreenCountsUntilDestroyed)
{
    ScriptedPresenter::Install();
    MainWindow main;
    TMDI mdi;
    mdi.SetFormPai(main.area); // the area itself will do
    mdi.CriaForm<TfrmTesteA>();
    QWidget *a = mdi.FormCriado();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    mdi.ApagaForm(a);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    mdi.CriaForm<TfrmTesteA>(); // still there until its deletion runs
    EXPECT_EQ(main.Children(), 1);
    EXPECT_EQ(mdi.FormCriado(), nullptr); // never the released screen
    DestroyReleased();
    EXPECT_EQ(main.Children(), 0);
    EXPECT_FALSE(mdi.FindForm<TfrmTesteA>());
    mdi.CriaForm<TfrmTesteA>();
    EXPECT_EQ(main.Children(), 1);
    EXPECT_NE(mdi.FormCriado(), nullptr);
}

TEST(UMDI, FailingScreenIsReportedAndFormCriadoKept)
{
    ScriptedPresenter &p = ScriptedPresenter::Install();
    MainWindow main;
    TMDI mdi;
    mdi.SetFormPai(&main.window);
    mdi.CriaForm<TfrmTesteB>();
    QWidget *b = mdi.FormCriado();
    mdi.CriaForm<TfrmQuebrado>();
    ASSERT_EQ(p.shown.size(), 1);
    EXPECT_EQ(p.shown[0].text, QStringLiteral("Erro em CriarLst:\rTfrmQuebrado.Create: \rtabela ausente"));
    EXPECT_EQ(p.shown[0].flags, MsgFlags::Error);
    EXPECT_EQ(mdi.FormCriado(), b);
    EXPECT_EQ(main.Children(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(UMDI, ProcessWideManager)
{
    ScriptedPresenter::Install();
    MainWindow main;
    MDI.SetFormPai(&main.window);
    MDI.CriaForm<TfrmTesteB>();
    EXPECT_TRUE(MDI.FindForm<TfrmTesteB>());
    MDI.ApagaForm(MDI.FormCriado());
    DestroyReleased();
    EXPECT_FALSE(MDI.FindForm<TfrmTesteB>());
}

} // namespace

} // namespace Teste_UMDI

#include "UMDI_test.moc"
