// A message presenter for tests: records every dialog asked for and answers from a script,
// so business code never blocks on a dialog. Install with ScriptedPresenter::Install().
#pragma once

#include "core/UMensagens.h"

#include <QColor>
#include <QList>
#include <QString>
#include <deque>

struct ShownMessage
{
    QString kind; // "box", "timed", "password" or "input"
    QString caption;
    QString text; // the message, or the prompt of a password or input box
    int flags = 0;
    QString initial; // the text an input box started with
    QColor color;    // a timed message's colour, when one was asked for
};

class ScriptedPresenter : public TMessagePresenter
{
public:
    // Installs a fresh presenter for the current test and returns it (owned by core).
    static ScriptedPresenter &Install();

    QList<ShownMessage> shown;
    std::deque<int> answers;           // results for message boxes and timed messages, in order
    std::deque<QString> passwords;     // typed passwords; an empty deque cancels the password box
    std::deque<QString> inputs;        // texts typed into input boxes; an empty deque cancels the box
    int defaultAnswer = MsgResult::Ok; // when no answer is queued: Ok, or Yes for a Yes/No box

    int messageBox(const QString &text, const QString &caption, int flags) override;
    int timedMessage(const QString &message, const QString &caption, unsigned interval, const QFont *font, int kind,
                     bool lockCancel) override;
    int timedMessageColorida(const QString &message, const QString &caption, unsigned interval, const QFont *font,
                             const QColor &color, int kind, bool lockCancel) override;
    bool passwordQuery(const QString &caption, const QString &prompt, QString &value) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;

    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
};
