#include "shell/ui/UfrmTrocaSenha.h"

#include "shell/UUserControl.h"

TfrmTrocaSenha::TfrmTrocaSenha(TUserControl *userControl, QWidget *parent)
    : TfrmNovaSenha({QStringLiteral("frmTrocaSenha"), QStringLiteral("Trocar Senha"), QString(),
                     QStringLiteral("edtSenhaAtual"), QStringLiteral("Senha atual"), QStringLiteral("edtNovaSenha"),
                     QStringLiteral("Nova senha"), QStringLiteral("Informe a nova senha."),
                     QStringLiteral("Senha alterada com sucesso.")},
                    userControl, parent)
{
}

QString TfrmTrocaSenha::Impedimento() const
{
    return m_uc && m_uc->Logado() ? QString() : QStringLiteral("Nenhum usuário logado.");
}

TReturnBoolean TfrmTrocaSenha::Gravar(const QString &senha, const QString &nova)
{
    return m_uc->TrocarSenha(senha, nova);
}
