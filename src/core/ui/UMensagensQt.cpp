#include "core/ui/UMensagensQt.h"

#include "core/UMensagens.h"
#include "core/ui/EditEx.h"
#include "core/ui/UfrmMensagemTime.h"
#include "core/ui/ufrmStatusQt.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

namespace {

QWidget *UMensagensQt_Owner()
{
    if (QWidget *w = QApplication::activeWindow()) {
        return w;
    }
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(w) && w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

// The password box (`password`: a masked edit of at most 20 characters in blue) and the input
// box (a plain edit): a prompt, the edit, Ok and Cancelar. Both keep the case typed.
// Dialog units follow the font: a quarter of the average letter width, an eighth of its height.
bool UMensagensQt_TextDialog(const QString &caption, const QString &prompt, QString &value, bool password)
{
    QDialog dlg(UMensagensQt_Owner(),
                Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dlg.setObjectName(password ? QStringLiteral("frmSenha") : QStringLiteral("frmInputBox"));
    dlg.setWindowTitle(caption);
    const QFontMetrics fm(dlg.font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int unitX = qMax(1, fm.horizontalAdvance(letters) / 52 / 4);
    const int unitY = qMax(1, fm.height() / 8);
    int clientW = 180 * unitX;

    auto *label = new QLabel(prompt, &dlg);
    label->setObjectName(QStringLiteral("lblPrompt"));
    label->adjustSize();
    label->move(8 * unitX, 8 * unitY);
    clientW = qMax(clientW, label->width() + 2 * label->x());

    // The base text edit, without upper case.
    auto *edit = new TTextEditBaseEx(&dlg);
    if (password) {
        edit->setObjectName(QStringLiteral("edtSenha"));
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(20);
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Text, Qt::blue);
        edit->setPalette(pal);
    } else {
        edit->setObjectName(QStringLiteral("edtValor"));
    }
    edit->setText(value);
    edit->selectAll();
    edit->resize(164 * unitX, edit->sizeHint().height());
    edit->move((clientW - edit->width()) / 2, label->y() + label->height() + 8);

    const int bw = 50 * unitX;
    const int bh = 14 * unitY;
    // Three equal gaps around the two buttons.
    const int third = qMax(0, (clientW - 2 * bw) / 3);
    auto *ok = new QPushButton(QStringLiteral("Ok"), &dlg);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    ok->setGeometry(third, edit->y() + edit->height() + 8, bw, bh);
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), &dlg);
    cancel->setObjectName(QStringLiteral("btnCancelar"));
    cancel->setGeometry(ok->x() + third + bw, ok->y(), bw, bh);
    cancel->setAutoDefault(false);
    dlg.setFixedSize(clientW, cancel->y() + bh + 8);
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    edit->setFocus();

    if (dlg.exec() != QDialog::Accepted) {
        return false;
    }
    value = edit->text();
    return true;
}

// The real dialogs.
class TQtMessagePresenter : public TMessagePresenter
{
public:
    int messageBox(const QString &text, const QString &caption, int flags) override
    {
        QMessageBox box(UMensagensQt_Owner());
        box.setWindowTitle(caption);
        box.setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        const int kind = flags & 0xF0;
        box.setIcon(kind == 16   ? QMessageBox::Critical
                    : kind == 48 ? QMessageBox::Warning
                    : kind == 32 ? QMessageBox::Question
                                 : QMessageBox::Information);
        const bool yesNo = (flags & 0x0F) == 4;
        if (yesNo) {
            QPushButton *yes = box.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
            QPushButton *no = box.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
            yes->setObjectName(QStringLiteral("btnSim"));
            no->setObjectName(QStringLiteral("btnNao"));
            box.setDefaultButton((flags & MsgFlags::DefaultButton2) ? no : yes);
            box.setEscapeButton(no);
            box.exec();
            return box.clickedButton() == yes ? MsgResult::Yes : MsgResult::No;
        }
        QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        ok->setObjectName(QStringLiteral("btnOk"));
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
        return MsgResult::Ok;
    }

    int timedMessage(const QString &message, const QString &caption, unsigned interval, const QFont *font, int kind,
                     bool lockCancel) override
    {
        return TfrmMensagemTime::Executar(message, caption, interval, font, kind, lockCancel);
    }

    int timedMessageColorida(const QString &message, const QString &caption, unsigned interval, const QFont *font,
                             const QColor &color, int kind, bool lockCancel) override
    {
        return TfrmMensagemTime::Executar(message, caption, interval, font, kind, lockCancel, color);
    }

    bool passwordQuery(const QString &caption, const QString &prompt, QString &value) override
    {
        return UMensagensQt_TextDialog(caption, prompt, value, true);
    }

    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override
    {
        return UMensagensQt_TextDialog(caption, prompt, value, false);
    }
};

} // namespace

void InstallQtMessagePresenter()
{
    SetDefaultMessagePresenter([] { return std::make_unique<TQtMessagePresenter>(); });
}

void InstallQtPresenters()
{
    InstallQtMessagePresenter();
    InstallStatusWindows();
}
