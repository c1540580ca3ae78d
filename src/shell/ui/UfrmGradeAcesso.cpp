#include "shell/ui/UfrmGradeAcesso.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/UMDI.h"
#include "core/UMensagens.h"
#include "shell/UUserControl.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

TfrmGradeAcesso::TfrmGradeAcesso(TUserControl *userControl, QWidget *parent)
    : QWidget(parent), m_uc(userControl ? userControl : UserControlAtual())
{
    auto *layout = new QVBoxLayout(this);
    lyFiltros = new QHBoxLayout;
    layout->addLayout(lyFiltros);
    grdDados = new QTableView(this);
    grdDados->setObjectName(QStringLiteral("grdDados"));
    grdDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDados->setAlternatingRowColors(true);
    grdDados->horizontalHeader()->setStretchLastSection(true);
    m_model = new QSqlQueryModel(this);
    grdDados->setModel(m_model);
    layout->addWidget(grdDados);
    auto *botoes = new QHBoxLayout;
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    botoes->addStretch();
    botoes->addWidget(btnAtualizar);
    botoes->addWidget(btnSair);
    layout->addLayout(botoes);
    connect(btnAtualizar, &QPushButton::clicked, this, &TfrmGradeAcesso::Atualizar);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
    btnAtualizar->setEnabled(m_uc && m_uc->PodeAdministrar());
}

int TfrmGradeAcesso::Linhas() const
{
    return m_model->rowCount();
}

void TfrmGradeAcesso::Atualizar()
{
    if (!m_uc || !m_uc->PodeAdministrar()) {
        m_model->clear();
        ShowMessageBox(TUserControl::TextoSemPermissao(), windowTitle(), MsgFlags::Warning);
        return;
    }
    try {
        QSqlQuery q(m_uc->Conexao().Db());
        const QVariantMap p = Parametros();
        ExecNamedSQL(q, Sql(), [&](const QString &nome) { return p.value(nome); });
        m_model->setQuery(std::move(q));
        grdDados->resizeColumnsToContents();
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmGradeAcesso::closeEvent(QCloseEvent *event)
{
    event->accept();
    MDI.ApagaForm(this);
}
