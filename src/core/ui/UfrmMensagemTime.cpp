#include "core/ui/UfrmMensagemTime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

QPointer<TfrmMensagemTime> &UfrmMensagemTime_Current()
{
    static QPointer<TfrmMensagemTime> current;
    return current;
}

QPushButton *UfrmMensagemTime_Button(QWidget *bar, const char *name, const QString &caption, const QString &hint,
                                     QStyle::StandardPixmap glyph)
{
    auto *b = new QPushButton(caption, bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(bar->style()->standardIcon(glyph));
    b->setLayoutDirection(Qt::RightToLeft); // glyph to the right of the caption
    b->setFixedSize(98, 29);
    b->setAutoDefault(false);
    return b;
}

QWidget *UfrmMensagemTime_Bar(QWidget *parent, const char *name)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setFixedHeight(40);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(5, 5, 5, 6);
    layout->addStretch();
    return bar;
}

} // namespace

TfrmMensagemTime::TfrmMensagemTime(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMensagemTime"));
    // Dialog border without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    setFont(f);
    setMinimumSize(200, 140);
    resize(322, 242);

    lMensagem = new QLabel(this);
    lMensagem->setObjectName(QStringLiteral("lMensagem"));
    lMensagem->move(70, 5);
    imgAviso = new QLabel(this);
    imgAviso->setObjectName(QStringLiteral("imgAviso"));
    imgAviso->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(64, 64));
    imgAviso->setGeometry(0, 0, 64, 64);
    imgPergunta = new QLabel(this);
    imgPergunta->setObjectName(QStringLiteral("imgPergunta"));
    imgPergunta->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(64, 64));
    imgPergunta->setGeometry(0, 0, 64, 64);

    lcPergunta = UfrmMensagemTime_Bar(this, "lcPergunta");
    BtnCancel = UfrmMensagemTime_Button(lcPergunta, "BtnCancel", QStringLiteral("Cancelar"),
                                        QStringLiteral("Cancelar e Sair"), QStyle::SP_DialogCancelButton);
    BtnOk = UfrmMensagemTime_Button(lcPergunta, "BtnOk", QStringLiteral("Ok"), QStringLiteral("Salvar e Sair"),
                                    QStyle::SP_DialogOkButton);
    lcPergunta->layout()->addWidget(BtnCancel);
    lcPergunta->layout()->addWidget(BtnOk);
    lcMensagem = UfrmMensagemTime_Bar(this, "lcMensagem");
    BtnSair = UfrmMensagemTime_Button(lcMensagem, "BtnSair", QStringLiteral("Sair"), QStringLiteral("Sair"),
                                      QStyle::SP_DialogCloseButton);
    lcMensagem->layout()->addWidget(BtnSair);

    TimerFechar = new QTimer(this);
    TimerFechar->setObjectName(QStringLiteral("TimerFechar"));
    TimerFechar->setInterval(1000);
    connect(TimerFechar, &QTimer::timeout, this, &TfrmMensagemTime::Tick);

    connect(BtnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(BtnSair, &QPushButton::clicked, this, [this] {
        TimerFechar->stop();
        done(QDialog::Rejected);
    });
    // Keys reach the window before the focused button, so Enter and Esc follow the kind.
    for (QWidget *w :
         {static_cast<QWidget *>(BtnCancel), static_cast<QWidget *>(BtnOk), static_cast<QWidget *>(BtnSair)}) {
        w->installEventFilter(this);
    }
    installEventFilter(this);
}

void TfrmMensagemTime::SetMensagem(const QString &mensagem)
{
    FMensagem = mensagem;
    lMensagem->setText(QString(mensagem).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

void TfrmMensagemTime::SetCaptions(unsigned seconds)
{
    BtnOk->setText(QStringLiteral("Ok (%1s)").arg(seconds));
    BtnSair->setText(QStringLiteral("Sair (%1s)").arg(seconds));
}

void TfrmMensagemTime::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_started) {
        return;
    }
    m_started = true;
    lMensagem->adjustSize();
    resize(qMax(minimumWidth(), lMensagem->width() + 74), qMax(minimumHeight(), lMensagem->height() + 50));
    lcPergunta->setGeometry(0, height() - 40, width(), 40);
    lcMensagem->setGeometry(0, height() - 40, width(), 40);
    k = 0;
    if (FIntervalo != 0) {
        TimerFechar->start();
        if (FTipo == tmAviso) {
            BtnSair->setEnabled(false);
        } else if (FTipo == tmPergunta) {
            BtnOk->setEnabled(false);
        }
        SetCaptions(FIntervalo);
        if (FBloquearTudo) {
            BtnCancel->setEnabled(false);
        }
    }
    const bool aviso = FTipo == tmAviso || FTipo == tmAvisoAutomatico;
    imgAviso->setVisible(aviso);
    lcMensagem->setVisible(aviso);
    imgPergunta->setVisible(!aviso);
    lcPergunta->setVisible(!aviso);
    QPushButton *first = FTipo == tmPergunta             ? BtnCancel
                         : FTipo == tmPerguntaAutomatico ? BtnOk
                         : FTipo == tmAvisoAutomatico    ? BtnSair
                                                         : nullptr;
    if (first && first->isVisible() && first->isEnabled()) {
        first->setFocus();
    }
}

void TfrmMensagemTime::Tick()
{
    ++k;
    if (k < FIntervalo) {
        SetCaptions(FIntervalo - k);
        return;
    }
    TimerFechar->stop();
    switch (FTipo) {
    case tmAviso:
    case tmPergunta:
        BtnOk->setEnabled(true);
        BtnCancel->setEnabled(true);
        BtnSair->setEnabled(true);
        BtnOk->setText(QStringLiteral("Ok"));
        BtnSair->setText(QStringLiteral("Sair"));
        (FTipo == tmAviso ? BtnSair : BtnOk)->setFocus();
        break;
    case tmPerguntaAutomatico:
        Press(BtnOk);
        break;
    case tmAvisoAutomatico:
        Press(BtnSair);
        break;
    }
}

void TfrmMensagemTime::Press(QPushButton *button)
{
    if (button->isEnabled()) {
        button->click();
    }
}

bool TfrmMensagemTime::HandleKey(int key)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter && key != Qt::Key_Escape) {
        return false;
    }
    if (FTipo == tmPergunta || FTipo == tmPerguntaAutomatico) {
        Press(enter ? BtnOk : BtnCancel);
    } else if (FTipo == tmAviso || FTipo == tmAvisoAutomatico) {
        Press(BtnSair);
    }
    return true;
}

bool TfrmMensagemTime::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const int key = ke->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            if (event->type() == QEvent::KeyPress) {
                HandleKey(key);
            }
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMensagemTime::closeEvent(QCloseEvent *event)
{
    // Alt+F4 and the window manager do not close it: only its buttons and keys do.
    event->ignore();
}

TfrmMensagemTime *TfrmMensagemTime::Atual()
{
    return UfrmMensagemTime_Current().data();
}

int TfrmMensagemTime::Executar(const QString &message, const QString &caption, unsigned interval, const QFont *font,
                               int kind, bool lockCancel, const QColor &color)
{
    if (UfrmMensagemTime_Current()) {
        return 0;
    }
    int result = 0;
    try {
        QWidget *owner = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow *>(w) && w->isVisible()) {
                owner = w;
                break;
            }
        }
        TfrmMensagemTime frm(owner);
        UfrmMensagemTime_Current() = &frm;
        frm.SetMensagem(message);
        frm.setWindowTitle(caption);
        frm.FIntervalo = interval;
        frm.FBloquearTudo = lockCancel;
        frm.FTipo = (kind >= 0 && kind <= 3) ? TTipoMensagem(kind) : tmAviso;
        if (font) {
            frm.lMensagem->setFont(*font);
        }
        if (color.isValid()) {
            QPalette cores = frm.lMensagem->palette();
            cores.setColor(QPalette::WindowText, color);
            frm.lMensagem->setPalette(cores);
        }
        const int r = frm.exec();
        result = r == QDialog::Accepted ? MsgResult::Yes : r == QDialog::Rejected ? MsgResult::No : MsgResult::Cancel;
    } catch (...) {
        result = 0;
    }
    UfrmMensagemTime_Current() = nullptr;
    return result;
}
