#include "shell/ui/UfrmNovaSenha.h"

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

TfrmNovaSenha::TfrmNovaSenha(const TTextos &textos, TUserControl *userControl, QWidget *parent)
    : QWidget(parent), m_uc(userControl ? userControl : UserControlAtual()), m_textos(textos)
{
    setObjectName(textos.objeto);
    setWindowTitle(textos.titulo);
    auto *layout = new QVBoxLayout(this);
    if (!textos.aviso.isEmpty()) {
        auto *aviso = new QLabel(textos.aviso, this);
        aviso->setWordWrap(true);
        layout->addWidget(aviso);
    }
    auto *form = new QFormLayout;
    auto campo = [this](const QString &nome) {
        auto *e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(100);
        return e;
    };
    edtSenha = campo(textos.nomeSenha);
    edtNova = campo(textos.nomeNova);
    edtConfirmaSenha = campo(QStringLiteral("edtConfirmaSenha"));
    form->addRow(textos.rotuloSenha, edtSenha);
    form->addRow(textos.rotuloNova, edtNova);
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
    connect(btnOk, &QPushButton::clicked, this, &TfrmNovaSenha::Confirmar);
    connect(btnCancelar, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmNovaSenha::Confirmar()
{
    if (const QString impedimento = Impedimento(); !impedimento.isEmpty()) {
        ShowMessageBox(impedimento, windowTitle(), MsgFlags::Warning);
        return;
    }
    if (edtNova->text().isEmpty()) {
        ShowMessageBox(m_textos.informeNova, windowTitle(), MsgFlags::Warning);
        edtNova->setFocus();
        return;
    }
    if (edtNova->text() != edtConfirmaSenha->text()) {
        ShowMessageBox(QStringLiteral("As senhas não conferem."), windowTitle(), MsgFlags::Warning);
        edtConfirmaSenha->clear();
        edtConfirmaSenha->setFocus();
        return;
    }
    const TReturnBoolean r = Gravar(edtSenha->text(), edtNova->text());
    edtSenha->clear();
    if (r.HasError) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        edtSenha->setFocus();
        return;
    }
    edtNova->clear();
    edtConfirmaSenha->clear();
    ShowMessageBox(m_textos.gravada, windowTitle(), MsgFlags::Information);
    close();
}

void TfrmNovaSenha::closeEvent(QCloseEvent *event)
{
    event->accept();
    MDI.ApagaForm(this);
}
