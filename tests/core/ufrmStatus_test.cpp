// The status and progress windows seen from engine code: without windows the calls show
// nothing, an installed presenter gets each call, and the start-up status line goes to its sink.
#include "core/ufrmStatus.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace Teste_ufrmStatus {

namespace {

class TStatusGravado : public TStatusPresenter
{
public:
    explicit TStatusGravado(QStringList &log) : m_log(log) {}
    void showStatus(const QString &title, const QString &status) override { m_log << title + '|' + status; }
    void hideStatus() override { m_log << QStringLiteral("hide"); }
    void showProgress(const QString &caption, const QString &title, const QString &detail, int maximum) override
    {
        m_log << caption + '|' + title + '|' + detail + '|' + QString::number(maximum);
    }
    void stepProgress(int milliseconds) override { m_log << QStringLiteral("step %1").arg(milliseconds); }
    void hideProgress() override { m_log << QStringLiteral("hideProgress"); }

private:
    QStringList &m_log;
};

TEST(ufrmStatus, CallsGoToTheInstalledPresenterAndToNothingWithout)
{
    ShowStatus(QStringLiteral("NFe"), QStringLiteral("Enviando")); // no windows: nothing happens
    StepProgress(0);
    HideProgress();

    QStringList log;
    SetStatusPresenter(std::make_unique<TStatusGravado>(log));
    ShowStatus(QStringLiteral("NFe"), QStringLiteral("Enviando"));
    HideStatus();
    ShowProgress(QStringLiteral("Backup"), QStringLiteral("Copiando"), QStringLiteral("vendas"), 3);
    StepProgress(5);
    HideProgress();
    SetStatusPresenter(nullptr);
    ShowStatus(QStringLiteral("depois"), QString());
    const QStringList expected = {QStringLiteral("NFe|Enviando"), QStringLiteral("hide"),
                                  QStringLiteral("Backup|Copiando|vendas|3"), QStringLiteral("step 5"),
                                  QStringLiteral("hideProgress")};
    EXPECT_EQ(log, expected);
}

TEST(ufrmStatus, TheStartupLineGoesToItsSink)
{
    ShowStatusText(QStringLiteral("sem destino")); // nothing happens
    QStringList linhas;
    SetStatusTextSink([&linhas](const QString &text) { linhas << text; });
    ShowStatusText(QStringLiteral("Estabelecendo Conexão"));
    SetStatusTextSink(nullptr);
    ShowStatusText(QStringLiteral("outra"));
    EXPECT_EQ(linhas, QStringList{QStringLiteral("Estabelecendo Conexão")});
}

} // namespace

} // namespace Teste_ufrmStatus
