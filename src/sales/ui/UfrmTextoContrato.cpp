/*
 * Edits one text row of mala_direta inside an MDI child window. The first show loads the row
 * through FormShow, which inserts it when none exists and keeps its id in m_id; BtnOkClick writes
 * the editor's text back to that id and closes. Both writes run in a TUnidadeTrabalho that has to
 * be confirmed. SQL failures become exceptions in UfrmTextoContrato_Exec and end as a message box
 * in showEvent or BtnOkClick.
 */
#include "sales/ui/UfrmTextoContrato.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/UMDI.h"
#include "database/UDM1.h"
#include "sales/UMalaDireta.h"
#include "sales/ui/UEditorMalaDireta.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <exception>

namespace {

QString UfrmTextoContrato_Mensagem(const std::exception &e)
{
    // The application's Exception carries its text in message(); other standard exceptions offer
    // what(), read as UTF-8.
    if (const auto *ex = dynamic_cast<const Exception *>(&e)) {
        return ex->message();
    }
    return QString::fromUtf8(e.what());
}

void UfrmTextoContrato_Exec(QSqlQuery &q, const char *onde)
{
    // Throwing leaves the caller's block before Confirmar, so the write is not confirmed.
    if (!q.exec()) {
        throw Exception(QStringLiteral("TfrmTextoContrato.") + QLatin1String(onde) + QStringLiteral(": ") +
                        q.lastError().text());
    }
}

} // namespace

TfrmTextoContrato::TfrmTextoContrato(QWidget *parent, TConexao *conexao) : QWidget(parent), m_conexao(conexao)
{
    setObjectName(QStringLiteral("frmTextoContrato"));
    setWindowTitle(QStringLiteral("Contrato de Vendas"));
    Editor = new TEditorMalaDireta(CamposContrato(), this);
    Editor->setObjectName(QStringLiteral("Editor"));
    BtnOk = new QPushButton(QStringLiteral("Salvar"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BtnOk);
    botoes->addWidget(BtnCancel);
    auto *v = new QVBoxLayout(this);
    v->addWidget(Editor, 1);
    v->addLayout(botoes);
    resize(800, 550);
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
}

TfrmTextoContrato::~TfrmTextoContrato() = default;

TConexao *TfrmTextoContrato::conexao() const
{
    // The data module is looked up at each call, so it may be created after this window. The
    // result can be null, and both callers test for it.
    if (m_conexao) {
        return m_conexao;
    }
    return DM1 ? DM1->ZConnection : nullptr;
}

void TfrmTextoContrato::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (auto *sw = qobject_cast<QMdiSubWindow *>(parentWidget()); sw && !sw->isMaximized()) {
        sw->showMaximized();
    }
    // The flag is set before loading, so a load that failed is not tried again on a later show,
    // and a show sent by the window system does not replace edited text.
    if (!m_mostrado && !event->spontaneous()) {
        m_mostrado = true;
        try {
            FormShow();
        } catch (const std::exception &e) {
            ShowMessageBox(QStringLiteral("TfrmTextoContrato.FormShow\r") + UfrmTextoContrato_Mensagem(e), windowTitle(),
                           MsgFlags::Error);
        }
    }
}

void TfrmTextoContrato::closeEvent(QCloseEvent *event)
{
    event->accept();
    MDI.ApagaForm(this);
}

void TfrmTextoContrato::FormShow()
{
    TConexao *c = conexao();
    if (!c) {
        throw Exception(QStringLiteral("A conexão com o banco de dados não foi criada."));
    }
    // Takes the row with the lowest id when several have tipo 1, fills m_id and the editor, and
    // returns false without touching them when there is none.
    const auto ler = [c, this] {
        QSqlQuery q(c->Db());
        q.prepare(QStringLiteral("SELECT idMalaDireta, texto FROM mala_direta WHERE tipo = 1 ORDER BY idMalaDireta LIMIT 1"));
        UfrmTextoContrato_Exec(q, "FormShow");
        if (!q.next()) {
            return false;
        }
        m_id = q.value(0).toLongLong();
        Editor->SetTexto(q.value(1).toString());
        return true;
    };
    if (ler()) {
        return;
    }
    {
        TUnidadeTrabalho unidade(*c, this);
        QSqlQuery q(c->Db());
        q.prepare(QStringLiteral("INSERT INTO mala_direta (descricao, tipo) VALUES (:descricao, 1)"));
        q.bindValue(QStringLiteral(":descricao"), QStringLiteral("CONTRATO DE VENDAS"));
        UfrmTextoContrato_Exec(q, "FormShow");
        unidade.Confirmar();
    }
    // The second read picks up the id given to the new row; its texto was not set by the insert.
    ler();
}

bool TfrmTextoContrato::BtnOkClick()
{
    TConexao *c = conexao();
    // m_id stays 0 until a row has been read, so there is nothing to update before that.
    if (!c || m_id <= 0) {
        return false;
    }
    try {
        TUnidadeTrabalho unidade(*c, this);
        QSqlQuery q(c->Db());
        q.prepare(QStringLiteral("UPDATE mala_direta SET texto = :texto WHERE idMalaDireta = :id"));
        q.bindValue(QStringLiteral(":texto"), Editor->Texto());
        q.bindValue(QStringLiteral(":id"), m_id);
        UfrmTextoContrato_Exec(q, "BtnOkClick");
        unidade.Confirmar();
    } catch (const std::exception &e) {
        // The unit went back to its own savepoint; the text typed stays in the editor.
        ShowMessageBox(QStringLiteral("TfrmTextoContrato.BtnOkClick\r") + UfrmTextoContrato_Mensagem(e), windowTitle(),
                       MsgFlags::Error);
        return false;
    }
    // Closing comes after the confirmed write, so a failed save leaves the window and the typed
    // text in place.
    close();
    return true;
}

void TfrmTextoContrato::BtnCancelClick()
{
    close();
}
