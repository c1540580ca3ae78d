// The dialog that sends one card payment of an MF-e sale to the fiscal payment validator through
// the SAT driver: one send a second after it shows, then (terminal integrated with the validator)
// a poll every second until the validator has the card data, or the card data typed by the
// operator; OK writes them into the payment line. Both timers end with the dialog.
#pragma once

#include "devices/UEnviarPagamento.h"
#include "devices/USat.h"

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class TConexao;
class TfrmSelecionaMaquinaPOS;
namespace uDtoFormaPgto {
class TFormaPgtoDto;
}

class TfrmEnviarPagamento : public QDialog
{
    Q_OBJECT
public:
    // Settings are read on `conector` (the shared connection when none).
    explicit TfrmEnviarPagamento(QWidget *parent = nullptr, TConexao *conector = nullptr);
    ~TfrmEnviarPagamento() override;

    // Set by the caller before showing: the line (not owned) and how the payment was taken.
    uDtoFormaPgto::TFormaPgtoDto *fFormaPgto = nullptr;
    TTipoEnvio fTipoEnvio = tePOSManual;
    // The SAT driver; the workstation's by default.
    ISat Sat;
    // How the terminal choice runs: exec() unless a test answers it.
    std::function<int(TfrmSelecionaMaquinaPOS &)> ExecutarSelecao;

    void Preparar();
    void TimerEnviaPagamentoTimer();
    void TimerRetornoPagamentoTimer();
    void BtnOkClick();
    void BtnCancelarClick();

    QLineEdit *EditIdPagamento = nullptr;
    QLineEdit *edtCodigoAutorizacao = nullptr;
    QLineEdit *edtCodigoPagamento = nullptr;
    QSpinBox *seParcelas = nullptr;
    QComboBox *cbTipo = nullptr;
    QLineEdit *edtInstituicaoFinanceira = nullptr;
    QLineEdit *edtDonoCartao = nullptr;
    QLineEdit *edtUltimosQuatroDigitos = nullptr;
    QLineEdit *edtBin = nullptr;
    QLineEdit *medtDataExpiracao = nullptr;
    QLineEdit *edtValorPagamento = nullptr;
    QLineEdit *edtRetorno = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancelar = nullptr;
    QTimer *TimerEnviaPagamento = nullptr;
    QTimer *TimerRetornoPagamento = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pararTimers();
    void selecionarBandeira(int codigo);
    TConexao *fConector;
    QString m_adquirente; // of the terminal chosen
    bool m_preparado = false;
};

// Binds the dialog to the validator exchange's hook (called by the table of screens).
void RegistrarDialogoEnviarPagamento();
