#include "shell/ui/UfrmTrocaSenha.h"

#include "core/ui/UMDI.h"
#include "core/UMensagens.h"
#include "shell/UUserControl.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTrocaSenha::TfrmTrocaSenha(TUserControl *userControl, QWidget *parent)
    : QWidget(parent), m_uc(userControl ? userControl : UserControlAtual())
{
    setObjectName(QStringLiteral("frmTrocaSenha"));
    setWindowTitle(QStringLiteral("Trocar Senha"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto campo = [this](const QString &nome) {
        auto *e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(100);
        return e;
    };
    edtSenhaAtual = campo(QStringLiteral("edtSenhaAtual"));
    edtNovaSenha = campo(QStringLiteral("edtNovaSenha"));
    edtConfirmaSenha = campo(QStringLiteral("edtConfirmaSenha"));
    form->addRow(QStringLiteral("Senha atual"), edtSenhaAtual);
    form->addRow(QStringLiteral("Nova senha"), edtNovaSenha);
    form->addRow(QStringLiteral("Confirme a nova senha"), edtConfirmaSenha);
    layout->addLayout(form);
    auto *botoes = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("Confirmar"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addStretch();
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    connect(btnOk, &QPushButton::clicked, this, &TfrmTrocaSenha::Confirmar);
    connect(btnCancelar, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmTrocaSenha::Confirmar()
{
    if (!m_uc || !m_uc->Logado()) {
        ShowMessageBox(QStringLiteral("Nenhum usuário logado."), windowTitle(), MsgFlags::Warning);
        return;
    }
    if (edtNovaSenha->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("Informe a nova senha."), windowTitle(), MsgFlags::Warning);
        edtNovaSenha->setFocus();
        return;
    }
    if (edtNovaSenha->text() != edtConfirmaSenha->text()) {
        ShowMessageBox(QStringLiteral("As senhas não conferem."), windowTitle(), MsgFlags::Warning);
        edtConfirmaSenha->clear();
        edtConfirmaSenha->setFocus();
        return;
    }
    const TReturnBoolean r = m_uc->TrocarSenha(edtSenhaAtual->text(), edtNovaSenha->text());
    edtSenhaAtual->clear();
    if (r.HasError) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        edtSenhaAtual->setFocus();
        return;
    }
    edtNovaSenha->clear();
    edtConfirmaSenha->clear();
    ShowMessageBox(QStringLiteral("Senha alterada com sucesso."), windowTitle(), MsgFlags::Information);
    close();
}

void TfrmTrocaSenha::closeEvent(QCloseEvent *event)
{
    event->accept();
    MDI.ApagaForm(this);
}
