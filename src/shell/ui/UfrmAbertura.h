// The splash window: the opening animation, played once to its end, and beneath it the
// start-up status line into which every step before the main window writes.
#pragma once

#include <QWidget>

class QLabel;
class QMovie;

// True while the splash animation is still playing; the program start waits on it.
extern bool AguardandoAbertura;

class TfrmAbertura : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmAbertura(QWidget *parent = nullptr);

    QLabel *Label1;   // the status line
    QLabel *ACBrGIF1; // shows the animation
    QMovie *Animacao() const { return m_movie; }
    bool Terminou() const { return m_terminou; }

signals:
    // The animation reached its last frame (or there was none to play).
    void AnimacaoTerminada();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void quadro(int numero);
    void terminar();

    QMovie *m_movie;
    bool m_iniciado = false;
    bool m_terminou = false;
};

// The splash of this run while it exists (frmAbertura), null otherwise.
extern TfrmAbertura *frmAbertura;
