// The operators logged in now, on every workstation: `acesso_logados` with their names.
#pragma once

#include "shell/ui/UfrmGradeAcesso.h"

class TfrmLogados : public TfrmGradeAcesso
{
    Q_OBJECT
public:
    explicit TfrmLogados(TUserControl *userControl = nullptr, QWidget *parent = nullptr);

protected:
    QString Sql() const override;
    QVariantMap Parametros() const override;
};
