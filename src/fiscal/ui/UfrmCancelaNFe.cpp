/*
 * Cancels an emitted note through the EventosNota engine, on top of the dialog shared by the note
 * events. The base class brings the key field, the button and Enviar; the code here adds the
 * reason field and the call to make. FormShow prepares the fields for each showing, and
 * btnGerarClick sends.
 */
#include "fiscal/ui/UfrmCancelaNFe.h"

#include "fiscal/UEventosNota.h"
#include "shell/ui/UBaseForm.h"

#include <QLineEdit>
#include <QPushButton>

TfrmCancelaNFe::TfrmCancelaNFe(QWidget *parent, TConexao &conexao, qint64 idMovimentacao)
    : TfrmEventoNota(parent, conexao, idMovimentacao, QStringLiteral("frmCancelaNFe"),
                     QStringLiteral("Cancelamento de NFe"), QStringLiteral("Cancelar"))
{
    btnGerar->setToolTip(QStringLiteral("Cancelamento de NFe"));
    edtMotivo = new QLineEdit(this);
    edtMotivo->setObjectName(QStringLiteral("edtMotivo"));
    // Montar receives the finished field, so edtMotivo has to be created before this call.
    Montar(QStringLiteral("Motivo"), edtMotivo, 160);
}

void TfrmCancelaNFe::FormShow()
{
    GuardHandler(this, "FormShow", [this] {
        edtChave->setText(EventosNota::Ler(m_conexao, m_id).Chave);
        edtMotivo->clear();
        btnGerar->setEnabled(true);
    });
}

void TfrmCancelaNFe::btnGerarClick()
{
    GuardHandler(this, "btnGerarClick", [this] {
        // Enviar supplies the environment that the engine call needs; the reason is read from the
        // field when the lambda runs.
        const EventosNota::TResultado r = Enviar([this](const EventosNota::TAmbiente &a) {
            return EventosNota::Cancelar(m_conexao, m_id, edtMotivo->text(), a);
        });
        // Cancelled at the authority and committed, also when its accounts are still to be done.
        if (r.Fim != EventosNota::TFim::Parada) {
            accept();
        }
    });
}
