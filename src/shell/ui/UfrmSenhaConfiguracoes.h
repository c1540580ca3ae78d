// The shop's password of the system settings, set or changed by an administrator: his own
// password to confirm it is him, the new settings password twice. Opened from the users screen.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class TUserControl;

class TfrmSenhaConfiguracoes : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSenhaConfiguracoes(TUserControl *userControl = nullptr, QWidget *parent = nullptr);

public slots:
    void Confirmar();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TUserControl *m_uc;
    QLineEdit *edtSenhaOperador;
    QLineEdit *edtSenhaNova;
    QLineEdit *edtConfirmaSenha;
    QPushButton *btnOk;
    QPushButton *btnCancelar;
};
