#include "shell/ui/UfrmLogados.h"

#include "shell/UUserControl.h"

#include <QTableView>

TfrmLogados::TfrmLogados(TUserControl *userControl, QWidget *parent) : TfrmGradeAcesso(userControl, parent)
{
    setObjectName(QStringLiteral("frmLogados"));
    setWindowTitle(QStringLiteral("Usuários Logados"));
    grdDados->setObjectName(QStringLiteral("grdLogados"));
    Atualizar();
}

QString TfrmLogados::Sql() const
{
    return QStringLiteral("SELECT o.nomeExibicao AS `Usuário`, o.login AS `Login`, l.maquina AS `Máquina`, "
                          "DATE_FORMAT(STR_TO_DATE(l.data, '%Y%m%d%H%i%s'), '%d/%m/%Y %H:%i:%s') AS `Entrada` "
                          "FROM acesso_logados AS l JOIN acesso_operadores AS o ON o.idOperador = l.idOperador "
                          "WHERE l.modulo = :modulo ORDER BY l.data");
}

QVariantMap TfrmLogados::Parametros() const
{
    return {{QStringLiteral("modulo"), m_uc ? m_uc->Modulo() : QString()}};
}
