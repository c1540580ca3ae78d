#include "shell/ui/UfrmLog.h"

#include "shell/UUserControl.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>

TfrmLog::TfrmLog(TUserControl *userControl, QWidget *parent) : TfrmGradeAcesso(userControl, parent)
{
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("Log de Ações"));
    grdDados->setObjectName(QStringLiteral("grdLog"));
    auto data = [this](const QString &nome, const QDate &d) {
        auto *e = new QDateEdit(d, this);
        e->setObjectName(nome);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return e;
    };
    dtInicio = data(QStringLiteral("dtInicio"), QDate::currentDate().addDays(-30));
    dtFim = data(QStringLiteral("dtFim"), QDate::currentDate());
    lyFiltros->addWidget(new QLabel(QStringLiteral("De"), this));
    lyFiltros->addWidget(dtInicio);
    lyFiltros->addWidget(new QLabel(QStringLiteral("Até"), this));
    lyFiltros->addWidget(dtFim);
    lyFiltros->addStretch();
    connect(dtInicio, &QDateEdit::dateChanged, this, &TfrmLog::Atualizar);
    connect(dtFim, &QDateEdit::dateChanged, this, &TfrmLog::Atualizar);
    Atualizar();
}

QString TfrmLog::Sql() const
{
    return QStringLiteral(
        "SELECT DATE_FORMAT(STR_TO_DATE(g.DATA, '%Y%m%d%H%i%s'), '%d/%m/%Y %H:%i:%s') AS `Data`, "
        "COALESCE(o.nomeExibicao, '') AS `Usuário`, g.MSG AS `Mensagem`, g.NIVEL AS `Nível` "
        "FROM logs AS g LEFT JOIN acesso_operadores AS o ON o.idOperador = g.IDUSER "
        "WHERE g.APPLICATIONID = :modulo AND g.DATA BETWEEN :inicio AND :fim ORDER BY g.DATA DESC, g.idLog DESC");
}

QVariantMap TfrmLog::Parametros() const
{
    return {
        {QStringLiteral("modulo"), m_uc ? m_uc->Modulo() : QString()},
        {QStringLiteral("inicio"), dtInicio->date().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000000")},
        {QStringLiteral("fim"), dtFim->date().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("235959")}};
}
