/*
 * Asks for the reason to cancel a manifest and has EmissaoManifesto carry the cancellation out.
 * The constructor builds the form and connects its two buttons. btnGerarClick then goes through
 * three gates: the check of the reason, the user's confirmation and the engine's answer. The
 * dialog ends accepted only on an Ok result, so a caller can read the dialog's result as the
 * outcome of the cancellation.
 */
#include "fiscal/ui/UfrmCancelaMDFe.h"

#include "core/Exception.h"
#include "core/UMensagens.h"
#include "fiscal/UEmissaoManifesto.h"
#include "shell/ui/UBaseForm.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// The connection is kept by reference and must outlive the dialog. The key is only displayed; the
// cancellation goes by the manifest's id.
TfrmCancelaMDFe::TfrmCancelaMDFe(QWidget *parent, TConexao &conexao, qint64 idManifesto, const QString &chave)
    : QDialog(parent), m_conexao(conexao), m_id(idManifesto)
{
    setObjectName(QStringLiteral("frmCancelaMDFe"));
    setWindowTitle(QStringLiteral("Cancelamento de MDFe"));
    auto *g = new QGridLayout(this);
    edtChave = new QLineEdit(chave, this);
    edtChave->setObjectName(QStringLiteral("edtChave"));
    edtChave->setReadOnly(true);
    edtMotivo = new QPlainTextEdit(this);
    edtMotivo->setObjectName(QStringLiteral("edtMotivo"));
    btnGerar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    g->addWidget(new QLabel(QStringLiteral("Chave da MDF-e"), this), 0, 0, 1, 2);
    g->addWidget(edtChave, 1, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Motivo"), this), 2, 0, 1, 2);
    g->addWidget(edtMotivo, 3, 0, 1, 2);
    g->addWidget(btnGerar, 4, 0);
    g->addWidget(btnSair, 4, 1);
    connect(btnGerar, &QPushButton::clicked, this, [this] { btnGerarClick(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmCancelaMDFe::btnGerarClick()
{
    GuardHandler(this, "btnGerarClick", [this] {
        const QString motivo = edtMotivo->toPlainText();
        // RecusaMotivo gives an empty text when it accepts the reason. Otherwise its text is shown
        // and nothing has been sent yet.
        const QString recusa = EmissaoManifesto::RecusaMotivo(motivo);
        if (!recusa.isEmpty()) {
            ShowMessageBox(recusa, windowTitle(), MsgFlags::Information);
            return;
        }
        if (ShowMessageBox(QStringLiteral("Deseja realmente cancelar essa MDFe?"), windowTitle(), MsgFlags::Question) !=
            MsgResult::Yes) {
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Declared outside the try because the result is read after the cursor is restored.
        EmissaoManifesto::TResultado r;
        try {
            r = EmissaoManifesto::Cancelar(m_conexao, m_id, motivo);
        } catch (...) {
            // Override cursors stack up in Qt, so the failure path must pop this one too before
            // the exception goes on to GuardHandler.
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        if (r.Ok) {
            accept();
        } else if (!r.Mensagem.isEmpty()) {
            // With Ok false and no message the dialog simply stays open. Erro only chooses between
            // the error and the information style.
            ShowMessageBox(r.Mensagem, windowTitle(), r.Erro ? MsgFlags::Error : MsgFlags::Information);
        }
    });
}
