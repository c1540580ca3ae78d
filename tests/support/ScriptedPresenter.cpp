#include "ScriptedPresenter.h"

ScriptedPresenter &ScriptedPresenter::Install()
{
    auto p = std::make_unique<ScriptedPresenter>();
    ScriptedPresenter &ref = *p;
    SetMessagePresenter(std::move(p));
    return ref;
}

int ScriptedPresenter::messageBox(const QString &text, const QString &caption, int flags)
{
    shown.append({QStringLiteral("box"), caption, text, flags});
    if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    if ((flags & 0x0F) == 4) {
        return (flags & MsgFlags::DefaultButton2) ? MsgResult::No : MsgResult::Yes;
    }
    return defaultAnswer;
}

int ScriptedPresenter::timedMessage(const QString &message, const QString &caption, unsigned, const QFont *, int kind,
                                    bool)
{
    shown.append({QStringLiteral("timed"), caption, message, kind});
    if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    return MsgResult::Yes;
}

int ScriptedPresenter::timedMessageColorida(const QString &message, const QString &caption, unsigned interval,
                                            const QFont *font, const QColor &color, int kind, bool lockCancel)
{
    const int r = timedMessage(message, caption, interval, font, kind, lockCancel);
    shown.last().color = color;
    return r;
}

bool ScriptedPresenter::passwordQuery(const QString &caption, const QString &prompt, QString &value)
{
    shown.append({QStringLiteral("password"), caption, prompt, 0});
    if (passwords.empty()) {
        return false;
    }
    value = passwords.front();
    passwords.pop_front();
    return true;
}

bool ScriptedPresenter::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    shown.append({QStringLiteral("input"), caption, prompt, 0, value});
    if (inputs.empty()) {
        return false;
    }
    value = inputs.front();
    inputs.pop_front();
    return true;
}
