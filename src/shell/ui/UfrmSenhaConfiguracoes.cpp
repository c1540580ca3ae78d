#include "shell/ui/UfrmSenhaConfiguracoes.h"

#include "shell/UUserControl.h"

#include <QPushButton>

TfrmSenhaConfiguracoes::TfrmSenhaConfiguracoes(TUserControl *userControl, QWidget *parent)
    : TfrmNovaSenha({QStringLiteral("frmSenhaConfiguracoes"), QStringLiteral("Senha das Configurações"),
                     QStringLiteral("A senha que abre \"Manutenção\" > \"Configurações\" nesta empresa. "
                                    "Confirme com a sua própria senha."),
                     QStringLiteral("edtSenhaOperador"), QStringLiteral("Sua senha"), QStringLiteral("edtSenhaNova"),
                     QStringLiteral("Nova senha das configurações"),
                     QStringLiteral("Informe a nova senha das configurações."),
                     QStringLiteral("Senha das configurações gravada.")},
                    userControl, parent)
{
    btnOk->setEnabled(Impedimento().isEmpty());
}

QString TfrmSenhaConfiguracoes::Impedimento() const
{
    return m_uc && m_uc->PodeAdministrar() ? QString() : TUserControl::TextoSemPermissao();
}

TReturnBoolean TfrmSenhaConfiguracoes::Gravar(const QString &senha, const QString &nova)
{
    return m_uc->GravarSenhaConfiguracoes(senha, nova);
}
