// The frame of a password screen: a password that proves who types, the new one twice,
// "Confirmar" and "Cancelar". A kind names its fields and texts, says who may go on and where the
// new password goes.
#pragma once

#include "core/uReturnCustom.h"

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;
class TUserControl;

class TfrmNovaSenha : public QWidget
{
    Q_OBJECT
public:
    // What a kind shows: the field names and captions, and the messages of its checks.
    struct TTextos
    {
        QString objeto;
        QString titulo;
        QString aviso; // a line above the fields; empty: none
        QString nomeSenha;
        QString rotuloSenha;
        QString nomeNova;
        QString rotuloNova;
        QString informeNova; // the new password left empty
        QString gravada;     // the new password stored
    };

public slots:
    void Confirmar();

protected:
    TfrmNovaSenha(const TTextos &textos, TUserControl *userControl, QWidget *parent);

    // Why the user may not go on (a warning); empty when he may.
    virtual QString Impedimento() const = 0;
    // Stores `nova`, `senha` proving who asks.
    virtual TReturnBoolean Gravar(const QString &senha, const QString &nova) = 0;

    void closeEvent(QCloseEvent *event) override;

    TUserControl *m_uc;
    QPushButton *btnOk;
    QPushButton *btnCancelar;

private:
    TTextos m_textos;
    QLineEdit *edtSenha;
    QLineEdit *edtNova;
    QLineEdit *edtConfirmaSenha;
};
