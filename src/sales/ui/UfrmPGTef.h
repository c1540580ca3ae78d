// The card dialog of one payment line charged through the TEF client: the kind of operation by
// card kind and instalment count, the instalment page, the minimum rules, the transaction record
// handed to the client once per confirmation, the discount the network granted, and the panel in
// which the SiTef client shows its messages.
#pragma once

#include "core/Currency.h"
#include "devices/UTEF.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimer;

class TfrmPGTef : public QDialog, public IVisorTEF
{
    Q_OBJECT
public:
    explicit TfrmPGTef(QWidget *parent = nullptr);
    ~TfrmPGTef() override;

    // Set by the caller before showing.
    TTipoTransacao fTipoCD = ttCredito;
    Currency fValorOperacao;
    QDateTime fData; // null for a line paid at once
    QString fNomeFormaPG;
    int fQtdeParcelas = 0; // overwritten by the count used
    // Results.
    Currency fValorParcelas;
    Currency fValorDesconto;
    bool PrimeiraVez = true;
    // The record handed to the client by the last confirmation.
    TTransacao Transacao;
    // The TEF client; the workstation's by default.
    ATEF *Tef = nullptr;

    // What showing does (also run by showEvent): the list, the captions, the timer.
    void Preparar();
    void BtnOkClick();
    void BtnCancelarClick();
    void Timer1Timer();
    // The operation kind of the list's entry text for the card kind.
    static UTEF::TTipoOperacao TipoOperacaoDe(TTipoTransacao tipo, const QString &entrada);

    // IVisorTEF: the SiTef client's messages and its use of the cancel button.
    void MensagemOperador(const QString &texto) override;
    void MensagemCliente(const QString &texto) override;
    bool TemBotaoCancelar() const override { return true; }
    bool BotaoCancelarHabilitado() const override;
    void HabilitarBotaoCancelar(bool habilitado) override;

    QStackedWidget *pgcOperacao = nullptr;
    QWidget *tsTipoOperacao = nullptr;
    QWidget *tsQtdeParcelas = nullptr;
    QListWidget *lbTipoTef = nullptr;
    QLineEdit *edtQtdeParcelas = nullptr;
    QFrame *pMensagem = nullptr;
    QLabel *lMensagemOperador = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancelar = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void habilitarBotoes(bool habilitado);
    int m_qtdeChamador = 0;
    bool m_preparado = false;
    // A transaction is running: neither the timer nor a key starts a second one.
    bool m_emTransacao = false;
};
