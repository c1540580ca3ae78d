#include "shell/ui/UfrmAbertura.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QScreen>
#include <QVBoxLayout>

bool AguardandoAbertura = false;
TfrmAbertura *frmAbertura = nullptr;

// The animation lives in this library's resources, which a static link would otherwise drop.
static void UfrmAbertura_Recursos()
{
    Q_INIT_RESOURCE(UfrmAbertura);
}

TfrmAbertura::TfrmAbertura(QWidget *parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::SplashScreen)
{
    setObjectName(QStringLiteral("frmAbertura"));
    setFixedSize(500, 520);
    // The window's transparent colour: 0x040220 in the stored colour form 0x00BBGGRR (blue, green, red).
    setStyleSheet(QStringLiteral("TfrmAbertura { background-color: #204004; }"));
    setAttribute(Qt::WA_StyledBackground);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ACBrGIF1 = new QLabel(this);
    ACBrGIF1->setObjectName(QStringLiteral("ACBrGIF1"));
    ACBrGIF1->setFixedSize(500, 500);
    layout->addWidget(ACBrGIF1);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFixedHeight(19);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(16);
    Label1->setFont(fonte);
    Label1->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(Label1);

    UfrmAbertura_Recursos();
    m_movie = new QMovie(QStringLiteral(":/Abertura"), QByteArray(), this);
    m_movie->setCacheMode(QMovie::CacheAll);
    ACBrGIF1->setMovie(m_movie);
    connect(m_movie, &QMovie::frameChanged, this, &TfrmAbertura::quadro);
    connect(m_movie, &QMovie::finished, this, &TfrmAbertura::terminar);

    if (QScreen *tela = QGuiApplication::primaryScreen()) {
        move(tela->availableGeometry().center() - rect().center());
    }
}

void TfrmAbertura::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_iniciado) {
        return;
    }
    m_iniciado = true;
    Label1->setText(QStringLiteral("Inicializando..."));
    if (!m_movie->isValid() || m_movie->frameCount() < 1) {
        terminar(); // nothing to wait for
        return;
    }
    m_movie->start();
}

void TfrmAbertura::quadro(int numero)
{
    // The file asks to loop; the splash plays it once and keeps its last frame.
    if (!m_terminou && numero >= m_movie->frameCount() - 1) {
        m_movie->setPaused(true);
        terminar();
    }
}

void TfrmAbertura::terminar()
{
    if (m_terminou) {
        return;
    }
    m_terminou = true;
    AguardandoAbertura = false;
    emit AnimacaoTerminada();
}
