// The timed message window: a warning or a question that counts down before it can be left,
// or that answers itself when the countdown ends. Shown through ShowTimedMessage.
#pragma once

#include "core/UMensagens.h"

#include <QColor>
#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

class TfrmMensagemTime : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMensagemTime(QWidget *parent = nullptr);

    void SetMensagem(const QString &mensagem);
    QString Mensagem() const { return FMensagem; }
    unsigned FIntervalo = 0; // countdown in seconds; 0 = none
    unsigned k = 0;          // seconds counted since the window was shown
    TTipoMensagem FTipo = tmAviso;
    bool FBloquearTudo = false; // also lock Cancelar during the countdown

    // The whole call: 6 for Ok, 7 for Cancelar or Sair, 2 otherwise; 0 when a timed message is
    // already on screen or the window fails.
    // `color`: the message's colour when valid.
    static int Executar(const QString &message, const QString &caption, unsigned interval, const QFont *font, int kind,
                        bool lockCancel, const QColor &color = QColor());
    // The window of the running call, if any.
    static TfrmMensagemTime *Atual();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Tick();
    void SetCaptions(unsigned seconds);
    void Press(QPushButton *button);
    bool HandleKey(int key);

    QString FMensagem;
    QLabel *lMensagem;
    QLabel *imgAviso;
    QLabel *imgPergunta;
    QWidget *lcPergunta;
    QWidget *lcMensagem;
    QPushButton *BtnCancel;
    QPushButton *BtnOk;
    QPushButton *BtnSair;
    QTimer *TimerFechar;
    bool m_started = false;
};
