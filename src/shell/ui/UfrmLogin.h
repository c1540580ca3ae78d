// The login window, a child window of the main window: login and password with at most
// TUserControl::MaxTentativas attempts, the password reset by a mailed code ("Esqueci a
// senha"), and on a database without operators the registration of the first administrator.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class TUserControl;

class TfrmLoginWindow : public QWidget
{
    Q_OBJECT
public:
    // `userControl` is the main window's (UserControlAtual) when null.
    explicit TfrmLoginWindow(TUserControl *userControl = nullptr, QWidget *parent = nullptr);

    bool PrimeiroAdministrador() const { return m_primeiro; }
    int Tentativas() const { return m_tentativas; }

signals:
    // The operator is logged in; the window closes right after.
    void LoginEfetuado();
    // The attempts are used up: the main window ends the program.
    void EncerrarAplicacao();

public slots:
    void Entrar();
    void EsqueciSenha();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void montar();
    void concluir();

    TUserControl *m_uc;
    bool m_primeiro = false;
    int m_tentativas = 0;
    bool m_encerrado = false;
    QLabel *lblMensagem;
    QLineEdit *edtNome;
    QLineEdit *edtEmail;
    QLineEdit *edtUsuario;
    QLineEdit *edtSenha;
    QLineEdit *edtConfirmaSenha;
    QLineEdit *edtSenhaSuporte;
    QLineEdit *edtConfirmaSenhaSuporte;
    QPushButton *btnEntrar;
    QPushButton *btnEsqueciSenha;
    QPushButton *btnSair;
};
