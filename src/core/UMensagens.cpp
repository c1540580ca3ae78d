#include "core/UMensagens.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Plain Qt dialogs; the full timed message window replaces timedMessage.
class TQtMessagePresenter : public TMessagePresenter
{
public:
    int messageBox(const QString &text, const QString &caption, int flags) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(caption);
        box.setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        const int kind = flags & 0xF0;
        box.setIcon(kind == 16 ? QMessageBox::Critical
                               : kind == 48 ? QMessageBox::Warning
                                            : kind == 32 ? QMessageBox::Question : QMessageBox::Information);
        const bool yesNo = (flags & 0x0F) == 4;
        if (yesNo) {
            QPushButton *yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
            QPushButton *no = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
            box.setDefaultButton((flags & MsgFlags::DefaultButton2) ? no : yes);
            box.exec();
            return box.clickedButton() == yes ? MsgResult::Yes : MsgResult::No;
        }
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
        return MsgResult::Ok;
    }

    int timedMessage(const QString &message, const QString &caption, unsigned, const QFont *, int kind, bool) override
    {
        const bool question = kind == tmPergunta || kind == tmPerguntaAutomatico;
        const int r = messageBox(message, caption, question ? MsgFlags::Question : MsgFlags::Warning);
        return r == MsgResult::Yes ? MsgResult::Yes : MsgResult::No;
    }

    bool passwordQuery(const QString &caption, const QString &prompt, QString &value) override
    {
        bool ok = false;
        const QString typed = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                                    QLineEdit::Password, value, &ok);
        if (ok) {
            value = typed.left(20);
        }
        return ok;
    }
};

std::unique_ptr<TMessagePresenter> &slot()
{
    static std::unique_ptr<TMessagePresenter> presenter;
    return presenter;
}

} // namespace

std::unique_ptr<TMessagePresenter> SetMessagePresenter(std::unique_ptr<TMessagePresenter> presenter)
{
    std::unique_ptr<TMessagePresenter> old = std::move(slot());
    slot() = std::move(presenter);
    return old;
}

TMessagePresenter &MessagePresenter()
{
    if (!slot()) {
        slot() = std::make_unique<TQtMessagePresenter>();
    }
    return *slot();
}

int ShowMessageBox(const QString &text, const QString &caption, int flags, bool firstButtonDefault)
{
    if (!firstButtonDefault) {
        flags |= MsgFlags::DefaultButton2;
    }
    return MessagePresenter().messageBox(text, caption, flags);
}

int ShowTimedMessage(const QString &message, const QString &caption, unsigned interval, const QFont *font, int kind,
                     bool lockCancel)
{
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
