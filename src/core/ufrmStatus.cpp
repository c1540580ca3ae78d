#include "core/ufrmStatus.h"

#include <utility>

namespace {

// No windows: the work goes on without showing its state.
class ufrmStatus_Nenhum : public TStatusPresenter
{
public:
    void showStatus(const QString &, const QString &) override {}
    void hideStatus() override {}
    void showProgress(const QString &, const QString &, const QString &, int) override {}
    void stepProgress(int) override {}
    void hideProgress() override {}
};

std::unique_ptr<TStatusPresenter> &ufrmStatus_Slot()
{
    static std::unique_ptr<TStatusPresenter> presenter;
    return presenter;
}

TStatusPresenterFactory &ufrmStatus_DefaultFactory()
{
    static TStatusPresenterFactory factory;
    return factory;
}

TStatusTextSink &ufrmStatus_Sink()
{
    static TStatusTextSink sink;
    return sink;
}

TStatusPresenter &ufrmStatus_Presenter()
{
    std::unique_ptr<TStatusPresenter> &slot = ufrmStatus_Slot();
    if (!slot) {
        if (const TStatusPresenterFactory &factory = ufrmStatus_DefaultFactory()) {
            slot = factory();
        }
        if (!slot) {
            slot = std::make_unique<ufrmStatus_Nenhum>();
        }
    }
    return *slot;
}

} // namespace

std::unique_ptr<TStatusPresenter> SetStatusPresenter(std::unique_ptr<TStatusPresenter> presenter)
{
    std::unique_ptr<TStatusPresenter> old = std::move(ufrmStatus_Slot());
    ufrmStatus_Slot() = std::move(presenter);
    return old;
}

void SetDefaultStatusPresenter(TStatusPresenterFactory factory)
{
    ufrmStatus_DefaultFactory() = std::move(factory);
}

void ShowStatus(const QString &title, const QString &status)
{
    ufrmStatus_Presenter().showStatus(title, status);
}

void HideStatus()
{
    ufrmStatus_Presenter().hideStatus();
}

void ShowProgress(const QString &caption, const QString &title, const QString &detail, int maximum)
{
    ufrmStatus_Presenter().showProgress(caption, title, detail, maximum);
}

void StepProgress(int milliseconds)
{
    ufrmStatus_Presenter().stepProgress(milliseconds);
}

void HideProgress()
{
    ufrmStatus_Presenter().hideProgress();
}

void ShowStatusText(const QString &text)
{
    if (const TStatusTextSink &sink = ufrmStatus_Sink()) {
        sink(text);
    }
}

void SetStatusTextSink(TStatusTextSink sink)
{
    ufrmStatus_Sink() = std::move(sink);
}
