/*
 * Edits the text of a correction letter and sends it through the EventosNota engine, using the
 * dialog shared by the note events. FormShow loads the key and the starting text, and
 * btnGerarClick passes the edited text to Enviar.
 */
#include "fiscal/ui/UfrmCartaCorrecao.h"

#include "fiscal/UEventosNota.h"
#include "shell/ui/UBaseForm.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TfrmCartaCorrecao::TfrmCartaCorrecao(QWidget *parent, TConexao &conexao, qint64 idMovimentacao)
    : TfrmEventoNota(parent, conexao, idMovimentacao, QStringLiteral("frmCartaCorrecao"),
                     QStringLiteral("Carta de Correção Eletrônica"), QStringLiteral("Gerar CCe"))
{
    mTexto = new QPlainTextEdit(this);
    mTexto->setObjectName(QStringLiteral("mTexto"));
    Montar(QStringLiteral("Justificativa"), mTexto, 320);
}

void TfrmCartaCorrecao::FormShow()
{
    GuardHandler(this, "FormShow", [this] {
        // One read gives both key and text. Text typed but not sent is replaced when FormShow runs
        // again.
        const EventosNota::TDadosNota d = EventosNota::Ler(m_conexao, m_id);
        edtChave->setText(d.Chave);
        mTexto->setPlainText(d.TextoCCe);
        btnGerar->setEnabled(true);
    });
}

void TfrmCartaCorrecao::btnGerarClick()
{
    GuardHandler(this, "btnGerarClick", [this] {
        const EventosNota::TResultado r = Enviar([this](const EventosNota::TAmbiente &a) {
            return EventosNota::CartaCorrecao(m_conexao, m_id, mTexto->toPlainText(), a);
        });
        // Only Feita closes the dialog. This is stricter than the cancellation dialog, which
        // closes on every end except Parada.
        if (r.Fim == EventosNota::TFim::Feita) {
            accept();
        }
    });
}
