#include "core/ui/ufrmStatusQt.h"

#include "core/ufrmStatus.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Borderless status window: a black frame with a grey title line and a grey status line.
class TfrmStatus : public QWidget
{
public:
    TfrmStatus() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("frmStatus"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(16);
        setFont(f);
        setFixedSize(481, 48);
        setStyleSheet(QStringLiteral("TfrmStatus, QWidget#frmStatus { background: white; }"));
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *panel = new QFrame(this);
        panel->setStyleSheet(QStringLiteral("QFrame { background: black; }"));
        outer->addWidget(panel);
        auto *inner = new QVBoxLayout(panel);
        inner->setContentsMargins(2, 2, 2, 2);
        inner->setSpacing(0);
        lbl1 = new QLabel(QStringLiteral("Status do componente NFe"), panel);
        lbl1->setObjectName(QStringLiteral("lbl1"));
        lbl1->setFixedHeight(21);
        lbl1->setStyleSheet(QStringLiteral("background: grey; color: white;"));
        lblStatus = new QLabel(panel);
        lblStatus->setObjectName(QStringLiteral("lblStatus"));
        lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        lblStatus->setStyleSheet(QStringLiteral("background: grey;"));
        inner->addWidget(lbl1);
        inner->addWidget(lblStatus, 1);
    }
    QLabel *lbl1;
    QLabel *lblStatus;
};

class ufrmStatusQt_Progress : public QWidget
{
public:
    ufrmStatusQt_Progress(const QString &caption, int maximum)
        : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setObjectName(QStringLiteral("frmProgresso"));
        setWindowTitle(caption);
        QFont f = font();
        f.setPointSize(12);
        setFont(f);
        setFixedSize(350, 100);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        titulo = new QLabel(this);
        titulo->setObjectName(QStringLiteral("lblTitulo"));
        titulo->setWordWrap(true);
        titulo->setFixedHeight(2 * titulo->fontMetrics().height());
        detalhe = new QLabel(this);
        detalhe->setObjectName(QStringLiteral("lblDetalhe"));
        detalhe->setWordWrap(true);
        QFont fi = detalhe->font();
        fi.setItalic(true);
        fi.setPointSize(11);
        detalhe->setFont(fi);
        gauge = new QProgressBar(this);
        gauge->setObjectName(QStringLiteral("pbProgresso"));
        gauge->setFixedHeight(40);
        gauge->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: blue; }"));
        gauge->setRange(0, qMax(0, maximum));
        gauge->setValue(0);
        layout->addWidget(titulo);
        layout->addWidget(detalhe, 1);
        layout->addWidget(gauge);
    }
    QLabel *titulo;
    QLabel *detalhe;
    QProgressBar *gauge;
};

QPointer<TfrmStatus> &ufrmStatusQt_Status()
{
    static QPointer<TfrmStatus> w;
    return w;
}

QPointer<ufrmStatusQt_Progress> &ufrmStatusQt_ProgressWindow()
{
    static QPointer<ufrmStatusQt_Progress> w;
    return w;
}

void ufrmStatusQt_Centre(QWidget *w)
{
    QRect over;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(top) && top->isVisible()) {
            over = top->frameGeometry();
            break;
        }
    }
    if (over.isNull() && QGuiApplication::primaryScreen()) {
        over = QGuiApplication::primaryScreen()->availableGeometry();
    }
    w->move(over.center() - QPoint(w->width() / 2, w->height() / 2));
}

// The window the user was working in when a status or progress window first came up.
QPointer<QWidget> &ufrmStatusQt_Anterior()
{
    static QPointer<QWidget> w;
    return w;
}

void ufrmStatusQt_Present(QWidget *w)
{
    if (!w->isVisible() && !ufrmStatusQt_Anterior()) {
        QWidget *ativa = QApplication::activeWindow();
        if (ativa != ufrmStatusQt_Status().data() && ativa != ufrmStatusQt_ProgressWindow().data()) {
            ufrmStatusQt_Anterior() = ativa;
        }
    }
    w->show();
    w->raise();
    QCoreApplication::processEvents();
}

// A platform may hand the activation to a status window and not give it back when it goes; the
// window the user was working in gets it again, or its keys would reach nothing.
void ufrmStatusQt_Devolver()
{
    if (ufrmStatusQt_Status() || ufrmStatusQt_ProgressWindow()) {
        return;
    }
    const QPointer<QWidget> anterior = ufrmStatusQt_Anterior();
    ufrmStatusQt_Anterior() = nullptr;
    if (anterior && anterior->isVisible() && !QApplication::activeWindow()) {
        anterior->activateWindow();
    }
}

// The real windows behind the status functions.
class ufrmStatusQt_Presenter : public TStatusPresenter
{
public:
    void showStatus(const QString &title, const QString &status) override
    {
        if (!ufrmStatusQt_Status()) {
            ufrmStatusQt_Status() = new TfrmStatus;
            ufrmStatusQt_Centre(ufrmStatusQt_Status());
        }
        TfrmStatus *w = ufrmStatusQt_Status();
        if (!title.isEmpty()) {
            w->lbl1->setText(title);
        }
        if (!status.isEmpty()) {
            w->lblStatus->setText(status);
        }
        ufrmStatusQt_Present(w);
    }

    void hideStatus() override
    {
        if (ufrmStatusQt_Status()) {
            delete ufrmStatusQt_Status().data();
            ufrmStatusQt_Status() = nullptr;
        }
        ufrmStatusQt_Devolver();
    }

    void showProgress(const QString &caption, const QString &title, const QString &detail, int maximum) override
    {
        if (!ufrmStatusQt_ProgressWindow()) {
            ufrmStatusQt_ProgressWindow() = new ufrmStatusQt_Progress(caption, maximum);
            ufrmStatusQt_Centre(ufrmStatusQt_ProgressWindow());
        }
        ufrmStatusQt_Progress *w = ufrmStatusQt_ProgressWindow();
        if (!title.isEmpty()) {
            w->titulo->setText(title);
        }
        if (!detail.isEmpty()) {
            w->detalhe->setText(detail);
        }
        ufrmStatusQt_Present(w);
    }

    void stepProgress(int milliseconds) override
    {
        ufrmStatusQt_Progress *w = ufrmStatusQt_ProgressWindow();
        if (!w) {
            return;
        }
        w->gauge->setValue(qMin(w->gauge->maximum(), w->gauge->value() + 1));
        QCoreApplication::processEvents();
        if (milliseconds > 0) {
            QThread::msleep(static_cast<unsigned long>(milliseconds));
        }
    }

    void hideProgress() override
    {
        if (ufrmStatusQt_ProgressWindow()) {
            delete ufrmStatusQt_ProgressWindow().data();
            ufrmStatusQt_ProgressWindow() = nullptr;
        }
        ufrmStatusQt_Devolver();
    }
};

} // namespace

void InstallStatusWindows()
{
    SetDefaultStatusPresenter([] { return std::make_unique<ufrmStatusQt_Presenter>(); });
}
