// The action log of the user control (`logs`) for a period, newest first.
#pragma once

#include "shell/ui/UfrmGradeAcesso.h"

class QDateEdit;

class TfrmLog : public TfrmGradeAcesso
{
    Q_OBJECT
public:
    explicit TfrmLog(TUserControl *userControl = nullptr, QWidget *parent = nullptr);

protected:
    QString Sql() const override;
    QVariantMap Parametros() const override;

private:
    QDateEdit *dtInicio;
    QDateEdit *dtFim;
};
