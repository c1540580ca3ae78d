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

class ufrmStatus_Progress : public QWidget
{
public:
    ufrmStatus_Progress(const QString &caption, int maximum)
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

QPointer<TfrmStatus> &ufrmStatus_Status()
{
    static QPointer<TfrmStatus> w;
    return w;
}

QPointer<ufrmStatus_Progress> &ufrmStatus_ProgressWindow()
{
    static QPointer<ufrmStatus_Progress> w;
    return w;
}

void ufrmStatus_Centre(QWidget *w)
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

void ufrmStatus_Present(QWidget *w)
{
    w->show();
    w->raise();
    QCoreApplication::processEvents();
}

} // namespace

void ShowStatus(const QString &title, const QString &status)
{
    if (!ufrmStatus_Status()) {
        ufrmStatus_Status() = new TfrmStatus;
        ufrmStatus_Centre(ufrmStatus_Status());
    }
    TfrmStatus *w = ufrmStatus_Status();
    if (!title.isEmpty()) {
        w->lbl1->setText(title);
    }
    if (!status.isEmpty()) {
        w->lblStatus->setText(status);
    }
    ufrmStatus_Present(w);
}

void HideStatus()
{
    if (ufrmStatus_Status()) {
        delete ufrmStatus_Status().data();
        ufrmStatus_Status() = nullptr;
    }
}

void ShowProgress(const QString &caption, const QString &title, const QString &detail, int maximum)
{
    if (!ufrmStatus_ProgressWindow()) {
        ufrmStatus_ProgressWindow() = new ufrmStatus_Progress(caption, maximum);
        ufrmStatus_Centre(ufrmStatus_ProgressWindow());
    }
    ufrmStatus_Progress *w = ufrmStatus_ProgressWindow();
    if (!title.isEmpty()) {
        w->titulo->setText(title);
    }
    if (!detail.isEmpty()) {
        w->detalhe->setText(detail);
    }
    ufrmStatus_Present(w);
}

void StepProgress(int milliseconds)
{
    ufrmStatus_Progress *w = ufrmStatus_ProgressWindow();
    if (!w) {
        return;
    }
    w->gauge->setValue(qMin(w->gauge->maximum(), w->gauge->value() + 1));
    QCoreApplication::processEvents();
    if (milliseconds > 0) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
    }
}

void HideProgress()
{
    if (ufrmStatus_ProgressWindow()) {
        delete ufrmStatus_ProgressWindow().data();
        ufrmStatus_ProgressWindow() = nullptr;
    }
}
