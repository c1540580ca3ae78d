// The base screen inside the main window's child-window area: its activation work runs when its
// child window becomes the active one (opened, brought back from another child window, the main
// window given the focus again), once per activation, never for a screen behind another; an
// error in it is told once while it repeats, and the screen stays open and usable.
#include "TelaBaseTeste.h"
#include "core/Exception.h"
#include "core/ui/UMDI.h"
#include "shell/ui/UBaseForm.h"

#include <QMdiSubWindow>

namespace Teste_UBaseForm {

namespace {

class TUBaseFormTelaA : public TBaseForm
{
    Q_OBJECT
public:
    int ativacoes = 0;
    // Raised by the activation work while set.
    QString falha;

protected:
    void FormActivate() override
    {
        ++ativacoes;
        if (!falha.isEmpty()) {
            throw Exception(falha);
        }
    }
};

class TUBaseFormTelaB : public TUBaseFormTelaA
{
    Q_OBJECT
};

class UBaseForm_Fixture : public TelaBaseTeste
{
protected:
    template <class T> T *AbrirTela()
    {
        MDI.CriaForm<T>();
        QCoreApplication::processEvents();
        return MDI.FormCriado<T>();
    }
    int Erros() const
    {
        int n = 0;
        for (const ShownMessage &m : presenter->shown) {
            n += m.text.contains(QStringLiteral("banco fora do ar")) ? 1 : 0;
        }
        return n;
    }
};

} // namespace

TEST_F(UBaseForm_Fixture, ActivationWorkRunsOncePerActivationOfItsChildWindow)
{
    REQUIRE_TEST_DB();
    auto *a = AbrirTela<TUBaseFormTelaA>();
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(1, a->ativacoes) << "opened";
    QCoreApplication::processEvents();
    EXPECT_EQ(1, a->ativacoes) << "still the same activation";

    auto *b = AbrirTela<TUBaseFormTelaB>();
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(1, b->ativacoes);
    EXPECT_EQ(1, a->ativacoes) << "behind the other one";

    Ativar(a);
    EXPECT_EQ(2, a->ativacoes) << "brought back";
    EXPECT_EQ(1, b->ativacoes);
    Ativar(a);
    EXPECT_EQ(2, a->ativacoes) << "already in front";

    SairEVoltar();
    EXPECT_EQ(3, a->ativacoes) << "the main window got the focus again";
    EXPECT_EQ(1, b->ativacoes) << "the screen behind has no activation";

    Ativar(b);
    EXPECT_EQ(2, b->ativacoes);
    // Opening a screen already open brings it to the front: one activation.
    MDI.CriaForm<TUBaseFormTelaA>();
    TrazerParaFrente(MDI.FormCriado());
    QCoreApplication::processEvents();
    EXPECT_EQ(4, a->ativacoes);

    // Closing the front screen activates the one behind.
    a->Fechar();
    Processar();
    EXPECT_EQ(3, b->ativacoes);
}

TEST_F(UBaseForm_Fixture, AFailingActivationIsToldOnceAndTheScreenStaysUsable)
{
    REQUIRE_TEST_DB();
    auto *b = AbrirTela<TUBaseFormTelaB>();
    ASSERT_NE(nullptr, b);
    b->falha = QStringLiteral("banco fora do ar");
    auto *a = AbrirTela<TUBaseFormTelaA>();
    ASSERT_NE(nullptr, a);
    Ativar(b);
    SairEVoltar();
    SairEVoltar();
    Ativar(a);
    Ativar(b);
    EXPECT_EQ(5, b->ativacoes);
    EXPECT_EQ(1, Erros()) << Mensagens().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b, principal->Ativa());
    // After a good activation a new failure is told again.
    b->falha.clear();
    SairEVoltar();
    b->falha = QStringLiteral("banco fora do ar");
    SairEVoltar();
    EXPECT_EQ(2, Erros());
}

} // namespace Teste_UBaseForm

#include "UBaseForm_test.moc"
