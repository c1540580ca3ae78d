#include "core/UMensagens.h"

#include "core/UErrosServidor.h"

#include <QtGlobal>

#include <utility>

namespace {

// Without a screen (a program or test run without the widgets library's presenter): nothing
// is shown, the text goes to the diagnostic output, and every question gets its safe answer
// (No, Cancel, no password or text), so business code never waits for a user who is not there.
class THeadlessMessagePresenter : public TMessagePresenter
{
public:
    int messageBox(const QString &text, const QString &caption, int flags) override
    {
        qWarning("%s: %s", qUtf8Printable(caption), qUtf8Printable(text));
        return (flags & 0x0F) == 4 ? MsgResult::No : MsgResult::Ok;
    }
    int timedMessage(const QString &message, const QString &caption, unsigned, const QFont *, int kind, bool) override
    {
        qWarning("%s: %s", qUtf8Printable(caption), qUtf8Printable(message));
        // What nobody's answer gives: the countdown's own answer, an acknowledged warning, No to a question.
        return kind == tmPergunta || kind == tmAvisoAutomatico ? MsgResult::No : MsgResult::Yes;
    }
    bool passwordQuery(const QString &, const QString &, QString &) override { return false; }
    bool inputQuery(const QString &, const QString &, QString &) override { return false; }
};

TMessagePresenterFactory &UMensagens_DefaultFactory()
{
    static TMessagePresenterFactory factory;
    return factory;
}

std::unique_ptr<TMessagePresenter> &UMensagens_Slot()
{
    static std::unique_ptr<TMessagePresenter> presenter;
    return presenter;
}

} // namespace

std::unique_ptr<TMessagePresenter> SetMessagePresenter(std::unique_ptr<TMessagePresenter> presenter)
{
    std::unique_ptr<TMessagePresenter> old = std::move(UMensagens_Slot());
    UMensagens_Slot() = std::move(presenter);
    return old;
}

void SetDefaultMessagePresenter(TMessagePresenterFactory factory)
{
    UMensagens_DefaultFactory() = std::move(factory);
}

TMessagePresenter &MessagePresenter()
{
    if (!UMensagens_Slot()) {
        const TMessagePresenterFactory &factory = UMensagens_DefaultFactory();
        if (factory) {
            UMensagens_Slot() = factory();
        }
        if (!UMensagens_Slot()) {
            UMensagens_Slot() = std::make_unique<THeadlessMessagePresenter>();
        }
    }
    return *UMensagens_Slot();
}

int ShowMessageBox(const QString &text, const QString &caption, int flags, bool firstButtonDefault)
{
    if (!firstButtonDefault) {
        flags |= MsgFlags::DefaultButton2;
    }
    // A server's refusal reaches the user in Portuguese, whatever door it came through.
    return MessagePresenter().messageBox(TraduzirErroServidorRegistrando(text), caption, flags);
}

int ShowTimedMessage(const QString &message, const QString &caption, unsigned interval, const QFont *font, int kind,
                     bool lockCancel, const QColor &color)
{
    if (color.isValid()) {
        return MessagePresenter().timedMessageColorida(message, caption, interval, font, color, kind, lockCancel);
    }
    return MessagePresenter().timedMessage(message, caption, interval, font, kind, lockCancel);
}

bool InputPasswordQuery(const QString &caption, const QString &prompt, QString &value)
{
    return MessagePresenter().passwordQuery(caption, prompt, value);
}

bool InputPasswordBox(const QString &caption, const QString &prompt, const QString &initial, QString &value)
{
    value = initial;
    return InputPasswordQuery(caption, prompt, value);
}

bool InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    return MessagePresenter().inputQuery(caption, prompt, value);
}

QString InputBox(const QString &caption, const QString &prompt, const QString &initial)
{
    QString value = initial;
    return InputQuery(caption, prompt, value) ? value : initial;
}
