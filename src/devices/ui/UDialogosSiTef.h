// The screens of the SiTef dialogue: the option menu, the field entry and the waiting window of
// the administrative operations, and the one implementation of IDialogosSiTef over them, which
// the program's start installs with InstalarDialogosSiTef.
#pragma once

#include "devices/UDialogosTEF.h"
#include "devices/UTEF.h"

#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTimer;

// The result with which "&Voltar" closes the menu and the field entry.
constexpr int ResultadoVoltarTEF = 2;

// What the menu and the field entry share: a title panel above the dialog's own controls and
// the buttons "&Confirmar", "Cancelar" and "&Voltar" below them; Enter presses "&Confirmar",
// Escape presses "Cancelar".
class TfrmPerguntaTEF : public QDialog
{
    Q_OBJECT
public:
    void SetTitulo(const QString &titulo);

    QLabel *pnlTitulo;
    QPushButton *btnConfirmar;
    QPushButton *btnCancelar;
    QPushButton *btnVoltar;

protected:
    TfrmPerguntaTEF(const char *nome, QWidget *parent);
    // Lays the title, `centro` and the buttons out.
    void Montar(QWidget *centro);
    void keyPressEvent(QKeyEvent *event) override;
};

// "Menu Operação": the title, the options and a memo beside them (shown only when it has lines).
class TfrmSelecaoTEF : public TfrmPerguntaTEF
{
    Q_OBJECT
public:
    explicit TfrmSelecaoTEF(QWidget *parent = nullptr);

    void SetOpcoes(const QStringList &opcoes);
    // The selected option, -1 when none.
    int ItemSelecionado() const;

    QSplitter *Splitter1;
    QListWidget *lbOpcoes;
    QPlainTextEdit *mOpcoes;

protected:
    void showEvent(QShowEvent *event) override;
};

// "Obtém Campo": one field the client asks for, typed by the rules of TCampoTEF.
class TfrmObtemCampoTEF : public TfrmPerguntaTEF
{
    Q_OBJECT
public:
    explicit TfrmObtemCampoTEF(QWidget *parent = nullptr);

    // The field and the text the entry begins with (an amount that is not hidden begins "0,00").
    void SetCampo(const TCampoTEF &campo, const QString &resposta);
    const TCampoTEF &Campo() const { return m_campo; }
    QString Resposta() const;

    // What "&Confirmar" does: closes unless the text is shorter than the minimum.
    void btnConfirmarClick();

    QLineEdit *edtResposta;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    TCampoTEF m_campo;
};

// The borderless "Aguarde" window: while it is shown its label is the client's operator display,
// and its timer runs the operation and closes it, accepted when the operation succeeded.
class TfrmSITEFMsg : public QDialog, public IVisorTEF
{
    Q_OBJECT
public:
    TfrmSITEFMsg(ATEF &tef, std::function<bool()> operacao, QWidget *parent = nullptr);
    ~TfrmSITEFMsg() override;

    void MensagemOperador(const QString &texto) override;
    void MensagemCliente(const QString &texto) override;
    bool TemBotaoCancelar() const override { return false; }
    bool BotaoCancelarHabilitado() const override { return false; }
    void HabilitarBotaoCancelar(bool) override {}

    void Timer1Timer();

    QFrame *pnlMensagem;
    QLabel *lblMensagem;
    QTimer *Timer1;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    ATEF &m_tef;
    std::function<bool()> m_operacao;
    bool m_iniciado = false;
    bool m_terminado = false;
};

class TDialogosSiTef : public IDialogosSiTef
{
public:
    TResposta SelecaoTEF(const QString &titulo, const QStringList &opcoes, int &item) override;
    TResposta ObtemCampoTEF(const TCampoTEF &campo, QString &resposta) override;
    bool SITEFMsg(ATEF &tef, const std::function<bool()> &operacao) override;
};

// Makes these screens the SiTef client's dialogs.
void InstalarDialogosSiTef();
