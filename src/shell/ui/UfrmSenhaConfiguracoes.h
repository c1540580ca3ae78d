// The shop's password of the system settings, set or changed by an administrator: his own
// password to confirm it is him, the new settings password twice. Opened from the users screen.
#pragma once

#include "shell/ui/UfrmNovaSenha.h"

class TfrmSenhaConfiguracoes : public TfrmNovaSenha
{
    Q_OBJECT
public:
    explicit TfrmSenhaConfiguracoes(TUserControl *userControl = nullptr, QWidget *parent = nullptr);

protected:
    QString Impedimento() const override;
    TReturnBoolean Gravar(const QString &senha, const QString &nova) override;
};
