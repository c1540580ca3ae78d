#include "shell/ui/UfrmSenhaConfiguracoes.h"

#include "core/UMensagens.h"
#include "core/ui/UMDI.h"
#include "shell/UUserControl.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSenhaConfiguracoes::TfrmSenhaConfiguracoes(TUserControl *userControl, QWidget *parent)
    : QWidget(parent), m_uc(userControl ? userControl : UserControlAtual())
{
    setObjectName(QStringLiteral("frmSenhaConfiguracoes"));
    setWindowTitle(QStringLiteral("Senha das Configurações"));
    auto *layout = new QVBoxLayout(this);
    auto *aviso = new QLabel(QStringLiteral("A senha que abre \"Manutenção\" > \"Configurações\" nesta empresa. "
                                            "Confirme com a sua própria senha."),
                             this);
    aviso->setWordWrap(true);
    layout->addWidget(aviso);
    auto *form = new QFormLayout;
    auto campo = [this](const QString &nome) {
        auto *e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(100);
        return e;
    };
    edtSenhaOperador = campo(QStringLiteral("edtSenhaOperador"));
    edtSenhaNova = campo(QStringLiteral("edtSenhaNova"));
    edtConfirmaSenha = campo(QStringLiteral("edtConfirmaSenha"));
    form->addRow(QStringLiteral("Sua senha"), edtSenhaOperador);
    form->addRow(QStringLiteral("Nova senha das configurações"), edtSenhaNova);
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
    connect(btnOk, &QPushButton::clicked, this, &TfrmSenhaConfiguracoes::Confirmar);
    connect(btnCancelar, &QPushButton::clicked, this, &QWidget::close);
    const bool pode = m_uc && m_uc->PodeAdministrar();
    btnOk->setEnabled(pode);
}

void TfrmSenhaConfiguracoes::Confirmar()
{
    if (!m_uc || !m_uc->PodeAdministrar()) {
        ShowMessageBox(TUserControl::TextoSemPermissao(), windowTitle(), MsgFlags::Warning);
        return;
    }
    if (edtSenhaNova->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("Informe a nova senha das configurações."), windowTitle(), MsgFlags::Warning);
        edtSenhaNova->setFocus();
        return;
    }
    if (edtSenhaNova->text() != edtConfirmaSenha->text()) {
        ShowMessageBox(QStringLiteral("As senhas não conferem."), windowTitle(), MsgFlags::Warning);
        edtConfirmaSenha->clear();
        edtConfirmaSenha->setFocus();
        return;
    }
    const TReturnBoolean r = m_uc->GravarSenhaConfiguracoes(edtSenhaOperador->text(), edtSenhaNova->text());
    edtSenhaOperador->clear();
    if (r.HasError) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        edtSenhaOperador->setFocus();
        return;
    }
    edtSenhaNova->clear();
    edtConfirmaSenha->clear();
    ShowMessageBox(QStringLiteral("Senha das configurações gravada."), windowTitle(), MsgFlags::Information);
    close();
}

void TfrmSenhaConfiguracoes::closeEvent(QCloseEvent *event)
{
    event->accept();
    MDI.ApagaForm(this);
}
