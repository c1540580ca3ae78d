// The splash window: its animation comes from the program's resource, plays once to its last
// frame although the file asks to loop, and its end releases the program start's wait; no
// floating-point trap is enabled.
#include "shell/ui/UfrmAbertura.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMovie>
#include <QSignalSpy>
#include <QTest>
#include <cfenv>
#include <cmath>
#include <gtest/gtest.h>

namespace Teste_UfrmAbertura {

namespace {

TEST(UfrmAbertura, TheAnimationPlaysOnceAndStopsAtItsLastFrame)
{
    AguardandoAbertura = true;
    TfrmAbertura splash;
    QMovie *m = splash.Animacao();
    ASSERT_TRUE(m->isValid());
    EXPECT_GT(m->frameCount(), 1);
    EXPECT_EQ(-1, m->loopCount()); // the file asks to loop for ever
    EXPECT_EQ(QSize(500, 520), splash.size());
    QSignalSpy fim(&splash, &TfrmAbertura::AnimacaoTerminada);

    splash.show();
    EXPECT_EQ(QStringLiteral("Inicializando..."), splash.Label1->text());
    EXPECT_TRUE(AguardandoAbertura);
    QElapsedTimer t;
    t.start();
    while (AguardandoAbertura && t.elapsed() < 10000) {
        QTest::qWait(10);
    }
    EXPECT_FALSE(AguardandoAbertura);
    EXPECT_EQ(1, fim.count());
    EXPECT_EQ(m->frameCount() - 1, m->currentFrameNumber());
    QTest::qWait(600); // longer than a loop's first frames would take
    EXPECT_EQ(m->frameCount() - 1, m->currentFrameNumber());
    EXPECT_EQ(1, fim.count());
    EXPECT_NE(QMovie::Running, m->state());
    EXPECT_EQ(QSize(500, 500), m->currentImage().size());
}

// Floating-point traps stay off for the whole process: invalid arithmetic gives special values.
TEST(UfrmAbertura, FloatingPointExceptionsAreMasked)
{
    TfrmAbertura splash; // the program's widgets and Qt loaded, as at the start
    EXPECT_EQ(0, fegetexcept());
    volatile double zero = 0.0;
    EXPECT_TRUE(std::isinf(1.0 / zero));
    EXPECT_TRUE(std::isnan(zero / zero));
}

} // namespace

} // namespace Teste_UfrmAbertura
