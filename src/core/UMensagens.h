// The shared dialogs through which every screen and business routine talks to the user:
// the message box, the timed message, the password box and the input box. They all go through
// one replaceable presenter: the widgets library installs the one that shows Qt dialogs
// (core/ui/UMensagensQt.h), tests install a scripted one. No widgets here.
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <memory>

class QFont;

// Message-box flags (the Windows styles the system uses) and results.
namespace MsgFlags {
constexpr int Error = 16;            // error icon, OK
constexpr int Warning = 48;          // warning icon, OK
constexpr int Information = 64;      // information icon, OK
constexpr int Question = 36;         // question icon, Yes and No
constexpr int InformationYesNo = 68; // information icon, Yes and No
constexpr int DefaultButton2 = 256;
} // namespace MsgFlags

namespace MsgResult {
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MsgResult

// Kinds of the timed message (stored as 0 to 3).
enum TTipoMensagem : unsigned char { tmAviso = 0, tmPergunta = 1, tmPerguntaAutomatico = 2, tmAvisoAutomatico = 3 };

class TMessagePresenter
{
public:
    virtual ~TMessagePresenter() = default;
    // flags already carry DefaultButton2 when the second button is the default.
    virtual int messageBox(const QString &text, const QString &caption, int flags) = 0;
    virtual int timedMessage(const QString &message, const QString &caption, unsigned interval, const QFont *font,
                             int kind, bool lockCancel) = 0;
    // The same with the text in a colour; a presenter that draws no colours shows it as above.
    virtual int timedMessageColorida(const QString &message, const QString &caption, unsigned interval,
                                     const QFont *font, const QColor &color, int kind, bool lockCancel)
    {
        Q_UNUSED(color);
        return timedMessage(message, caption, interval, font, kind, lockCancel);
    }
    // True when confirmed; `value` holds the initial text and receives the typed one.
    virtual bool passwordQuery(const QString &caption, const QString &prompt, QString &value) = 0;
    // The input box: a text as typed. True when confirmed; `value` holds the initial text and
    // receives the typed one.
    virtual bool inputQuery(const QString &caption, const QString &prompt, QString &value) = 0;
};

// Installs a presenter (the process owns it) and returns the previous one; nullptr restores the
// default one: the one the default factory makes, or, without a factory, one that shows nothing
// and gives every question its safe answer.
std::unique_ptr<TMessagePresenter> SetMessagePresenter(std::unique_ptr<TMessagePresenter> presenter);
using TMessagePresenterFactory = std::function<std::unique_ptr<TMessagePresenter>()>;
void SetDefaultMessagePresenter(TMessagePresenterFactory factory);
TMessagePresenter &MessagePresenter();

int ShowMessageBox(const QString &text, const QString &caption, int flags, bool firstButtonDefault = true);
// `color`: the text's colour (an invalid colour, the default, keeps the window's own).
int ShowTimedMessage(const QString &message, const QString &caption, unsigned interval, const QFont *font = nullptr,
                     int kind = tmAviso, bool lockCancel = false, const QColor &color = QColor());
bool InputPasswordBox(const QString &caption, const QString &prompt, const QString &initial, QString &value);
bool InputPasswordQuery(const QString &caption, const QString &prompt, QString &value);
// True when confirmed, with the typed text in `value`; a cancelled box leaves `value` alone.
bool InputQuery(const QString &caption, const QString &prompt, QString &value);
// The typed text, or `initial` when the box is cancelled.
QString InputBox(const QString &caption, const QString &prompt, const QString &initial);
