// The shared dialogs through which every screen and business routine talks to the user:
// the message box, the timed message, the password box and the input box. They all go through one
// replaceable presenter: the real one shows Qt dialogs, tests install a scripted one.
#pragma once

#include <QFont>
#include <QString>
#include <memory>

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
    // True when confirmed; `value` holds the initial text and receives the typed one.
    virtual bool passwordQuery(const QString &caption, const QString &prompt, QString &value) = 0;
    // The input box: a text as typed. True when confirmed; `value` holds the initial text and
    // receives the typed one.
    virtual bool inputQuery(const QString &caption, const QString &prompt, QString &value) = 0;
};

// Installs a presenter (the process owns it) and returns the previous one; nullptr restores the real one.
std::unique_ptr<TMessagePresenter> SetMessagePresenter(std::unique_ptr<TMessagePresenter> presenter);
TMessagePresenter &MessagePresenter();

int ShowMessageBox(const QString &text, const QString &caption, int flags, bool firstButtonDefault = true);
int ShowTimedMessage(const QString &message, const QString &caption, unsigned interval, const QFont *font = nullptr,
                     int kind = tmAviso, bool lockCancel = false);
bool InputPasswordBox(const QString &caption, const QString &prompt, const QString &initial, QString &value);
bool InputPasswordQuery(const QString &caption, const QString &prompt, QString &value);
// True when confirmed, with the typed text in `value`; a cancelled box leaves `value` alone.
bool InputQuery(const QString &caption, const QString &prompt, QString &value);
// The typed text, or `initial` when the box is cancelled.
QString InputBox(const QString &caption, const QString &prompt, const QString &initial);
