// The password change of the logged-in operator: the current password, the new one twice.
#pragma once

#include "shell/ui/UfrmNovaSenha.h"

class TfrmTrocaSenha : public TfrmNovaSenha
{
    Q_OBJECT
public:
    explicit TfrmTrocaSenha(TUserControl *userControl = nullptr, QWidget *parent = nullptr);

protected:
    QString Impedimento() const override;
    TReturnBoolean Gravar(const QString &senha, const QString &nova) override;
};
