// The password change of the logged-in operator: the current password, the new one twice.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class TUserControl;

class TfrmTrocaSenha : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmTrocaSenha(TUserControl *userControl = nullptr, QWidget *parent = nullptr);

public slots:
    void Confirmar();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TUserControl *m_uc;
    QLineEdit *edtSenhaAtual;
    QLineEdit *edtNovaSenha;
    QLineEdit *edtConfirmaSenha;
    QPushButton *btnOk;
    QPushButton *btnCancelar;
};
