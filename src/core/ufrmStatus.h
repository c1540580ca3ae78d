// The status window (a title and a status line for long device and document work), the
// progress window (a title, a detail and a gauge for long file jobs) and the start-up status
// line. Business code may call these: no widgets here. The windows are the widgets library's
// (core/ui/ufrmStatusQt.h), installed by the program's start; without them the calls show nothing.
// The windows are found by objectName: "frmStatus" (labels "lbl1", "lblStatus") and
// "frmProgresso" (labels "lblTitulo", "lblDetalhe", gauge "pbProgresso"). Each update lets
// pending events through so the screen repaints.
#pragma once

#include <QString>
#include <functional>
#include <memory>

// Empty texts leave their label as it was.
void ShowStatus(const QString &title, const QString &status);
void HideStatus();

// The maximum is taken only when the window is built (the first call after HideProgress).
void ShowProgress(const QString &caption, const QString &title, const QString &detail, int maximum);
void StepProgress(int milliseconds = 0);
void HideProgress();

// The start-up status line: the text goes to the sink the splash installs; nothing without one.
void ShowStatusText(const QString &text);
using TStatusTextSink = std::function<void(const QString &)>;
void SetStatusTextSink(TStatusTextSink sink);

// Who shows the two windows.
class TStatusPresenter
{
public:
    virtual ~TStatusPresenter() = default;
    virtual void showStatus(const QString &title, const QString &status) = 0;
    virtual void hideStatus() = 0;
    virtual void showProgress(const QString &caption, const QString &title, const QString &detail, int maximum) = 0;
    virtual void stepProgress(int milliseconds) = 0;
    virtual void hideProgress() = 0;
};

// Installs a presenter and returns the previous one; nullptr goes back to the default one.
std::unique_ptr<TStatusPresenter> SetStatusPresenter(std::unique_ptr<TStatusPresenter> presenter);
using TStatusPresenterFactory = std::function<std::unique_ptr<TStatusPresenter>()>;
void SetDefaultStatusPresenter(TStatusPresenterFactory factory);
